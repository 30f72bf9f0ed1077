#include "web/src/web_report.h"

#include <exception>
#include <optional>

#include "analysis/further_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "validation/messages.h"
#include "validation/notes_length.h"
#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane::web {

std::string MessageLines(std::string message) {
    for (char& c : message) {
        if (c == '\r')
            c = '\n';
    }
    return message;
}

WebOutcome Refused(int field, std::string message) {
    WebOutcome outcome;
    outcome.field = field;
    outcome.message = std::move(message);
    return outcome;
}

namespace {

// The first input whose own reading fails with an exception (a number too long for a double),
// or 0.
int FirstInputThatThrows(const std::array<InputEntry, 8>& entries) {
    for (int k = 1; k <= 8; ++k) {
        try {
            ReadNumericField(entries[k - 1].text, entries[k - 1].label);
        } catch (const std::exception&) {
            return k;
        }
    }
    return 0;
}

}  // namespace

WebOutcome ComputeReport(const WebRequest& request) {
    std::array<InputEntry, 8> entries;
    for (int k = 0; k < 8; ++k)
        entries[k] = {request.inputs[k], std::string(InputLabels[k])};

    InputsReading reading;
    try {
        reading = ReadAnalysisInputs(entries, 8);
    } catch (const std::exception& e) {
        return Refused(FirstInputThatThrows(entries), ErrorBoxText(e.what()));
    }
    if (!reading.accepted())
        return Refused(reading.rejected, MessageLines(reading.refusal->message));

    if (const std::size_t characters = NotesCharacters(request.noteLines);
        characters > static_cast<std::size_t>(NotesMaxCharacters)) {
        return Refused(0, "The notes hold " + std::to_string(characters) + " characters; at most " +
                              std::to_string(NotesMaxCharacters) + " are taken.");
    }

    // As the worksheet's Compute: the draws and their statistics are kept for the plot, and
    // "Report deficits and dissociation" asks for the deficits and the summary by the Bayesian
    // tests with lower scores worse on both.
    const Prior prior = request.calibratedPrior ? Prior::Calibrated : Prior::Standard;
    AnalysisTrace trace;
    trace.keepDraws = trace.keepStatistics = true;
    FurtherTestsRequest further;
    further.deficits = further.dissociation = request.deficitsAndDissociation;
    AnalysisResult result;
    FurtherTestsResult furtherResult;
    try {
        result = RunAnalysis(reading.inputs, reading.n, request.test, &trace, 1, prior);
        if (further.Any())
            furtherResult = RunFurtherTests(reading.inputs, reading.n, request.test, result, further);
    } catch (const std::exception& e) {
        return Refused(0, ErrorBoxText(e.what()));
    }

    WebOutcome outcome;
    // The report module puts a rule line first when the lines already hold something.
    if (request.afterEarlierReport)
        outcome.lines.emplace_back();
    const std::vector<InputEntry> inputLines(entries.begin(), entries.end());
    ReportExtras extras;
    extras.effectSize = request.effectSize;
    extras.closingLines = FurtherTestsReport(furtherResult, further, '.');
    // Only the calibrated prior is named: without it the report is as it always was.
    if (prior == Prior::Calibrated)
        extras.prior = Prior::Calibrated;
    AppendReport(outcome.lines, result, request.test, request.limits, ProgramTitle, NotesCaption,
                 request.noteLines, inputLines, '.', extras);
    if (request.afterEarlierReport)
        outcome.lines.erase(outcome.lines.begin());
    outcome.plot = MakePlotData(result, trace.statistics, trace.draws, request.test,
                                request.limits, inputLines, '.');
    return outcome;
}

}  // namespace talvane::web
