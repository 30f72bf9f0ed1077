#pragma once
// Everything the windows ask of the desktop beyond message boxes and the beep: the save-file
// dialog, the default printer, the busy cursor, the front of the desktop, the end of the
// event loop and the program's folder. The program runs on QtPlatform; tests use a recorder.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

class QPagedPaintDevice;
class QWidget;

namespace talvane {

// What the printer commands show when the desktop has no default printer.
inline constexpr std::string_view NoDefaultPrinterMessage =
    "There is no default printer currently selected";

class DesktopPlatform : public Platform {
  public:
    // Modal save-file dialog proposing `initialName` (no folder given: the dialog's own), with
    // the file-name filter `filter` (for example "*.txt"). It asks before overwriting an
    // existing file and adds no extension to a typed name. Returns the chosen path, or nothing
    // when the user cancels.
    virtual std::optional<std::filesystem::path> ChooseSaveFile(
        const std::filesystem::path& initialName, const std::string& filter) = 0;

    // The system's default printer as a paint device; a QPainter that begins on it starts a
    // print job and ending the painter ends the job. Nothing when no default printer is set.
    virtual std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter() = 0;

    // The busy cursor over the whole program, and back to the normal cursor.
    virtual void ShowBusyCursor() = 0;
    virtual void RestoreCursor() = 0;

    // Brings `window`, and so the program, to the front of the desktop.
    virtual void BringToFront(QWidget& window) = 0;

    // Ends the event loop; the program then ends. No window is asked to close first.
    virtual void Quit() = 0;

    // The folder that holds the running program's executable.
    virtual std::filesystem::path ProgramFolder() = 0;
};

}  // namespace talvane
