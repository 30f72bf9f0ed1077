// Creating and showing the worksheet: the inputs restored from the control data file, the
// errors of reading it, and where the focus goes.

#include <optional>

#include "validation/texts.h"
#include "worksheet_fixture.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One start-up scenario; the table below runs each one through the same parameterized test.
struct StartCase {
    const char* name;
    std::optional<std::string> file;  // the control data file; none when nullopt
    std::array<QString, 8> inputs;    // the input texts once the worksheet is created
    std::vector<std::string> errors;  // the error boxes shown while it is created
    const char* focus;                // the input with the focus once it is shown
};

// Traced cases: when the file holds eight numbers, only the first six are restored and inputs 7
// and 8 stay empty. An empty file gives six zeros. Numbers are rewritten, so "12.50" becomes
// "12.5", "007" becomes "7" and ".5" becomes "0.5", and missing values become "0". Any run of
// spaces, tabs or line ends separates values. A bad token keeps the values before it and leaves
// the rest empty. In every case with a file the focus goes to txtInput7, except when the first
// token is bad.
const StartCase startCases[] = {
    {"NoFile", std::nullopt, {}, {}, "txtInput1"},
    {"SavedByCompute",
     "100 15 50 10 0.6 30 95 40 ",
     {"100", "15", "50", "10", "0.6", "30", "", ""},
     {},
     "txtInput7"},
    {"EmptyFile", "", {"0", "0", "0", "0", "0", "0", "", ""}, {}, "txtInput7"},
    {"ThreeValues", "12.50 007 .5", {"12.5", "7", "0.5", "0", "0", "0", "", ""}, {}, "txtInput7"},
    {"OverSeveralLines",
     "\r\n100\n  15\t\t50\r\n10 0.6\n30",
     {"100", "15", "50", "10", "0.6", "30", "", ""},
     {},
     "txtInput7"},
    {"BadToken",
     "100 15 - 10 0.6 30 95 40 ",
     {"100", "15", "", "", "", "", "", ""},
     {"Invalid numeric input."},
     "txtInput7"},
    {"BadFirstToken", "1x 15 50 ", {}, {"Invalid numeric input."}, "txtInput1"},
};

// Lets googletest print a case by its name in failure messages.
void PrintTo(const StartCase& start, std::ostream* out) {
    *out << start.name;
}

class WorksheetStartTest : public WorksheetTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(WorksheetStartTest, RestoresTheControlValuesAndPlacesTheFocus) {
    const StartCase& start = GetParam();
    // With nullopt no file is written, so the folder holds none.
    if (start.file)
        WriteControlData(*start.file);

    Create();
    // Read while the worksheet is created, before it is shown.
    std::vector<RecordedMessage> expected;
    for (const std::string& error : start.errors)
        expected.push_back(ErrorBox(error));
    // ErrorBox builds the expected record for each error, in order; all of them must be recorded
    // during Create, before show.
    EXPECT_THAT(platform.messages, ElementsAreArray(expected));
    EXPECT_THAT(InputTexts(), ElementsAreArray(start.inputs));

    form->show();
    EXPECT_EQ(FocusName(), QString::fromLatin1(start.focus));
    // Showing the window adds no further messages.
    EXPECT_EQ(platform.messages.size(), start.errors.size());
    // The file is read, never written, at start-up.
    if (start.file) {
        // The file's bytes must be exactly those written before start-up.
        EXPECT_EQ(ReadFileBytes(ControlDataPath(dir.path())), *start.file);
    }
}

// Test names come from the case names, so these must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(ControlDataFiles, WorksheetStartTest, ::testing::ValuesIn(startCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorksheetTest, AFileThatCannotBeReadIsReportedAndTheWorksheetOpensEmpty) {
    // A folder where the file should be: it exists, but cannot be read as a file.
    std::filesystem::create_directory(ControlDataPath(dir.path()));
    Create();

    EXPECT_THAT(platform.messages, ElementsAre(ErrorBox("File access denied.")));
    // After that error all eight inputs stay empty, not zero.
    EXPECT_THAT(InputTexts(), ElementsAreArray(std::array<QString, 8>{}));
    form->show();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(FocusName(), QStringLiteral("txtInput1"));
}

