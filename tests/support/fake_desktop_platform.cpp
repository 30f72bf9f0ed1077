/*
 * Implements the recording desktop: each override appends to its own public record and to the
 * shared `events` list, so tests can check both what happened and in which order. Questions and
 * save dialogs are answered from the queues filled by the setters. A print job is a QPdfWriter on
 * the configured path, laid out as an A4 page.
 */
#include "support/fake_desktop_platform.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QWidget>

namespace talvane::testing {

FakeDesktopPlatform::FakeDesktopPlatform() = default;

FakeDesktopPlatform::~FakeDesktopPlatform() = default;

MessageAnswer FakeDesktopPlatform::ShowMessage(MessageKind kind, const std::string& caption,
                                               const std::string& text, MessageButtons buttons) {
    messages.push_back({kind, caption, text, buttons});
    events.push_back(text);
    // OK-only boxes answer Ok without using a queued answer, so queued answers go only to Yes/No
    // questions. When the queue is empty, the answer is No.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (answers_.empty())
        return MessageAnswer::No;
    const MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void FakeDesktopPlatform::Beep() {
    ++beeps;
    events.push_back("beep");
}

std::optional<std::filesystem::path> FakeDesktopPlatform::ChooseSaveFile(
    const std::filesystem::path& initialName, const std::string& filter) {
    saveDialogs.push_back({initialName, filter});
    events.push_back("save dialog");
    // An empty queue answers Cancel. A queued nullopt also cancels, but it is taken off the queue.
    if (fileNames_.empty())
        return std::nullopt;
    std::optional<std::filesystem::path> name = fileNames_.front();
    fileNames_.pop_front();
    return name;
}

std::unique_ptr<QPagedPaintDevice> FakeDesktopPlatform::OpenDefaultPrinter() {
    // "printer" is recorded even when no printer is set. printJobsOpened counts only created
    // writers, whether or not the file can later be written.
    events.push_back("printer");
    if (!printerOutput_)
        return nullptr;
    ++printJobsOpened;
    auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(printerOutput_->string()));
    // An A4 page with margins like a printer's unprintable border.
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    return writer;
}

void FakeDesktopPlatform::ShowBusyCursor() {
    // A depth rather than a flag, so tests can see whether busy and restore calls balance back to
    // zero.
    ++busyCursorDepth;
    events.push_back("busy");
}

void FakeDesktopPlatform::RestoreCursor() {
    --busyCursorDepth;
    events.push_back("restore cursor");
}

void FakeDesktopPlatform::BringToFront(QWidget& window) {
    // Records the window's object name, so windows without a name appear as empty strings.
    broughtToFront.push_back(window.objectName());
    events.push_back("front " + window.objectName().toStdString());
}

void FakeDesktopPlatform::Quit() {
    ++quitRequests;
    events.push_back("quit");
}

}  // namespace talvane::testing
