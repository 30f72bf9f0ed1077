// Printing from the results viewer: all of its text or the selection, on the default printer,
// which here is a PDF file read back with the poppler tools.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>

#include "results_viewer_fixture.h"
#include "support/pdf_pages.h"
#include "validation/messages.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ResultsPrintingTest : public ResultsViewerTest {
  protected:
    void SetUp() override {
        ShowViewer();
        platform.setPrinterOutput(pdf);
    }

    // Selects from the start of line `first` to the end of line `last`, lines counted from 0.
    void SelectLines(int first, int last) {
        QTextCursor cursor(Memo()->document()->findBlockByNumber(first));
        cursor.setPosition(Memo()->document()->findBlockByNumber(last).position() +
                               Memo()->document()->findBlockByNumber(last).length() - 1,
                           QTextCursor::KeepAnchor);
        Memo()->setTextCursor(cursor);
    }

    std::filesystem::path pdf = dir / "printed.pdf";
};

TEST_F(ResultsPrintingTest, PrintAllPrintsTheWholeTextInCourierNewEightPoints) {
    viewer.AppendLines({"TALVANE.EXE: a report", "", " INPUTS:", " p = 0.05000 "});
    TypeAtEnd(QStringLiteral("typed by the user"));
    MenuItem("mnuPrint")->trigger();

    EXPECT_THAT(platform.messages, IsEmpty());
    EXPECT_EQ(platform.printJobsOpened, 1);
    EXPECT_THAT(PdfPages(pdf), ElementsAre(ElementsAre("TALVANE.EXE: a report", " INPUTS:",
                                                       " p = 0.05000", "typed by the user")));
    // Where "Courier New" is missing, its metric twin must really be the font used.
    const std::string fonts = PdfFonts(pdf);
    EXPECT_TRUE(fonts.find("CourierNew") != std::string::npos ||
                fonts.find("LiberationMono") != std::string::npos)
        << fonts;
}

TEST_F(ResultsPrintingTest, PrintAllOnAnEmptyViewerStillPrintsABlankPage) {
    MenuItem("mnuPrint")->trigger();

    EXPECT_THAT(platform.messages, IsEmpty());
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_THAT(AllLines(PdfPages(pdf)), IsEmpty());
}

TEST_F(ResultsPrintingTest, PrintSelectionPrintsOnlyTheSelectedText) {
    viewer.AppendLines({"first line", "second line", "third line", "fourth line"});
    SelectLines(1, 2);
    MenuItem("mnuPrintSelection")->trigger();

    EXPECT_THAT(platform.messages, IsEmpty());
    EXPECT_THAT(PdfPages(pdf), ElementsAre(ElementsAre("second line", "third line")));
    // The selection is still there for the user.
    EXPECT_EQ(Memo()->textCursor().selectedText(), QStringLiteral("second line\u2029third line"));
}

TEST_F(ResultsPrintingTest, PrintSelectionTakesPartOfALine) {
    viewer.AppendLines({"Bayesian point estimate = 2.500%"});
    QTextCursor cursor(Memo()->document());
    cursor.setPosition(9);
    cursor.setPosition(23, QTextCursor::KeepAnchor);
    Memo()->setTextCursor(cursor);
    MenuItem("mnuPrintSelection")->trigger();

    EXPECT_THAT(AllLines(PdfPages(pdf)), ElementsAre("point estimate"));
}

TEST_F(ResultsPrintingTest, PrintSelectionWithNothingSelectedOnlyWarns) {
    viewer.AppendLines({"report"});
    MenuItem("mnuPrintSelection")->trigger();

    EXPECT_THAT(platform.messages, ElementsAre(RecordedMessage{MessageKind::Warning, "Warning",
                                                               "You have not selected any text.",
                                                               MessageButtons::Ok}));
    EXPECT_EQ(platform.printJobsOpened, 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(ResultsPrintingTest, WithoutAPrinterBothCommandsShowThePrinterMessage) {
    platform.setNoPrinter();
    viewer.AppendLines({"report"});
    MenuItem("mnuPrint")->trigger();
    SelectLines(0, 0);
    MenuItem("mnuPrintSelection")->trigger();

    const RecordedMessage noPrinter{MessageKind::Error, ApplicationTitle(),
                                    "There is no default printer currently selected.",
                                    MessageButtons::Ok};
    EXPECT_THAT(platform.messages, ElementsAre(noPrinter, noPrinter));
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(ResultsPrintingTest, APrinterThatCannotStartTheJobShowsTheError) {
    platform.setPrinterOutput(dir.path());  // a folder: the job cannot be written there
    viewer.AppendLines({"report"});
    MenuItem("mnuPrint")->trigger();

    EXPECT_THAT(platform.messages, ElementsAre(RecordedMessage{
                                       MessageKind::Error, ApplicationTitle(),
                                       "The print job could not be started.", MessageButtons::Ok}));
    EXPECT_THAT(viewer.Lines(), ElementsAre("report"));
}

// At 8 points a character of the monospaced font is 4.8 points wide, so 106 of them fit the
// 180 mm (510 points) between the margins of the test printer's A4 page; at the text area's
// own 9 points only 94 would.
constexpr std::size_t CharactersPerPrintedLine = 106;

TEST_F(ResultsPrintingTest, ALongLineIsBrokenAtThePrintableWidth) {
    std::string longLine;
    for (int i = 0; longLine.size() < 250; ++i)
        longLine += std::to_string(i % 10);
    longLine.resize(250);
    viewer.AppendLines({"before", longLine, "after"});
    MenuItem("mnuPrint")->trigger();

    const std::vector<std::string> lines = AllLines(PdfPages(pdf));
    EXPECT_THAT(lines,
                ElementsAre("before", longLine.substr(0, CharactersPerPrintedLine),
                            longLine.substr(CharactersPerPrintedLine, CharactersPerPrintedLine),
                            longLine.substr(2 * CharactersPerPrintedLine), "after"));
}

TEST_F(ResultsPrintingTest, AFullPageIsFollowedByANewOne) {
    std::vector<std::string> report;
    for (int i = 1; i <= 200; ++i)
        report.push_back("line " + std::to_string(1000 + i));
    viewer.AppendLines(report);
    MenuItem("mnuPrint")->trigger();

    const auto pages = PdfPages(pdf);
    EXPECT_EQ(AllLines(pages), report);
    ASSERT_EQ(pages.size(), 3u);
    // Every page but the last is filled: 267 mm of page height hold about 83 lines of 8 points.
    EXPECT_EQ(pages[0].size(), pages[1].size());
    EXPECT_GE(pages[0].size(), 80u);
    EXPECT_LE(pages[0].size(), 90u);
    EXPECT_EQ(PdfPageCount(pdf), 3);
}

}  // namespace
}  // namespace talvane::testing
