/*
 * Turns a web request into a WebOutcome: either a refusal or report lines, plus plot data for the
 * data report. ComputeDataReport checks conditioning, notes length and names, reads the score
 * table, runs the conditioned analysis and any further tests, then appends the report and builds
 * the plot. ComputeProfileReport checks the tests, reads the table and the profile, and appends
 * the profile report. Refusals pass 0 as their first argument, except a case refusal, which passes
 * reading.caseInput.
 */
#include "web/src/web_data.h"

#include <exception>

#include "analysis/further_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/report.h"
#include "files/score_table.h"
#include "requests/profile_report.h"
#include "requests/profile_request.h"
#include "validation/messages.h"
#include "validation/notes_length.h"
#include "validation/texts.h"

namespace talvane::web {

// The steps and their order are talvane-cli's (src/cli/analysis_options.cpp's checks of the
// covariates, then src/cli/cli_run.cpp, RunOneAnalysis, with src/cli/analysis_request.cpp's
// RequestFromNamedColumns), so that the same inputs give the same report or refusal.
WebOutcome ComputeDataReport(const WebDataRequest& request) {
    FurtherTestsRequest further;
    // One request field sets both flags, so deficit and dissociation tests are asked for together
    // or not at all.
    further.deficits = further.dissociation = request.deficitsAndDissociation;
    // The conditioning check runs only when covariates are named.
    if (!request.named.covariates.empty()) {
        if (const std::optional<std::string> problem = ConditioningProblem(request.test, further))
            return Refused(0, *problem);
    }
    // A total equal to NotesMaxCharacters is still taken; only a larger one is refused.
    if (const std::size_t characters = NotesCharacters(request.noteLines);
        characters > static_cast<std::size_t>(NotesMaxCharacters)) {
        return Refused(0, "The notes hold " + std::to_string(characters) + " characters; at most " +
                              std::to_string(NotesMaxCharacters) + " are taken.");
    }
    const Prior prior = request.calibratedPrior ? Prior::Calibrated : Prior::Standard;
    NamedAnalysisReading reading;
    // NamesConflict sits inside the try, so an exception from it is refused with the error box
    // text like the table's.
    try {
        if (const std::optional<std::string> conflict = NamesConflict(request.named))
            return Refused(0, *conflict);
        const ScoreTableReading table = ParseScoreTable(request.content, request.fileName,
                                                        ColumnsOf(request.named).names);
        reading = ReadNamedColumnsAnalysis(table, request.fileName, request.named, prior);
    } catch (const std::exception& e) {
        // A case's score too long for a double ends its reading with an overflow.
        return Refused(0, ErrorBoxText(e.what()));
    }
    // A reading problem is checked before a case refusal, so it wins when both are set.
    if (reading.problem)
        return Refused(0, *reading.problem);
    if (reading.caseRefusal)
        return Refused(reading.caseInput, MessageLines(reading.caseRefusal->message));
    // Dereferenced only after both checks, on the precondition that a reading with neither set
    // holds an analysis.
    const NamedControlsAnalysis& analysis = *reading.analysis;
    // The calibrated prior needs at least 4 controls; n = 3 is refused here, before any draws.
    if (prior == Prior::Calibrated && analysis.n < 4)
        return Refused(0, CalibratedPriorSampleMessage);

    AnalysisTrace trace;
    // Both are kept because MakePlotData below reads the trace's statistics and draws.
    trace.keepDraws = trace.keepStatistics = true;
    // Set only now, since conditionedOn is known only after reading; RunFurtherTests sees it.
    further.conditioned = !analysis.conditionedOn.empty();
    AnalysisResult result;
    FurtherTestsResult furtherResult;
    ReportExtras extras = analysis.extras;
    try {
        // Runs with one thread.
        result = RunConditionedAnalysis(analysis.inputs, analysis.n, analysis.precision,
                                        request.test, &trace, 1, prior);
        // Further tests reuse the main result and add closing lines only when any was asked for.
        if (further.Any()) {
            furtherResult = RunFurtherTests(analysis.inputs, analysis.n, analysis.precision,
                                            request.test, result, further);
            extras.closingLines = FurtherTestsReport(furtherResult, further, '.');
        }
    } catch (const std::exception& e) {
        return Refused(0, ErrorBoxText(e.what()));
    }

    WebOutcome outcome;
    // The report module puts a rule line first when the lines already hold something.
    if (request.afterEarlierReport)
        outcome.lines.emplace_back();
    extras.effectSize = request.effectSize;
    // Only the calibrated prior is named, as talvane-cli names the prior only when asked for.
    if (prior == Prior::Calibrated)
        extras.prior = Prior::Calibrated;
    AppendReport(outcome.lines, result, request.test, request.limits, ProgramTitle, NotesCaption,
                 request.noteLines, analysis.inputLines, '.', extras);
    // The empty line added first is removed, so the rule AppendReport wrote for non-empty lines
    // now leads the report.
    if (request.afterEarlierReport)
        outcome.lines.erase(outcome.lines.begin());
    outcome.plot = MakePlotData(result, trace.statistics, trace.draws, request.test,
                                request.limits, analysis.inputLines, '.');
    // Needs outcome.plot set on the line above, as it is dereferenced.
    NameCovariates(*outcome.plot, analysis.covariateNames);
    return outcome;
}

// talvane-cli profile --controls's steps (src/cli/profile_run.cpp, RunProfile).
WebOutcome ComputeProfileReport(const WebProfileRequest& request) {
    if (const std::optional<std::string> problem = ProfileTestsProblem(request.tests))
        return Refused(0, *problem);
    ProfileReading reading;
    try {
        const ScoreTableReading table =
            ParseScoreTable(request.content, request.fileName, request.tests);
        // An unparsed table is refused through ScoreTableRefusal, given one option name, all
        // "--tests", per test.
        if (!table.table) {
            const std::vector<std::string> options(request.tests.size(), "--tests");
            return Refused(0,
                           ScoreTableRefusal(table, request.tests, options, request.fileName));
        }
        reading = ReadProfile(table.table->summary, "the controls file " + request.fileName,
                              request.tests, request.cases);
    } catch (const std::exception& e) {
        return Refused(0, ErrorBoxText(e.what()));
    }
    // Without a result the reading must hold a problem, which is dereferenced.
    if (!reading.result)
        return Refused(0, *reading.problem);
    WebOutcome outcome;
    // The same empty line as in ComputeDataReport makes the profile report start with a rule, then
    // is removed.
    if (request.afterEarlierReport)
        outcome.lines.emplace_back();
    AppendProfileReport(outcome.lines, *reading.result, request.fileName, request.tests,
                        reading.scores);
    if (request.afterEarlierReport)
        outcome.lines.erase(outcome.lines.begin());
    return outcome;
}

}  // namespace talvane::web
