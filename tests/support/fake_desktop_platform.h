#pragma once
// A desktop for window tests: records every message box, beep, save dialog, print job,
// cursor change, raise and quit, and answers from queues. Questions get the next answer
// given by `setNextAnswer` (No when none is queued), the save dialog the next name given by
// `setNextFileName` (a cancel when none is queued), and the printer is a PDF file named by
// `setPrinterOutput`, or missing (the default, and after `setNoPrinter`). Installs itself as
// the current platform on construction and restores the previous one when destroyed.

#include <QString>
#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop_platform.h"
#include "support/recording_platform.h"

namespace talvane::testing {

// Shows a recorded message readably in test failures.
inline void PrintTo(const RecordedMessage& message, std::ostream* out) {
    static const char* const kinds[] = {"Warning", "Confirmation", "Error"};
    *out << kinds[static_cast<int>(message.kind)] << " box \"" << message.caption << "\": \""
         << message.text << "\""
         << (message.buttons == MessageButtons::YesNo ? " [Yes/No]" : " [OK]");
}

struct SaveDialogCall {
    std::filesystem::path initialName;
    std::string filter;
};

class FakeDesktopPlatform : public DesktopPlatform {
  public:
    FakeDesktopPlatform();
    ~FakeDesktopPlatform() override;
    FakeDesktopPlatform(const FakeDesktopPlatform&) = delete;
    FakeDesktopPlatform& operator=(const FakeDesktopPlatform&) = delete;

    MessageAnswer ShowMessage(MessageKind kind, const std::string& caption, const std::string& text,
                              MessageButtons buttons) override;
    void Beep() override;
    std::optional<std::filesystem::path> ChooseSaveFile(const std::filesystem::path& initialName,
                                                        const std::string& filter) override;
    std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter() override;
    void ShowBusyCursor() override;
    void RestoreCursor() override;
    void BringToFront(QWidget& window) override;
    void Quit() override;
    std::filesystem::path ProgramFolder() override { return programFolder; }

    void setNextAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    // Queues what the next save dialog returns; nullopt stands for Cancel.
    void setNextFileName(std::optional<std::filesystem::path> name) {
        fileNames_.push_back(std::move(name));
    }
    void setPrinterOutput(std::filesystem::path pdf) { printerOutput_ = std::move(pdf); }
    void setNoPrinter() { printerOutput_.reset(); }

    std::vector<RecordedMessage> messages;
    int beeps = 0;
    std::vector<SaveDialogCall> saveDialogs;
    int printJobsOpened = 0;
    int busyCursorDepth = 0;
    // Object names of the windows brought to the front, in order.
    std::vector<QString> broughtToFront;
    int quitRequests = 0;
    std::filesystem::path programFolder;
    // Everything above in the order it happened: message texts, "beep", "save dialog",
    // "printer", "busy", "restore cursor", "front <window>" and "quit".
    std::vector<std::string> events;

  private:
    std::deque<MessageAnswer> answers_;
    std::deque<std::optional<std::filesystem::path>> fileNames_;
    std::optional<std::filesystem::path> printerOutput_;
};

}  // namespace talvane::testing
