// Compute from the keyboard to the results viewer: the report is the command line's report for
// the same inputs, line by line.

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>

#include "compute_fixture.h"
#ifdef TALVANE_HAS_PLOT
#include "results/plot_window.h"
#endif
#include "validation/decimal_separator.h"
#include "validation/texts.h"
#include "worksheet/displayed_lines.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The rule line written between two appended reports. The second-Compute test expects report, then
// this line, then the report again.
const std::string RuleLine(96, '_');

// One combination of worksheet choices, with the command-line options that should give the same
// report. The three flags default to false, so a row that sets no flag gives only four values.
struct ChoiceCase {
    const char* name;
    bool unstandardized;  // RadioButton2 checked
    // An index into LimitItems(). In the table, 0 is two-sided and needs no option, 1 is one-sided
    // lower and 2 is one-sided upper.
    int limitsItem;       // the item of the limits choice
    std::vector<std::string> cliOptions;
    bool effectSize = false;  // chkEffectSize checked
    bool calibrated = false;  // chkCalibratedPrior checked
    bool deficits = false;    // chkDeficits checked
};

// Every row with two-sided limits and standardized scores and no flags gives no options, so that
// report is the command line's default. The deficits box alone stands for two options, --deficits
// and --dissociation.
const ChoiceCase choiceCases[] = {
    {"StandardizedTwoSided", false, 0, {}},
    {"StandardizedOneSidedLower", false, 1, {"--limits=one-sided-lower"}},
    {"StandardizedOneSidedUpper", false, 2, {"--limits=one-sided-upper"}},
    {"UnstandardizedTwoSided", true, 0, {"--unstandardized"}},
    {"UnstandardizedOneSidedLower", true, 1, {"--unstandardized", "--limits=one-sided-lower"}},
    {"UnstandardizedOneSidedUpper", true, 2, {"--unstandardized", "--limits=one-sided-upper"}},
    {"EffectSizeTwoSided", false, 0, {"--effect-size"}, true},
    {"EffectSizeUnstandardizedOneSidedLower",
     true,
     1,
     {"--unstandardized", "--limits=one-sided-lower", "--effect-size"},
     true},
    {"EffectSizeOneSidedUpper", false, 2, {"--limits=one-sided-upper", "--effect-size"}, true},
    {"CalibratedPriorStandardized", false, 0, {"--prior=calibrated"}, false, true},
    {"CalibratedPriorUnstandardizedEffectSize",
     true,
     1,
     {"--unstandardized", "--limits=one-sided-lower", "--effect-size", "--prior=calibrated"},
     true,
     true},
    {"DeficitsAndDissociation", false, 0, {"--deficits", "--dissociation"}, false, false, true},
    {"DeficitsUnstandardizedCalibrated",
     true,
     2,
     {"--unstandardized", "--limits=one-sided-upper", "--prior=calibrated", "--deficits",
      "--dissociation"},
     false,
     true,
     true},
};

// Lets the test runner print a case by its name rather than dumping the struct's bytes.
void PrintTo(const ChoiceCase& choice, std::ostream* out) {
    *out << choice.name;
}

class ComputeChoiceTest : public ComputeTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ComputeChoiceTest, ShowsTheCommandLinesReportInTheViewer) {
    const ChoiceCase& choice = GetParam();
    TypeInputs(ExampleInputs);
    // Standardized is what the worksheet starts with, so only the unstandardized case needs a
    // click.
    if (choice.unstandardized)
        QTest::mouseClick(Find<QRadioButton>(QStringLiteral("RadioButton2")), Qt::LeftButton);
    // The item is clicked even for index 0. The assertion then ties the clicked button to the
    // form's index, so items in the wrong order fail here and not later as a report difference.
    QTest::mouseClick(LimitItems().at(choice.limitsItem), Qt::LeftButton);
    ASSERT_EQ(form->LimitsItemIndex(), choice.limitsItem);
    if (choice.effectSize)
        QTest::mouseClick(Find<QCheckBox>(QStringLiteral("chkEffectSize")), Qt::LeftButton);
    if (choice.calibrated)
        QTest::mouseClick(Find<QCheckBox>(QStringLiteral("chkCalibratedPrior")), Qt::LeftButton);
    if (choice.deficits)
        QTest::mouseClick(Find<QCheckBox>(QStringLiteral("chkDeficits")), Qt::LeftButton);

    PressCompute();

    // The option order is the input arguments first, then the case's options. That makes the
    // viewer's lines comparable to the command line's output for the same arguments.
    std::vector<std::string> args = CliInputArgs(ExampleInputs);
    args.insert(args.end(), choice.cliOptions.begin(), choice.cliOptions.end());
    EXPECT_THAT(viewer->Lines(), ElementsAreArray(CliReport(args)));
    EXPECT_THAT(platform.messages, IsEmpty());

