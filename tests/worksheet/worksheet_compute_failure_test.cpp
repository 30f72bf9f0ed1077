// Compute when it cannot finish: a rejected input, a control data file that cannot be written,
// an analysis that ends in an error. Each leaves the worksheet in view and no report.

#include <algorithm>
#include <cerrno>

#include "analysis/posterior_simulation.h"
#include "compute_fixture.h"
#include "files/safe_file_writer.h"
#include "support/write_faults.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct RejectedCase {
    const char* name;
    std::array<QString, 8> inputs;
    const char* focus;    // the input that gets the focus
    const char* warning;  // the one message shown
};

const RejectedCase rejectedCases[] = {
    {"StandardDeviationZero",
     {"100", "0", "50", "10", "0.6", "30", "95", "40"},
     "txtInput2",
     "INPUT ERROR\r(  Standard deviation for the normative sample on Test X:  0.000  )\r"
     "Standard deviations must have a positive value."},
    // The inputs after the first rejection are not read: the bad standard deviation of input 2
    // brings no second message.
    {"FirstInputEmpty",
     {"", "0", "50", "10", "0.6", "30", "95", "40"},
     "txtInput1",
     "INPUT ERROR\r\r(  Mean of the control or normative sample on Test X:  )\r\r"
     "Data have not been entered in this field."},
    {"CorrelationOne",
     {"100", "15", "50", "10", "1", "30", "95", "40"},
     "txtInput5",
     "INPUT ERROR\r(  Correlation between Tests X and Y in normative sample:  1.000  )\r"
     "The correlation must lie between  -1.0 and 1.0. "},
    {"SampleSizeNotWhole",
     {"100", "15", "50", "10", "0.6", "10.5", "95", "40"},
     "txtInput6",
     "INPUT ERROR\r(  Sample size of the normative sample:  10.500  )\r"
     "The value for sample size must be an integer greater than 2."},
    {"MinusAfterADigit",
     {"100", "15", "50", "10", "0.6", "30", "95-", "40"},
     "txtInput7",
     "INPUT ERROR\r(  Individual's test score on Test X:  95-  )\r\rEnter numeric data only."},
    {"LastInputEmpty",
     {"100", "15", "50", "10", "0.6", "30", "95", ""},
     "txtinput8",
     "INPUT ERROR\r\r(  Individual's test score on Test Y:  )\r\r"
     "Data have not been entered in this field."},
};

void PrintTo(const RejectedCase& rejected, std::ostream* out) {
    *out << rejected.name;
}

class ComputeRejectedTest : public ComputeTest,
                            public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(ComputeRejectedTest, FocusesTheInputAndSavesComputesAndShowsNothing) {
    const RejectedCase& rejected = GetParam();
    TypeInputs(rejected.inputs);
    PressCompute();

    EXPECT_THAT(platform.messages,
                ElementsAre(RecordedMessage{MessageKind::Warning, "Warning", rejected.warning,
                                            MessageButtons::Ok}));
    EXPECT_EQ(FocusName(), QString::fromLatin1(rejected.focus));
    EXPECT_FALSE(ControlFileExists());
    EXPECT_THAT(viewer->Lines(), IsEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(viewer->isHidden());
    // No busy cursor: the analysis never started.
    EXPECT_THAT(platform.events, ElementsAre(rejected.warning));
    EXPECT_THAT(InputTexts(), ::testing::ElementsAreArray(rejected.inputs));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ComputeRejectedTest, ::testing::ValuesIn(rejectedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes every file write fail while it lives.
class WriteFailureScope {
  public:
    explicit WriteFailureScope(int systemError) { InjectWriteFailure(0, systemError); }
    ~WriteFailureScope() { ClearWriteFailure(); }
};

TEST_F(ComputeTest, AControlFileThatCannotBeWrittenEndsComputeBeforeTheAnalysis) {
    WriteControlData("1 2 3 4 0 5 6 7 ");
    TypeInputs(ExampleInputs);
    {
        const WriteFailureScope diskFull(ENOSPC);
        PressCompute();
    }

    EXPECT_THAT(platform.messages, ElementsAre(ErrorBox("Disk full.")));
    // The message is all that happened: no busy cursor, so no analysis.
    EXPECT_THAT(platform.events, ElementsAre("Disk full."));
    EXPECT_EQ(ReadFileBytes(ControlDataPath(dir.path())), "1 2 3 4 0 5 6 7 ");
    EXPECT_THAT(viewer->Lines(), IsEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(viewer->isHidden());
}

// What the user saw of one Compute: its message boxes, whether the analysis ran before a
// message, and "no report" when none came; "" for a report and nothing else.
std::string SeenOfCompute(const FakeDesktopPlatform& platform, const ResultsViewer& viewer) {
    std::string seen;
    for (const RecordedMessage& message : platform.messages) {
        seen += (message.kind == MessageKind::Error ? "error box " : "other box ") +
                message.caption + ": " + message.text;
    }
    const bool analysed =
        std::find(platform.events.begin(), platform.events.end(), "busy") != platform.events.end();
    if (!seen.empty() && analysed)
        seen += " (after an analysis)";
    if (seen.empty() && !viewer.isVisible())
        seen = "no report";
    return seen;
}

// Each step of writing the control data file failed in turn: Compute ends with the file error
// in the error box, before the analysis, and the file keeps the values saved before.
TEST_F(ComputeTest, EveryFailingStepOfTheControlFileEndsComputeInTheErrorBox) {
    TypeInputs(ExampleInputs);
    WriterUnderTest controlFile = {
        "control data file",
        ControlDataPath(dir.path()),
        [this] {
            platform.messages.clear();
            platform.events.clear();
            if (viewer->isVisible())
                ReturnToWorksheet();
            PressCompute();
            return SeenOfCompute(platform, *viewer);
        },
        [](const std::string& text) {
            return "error box " + ApplicationTitle() + ": " + ErrorBoxText(text);
        },
    };
    CheckWriteFaults(controlFile);
    EXPECT_EQ(ReadFileBytes(ControlDataPath(dir.path())), "100 15 50 10 0.6 30 95 40 ");
}

TEST_F(ComputeTest, AnAnalysisErrorIsShownAfterTheCursorIsRestored) {
    const std::array<QString, 8> extreme = {"0", ".001", "0", ".001", "0", "30", "999999", "0"};
    TypeInputs(extreme);
    PressCompute();

    const std::string message =
        "The case's difference is too extreme to evaluate: a simulated statistic fell outside "
        "\u00b165536.";
    ASSERT_EQ(message, ExtremeStatisticMessage);
    EXPECT_THAT(platform.messages, ElementsAre(ErrorBox(message)));
    EXPECT_THAT(platform.events, ElementsAre("busy", "restore cursor", message));
    EXPECT_EQ(platform.busyCursorDepth, 0);
    // The control data file was written before the analysis began.
    EXPECT_EQ(ReadFileBytes(ControlDataPath(dir.path())), "0 .001 0 .001 0 30 999999 0 ");
    EXPECT_THAT(viewer->Lines(), IsEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(viewer->isHidden());
    EXPECT_EQ(FocusName(), QStringLiteral("txtInput1"));
    EXPECT_THAT(InputTexts(), ::testing::ElementsAreArray(extreme));
}

}  // namespace
}  // namespace talvane::testing
