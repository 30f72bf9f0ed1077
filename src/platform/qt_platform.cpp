/*
 * Implements the desktop side with Qt: modal message boxes, the beep, the save dialog, the default
 * printer, the override cursor, raising a window, ending the event loop and finding the program's
 * folder. Strings cross into Qt through the UTF-8 conversions of qt_strings.h, and message text
 * has each '\r' turned into a line break. Each member acts directly on the running application
 * object, so a QApplication must exist before any call.
 */
#include "platform/qt_platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include "platform/qt_strings.h"
#include "validation/messages.h"

namespace talvane {
namespace {

// Each kind gets its standard icon; the closing return is reached only for a value outside the
// enum.
QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
        case MessageKind::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer QtPlatform::ShowMessage(MessageKind kind, const std::string& caption,
                                      const std::string& text, MessageButtons buttons) {
    // No parent: the box is application-modal and centred on the screen.
    QMessageBox box(IconOf(kind), ToQString(caption), MessageBoxText(text));
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    const int pressed = box.exec();
    // With only an OK button the answer is Ok however the box was closed; with Yes and No,
    // anything but Yes counts as No, including Escape, which presses No.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void QtPlatform::Beep() {
    QApplication::beep();
}

std::optional<std::filesystem::path> QtPlatform::ChooseSaveFile(
    const std::filesystem::path& initialName, const std::string& filter) {
    // The dialog asks before overwriting by default; with no default suffix set, a typed name
    // stays as typed.
    const QString chosen = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), QString(), PathToQString(initialName), ToQString(filter));
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return std::nullopt;
    return ToPath(chosen);
}

std::unique_ptr<QPagedPaintDevice> QtPlatform::OpenDefaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer the caller gets nullptr; otherwise it owns the returned printer.
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(ToQString(ApplicationTitle()));
    return printer;
}

void QtPlatform::ShowBusyCursor() {
    // Override cursors stack in Qt, so each ShowBusyCursor needs its own RestoreCursor to bring
    // the normal cursor back.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtPlatform::RestoreCursor() {
    QApplication::restoreOverrideCursor();
}

void QtPlatform::BringToFront(QWidget& window) {
    window.raise();
    window.activateWindow();
}

void QtPlatform::Quit() {
    // exit() rather than quit(): quit() first asks every window to close, and the results
    // viewer refuses to close.
    QCoreApplication::exit(0);
}

std::filesystem::path QtPlatform::ProgramFolder() {
    return ToPath(QCoreApplication::applicationDirPath());
}

}  // namespace talvane
