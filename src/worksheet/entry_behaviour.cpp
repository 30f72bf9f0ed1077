// The worksheet while the user types: the inputs take numeric characters only and at most six
// of them; the notes field grows while it holds more than one line.

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

#include "platform/desktop_platform.h"
#include "validation/key_entry.h"
#include "worksheet/displayed_lines.h"
#include "worksheet/worksheet_window.h"
#include "worksheet/key_characters.h"

namespace talvane {
namespace {

constexpr int MaxInputLength = 6;
constexpr int NotesHeightOneLine = 25;
constexpr int NotesHeightSeveralLines = 70;

// Focus that moves between the worksheet's controls, not focus the window loses or regains
// as a whole (another window or a popup becoming active).
bool MovesBetweenControls(const QFocusEvent& event) {
    const Qt::FocusReason reason = event.reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

void WorksheetWindow::InstallEntryBehaviour() {
    for (QLineEdit* input : inputs_) {
        // Typed characters come as key presses, which the filter sees, and never as input
        // method text, which it would not.
        input->setAttribute(Qt::WA_InputMethodEnabled, false);
        input->installEventFilter(this);
    }
    memoComments->installEventFilter(this);
}

bool WorksheetWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memoComments) {
        switch (event->type()) {
            case QEvent::FocusIn:
                if (MovesBetweenControls(*static_cast<QFocusEvent*>(event)))
                    memoCommentsEnter();
                break;
            case QEvent::FocusOut:
                if (MovesBetweenControls(*static_cast<QFocusEvent*>(event)))
                    memoCommentsExit();
                break;
            case QEvent::KeyRelease: {
                const auto& key = *static_cast<QKeyEvent*>(event);
                if (!key.isAutoRepeat())
                    memoCommentsKeyUp(key);
                break;
            }
            default:
                break;
        }
        return QWidget::eventFilter(watched, event);
    }

    const auto input = std::find(inputs_.begin(), inputs_.end(), watched);
    if (input == inputs_.end())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // A key that types a character comes to the input as a key press, where the filter
            // decides on it, instead of running a shortcut: the edit box's own paste, copy and
            // cut shortcuts (Control+V, C and X) included.
            if (!KeyCharacters(*static_cast<QKeyEvent*>(event)).empty()) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            return txtInputKeyPress(*static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            // A key held down repeats its presses but is released once, at the end.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                txtInputKeyUp(**input);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

bool WorksheetWindow::txtInputKeyPress(const QKeyEvent& event) {
    bool swallowed = false;
    for (const char typed : KeyCharacters(event)) {
        const KeyFiltering filtering = FilterNumericKey(typed);
        if (filtering.refusal)
            ShowRefusal(platform_, *filtering.refusal);
        if (filtering.key == '\0')
            swallowed = true;
    }
    return swallowed;
}

void WorksheetWindow::txtInputKeyUp(QLineEdit& input) {
    const QString text = input.text();
    if (text.size() <= MaxInputLength)
        return;
    // The limit works on one byte per character (a pasted character above code 255 goes in as
    // "?"); the characters it keeps are put back as they were.
    const LengthLimiting limiting = LimitFieldLength(text.toLatin1().toStdString());
    if (limiting.refusal)
        ShowRefusal(platform_, *limiting.refusal);
    const std::string& kept = limiting.text;
    input.setText(text.left(static_cast<qsizetype>(kept.size())));
    input.selectAll();
}

void WorksheetWindow::memoCommentsEnter() {
    if (DisplayedLineCount(*memoComments) > 1)
        SetNotesHeight(NotesHeightSeveralLines);
}

void WorksheetWindow::memoCommentsKeyUp(const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (enter || DisplayedLineCount(*memoComments) > 1)
        SetNotesHeight(NotesHeightSeveralLines);
}

void WorksheetWindow::memoCommentsExit() {
    SetNotesHeight(NotesHeightOneLine);
}

void WorksheetWindow::SetNotesHeight(int height) {
    memoComments->resize(memoComments->width(), height);
}

}  // namespace talvane
