#pragma once
// The one door between the program's logic and the desktop: message boxes and the beep.
// The windows install a Qt implementation, the command line one that writes to standard
// error, and tests a recorder that answers from a queue.

#include <string>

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

// The platform in use. Until one is installed, a platform that writes messages to standard
// error (each '\r' as a line break), answers No to every question, and ignores the beep.
Platform& CurrentPlatform();

// Installs `platform` (not owned) and returns the previous one; nullptr restores the default.
Platform* SetCurrentPlatform(Platform* platform);

// A warning: caption "Warning", an OK button.
void ShowWarning(const std::string& text);

// A confirmation: caption "Confirm", Yes and No; true only when the answer is Yes.
bool AskConfirmation(const std::string& text);

// The standard error box: caption `ApplicationTitle()`, an OK button, and the message with a
// full stop appended when it is not empty and its last character sorts after the full stop.
void ShowErrorBox(const std::string& message);
std::string ErrorBoxText(const std::string& message);

// The application title: the executable's file name up to its first point, every letter
// after the first in lower case ("TALVANE.EXE" gives "Talvane", "prog.bin" gives "prog").
std::string ApplicationTitle(const std::string& executableName);
// This program's title, "Talvane": the executable's name is in lower case on Linux, so the
// program's own name stands for it.
std::string ApplicationTitle();

}  // namespace talvane
