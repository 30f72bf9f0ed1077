/*
 * Holds the process-wide pointer to the current Platform, through which every message box and beep
 * passes. A standard-error fallback is in place from the start. ShowWarning, AskConfirmation and
 * ShowErrorBox fix each box's caption and buttons and forward to whichever platform is current.
 * The title and full-stop helpers shape the error box.
 */
#include "validation/platform.h"

#include <cctype>
#include <iostream>

namespace talvane {
namespace {

class StandardErrorPlatform final : public Platform {
public:
    MessageAnswer ShowMessage(MessageKind, const std::string& caption, const std::string& text,
                              MessageButtons buttons) override {
        std::string shown = text;
        for (char& c : shown) {
            // Each '\r' line break becomes '\n' for the terminal.
            if (c == '\r') c = '\n';
        }
        std::cerr << caption << ": " << shown << '\n';
        // With no one to ask, any Yes/No question answers No, so AskConfirmation returns false.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    void Beep() override {}
};

StandardErrorPlatform defaultPlatform;
// Starting at the default means CurrentPlatform never dereferences null. An installed platform is
// not owned, so it must outlive its installation.
Platform* current = &defaultPlatform;

}  // namespace

Platform& CurrentPlatform() { return *current; }

Platform* SetCurrentPlatform(Platform* platform) {
    Platform* previous = current;
    // nullptr restores the default instead of being stored.
    current = platform ? platform : &defaultPlatform;
    return previous;
}

void ShowWarning(const std::string& text) {
    current->ShowMessage(MessageKind::Warning, "Warning", text, MessageButtons::Ok);
}

bool AskConfirmation(const std::string& text) {
    // Only Yes gives true; No, or any other answer, gives false.
    return current->ShowMessage(MessageKind::Confirmation, "Confirm", text,
                                MessageButtons::YesNo) == MessageAnswer::Yes;
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

void ShowErrorBox(const std::string& message) {
    // The caption always comes from the argument-less ApplicationTitle, which gives "Talvane".
    current->ShowMessage(MessageKind::Error, ApplicationTitle(), ErrorBoxText(message),
                         MessageButtons::Ok);
}

std::string ApplicationTitle(const std::string& executableName) {
    std::string name = executableName.substr(0, executableName.find('.'));
    for (std::size_t i = 1; i < name.size(); ++i) {
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    return name;
}

std::string ApplicationTitle() { return ApplicationTitle("Talvane"); }

}  // namespace talvane
