// The desktop as Qt gives it: message boxes, the save dialog, the cursor and the program's
// folder. Modal dialogs are answered from a timer that runs inside their event loop.

#include "platform/qt_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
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

// Puts `name` into the save dialog's file name field in place of the name proposed there, as
// the user does: once the dialog is active, into the field that has the focus, as a paste (typed
// key by key, a path would open the completer's popup). QFileDialog::selectFile cannot stand
// for this: while the field has the focus it leaves the field alone, so as never to overwrite
// what the user is typing, and whether the field has the focus yet when a test answers depends
// on whether an earlier test has shown a window in this process.
void TypeFileName(QFileDialog& dialog, const QString& name) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr) << "the file name field has not the focus";
    ASSERT_EQ(field->window(), &dialog);
    field->setText(name);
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
        TypeFileName(dialog, typed);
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
        TypeFileName(dialog, existing);
        static_cast<QDialog&>(dialog).accept();  // as the Save button does
    });
    EXPECT_EQ(platform.ChooseSaveFile("results.txt", "*.txt"), std::nullopt);
    EXPECT_TRUE(question.contains(QStringLiteral("old.txt"))) << question.toStdString();
    EXPECT_EQ(ReadFileBytes(dir / "old.txt"), "old");
}

// The name proposed last may lie in a folder that has gone since (a removed stick, a deleted
// folder): the dialog then opens in a folder that exists, with the name proposed there.
TEST_F(QtPlatformTest, TheSaveDialogOpensInAFolderThatExistsWhenTheProposedOneIsGone) {
    std::filesystem::path gone;
    {
        TempDir removed;
        gone = removed / "results.txt";
    }
    ASSERT_FALSE(std::filesystem::exists(gone.parent_path()));
    QString shownFolder;
    QStringList proposed;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        shownFolder = dialog.directory().absolutePath();
        proposed = dialog.selectedFiles();
        dialog.reject();
    });
    EXPECT_EQ(platform.ChooseSaveFile(gone, "*.txt"), std::nullopt);
    EXPECT_TRUE(QDir(shownFolder).exists()) << shownFolder.toStdString();
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_TRUE(proposed[0].endsWith(QStringLiteral("/results.txt"))) << proposed[0].toStdString();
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
