#pragma once
// The desktop as Qt gives it: message boxes, the beep, the save dialog, the default printer,
// the cursor and the application object. Needs a QApplication.

#include "platform/desktop_platform.h"

namespace talvane {

class QtPlatform final : public DesktopPlatform {
  public:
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
    std::filesystem::path ProgramFolder() override;
};

}  // namespace talvane
