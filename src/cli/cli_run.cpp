#include "cli/cli_run.h"

#include <algorithm>
#include <string_view>

#include "analysis/covariates.h"
#include "analysis/posterior_simulation.h"
#include "analysis/profile.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "cli/batch_run.h"
#include "cli/cli_options.h"
#include "cli/further_tests_output.h"
#include "cli/json_output.h"
#include "cli/merge_run.h"
#include "cli/plot_output.h"
#include "cli/power_run.h"
#include "cli/summary_sample_size.h"
#include "distrib/uniform_random.h"
#include "files/control_scores.h"
#include "files/control_value_text.h"
#include "files/file_error.h"
#include "files/safe_file_writer.h"
#include "files/score_table.h"
#include "files/summary_file.h"
#include "plotdata/plot_data.h"
#include "requests/named_controls.h"
#include "requests/named_request.h"
#include "requests/profile_report.h"
#include "requests/profile_request.h"
#include "requests/result_fields.h"
#include "validation/messages.h"
#include "validation/notes_length.h"
#include "validation/number_format.h"
#include "validation/texts.h"
#include "validation/version_text.h"

namespace talvane::cli {

namespace {

std::string DrawsText(const std::vector<double>& draws) {
    std::string text;
    text.reserve(draws.size() * 24);
    for (const double d : draws)
        text += DoubleText(d) + "\n";
    return text;
}

// What the analysis runs on, and how the report lists it.
struct Request {
    AnalysisInputs inputs;
    std::int32_t n = 0;
    std::vector<InputEntry> inputLines;
    std::optional<ControlScores> controls;
    ReportExtras extras;
    // n, or 1/h for the controls at the case's covariate values (then n is n − m).
    ExtendedReal precision = 0;
    // The JSON's conditioned_on array, when the controls come from a summary file.
    std::optional<std::string> conditionedOn;
    // The covariates' names, as "age, education"; empty without covariates.
    std::string covariateNames;
    // With covariates from raw scores, whether a case's value lies outside their range.
    std::optional<bool> outsideRange;
};

// The eight inputs from the options, read as the worksheet reads them. Nothing, after printing
// why, when one is refused.
std::optional<Request> RequestFromOptions(const Options& options, std::ostream& err) {
    std::array<InputEntry, 8> entries;
    for (int i = 0; i < 8; ++i)
        entries[i] = {options.inputs[i].value_or(""), std::string(InputLabels[i])};
    const InputsReading reading = ReadAnalysisInputs(entries, 8);
    if (!reading.accepted()) {
        PrintRefusal(err, *reading.refusal);
        return std::nullopt;
    }
    Request request;
    request.inputs = reading.inputs;
    request.n = reading.n;
    request.inputLines.assign(entries.begin(), entries.end());
    request.precision = static_cast<ExtendedReal>(reading.n);
    return request;
}

// The case's scores from the options, as the worksheet reads them, into `request`; false,
// after printing why, when one is refused.
bool ReadCaseScores(const Options& options, Request& request, std::ostream& err) {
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
std::optional<Request> RequestFromNamedControls(const NamedAnalysisReading& reading,
                                                std::ostream& err) {
    if (reading.problem) {
        err << "talvane-cli: " << *reading.problem << "\n";
        return std::nullopt;
    }
    if (reading.caseRefusal) {
        PrintRefusal(err, *reading.caseRefusal);
        return std::nullopt;
    }
    const NamedControlsAnalysis& prepared = *reading.analysis;
    Request request;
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
std::optional<Request> RequestFromSummaryFile(const Options& options, std::ostream& err) {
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

// The variables the analysis names (--x, --y, then the covariates; for a profile the tests)
// read from the named columns of the controls file. Nothing, after printing why, when the file
// is refused.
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

// The controls from the named columns of a file of raw scores.
std::optional<Request> RequestFromNamedColumns(const Options& options, std::ostream& err) {
    if (!NamesDiffer(options, err))
        return std::nullopt;
    const NamedRequest named = NamedRequestOf(options);
    const ScoreTableReading reading = ReadScoreTable(*options.controlsFile, ColumnsOf(named).names);
    std::optional<Request> request = RequestFromNamedControls(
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
std::optional<Request> RequestFromControlsFile(const Options& options, std::ostream& err) {
    const ControlScoresReading reading = ReadControlScores(*options.controlsFile);
    if (!reading.scores) {
        err << "talvane-cli: " << reading.problem->message << "\n";
        return std::nullopt;
    }
    const ControlScores& c = *reading.scores;
    Request request;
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

int RunOneAnalysis(const Options& options, std::ostream& out, std::ostream& err) {
    if (const std::size_t characters = NotesCharacters(options.notes);
        characters > static_cast<std::size_t>(NotesMaxCharacters)) {
        err << "talvane-cli: --note: the notes hold " << characters << " characters; at most "
            << NotesMaxCharacters
            << " are taken, as many as the worksheet's notes box holds (a line break between "
               "two notes counts as one)\n";
        return 2;
    }
    std::optional<PlotRequest> plot;
    if (options.plotFile) {
        const PlotRequestReading reading = ReadPlotRequest(*options.plotFile, options.plotSize);
        if (!reading.request) {
            err << "talvane-cli: " << reading.error << "\n";
            return 2;
        }
        plot = reading.request;
    }
    std::optional<Request> request;
    try {
        request = options.summaryFile                   ? RequestFromSummaryFile(options, err)
                  : options.controlsFile && options.xName ? RequestFromNamedColumns(options, err)
                  : options.controlsFile                  ? RequestFromControlsFile(options, err)
                                                          : RequestFromOptions(options, err);
    } catch (const std::exception& e) {
        // A number too long for a double ends the reading with an overflow.
        err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
        return 2;
    }
    if (!request)
        return 2;
    const Prior prior = options.prior.value_or(Prior::Standard);
    if (prior == Prior::Calibrated && request->n < 4) {
        err << "talvane-cli: " << CalibratedPriorSampleMessage << "\n";
        return 2;
    }

    AnalysisTrace trace;
    trace.keepDraws = options.drawsFile.has_value() || plot.has_value();
    trace.keepStatistics = plot.has_value();
    AnalysisResult result;
    try {
        result = CliAnalysis()(request->inputs, request->n, request->precision, options.testKind,
                               &trace, 0, prior);
    } catch (const std::exception& e) {
        err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
        return 1;
    }
    if (options.drawsFile) {
        try {
            WriteFileReplacing(*options.drawsFile, DrawsText(trace.draws));
        } catch (const FileError& e) {
            err << "talvane-cli: " << *options.drawsFile << ": " << ErrorBoxText(e.what()) << "\n";
            return 1;
        }
    }

    if (plot) {
        PlotData data = MakePlotData(result, trace.statistics, trace.draws, options.testKind,
                                     options.limitsKind, request->inputLines, '.');
        NameCovariates(data, request->covariateNames);
        try {
            WritePlot(*options.plotFile, *plot, data);
        } catch (const FileError& e) {
            err << "talvane-cli: " << *options.plotFile << ": " << ErrorBoxText(e.what()) << "\n";
            return 1;
        } catch (const std::exception& e) {
            // The drawing could not be loaded.
            err << "talvane-cli: " << *options.plotFile << ": " << e.what() << "\n";
            return 1;
        }
    }
    FurtherTestsResult further;
    FurtherTestsRequest furtherRequest = options.further;
    furtherRequest.conditioned = request->conditionedOn.has_value();
    if (furtherRequest.Any()) {
        try {
            further = RunFurtherTests(request->inputs, request->n, request->precision,
                                      options.testKind, result, furtherRequest);
        } catch (const std::exception& e) {
            err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
            return 1;
        }
    }
    request->extras.effectSize = options.effectSize;
    request->extras.prior = options.prior;
    // The whole output is made before any of it is written: a result that the report or the
    // JSON cannot hold (a number that is not finite) is an internal error, and nothing is
    // written.
    std::string text;
    try {
        if (furtherRequest.Any())
            request->extras.closingLines = FurtherTestsReport(further, furtherRequest, '.');
        std::vector<std::string> lines;
        AppendReport(lines, result, options.testKind, options.limitsKind, ProgramTitle,
                     NotesCaption, options.notes, request->inputLines, '.', request->extras);
        if (options.json) {
            JsonReport json{result, trace.drawSum, StartSeed1, StartSeed2, lines,
                            request->controls, {}};
            json.extraFields = ExtraJsonFields(options);
            if (request->conditionedOn) {
                json.extraFields.emplace_back("conditioned_on", *request->conditionedOn);
                json.extraFields.emplace_back(
                    "covariate_outside_range",
                    !request->outsideRange ? "null" : *request->outsideRange ? "true" : "false");
            }
            for (auto& field : FurtherTestsJson(further, furtherRequest))
                json.extraFields.push_back(std::move(field));
            text = ToJson(json);
        } else {
            for (const std::string& line : lines)
                text += line + '\n';
        }
    } catch (const std::exception& e) {
        err << "talvane-cli: internal error: " << e.what() << "; nothing was written\n";
        return 1;
    }
    out << text;
    return 0;
}

int RunProfile(const Options& options, std::ostream& out, std::ostream& err) {
    if (const std::optional<std::string> problem = ProfileTestsProblem(options.profileTests)) {
        err << "talvane-cli: " << *problem << "\n";
        return 2;
    }
    ControlSummary summary;
    std::string source;
    if (options.summaryFile) {
        const std::optional<std::int32_t> n = SummarySampleSize(*options.inputs[5], 3, err);
        if (!n)
            return 2;
        SummaryFileReading reading = ReadSummaryFile(*options.summaryFile, *n);
        if (!reading.summary) {
            err << "talvane-cli: " << reading.problem->message << "\n";
            return 2;
        }
        summary = std::move(*reading.summary);
        source = *options.summaryFile;
    } else {
        std::optional<ScoreTable> table = ReadNamedColumns(
            *options.controlsFile, options.profileTests,
            std::vector<std::string>(options.profileTests.size(), "--tests"), err);
        if (!table)
            return 2;
        summary = std::move(table->summary);
        source = *options.controlsFile;
    }
    const ProfileReading reading =
        ReadProfile(summary, "the summary file " + options.summaryFile.value_or(""),
                    options.profileTests, options.profileCases);
    if (!reading.result) {
        err << "talvane-cli: " << *reading.problem << "\n";
        return 2;
    }
    const ProfileResult& r = *reading.result;

    std::string text;
    try {
        if (options.json) {
            const std::string profile = FieldJson(ProfileValue(r, options.profileTests));
            text = "{\n  \"profile\": " + profile + ",\n  \"version\": " +
                   JsonString(TALVANE_VERSION) + "\n}\n";
        } else {
            std::vector<std::string> lines;
            AppendProfileReport(lines, r, source, options.profileTests, reading.scores);
            for (const std::string& line : lines)
                text += line + "\n";
        }
    } catch (const std::exception& e) {
        err << "talvane-cli: internal error: " << e.what() << "; nothing was written\n";
        return 1;
    }
    out << text;
    return 0;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ExtraJsonFields(const Options& options) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (options.prior)
        fields.emplace_back("prior", FieldJson(PriorValue(*options.prior)));
    return fields;
}

AnalysisFunction& CliAnalysis() {
    static AnalysisFunction analysis = &RunConditionedAnalysis;
    return analysis;
}

void PrintRefusal(std::ostream& err, const Refusal& refusal) {
    for (const char c : refusal.message)
        err << (c == '\r' ? '\n' : c);
    err << '\n';
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = ParseArguments(args);
    if (!parsed.options) {
        err << "talvane-cli: " << parsed.error << "\n" << HelpLine(parsed.command);
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        out << UsageText(options.command);
        return 0;
    }
    if (options.version) {
        out << VersionText("talvane-cli");
        return 0;
    }
    if (options.command == Command::Batch)
        return RunBatch(options, out, err);
    if (options.command == Command::Profile)
        return RunProfile(options, out, err);
    if (options.command == Command::Power)
        return RunPower(options, out, err);
    if (options.command == Command::Merge)
        return RunMerge(options, out, err);
    return RunOneAnalysis(options, out, err);
}

}  // namespace talvane::cli
