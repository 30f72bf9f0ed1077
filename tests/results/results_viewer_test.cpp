// The results viewer: its window, its text and the commands of its buttons.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cerrno>
#include <functional>

#include "files/safe_file_writer.h"
#include "results_viewer_fixture.h"
#include "support/write_faults.h"
#include "validation/messages.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the expected record of the standard error box: the application title as caption and an OK
// button only, so tests compare the whole box and not just its text.
RecordedMessage ErrorBox(const std::string& text) {
    return {MessageKind::Error, ApplicationTitle(), text, MessageButtons::Ok};
}

// Runs without ShowViewer, so the viewer is still hidden. focusWidget() already names cmdReturn,
// the widget that will take the focus once the window is shown.
TEST_F(ResultsViewerTest, StartsHiddenAndEmptyWithTheFocusOnReturn) {
    EXPECT_TRUE(viewer.isHidden());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Output"));
    EXPECT_EQ(Memo()->toPlainText(), QString());
    EXPECT_THAT(viewer.Lines(), IsEmpty());
    EXPECT_EQ(viewer.Text(), "");
    EXPECT_TRUE(Button("cmdOpenPreviousFile")->isHidden());
    EXPECT_EQ(viewer.focusWidget(), Button("cmdReturn"));
    EXPECT_THAT(platform.messages, IsEmpty());
}

// ShowViewer calls show(), and the viewer must then ask the platform to raise it. The fake records
// the window's object name, which must be "resultsViewer".
TEST_F(ResultsViewerTest, ShowingBringsItToTheFront) {
    ShowViewer();
    EXPECT_THAT(platform.broughtToFront, ElementsAre(QStringLiteral("resultsViewer")));
}

TEST_F(ResultsViewerTest, HasNoBorderIconsAndCannotBeClosed) {
    const Qt::WindowFlags flags = viewer.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(viewer.minimumSize(), viewer.maximumSize());

    ShowViewer();
    viewer.AppendLines({"kept"});
    // A new QCloseEvent starts accepted, so isAccepted() being false shows the viewer ignored it.
    // close() returning false, the text kept and no quit request show the same for a programmatic
    // close.
    QCloseEvent request;
    QApplication::sendEvent(&viewer, &request);
    EXPECT_FALSE(request.isAccepted());
    EXPECT_FALSE(viewer.close());
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_THAT(viewer.Lines(), ElementsAre("kept"));
    EXPECT_EQ(platform.quitRequests, 0);
}

// Each geometry is relative to the widget's parent. The memo sits inside Panel1 and Panel1 inside
// ClientArea, so the memo's 8,8 offset is measured from Panel1's corner.
TEST_F(ResultsViewerTest, ControlsSitWhereTheLayoutPutsThem) {
    struct Placement {
        const char* name;
        QRect geometry;
    };
    const Placement placements[] = {
        {"Panel1", {12, 2, 765, 468}},
        {"memoResults", {8, 8, 749, 452}},
        {"Panel2", {12, 482, 765, 49}},
        {"cmdSaveOutput", {28, 488, 161, 37}},
        {"cmdClearResults", {220, 488, 161, 37}},
        {"cmdReturn", {411, 488, 161, 37}},
        {"cmdExit", {603, 488, 161, 37}},
        {"cmdOpenPreviousFile", {28, 440, 161, 37}},
    };
    for (const Placement& placement : placements) {
        EXPECT_EQ(Find<QWidget>(placement.name)->geometry(), placement.geometry) << placement.name;
    }
    QWidget* client = Find<QWidget>("ClientArea");
    EXPECT_EQ(client->size(), QSize(792, 554));
    EXPECT_EQ(Find<QWidget>("Panel1")->parentWidget(), client);
    EXPECT_EQ(Memo()->parentWidget(), Find<QWidget>("Panel1"));
}