    // The viewer in view under its caption, the worksheet hidden with the focus on input 1.
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(viewer->windowTitle().toStdString(),
              std::string(ResultsCaptionPrefix) + std::string(ProgramTitle));
    EXPECT_EQ(FocusName(), QStringLiteral("txtInput1"));
    // The busy cursor around the analysis only, the viewer brought to the front after it.
    EXPECT_THAT(platform.events, ElementsAre("busy", "restore cursor", "front resultsViewer"));
    // The inputs are saved as typed, each followed by one blank, before the report is shown.
    EXPECT_EQ(ReadFileBytes(ControlDataPath(dir.path())), "100 15 50 10 0.6 30 95 40 ");
}

INSTANTIATE_TEST_SUITE_P(TestsAndLimits, ComputeChoiceTest, ::testing::ValuesIn(choiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComputeTest, ASecondComputeAppendsTheSameReportAfterTheRuleLine) {
    TypeInputs(ExampleInputs);
    // The note is typed before the first Compute, so both reports carry it.
    Notes()->setFocus();
    QTest::keyClicks(Notes(), QStringLiteral("patient AB"));
    PressCompute();
    ReturnToWorksheet();

    // The worksheet comes back as it was left, the focus on the case's first score.
    ASSERT_TRUE(form->isVisible());
    EXPECT_THAT(InputTexts(), ElementsAreArray(ExampleInputs));
    EXPECT_EQ(Notes()->toPlainText(), QStringLiteral("patient AB"));
    // Focus on txtInput7 is the case's first score, the seventh input.
    EXPECT_EQ(FocusName(), QStringLiteral("txtInput7"));

    PressCompute();

    std::vector<std::string> args = CliInputArgs(ExampleInputs);
    args.push_back("--note=patient AB");
    const std::vector<std::string> report = CliReport(args);
    // The viewer keeps what it showed before. The expected text is the first report, the rule line
    // and then an identical second report.
    std::vector<std::string> expected = report;
    expected.push_back(RuleLine);
    expected.insert(expected.end(), report.begin(), report.end());
    EXPECT_THAT(viewer->Lines(), ElementsAreArray(expected));
    EXPECT_TRUE(form->isHidden());
    // The depth is back at 0 after two analyses, so each busy cursor was restored.
    EXPECT_EQ(platform.busyCursorDepth, 0);
}

// The check box's prior at its smallest sample, four controls: the analysis computes (some of
// its drawn covariance matrices are nearly singular) and shows the command line's report.
TEST_F(ComputeTest, CalibratedPriorComputesAtItsSmallestSample) {
    std::array<QString, 8> inputs = ExampleInputs;
    // Index 5 is input 6, the normative sample size, set here to 4.
    inputs[5] = QStringLiteral("4");
    TypeInputs(inputs);
    QTest::mouseClick(Find<QCheckBox>(QStringLiteral("chkCalibratedPrior")), Qt::LeftButton);
    PressCompute();

    std::vector<std::string> args = CliInputArgs(inputs);
    args.push_back("--prior=calibrated");
    EXPECT_THAT(viewer->Lines(), ElementsAreArray(CliReport(args)));
    EXPECT_THAT(platform.messages, IsEmpty());
    EXPECT_TRUE(viewer->isVisible());
}

struct NotesCase {
    const char* name;
    // Line i is typed after a Return for every i above 0. So "ThreeLines" has two line breaks and
    // none at the end.
    std::vector<QString> typedLines;  // each ended by the Enter key but the last
};

const NotesCase notesCases[] = {
    {"OneLine", {"Seen on 3 May; left-handed."}},
    {"ThreeLines", {"Seen on 3 May.", "Left-handed.", "Retest in June."}},
};

void PrintTo(const NotesCase& notes, std::ostream* out) {
    *out << notes.name;
}

class ComputeNotesTest : public ComputeTest, public ::testing::WithParamInterface<NotesCase> {};

TEST_P(ComputeNotesTest, TheNotesReachTheReport) {
    TypeInputs(ExampleInputs);
    Notes()->setFocus();
    std::vector<std::string> args = CliInputArgs(ExampleInputs);
    const std::vector<QString>& lines = GetParam().typedLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(Notes(), Qt::Key_Return);
        QTest::keyClicks(Notes(), lines[i]);
        // Each typed line becomes its own --note argument, in typed order.
        args.push_back("--note=" + lines[i].toStdString());
    }

    PressCompute();

    EXPECT_THAT(viewer->Lines(), ElementsAreArray(CliReport(args)));
}

