#include "worksheet/key_characters.h"

#include <QKeyEvent>

namespace talvane {

std::string KeyCharacters(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    if (!control && (modifiers & (Qt::AltModifier | Qt::MetaModifier)))
        return {};
    // Some platforms give the Delete key the text of the character code 127.
    if (event.key() == Qt::Key_Delete)
        return {};

    // Control with a letter types the letter's control character (Control+V gives code 22),
    // whatever text the platform attaches to it.
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (control && !alt && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return std::string(1, static_cast<char>(event.key() - Qt::Key_A + 1));

    const QString text = event.text();
    std::string codes;
    codes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text)
        codes += c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '?';
    return codes;
}

}  // namespace talvane
