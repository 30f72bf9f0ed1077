// The desktop as Qt gives it: message boxes, the save dialog, the cursor and the program's
// folder. Modal dialogs are answered from a timer that runs inside their event loop.

#include "platform/qt_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

#include "support/temp_dir.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;

// Runs `answer` on the modal dialog of type T as soon as it is shown. Should it not come
// within ten seconds, the test fails and whatever modal dialog is open is closed, so that the
// test ends.
template <typename T>
void WhenShown(std::function<void(T&)> answer) {
    auto* poll = new QTimer;
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, polls, answer] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        } else if (++*polls > 1000) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "the expected dialog was not shown";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    poll->start(10);
}

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

class QtPlatformTest : public ::testing::Test {
  protected:
    // Shows a box through the platform, presses `press` in it, and returns what it showed.
    std::pair<ShownBox, MessageAnswer> Show(MessageKind kind, const std::string& caption,
                                            const std::string& text, MessageButtons buttons,
                                            QMessageBox::StandardButton press) {
        ShownBox shown;
        WhenShown<QMessageBox>([&shown, press](QMessageBox& box) {
            shown = {box.windowTitle(), box.text(), box.icon(), box.standardButtons()};
            box.button(press)->click();
        });
        const MessageAnswer answer = platform.ShowMessage(kind, caption, text, buttons);
        return {shown, answer};
    }

    QtPlatform platform;
};

TEST_F(QtPlatformTest, AWarningHasItsIconCaptionAndOneOkButton) {
    const auto [shown, answer] =
        Show(MessageKind::Warning, "Warning", "first\rsecond", MessageButtons::Ok, QMessageBox::Ok);
    EXPECT_EQ(shown.title, QStringLiteral("Warning"));
    EXPECT_EQ(shown.text, QStringLiteral("first\nsecond"));
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(answer, MessageAnswer::Ok);
}

TEST_F(QtPlatformTest, AnErrorBoxHasTheErrorIcon) {
    const auto [shown, answer] =
        Show(MessageKind::Error, "talvane", "Disk full.", MessageButtons::Ok, QMessageBox::Ok);
    EXPECT_EQ(shown.title, QStringLiteral("talvane"));
    EXPECT_EQ(shown.text, QStringLiteral("Disk full."));
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(answer, MessageAnswer::Ok);
}

TEST_F(QtPlatformTest, AConfirmationAnswersWithTheButtonPressed) {
    for (const auto& [press, expected] : {std::pair{QMessageBox::Yes, MessageAnswer::Yes},
                                          std::pair{QMessageBox::No, MessageAnswer::No}}) {
        const auto [shown, answer] = Show(MessageKind::Confirmation, "Confirm",
                                          "Exit from program?", MessageButtons::YesNo, press);
        EXPECT_EQ(shown.title, QStringLiteral("Confirm"));
        EXPECT_EQ(shown.icon, QMessageBox::Question);
        EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(answer, expected);
    }
}

TEST_F(QtPlatformTest, TheSaveDialogProposesTheNameAndAddsNoExtension) {
    TempDir dir;
    const QString typed = QString::fromStdString((dir / "report").string());
    QStringList proposed;
    QStringList filters;
    QString suffix = QStringLiteral("unset");
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        proposed = dialog.selectedFiles();
        filters = dialog.nameFilters();
        suffix = dialog.defaultSuffix();
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        dialog.selectFile(typed);
        static_cast<QDialog&>(dialog).accept();  // as the Save button does
    });
    const auto chosen = platform.ChooseSaveFile("results.txt", "*.txt");

    ASSERT_EQ(proposed.size(), 1);
    EXPECT_TRUE(proposed[0].endsWith(QStringLiteral("/results.txt"))) << proposed[0].toStdString();
    EXPECT_THAT(filters, ElementsAre(QStringLiteral("*.txt")));
    EXPECT_EQ(suffix, QString());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir / "report");
}

TEST_F(QtPlatformTest, TheSaveDialogAsksBeforeOverwritingAndCanBeCancelled) {
    TempDir dir;
    WriteFileBytes(dir / "old.txt", "old");
    const QString existing = QString::fromStdString((dir / "old.txt").string());
    QString question;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            box.button(QMessageBox::No)->click();
            // Refused: the dialog stays, and the user gives up.
            WhenShown<QFileDialog>([](QFileDialog& stillOpen) { stillOpen.reject(); });
        });
        dialog.selectFile(existing);
        static_cast<QDialog&>(dialog).accept();  // as the Save button does
    });
    EXPECT_EQ(platform.ChooseSaveFile("results.txt", "*.txt"), std::nullopt);
    EXPECT_TRUE(question.contains(QStringLiteral("old.txt"))) << question.toStdString();
    EXPECT_EQ(ReadFileBytes(dir / "old.txt"), "old");
}

TEST_F(QtPlatformTest, TheBusyCursorIsSetAndRestored) {
    platform.ShowBusyCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    platform.RestoreCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtPlatformTest, TheProgramFolderHoldsTheRunningExecutable) {
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(platform.ProgramFolder(), executable.parent_path());
}

}  // namespace
}  // namespace talvane::testing