TEST_F(WorksheetTest, StartsWithTheProgramTitleTheDescriptionAndTheDefaultChoices) {
    Create();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8(ProgramTitle.data(), ProgramTitle.size()));
    EXPECT_EQ(InputCount, 8);
    // Eight inputs are shown, but only six are saved to the control data file.
    EXPECT_EQ(SavedInputCount, 6);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(Input(k)->isVisibleTo(form.get())) << k;
        EXPECT_TRUE(form->InputLabel(k)->isVisibleTo(form.get())) << k;
    }
    EXPECT_TRUE(Find<QRadioButton>(QStringLiteral("RadioButton1"))->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(QStringLiteral("RadioButton2"))->isChecked());
    EXPECT_EQ(form->LimitsItemIndex(), 0);
    EXPECT_EQ(Notes()->toPlainText(), QString());
    // The fixture's temporary directory serves as the control data folder.
    EXPECT_EQ(form->ControlDataFolder(), dir.path());
    // Create builds the window but does not show it.
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WorksheetTest, TheDescriptionIsOneParagraphWithAScrollBar) {
    Create();
    const auto* description = Find<QPlainTextEdit>(QStringLiteral("DescripFld"));
    const std::string text = description->toPlainText().toStdString();

    const std::string verbatim =
        "The program is used to draw inferences concerning the difference between a patient's "
        "scores on two tasks.  It provides a point estimate of the percentage of the control "
        "population that would exhibit a larger difference than the patient; it also provides "
        "an interval estimate of this quantity.  In order for the analysis of a patient's "
        "difference to be meaningful, it is often necessary to first standardize a patient's "
        "scores on the two tasks (i.e., if the tasks differ in their means and standard "
        "deviations).  When this situation holds, use the Bayesian standardized difference "
        "test(see paper for guidance). The user must select the test to be used by clicking "
        "on the radio buttons; by default the Bayesian standardized difference test is "
        "applied .  The control sample data are saved to file. These data are read back in to "
        "the program when it is re-run (so it can be used with additional patients).  If you "
        "want to enter new control data then click on \"Clear Data\". The methods are "
        "computationally intensive, so there will typically be a few seconds delay before the "
        "results are displayed. The results can be viewed on screen, printed, or saved to "
        "file.";
    // One opening sentence of our own, two spaces, then the text users have always read.
    const std::size_t opening = text.find(".  The program is used");
    // The opening sentence ends with a period followed by two spaces, so the verbatim text begins
    // three characters after that period.
    ASSERT_NE(opening, std::string::npos) << text;
    EXPECT_EQ(text.substr(opening + 3), verbatim);
    // Up to and including its period, the opening contains no ". ", so it is a single sentence.
    EXPECT_EQ(text.substr(0, opening + 1).find(". "), std::string::npos)
        << "the opening is more than one sentence";
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // WorksheetDescription must supply this same text.
    EXPECT_EQ(text, WorksheetDescription());
    EXPECT_EQ(description->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(description->isReadOnly());
}

TEST_F(WorksheetTest, TheDescriptionGetsAScrollBarOnlyWhenLongerThan550Characters) {
    Create();
    auto* description = Find<QPlainTextEdit>(QStringLiteral("DescripFld"));
    // The limit is 550 characters: 551 turns the scroll bar on, and the final 100 shows that it
    // goes off again when the text gets shorter.
    const std::pair<int, Qt::ScrollBarPolicy> cases[] = {{0, Qt::ScrollBarAlwaysOff},
                                                         {550, Qt::ScrollBarAlwaysOff},
                                                         {551, Qt::ScrollBarAlwaysOn},
                                                         {100, Qt::ScrollBarAlwaysOff}};
    for (const auto& [length, policy] : cases) {
        description->setPlainText(QString(length, QLatin1Char('x')));
        EXPECT_EQ(description->verticalScrollBarPolicy(), policy) << length;
    }
}

}  // namespace
}  // namespace talvane::testing
