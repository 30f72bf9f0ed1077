/*
 * Builds the program's standard boxes on Platform::ShowMessage: a plain warning, a refused entry
 * with its optional beep, a Yes/No confirmation and the error box, which takes its caption and
 * text from ApplicationTitle and ErrorBoxText.
 */
#include "platform/platform.h"

#include "validation/messages.h"

namespace talvane {

void ShowWarning(Platform& platform, const std::string& text) {
    platform.ShowMessage(MessageKind::Warning, "Warning", text, MessageButtons::Ok);
}

void ShowRefusal(Platform& platform, const Refusal& refusal) {
    // The beep comes first because ShowMessage is modal and returns only when the box is closed.
    if (refusal.beep)
        platform.Beep();
    ShowWarning(platform, refusal.message);
}

bool AskConfirmation(Platform& platform, const std::string& text) {
    return platform.ShowMessage(MessageKind::Confirmation, "Confirm", text,
                                MessageButtons::YesNo) == MessageAnswer::Yes;
}

void ShowErrorBox(Platform& platform, const std::string& message) {
    platform.ShowMessage(MessageKind::Error, ApplicationTitle(), ErrorBoxText(message),
                         MessageButtons::Ok);
}

}  // namespace talvane
