#pragma once
// The one door between the windows' logic and the desktop: message boxes and the beep. The
// program runs on QtPlatform; tests use a recorder that answers from a queue. The windows
// hold the platform they were given; nothing here is global.

#include <string>

#include "validation/refusal.h"

namespace talvane {

enum class MessageKind { Warning, Confirmation, Error };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

class Platform {
  public:
    virtual ~Platform() = default;

    // Shows a modal message box and returns the button that closed it.
    // In `text`, each '\r' breaks the line.
    virtual MessageAnswer ShowMessage(MessageKind kind, const std::string& caption,
                                      const std::string& text, MessageButtons buttons) = 0;

    // The system's default beep.
    virtual void Beep() = 0;
};

// A warning: caption "Warning", an OK button.
void ShowWarning(Platform& platform, const std::string& text);

// A refused entry: the beep when the refusal asks for it, then its warning.
void ShowRefusal(Platform& platform, const Refusal& refusal);

// A confirmation: caption "Confirm", Yes and No; true only when the answer is Yes.
bool AskConfirmation(Platform& platform, const std::string& text);

// The standard error box: caption `ApplicationTitle()`, an OK button, and ErrorBoxText(message).
void ShowErrorBox(Platform& platform, const std::string& message);

}  // namespace talvane
