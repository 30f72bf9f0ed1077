// The Compute command: where the analysis meets the windows.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <array>
#include <string>
#include <vector>

#include "analysis/further_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "files/control_data_file.h"
#include "platform/desktop_platform.h"
#include "platform/handler_errors.h"
#include "platform/qt_strings.h"
#include "plotdata/plot_data.h"
#include "results/results_viewer.h"
#include "validation/decimal_separator.h"
#include "validation/texts.h"
#include "worksheet/displayed_lines.h"
#include "worksheet/worksheet_window.h"

namespace talvane {
namespace {

// The busy cursor for the lifetime of the object, the normal one again however it ends.
class BusyCursor {
  public:
    explicit BusyCursor(DesktopPlatform& platform) : platform_(platform) {
        platform_.ShowBusyCursor();
    }
    ~BusyCursor() { platform_.RestoreCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    DesktopPlatform& platform_;
};

}  // namespace

void WorksheetWindow::cmdComputeClick() {
    // A file error or an error of the analysis ends the command in the standard error box.
    RunCommand(platform_, [this] { Compute(); });
}

void WorksheetWindow::Compute() {
    std::array<InputEntry, 8> entries;
    std::array<std::string, 8> texts;
    for (int k = 1; k <= 8; ++k) {
        texts[k - 1] = ToStdString(Input(k)->text());
        entries[k - 1] = {texts[k - 1], ToStdString(InputLabel(k)->text())};
    }
    const InputsReading reading = ReadAnalysisInputs(entries, InputCount);
    if (!reading.accepted()) {
        // Nothing is saved, computed or shown.
        ShowRefusal(platform_, *reading.refusal);
        Input(reading.rejected)->setFocus();
        return;
    }

    SaveCurrentData(controlDataFolder_, texts);

    AnalysisResult result;
    TestKind testKind;
    // The draws and their statistics are kept for the plot.
    AnalysisTrace trace;
    trace.keepDraws = trace.keepStatistics = true;
    // The deficits and the summary, by the Bayesian tests with lower scores worse on both.
    FurtherTestsRequest further;
    further.deficits = further.dissociation = chkDeficits->isChecked();
    FurtherTestsResult furtherResult;
    {
        const BusyCursor busy(platform_);
        testKind = RadioButton2->isChecked() ? TestKind::Unstandardized : TestKind::Standardized;
        Input(1)->setFocus();
        result = RunAnalysis(reading.inputs, reading.n, testKind, &trace, 0, ChosenPrior());
        if (further.Any())
            furtherResult = RunFurtherTests(reading.inputs, reading.n, testKind, result, further);
    }
    ShowReport(result, testKind, FurtherTestsReport(furtherResult, further, DecimalSeparator()));
    if (resultsViewer_ != nullptr) {
        resultsViewer_->SetPlot(MakePlotData(result, trace.statistics, trace.draws, testKind,
                                             LimitsKindOfItem(LimitsItemIndex()), InputLines(),
                                             DecimalSeparator()));
    }
}

Prior WorksheetWindow::ChosenPrior() const {
    return chkCalibratedPrior->isChecked() ? Prior::Calibrated : Prior::Standard;
}

std::vector<InputEntry> WorksheetWindow::InputLines() const {
    std::vector<InputEntry> lines;
    for (int k = 1; k <= InputCount; ++k)
        lines.push_back({ToStdString(Input(k)->text()), ToStdString(InputLabel(k)->text())});
    return lines;
}

void WorksheetWindow::ShowReport(const AnalysisResult& result, TestKind testKind,
                              std::vector<std::string> closingLines) {
    if (resultsViewer_ == nullptr)
        return;
    ResultsViewer& viewer = *resultsViewer_;
    viewer.show();
    hide();
    viewer.SetCaption(std::string(ResultsCaptionPrefix) + std::string(ProgramTitle));

    std::vector<std::string> noteLines;
    for (const QString& line : DisplayedLines(*memoComments))
        noteLines.push_back(ToStdString(line));
    const std::vector<InputEntry> inputLines = InputLines();

    // The report decides from the lines already there whether a rule line comes first; only
    // the lines it adds go to the viewer.
    std::vector<std::string> lines = viewer.Lines();
    const auto before = static_cast<std::ptrdiff_t>(lines.size());
    ReportExtras extras;
    extras.effectSize = chkEffectSize->isChecked();
    extras.closingLines = std::move(closingLines);
    // Only the calibrated prior is named: without it the report is as it always was.
    if (ChosenPrior() == Prior::Calibrated)
        extras.prior = Prior::Calibrated;
    AppendReport(lines, result, testKind, LimitsKindOfItem(LimitsItemIndex()), ProgramTitle,
                 ToStdString(lblComments->text()), noteLines, inputLines, DecimalSeparator(),
                 extras);
    viewer.AppendLines(std::vector<std::string>(lines.begin() + before, lines.end()));
}

}  // namespace talvane