INSTANTIATE_TEST_SUITE_P(Notes, ComputeNotesTest, ::testing::ValuesIn(notesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComputeTest, ALongNoteGoesToTheReportAsTheNotesFieldWrapsIt) {
    TypeInputs(ExampleInputs);
    Notes()->setFocus();
    const QString note = QStringLiteral(
        "The patient was seen twice in May; on both occasions testing was interrupted after "
        "the first task, and the second task was completed a week later at home.");
    QTest::keyClicks(Notes(), note);
    // Reads the note as the field wraps it on screen. The assertion makes sure the note really
    // wraps, or the test would only repeat the one-line case.
    const QStringList shown = DisplayedLines(*Notes());
    ASSERT_GT(shown.size(), 1);

    PressCompute();

    std::vector<std::string> args = CliInputArgs(ExampleInputs);
    for (const QString& line : shown)
        args.push_back("--note=" + line.toStdString());
    EXPECT_THAT(viewer->Lines(), ElementsAreArray(CliReport(args)));
}

// Puts the decimal separator back when the test ends.
class DecimalSeparatorScope {
  public:
    // Saves the current separator before setting the new one, so the destructor can put it back.
    explicit DecimalSeparatorScope(char separator) : previous_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    ~DecimalSeparatorScope() { SetDecimalSeparator(previous_); }

  private:
    char previous_;
};

TEST_F(ComputeTest, ACommaSeparatorChangesTheReportsNumbersAndNothingElse) {
    TypeInputs(ExampleInputs);
    {
        // The comma is in force only during Compute. The scope ends before CliReport runs, so the
        // reference report uses the point.
        const DecimalSeparatorScope comma(',');
        PressCompute();
    }
    const std::vector<std::string> withComma = viewer->Lines();
    const std::vector<std::string> withPoint = CliReport(CliInputArgs(ExampleInputs));
    ASSERT_EQ(withComma.size(), withPoint.size());

    std::vector<std::string> changed;
    for (std::size_t i = 0; i < withPoint.size(); ++i) {
        const std::string& point = withPoint[i];
        const std::string& comma = withComma[i];
        // Equal lengths and the per-character check below allow only one-for-one swaps of '.' for
        // ','.
        ASSERT_EQ(comma.size(), point.size()) << point;
        if (comma == point)
            continue;
        for (std::size_t c = 0; c < point.size(); ++c) {
            if (comma[c] != point[c]) {
                EXPECT_EQ(point[c], '.') << point;
                EXPECT_EQ(comma[c], ',') << comma;
            }
        }
        // Records each changed line by its label, the text before '='.
        changed.push_back(point.substr(0, point.find('=')));
    }
    // Only the results' numbers; the inputs stay as typed ("0.6").
    EXPECT_THAT(changed, ElementsAre(" Individual's score on Test X expressed as z score ",
                                     " Individual's score on Test Y expressed as z score ", " p ",
                                     " Bayesian point estimate    ", " Bayesian 95% lower limit   ",
                                     " Bayesian 95% upper limit   "));
    // The correlation input keeps its point, because inputs are echoed as typed.
    EXPECT_THAT(withComma,
                ::testing::Contains(" Correlation between Tests X and Y in normative sample= 0.6"));
    // The scope has ended, so the separator is back at '.' for later tests.
    EXPECT_EQ(DecimalSeparator(), '.');
}

}  // namespace
}  // namespace talvane::testing

#ifdef TALVANE_HAS_PLOT
namespace talvane::testing {
namespace {

// Compute hands the viewer the plot of the analysis it reports, with the report's numbers and
// decimal separator; before the first Compute there is no plot to show.
TEST_F(ComputeTest, ComputeGivesTheViewerThePlotOfTheReportedAnalysis) {
    auto* showPlot = viewer->findChild<QAction*>(QStringLiteral("mnuShowPlot"));
    ASSERT_NE(showPlot, nullptr);
    // Before any Compute the menu item is disabled and no plot window exists.
    EXPECT_FALSE(showPlot->isEnabled());
    EXPECT_EQ(viewer->PlotWindowShown(), nullptr);

    TypeInputs(ExampleInputs);
    {
        const DecimalSeparatorScope comma(',');
        PressCompute();
    }
    ASSERT_THAT(platform.messages, ::testing::IsEmpty());
    EXPECT_TRUE(showPlot->isEnabled());
    ASSERT_NE(viewer->PlotWindowShown(), nullptr);
    const PlotData& plot = viewer->PlotWindowShown()->Plot();
    // The plot's labels use the comma separator that was in force during Compute.
    EXPECT_EQ(plot.tailLabel, "23,247% of controls more extreme");
    ASSERT_EQ(plot.limits.size(), 2u);
    EXPECT_THAT(viewer->Lines(), ::testing::Contains(" Bayesian 95% lower limit   = 11,218%"));
    // The same lower limit appears in the report line and in the plot's label.
    EXPECT_EQ(plot.limits[0].label, "95% lower limit 11,218%");
    // The plot's inputs line keeps "0.6" as typed, like the report.
    EXPECT_NE(plot.inputsLine.find("0.6"), std::string::npos) << plot.inputsLine;
    // The window shows it only when asked.
    EXPECT_FALSE(viewer->PlotWindowShown()->isVisible());
}

}  // namespace
}  // namespace talvane::testing
#endif
