#include "cli/analysis_request.h"

#include <algorithm>

#include "analysis/covariates.h"
#include "cli/cli_run.h"
#include "cli/json_output.h"
#include "cli/summary_sample_size.h"
#include "files/control_value_text.h"
#include "files/summary_file.h"
#include "requests/named_controls.h"
#include "requests/named_request.h"
#include "validation/texts.h"

namespace talvane::cli {

namespace {

// The eight inputs from the options, read as the worksheet reads them. Nothing, after printing
// why, when one is refused.
std::optional<AnalysisRequest> RequestFromOptions(const Options& options, std::ostream& err) {
    std::array<InputEntry, 8> entries;
    for (int i = 0; i < 8; ++i)
        entries[i] = {options.inputs[i].value_or(""), std::string(InputLabels[i])};
    const InputsReading reading = ReadAnalysisInputs(entries, 8);
    if (!reading.accepted()) {
        PrintRefusal(err, *reading.refusal);
        return std::nullopt;
    }
    AnalysisRequest request;
    request.inputs = reading.inputs;
    request.n = reading.n;
    request.inputLines.assign(entries.begin(), entries.end());
    request.precision = static_cast<ExtendedReal>(reading.n);
    return request;
}

// The case's scores from the options, as the worksheet reads them, into `request`; false,
// after printing why, when one is refused.
bool ReadCaseScores(const Options& options, AnalysisRequest& request, std::ostream& err) {
    const CaseScoresReading scores =
        talvane::ReadCaseScores(*options.inputs[6], *options.inputs[7]);
    if (scores.refusal) {
        PrintRefusal(err, *scores.refusal);
        return false;
    }
    request.inputs.CaseX = scores.x;
    request.inputs.CaseY = scores.y;
    for (int i = 6; i < 8; ++i)
        request.inputLines.push_back({*options.inputs[i], std::string(InputLabels[i])});
    return true;
}

// The request of an analysis of named variables, from the options.
NamedRequest NamedRequestOf(const Options& options) {
    return {*options.xName, *options.yName, options.covariates, *options.inputs[6],
            *options.inputs[7]};
}

// Whether --x, --y and the covariates name different variables; false, after printing why,
// when two are the same.
bool NamesDiffer(const Options& options, std::ostream& err) {
    if (const std::optional<std::string> conflict = NamesConflict(NamedRequestOf(options))) {
        err << "talvane-cli: " << *conflict << "\n";
        return false;
    }
    return true;
}

// The controls of a sample whose variables have names, at the case's covariate values when
// --covariate names any, with the case's scores, as the core read them from the options.
std::optional<AnalysisRequest> RequestFromNamedControls(const NamedAnalysisReading& reading,
                                                        std::ostream& err) {
    const NamedControlsAnalysis* analysis = PreparedOrRefused(reading, err);
    if (!analysis)
        return std::nullopt;
    const NamedControlsAnalysis& prepared = *analysis;
    AnalysisRequest request;
    request.n = prepared.n;
    request.precision = prepared.precision;
    request.inputs = prepared.inputs;
    request.inputLines = prepared.inputLines;
    request.extras = prepared.extras;
    request.covariateNames = prepared.covariateNames;
    if (!prepared.conditionedOn.empty()) {
        request.conditionedOn = ConditionedOnJson(prepared.conditionedOn);
        request.outsideRange = prepared.outsideRange;
    }
    return request;
}

// The controls from a summary file.
std::optional<AnalysisRequest> RequestFromSummaryFile(const Options& options, std::ostream& err) {
    const std::optional<std::int32_t> size = SummarySampleSize(*options.inputs[5], 3, err);
    if (!size)
        return std::nullopt;
    const SummaryFileReading reading = ReadSummaryFile(*options.summaryFile, *size);
    if (!reading.summary) {
        err << "talvane-cli: " << reading.problem->message << "\n";
        return std::nullopt;
    }
    if (!NamesDiffer(options, err))
        return std::nullopt;
    return RequestFromNamedControls(
        ReadNamedAnalysis(*reading.summary, "the summary file " + *options.summaryFile,
                          NamedRequestOf(options), options.prior.value_or(Prior::Standard),
                          {*options.summaryFile, {}, {}}),
        err);
}

// The controls from the named columns of a file of raw scores.
std::optional<AnalysisRequest> RequestFromNamedColumns(const Options& options, std::ostream& err) {
    if (!NamesDiffer(options, err))
        return std::nullopt;
    const NamedRequest named = NamedRequestOf(options);
    const ScoreTableReading reading = ReadScoreTable(*options.controlsFile, ColumnsOf(named).names);
    std::optional<AnalysisRequest> request = RequestFromNamedControls(
        ReadNamedColumnsAnalysis(reading, *options.controlsFile, named,
                                 options.prior.value_or(Prior::Standard)),
        err);
    if (request) {
        const ControlSummary& s = reading.table->summary;
        request->controls = ControlScores{s.n,
                                          s.variables[0].mean,
                                          s.variables[0].sd,
                                          s.variables[1].mean,
                                          s.variables[1].sd,
                                          s.correlations[0][1]};
    }
    return request;
}

// The control statistics from the raw scores in the file, the case's scores from the options.
std::optional<AnalysisRequest> RequestFromControlsFile(const Options& options, std::ostream& err) {
    const ControlScoresReading reading = ReadControlScores(*options.controlsFile);
    if (!reading.scores) {
        err << "talvane-cli: " << reading.problem->message << "\n";
        return std::nullopt;
    }
    const ControlScores& c = *reading.scores;
    AnalysisRequest request;
    request.controls = c;
    request.n = c.SampleSize;
    request.inputs = ControlScoresInputs(c);
    request.inputLines = ControlScoresInputLines(c);
    if (!ReadCaseScores(options, request, err))
        return std::nullopt;
    request.extras.controlsLine = ControlScoresLine(*options.controlsFile, c.SampleSize);
    request.precision = static_cast<ExtendedReal>(request.n);
    return request;
}

}  // namespace

const NamedControlsAnalysis* PreparedOrRefused(const NamedAnalysisReading& reading,
                                               std::ostream& err) {
    if (reading.problem) {
        err << "talvane-cli: " << *reading.problem << "\n";
        return nullptr;
    }
    if (reading.caseRefusal) {
        PrintRefusal(err, *reading.caseRefusal);
        return nullptr;
    }
    return &*reading.analysis;
}

std::optional<AnalysisRequest> ReadAnalysisRequest(const Options& options, std::ostream& err) {
    return options.summaryFile                     ? RequestFromSummaryFile(options, err)
           : options.controlsFile && options.xName ? RequestFromNamedColumns(options, err)
           : options.controlsFile                  ? RequestFromControlsFile(options, err)
                                                   : RequestFromOptions(options, err);
}

std::optional<ScoreTable> ReadNamedColumns(const std::string& file,
                                           const std::vector<std::string>& names,
                                           const std::vector<std::string>& options,
                                           std::ostream& err) {
    const ScoreTableReading reading = ReadScoreTable(file, names);
    if (!reading.table) {
        err << "talvane-cli: " << ScoreTableRefusal(reading, names, options, file) << "\n";
        return std::nullopt;
    }
    return reading.table;
}

}  // namespace talvane::cli