// All four command buttons must carry their captions in a bold font.
TEST_F(ResultsViewerTest, ButtonsMenuAndFontsAreAsTheUserKnowsThem) {
    const std::pair<const char*, const char*> captions[] = {
        {"cmdSaveOutput", "Save Output"},
        {"cmdClearResults", "Clear Results"},
        {"cmdReturn", "Return to Worksheet"},
        {"cmdExit", "Exit"},
    };
    for (const auto& [name, caption] : captions) {
        EXPECT_EQ(Button(name)->text(), QString::fromLatin1(caption)) << name;
        EXPECT_TRUE(Button(name)->font().bold()) << name;
    }

    // The menu bar's length depends on whether the plot window is built in. ASSERT_EQ stops the
    // test before menus[1] is read on a shorter list.
    const QList<QAction*> menus = Find<QMenuBar>("MainMenu1")->actions();
#ifdef TALVANE_HAS_PLOT
    // Beside the printer options, the plot window's command (see plot_window_test.cpp).
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[1]->text(), QStringLiteral("Show plot"));
#else
    ASSERT_EQ(menus.size(), 1);
#endif
    EXPECT_EQ(menus[0]->text(), QStringLiteral("Printer options..."));
    // The File1 menu must hold exactly the two print actions, in this order, as the same objects
    // MenuItem finds by name.
    const QList<QAction*> items = Find<QMenu>("File1")->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], MenuItem("mnuPrint"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("Print All"));
    EXPECT_EQ(items[1], MenuItem("mnuPrintSelection"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Print Selection"));

    // "Courier New" where it is installed, else its metric twin.
    const QString memoFamily = QFontInfo(Memo()->font()).family();
    // QFontInfo reports the family actually resolved, not the one requested, so this passes only
    // where Courier New or Liberation Mono really is used.
    EXPECT_TRUE(memoFamily == QStringLiteral("Courier New") ||
                memoFamily == QStringLiteral("Liberation Mono"))
        << memoFamily.toStdString();
    // The size is set in pixels, so pixelSize() is 12 rather than -1.
    EXPECT_EQ(Memo()->font().pixelSize(), 12);
    EXPECT_EQ(Memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(Memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(Memo()->isReadOnly());
}

// The first line, 103 characters, must take one layout line. The second, 112 characters with " and
// more", must wrap into two, since horizontal scrolling is off and wrapping follows the widget
// width.
TEST_F(ResultsViewerTest, TheWidestReportLineFitsTheTextAreaAndLongerOnesWrap) {
    // The probability line of the unstandardized test, 103 characters, is the widest a
    // report holds.
    const std::string widest =
        " Probability that the absolute (unstandardized) difference for a member of the control "
        "population would";
    ASSERT_EQ(widest.size(), 103u);
    viewer.AppendLines({widest, widest + " and more"});
    ShowViewer();
    // Lets the shown widget lay out its blocks at its real width before lineCount() is read.
    QApplication::processEvents();

    const QTextDocument* document = Memo()->document();
    EXPECT_EQ(document->findBlockByNumber(0).layout()->lineCount(), 1);
    EXPECT_EQ(document->findBlockByNumber(1).layout()->lineCount(), 2);
}

// Key clicks move the focus only in an active window, so activation is awaited first. Tab must
// leave the memo instead of inserting a tab character. Five presses go through the four visible
// buttons and back to the memo; the hidden cmdOpenPreviousFile is skipped.
TEST_F(ResultsViewerTest, TabGoesFromTheTextThroughTheButtonsInOrder) {
    ShowViewer();
    QApplication::setActiveWindow(&viewer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    Memo()->setFocus();
    std::vector<QString> visited;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName());
    }
    EXPECT_THAT(visited, ElementsAre("cmdSaveOutput", "cmdClearResults", "cmdReturn", "cmdExit",
                                     "memoResults"));
}

// Lines() returns lines without their ends, while Text() ends every appended line with CRLF. An
// empty first line therefore yields a leading "\r\n".
TEST_F(ResultsViewerTest, AppendedLinesEachEndWithALineEnd) {
    viewer.AppendLines({"", "TALVANE", " INPUTS:"});
    EXPECT_THAT(viewer.Lines(), ElementsAre("", "TALVANE", " INPUTS:"));
    EXPECT_EQ(viewer.Text(), "\r\nTALVANE\r\n INPUTS:\r\n");

    viewer.AppendLines({"____", "second"});
    EXPECT_THAT(viewer.Lines(), ElementsAre("", "TALVANE", " INPUTS:", "____", "second"));
}

// The user's typed text has no line end. The next AppendLines must first end that line, so "next
// report" stays separate and Text() shows a CRLF after "seen by me".
TEST_F(ResultsViewerTest, LinesAddedAfterTheUsersOwnTextStartOnANewLine) {
    ShowViewer();
    viewer.AppendLines({"report"});
    TypeAtEnd(QStringLiteral("seen by me"));
    EXPECT_THAT(viewer.Lines(), ElementsAre("report", "seen by me"));

    viewer.AppendLines({"next report"});
    EXPECT_THAT(viewer.Lines(), ElementsAre("report", "seen by me", "next report"));
    EXPECT_EQ(viewer.Text(), "report\r\nseen by me\r\nnext report\r\n");
}

TEST_F(ResultsViewerTest, SetCaptionChangesTheWindowTitle) {
    viewer.SetCaption("Results viewer: TALVANE.EXE");
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Results viewer: TALVANE.EXE"));
}

// With no text, the save still writes a file, of zero bytes. The first dialog proposes
// "results.txt" with the "*.txt" filter.
TEST_F(ResultsViewerTest, SavingAnEmptyViewerMakesAnEmptyFile) {
    ShowViewer();
    platform.setNextFileName(dir / "results.txt");
    Click("cmdSaveOutput");

    ASSERT_EQ(platform.saveDialogs.size(), 1u);
    EXPECT_EQ(platform.saveDialogs[0].initialName, std::filesystem::path("results.txt"));
    EXPECT_EQ(platform.saveDialogs[0].filter, "*.txt");
    ASSERT_TRUE(std::filesystem::exists(dir / "results.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir / "results.txt"), 0u);
    EXPECT_THAT(platform.messages, IsEmpty());
}

// The user's text is saved as typed, with its trailing space and no line end added after it. The
// inserted é is written as the UTF-8 bytes C3 A9, while every appended line keeps CRLF.
TEST_F(ResultsViewerTest, SavesTwoReportsAndTheUsersTextWithWindowsLineEnds) {
    ShowViewer();
    viewer.AppendLines({"", "first report", " p = 0.05000 "});
    viewer.AppendLines({std::string(96, '_'), "", "second report"});
    TypeAtEnd(QStringLiteral("checked by hand "));
    Memo()->insertPlainText(QStringLiteral("\u00e9"));

    platform.setNextFileName(dir / "both.txt");
    Click("cmdSaveOutput");

    EXPECT_EQ(ReadFileBytes(dir / "both.txt"), "\r\nfirst report\r\n p = 0.05000 \r\n" +
                                                   std::string(96, '_') +
                                                   "\r\n\r\nsecond report\r\n"
                                                   "checked by hand \xc3\xa9");
    EXPECT_THAT(platform.messages, IsEmpty());
}

// The chosen name is used unchanged; no ".txt" is appended.
TEST_F(ResultsViewerTest, ANameWithoutExtensionIsUsedAsTyped) {
    ShowViewer();
    viewer.AppendLines({"report"});
    platform.setNextFileName(dir / "report");
    Click("cmdSaveOutput");

    EXPECT_EQ(ReadFileBytes(dir / "report"), "report\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "report.txt"));
}

// A nullopt answer acts as Cancel. The folder staying empty shows that not even a temporary file
// was made.
TEST_F(ResultsViewerTest, CancellingTheDialogWritesNothing) {
    ShowViewer();
    viewer.AppendLines({"report"});
    platform.setNextFileName(std::nullopt);
    Click("cmdSaveOutput");

    EXPECT_EQ(platform.saveDialogs.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_THAT(platform.messages, IsEmpty());
    EXPECT_THAT(viewer.Lines(), ElementsAre("report"));
}

// The first dialog proposes "results.txt" and later ones the path saved last. The cancelled second
// dialog does not change it, so the third still proposes first.txt.
TEST_F(ResultsViewerTest, TheDialogProposesTheNameChosenLast) {
    ShowViewer();
    platform.setNextFileName(dir / "first.txt");
    Click("cmdSaveOutput");
    platform.setNextFileName(std::nullopt);
    Click("cmdSaveOutput");
    platform.setNextFileName(dir / "second.txt");
    Click("cmdSaveOutput");

    ASSERT_EQ(platform.saveDialogs.size(), 3u);
    EXPECT_EQ(platform.saveDialogs[0].initialName, std::filesystem::path("results.txt"));
    EXPECT_EQ(platform.saveDialogs[1].initialName, dir / "first.txt");
    EXPECT_EQ(platform.saveDialogs[2].initialName, dir / "first.txt");
}

// The new text replaces the whole old file; no tail of the longer old content is left after
// "new\r\n".
TEST_F(ResultsViewerTest, AnExistingFileIsOverwrittenWhole) {
    ShowViewer();
    WriteFileBytes(dir / "old.txt", "a much longer text that was there before\r\n");
    viewer.AppendLines({"new"});
    platform.setNextFileName(dir / "old.txt");
    Click("cmdSaveOutput");

    EXPECT_EQ(ReadFileBytes(dir / "old.txt"), "new\r\n");
}

// Clears any injected write failure when each test ends, so a fault cannot leak into later tests
// in the same process.
class FailingSaveTest : public ResultsViewerTest {
  protected:
    ~FailingSaveTest() override { ClearWriteFailure(); }
};

TEST_F(FailingSaveTest, AFailedSaveShowsTheFileErrorAndKeepsTheOldFile) {
    ShowViewer();
    WriteFileBytes(dir / "kept.txt", "saved yesterday\r\n");
    viewer.AppendLines({"today's report", "with two lines"});
    // The save fails with ENOSPC, which must be shown as "Disk full." while the earlier file
    // content and the viewer's text stay intact.
    InjectWriteFailure(5, ENOSPC);
    platform.setNextFileName(dir / "kept.txt");
    Click("cmdSaveOutput");

    EXPECT_THAT(platform.messages, ElementsAre(ErrorBox("Disk full.")));
    EXPECT_EQ(ReadFileBytes(dir / "kept.txt"), "saved yesterday\r\n");
    EXPECT_THAT(viewer.Lines(), ElementsAre("today's report", "with two lines"));
}

// The message boxes the user saw, one after the other; "" for none.
std::string BoxesSeen(const FakeDesktopPlatform& platform) {
    // Concatenates the boxes without separators, so one string captures both the count and the
    // order, and an empty string means no box was shown.
    std::string seen;
    for (const RecordedMessage& message : platform.messages) {
        seen += (message.kind == MessageKind::Error ? "error box " : "other box ") +
                message.caption + ": " + message.text;
    }
    return seen;
}

// Each step of writing a saved file failed in turn, for every command of the viewer that
// saves one: the standard error box shows the file error, the old file stays as it was and
// no temporary file is left beside it.
TEST_F(FailingSaveTest, EveryFailingStepOfASaveShowsTheFileErrorAndKeepsTheOldFile) {
    ShowViewer();
    viewer.AppendLines({"today's report", "with two lines"});
    // Builds the expected text for a given file error, framed by ErrorBoxText and labelled as an
    // error box with the application title.
    const auto errorBox = [](const std::string& text) {
        return "error box " + ApplicationTitle() + ": " + ErrorBoxText(text);
    };
    // Runs `command`, which shows the save dialog, answered with `file`.
    const auto saving = [this](const std::filesystem::path& file, std::function<void()> command) {
        // `file` and `command` are captured by value because the returned closure is called after
        // `saving` has returned.
        return [this, file, command] {
            platform.messages.clear();
            platform.setNextFileName(file);
            command();
            return BoxesSeen(platform);
        };
    };
    const auto click = [this](const char* button) { return [this, button] { Click(button); }; };
    // Save Output is the only command of this viewer that writes a file, so the list has one
    // entry.
    const std::vector<WriterUnderTest> writers = {
        {"Save Output", dir / "kept.txt", saving(dir / "kept.txt", click("cmdSaveOutput")),
         errorBox},
    };
    for (const WriterUnderTest& writer : writers)
        CheckWriteFaults(writer);
    // Afterwards kept.txt holds the viewer's text with Windows line ends, and the failed attempts
    // left the viewer's own text unchanged.
    EXPECT_EQ(ReadFileBytes(dir / "kept.txt"), "today's report\r\nwith two lines\r\n");
    EXPECT_THAT(viewer.Lines(), ElementsAre("today's report", "with two lines"));
}

// Clearing empties the memo but does not touch the file saved before. The next report then starts
// the text afresh, with no leading line end.
TEST_F(ResultsViewerTest, ClearResultsEmptiesTheTextAndLeavesSavedFiles) {
    ShowViewer();
    viewer.AppendLines({"report one"});
    platform.setNextFileName(dir / "saved.txt");
    Click("cmdSaveOutput");

    Click("cmdClearResults");
    EXPECT_EQ(Memo()->toPlainText(), QString());
    EXPECT_THAT(viewer.Lines(), IsEmpty());
    EXPECT_EQ(ReadFileBytes(dir / "saved.txt"), "report one\r\n");
    EXPECT_THAT(platform.messages, IsEmpty());

    viewer.AppendLines({"report two"});
    EXPECT_EQ(viewer.Text(), "report two\r\n");
}

// Return hides the viewer and shows the window passed to it as the worksheet, keeping the text for
// the next visit.
TEST_F(ResultsViewerTest, ReturnToWorksheetSwapsTheWindowsAndKeepsTheText) {
    ShowViewer();
    viewer.AppendLines({"report"});
    Click("cmdReturn");

    EXPECT_TRUE(viewer.isHidden());
    EXPECT_TRUE(worksheet.isVisible());
    EXPECT_THAT(viewer.Lines(), ElementsAre("report"));
    EXPECT_THAT(platform.messages, IsEmpty());
}

// Exit asks a Yes/No question captioned "Confirm", and only a Yes answer leads to a single quit
// request.
TEST_F(ResultsViewerTest, ExitAnsweredYesEndsTheProgram) {
    ShowViewer();
    platform.setNextAnswer(MessageAnswer::Yes);
    Click("cmdExit");

    EXPECT_THAT(platform.messages,
                ElementsAre(RecordedMessage{MessageKind::Confirmation, "Confirm",
                                            "Exit from program?", MessageButtons::YesNo}));
    EXPECT_EQ(platform.quitRequests, 1);
}

// The single recorded box is the question itself. On No nothing else happens: no quit, the window
// stays visible and the text is kept.
TEST_F(ResultsViewerTest, ExitAnsweredNoLeavesEverythingAsItWas) {
    ShowViewer();
    viewer.AppendLines({"report"});
    platform.setNextAnswer(MessageAnswer::No);
    Click("cmdExit");

    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.quitRequests, 0);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_THAT(viewer.Lines(), ElementsAre("report"));
}

}  // namespace
}  // namespace talvane::testing
