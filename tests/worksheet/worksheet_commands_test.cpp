// The worksheet's commands: "Clear Data ", "Exit", closing the window, and coming back from
// the results viewer.

#include <QCloseEvent>

#include "results/results_viewer.h"
#include "worksheet_fixture.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The eight inputs in worksheet order, each followed by a space. ExpectEverythingKept compares the
// file's bytes with this to show the file was not rewritten.
constexpr const char* SavedControls = "100 15 50 10 0.6 30 95 40 ";

// A worksheet restored from a control data file, with the case's scores, a note and
// non-default choices entered, as the user leaves it before a command.
class FilledWorksheetTest : public WorksheetTest {
  protected:
    void SetUp() override {
        // Written before Create so that the new worksheet restores its inputs from the file.
        WriteControlData(SavedControls);
        Create();
        form->show();
        Input(7)->setText(QStringLiteral("95"));
        Input(8)->setText(QStringLiteral("40"));
        Notes()->setPlainText(QStringLiteral("patient AB"));
        Find<QRadioButton>(QStringLiteral("RadioButton2"))->setChecked(true);
        // Item 2 is the third limit, which is not the default, so a reset would show up.
        LimitItems().at(2)->setChecked(true);
    }

    void ExpectEverythingKept() {
        EXPECT_THAT(InputTexts(), ElementsAre("100", "15", "50", "10", "0.6", "30", "95", "40"));
        EXPECT_EQ(Notes()->toPlainText(), QStringLiteral("patient AB"));
        EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("RadioButton2"))->isChecked());
        EXPECT_EQ(form->LimitsItemIndex(), 2);
        // A command that saves or deletes the file would fail this byte-for-byte comparison.
        EXPECT_EQ(ReadFileBytes(ControlDataPath(dir.path())), SavedControls);
    }
};

TEST_F(FilledWorksheetTest, ClearDataEmptiesInputsAndNotesAndDeletesTheFile) {
    // Focus starts on input 4 so the test can see Clear Data move it to input 1.
    Input(4)->setFocus();
    Click("btnclearData");

    // A default-built array holds eight empty strings, so every input must be cleared.
    EXPECT_THAT(InputTexts(), ElementsAreArray(std::array<QString, 8>{}));
    EXPECT_EQ(Notes()->toPlainText(), QString());
    EXPECT_FALSE(std::filesystem::exists(ControlDataPath(dir.path())));
    EXPECT_EQ(FocusName(), QStringLiteral("txtInput1"));
    // Asks nothing, says nothing, and leaves the choices as they were.
    EXPECT_THAT(platform.messages, IsEmpty());
    EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("RadioButton2"))->isChecked());
    EXPECT_EQ(form->LimitsItemIndex(), 2);
}

TEST_F(WorksheetTest, ClearDataWithoutAFileClearsTheInputsQuietly) {
    Create();
    form->show();
    Input(1)->setText(QStringLiteral("12"));
    Click("btnclearData");

    EXPECT_EQ(Input(1)->text(), QString());
    EXPECT_THAT(platform.messages, IsEmpty());
    // With no file to delete, the directory stays empty: clearing writes no file either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(FilledWorksheetTest, ExitAnsweredYesEndsTheProgramWithoutSaving) {
    // Input 1 is changed first so that the unchanged file shows Exit does not save.
    Input(1)->setText(QStringLiteral("99"));
    platform.setNextAnswer(MessageAnswer::Yes);
    Click("ExitBtn");

    EXPECT_THAT(platform.messages,
                ElementsAre(RecordedMessage{MessageKind::Confirmation, "Confirm",
                                            "Exit from program?", MessageButtons::YesNo}));
    // The program is ended through the platform, which counts each quit request.
    EXPECT_EQ(platform.quitRequests, 1);
    EXPECT_EQ(ReadFileBytes(ControlDataPath(dir.path())), SavedControls);
}

TEST_F(FilledWorksheetTest, ExitAnsweredNoChangesNothing) {
    platform.setNextAnswer(MessageAnswer::No);
    Click("ExitBtn");

    // The confirmation is the only message, and answering No leaves the worksheet open and intact.
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.quitRequests, 0);
    EXPECT_TRUE(form->isVisible());
    ExpectEverythingKept();
}

TEST_F(FilledWorksheetTest, ClosingTheWindowEndsTheProgramWithoutAsking) {
    QCloseEvent request;
    // The close event goes straight to the form. It is accepted and ends the program, with no
    // confirmation box.
    QApplication::sendEvent(form.get(), &request);

    EXPECT_TRUE(request.isAccepted());
    EXPECT_EQ(platform.quitRequests, 1);
    EXPECT_THAT(platform.messages, IsEmpty());
    ExpectEverythingKept();
}

TEST_F(FilledWorksheetTest, ReturningFromTheViewerPutsTheFocusOnInput7Again) {
    ResultsViewer viewer(platform, form.get());
    // The viewer is attached so that its Return button can come back to this worksheet.
    form->SetViewer(&viewer);
    Input(3)->setFocus();
    ASSERT_EQ(FocusName(), QStringLiteral("txtInput3"));

    // As Compute leaves the windows: the viewer in view, the worksheet hidden.
    viewer.show();
    form->hide();
    // Cleared so the recording holds only what the Return button brings to the front.
    platform.broughtToFront.clear();
    QTest::mouseClick(viewer.findChild<QPushButton*>(QStringLiteral("cmdReturn")), Qt::LeftButton);

    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(viewer.isHidden());
    // The focus goes to input 7 and not back to input 3, where it was before.
    EXPECT_EQ(FocusName(), QStringLiteral("txtInput7"));
    EXPECT_THAT(platform.broughtToFront, ElementsAre(QStringLiteral("worksheetWindow")));
    ExpectEverythingKept();
}

TEST_F(WorksheetTest, ReturningWithInput1EmptyPutsTheFocusOnInput1) {
    Create();
    // Here the viewer is not attached with SetViewer, and input 1 was never filled in.
    ResultsViewer viewer(platform, form.get());
    form->show();
    Input(5)->setFocus();
    viewer.show();
    form->hide();
    QTest::mouseClick(viewer.findChild<QPushButton*>(QStringLiteral("cmdReturn")), Qt::LeftButton);

    EXPECT_EQ(FocusName(), QStringLiteral("txtInput1"));
    // With input 1 empty the worksheet is not brought to the front.
    EXPECT_THAT(platform.broughtToFront, ElementsAre(QStringLiteral("resultsViewer")));
}

TEST_F(WorksheetTest, TheNotesHoldAtMost250Characters) {
    Create();
    form->show();
    Notes()->setFocus();
    QTest::keyClicks(Notes(), QString(240, QLatin1Char('a')));
    // Of the 16 characters typed after 240, only the first 10 fit, which makes 250.
    QTest::keyClicks(Notes(), QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(Notes()->toPlainText(),
              QString(240, QLatin1Char('a')) + QStringLiteral("0123456789"));

    // Pasted text is cut as well, at the place where it went in.
    Notes()->clear();
    Notes()->insertPlainText(QStringLiteral("end"));
    Notes()->moveCursor(QTextCursor::Start);
    // Three hundred characters pasted before "end" are cut to 247, so "end" survives and the total
    // is 250.
    Notes()->insertPlainText(QString(300, QLatin1Char('b')));
    EXPECT_EQ(Notes()->toPlainText(), QString(247, QLatin1Char('b')) + QStringLiteral("end"));
}

}  // namespace
}  // namespace talvane::testing
