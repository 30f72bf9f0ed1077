/*
 * Dispatches a parsed command line to the command it names, and runs the plain analysis of one
 * case from its inputs to a report or JSON object. Run parses the arguments and answers --help and
 * --version. It hands batch, profile, power, merge, battery and deficit to their own runners, and
 * otherwise calls RunOneAnalysis. RunOneAnalysis does its refusing checks first, then runs the
 * analysis held by CliAnalysis. It then writes the draws file and the plot and runs the further
 * tests. Only after all that does it build the whole output and write it in one piece. Refused
 * input exits with 2, a failure with 1, and success with 0.
 */
#include "cli/cli_run.h"

#include <algorithm>
#include <string_view>

#include "analysis/covariates.h"
#include "analysis/posterior_simulation.h"
#include "analysis/profile.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "cli/analysis_request.h"
#include "cli/batch_run.h"
#include "cli/battery_run.h"
#include "cli/cli_options.h"
#include "cli/deficit_run.h"
#include "cli/further_tests_output.h"
#include "cli/json_output.h"
#include "cli/merge_run.h"
#include "cli/plot_output.h"
#include "cli/power_run.h"
#include "cli/profile_run.h"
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

// Writes one draw per line, each formatted by DoubleText, so two draws give two lines. The reserve
// of 24 characters a draw is only an estimate that spares most reallocations on a long run of
// draws.
std::string DrawsText(const std::vector<double>& draws) {
    std::string text;
    text.reserve(draws.size() * 24);
    for (const double d : draws)
        text += DoubleText(d) + "\n";
    return text;
}

// Every check that refuses input comes before the analysis and returns 2: the notes, the plot
// request, the reading of the inputs and the calibrated prior's sample size. A refusal therefore
// never costs a simulation, and a failure after the analysis has started returns 1.
int RunOneAnalysis(const Options& options, std::ostream& out, std::ostream& err) {
    // The notes are counted by NotesCharacters, in which a line break between two notes counts as
    // one character. A count above NotesMaxCharacters refuses the whole run.
    if (const std::size_t characters = NotesCharacters(options.notes);
        characters > static_cast<std::size_t>(NotesMaxCharacters)) {
        err << "talvane-cli: --note: the notes hold " << characters << " characters; at most "
            << NotesMaxCharacters
            << " are taken, as many as the worksheet's notes box holds (a line break between "
               "two notes counts as one)\n";
        return 2;
    }
    std::optional<PlotRequest> plot;
    // The plot file and --plot-size are read before the analysis, so a bad size or format is
    // refused with status 2 before any drawing or simulating.
    if (options.plotFile) {
        const PlotRequestReading reading = ReadPlotRequest(*options.plotFile, options.plotSize);
        if (!reading.request) {
            err << "talvane-cli: " << reading.error << "\n";
            return 2;
        }
        plot = reading.request;
    }
    std::optional<AnalysisRequest> request;
    try {
        request = ReadAnalysisRequest(options, err);
    } catch (const std::exception& e) {
        // A number too long for a double ends the reading with an overflow.
        err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
        return 2;
    }
    // An empty request means ReadAnalysisRequest has already printed its reason on err; only the
    // status is left to return.
    if (!request)
        return 2;
    const Prior prior = options.prior.value_or(Prior::Standard);
    // The calibrated prior needs a sample of at least 4, so n = 3 is refused here rather than
    // after the draws.
    if (prior == Prior::Calibrated && request->n < 4) {
        err << "talvane-cli: " << CalibratedPriorSampleMessage << "\n";
        return 2;
    }

    // The draws are kept only when the draws file or the plot needs them, and the statistics only
    // for the plot, so a plain run does not hold the whole simulation in memory.
    AnalysisTrace trace;
    trace.keepDraws = options.drawsFile.has_value() || plot.has_value();
    trace.keepStatistics = plot.has_value();
    AnalysisResult result;
    try {
        // The call goes through the reference from CliAnalysis, so a function a test has put there
        // runs in place of RunConditionedAnalysis. Any exception from it becomes status 1.
        result = CliAnalysis()(request->inputs, request->n, request->precision, options.testKind,
                               &trace, 0, prior);
    } catch (const std::exception& e) {
        err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
        return 1;
    }
    // The draws file is written before the plot, the further tests and the report are made. It can
    // therefore exist even when a later step fails and the run returns 1.
    if (options.drawsFile) {
        try {
            WriteFileReplacing(*options.drawsFile, DrawsText(trace.draws));
        } catch (const FileError& e) {
            err << "talvane-cli: " << *options.drawsFile << ": " << ErrorBoxText(e.what()) << "\n";
            return 1;
        }
    }

    if (plot) {
        // The plot's numbers use '.' as the decimal separator, and the covariates' names are
        // attached before the plot is written.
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
    // The request is copied so that `conditioned` can be set from whether the inputs were
    // conditioned on covariates, without changing the options.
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
    // These extras make the report mention the effect size and the prior when they were asked for.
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
                // These two fields are added only for a conditioned analysis.
                // covariate_outside_range is the JSON text null when it is unknown, and true or
                // false otherwise.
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
    // Nothing reaches `out` until the whole text exists, so a failure anywhere above leaves the
    // output stream untouched.
    out << text;
    return 0;
}

}  // namespace

// Adds only the prior, and only when --prior chose one. A run on the default standard prior adds
// no field.
std::vector<std::pair<std::string, std::string>> ExtraJsonFields(const Options& options) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (options.prior)
        fields.emplace_back("prior", FieldJson(PriorValue(*options.prior)));
    return fields;
}

// The function-local static is set once, on the first call. Returning a reference lets a test
// replace the analysis for every later call.
AnalysisFunction& CliAnalysis() {
    static AnalysisFunction analysis = &RunConditionedAnalysis;
    return analysis;
}

// Each carriage return in the message becomes a line break, and one more line break ends the
// warning.
void PrintRefusal(std::ostream& err, const Refusal& refusal) {
    for (const char c : refusal.message)
        err << (c == '\r' ? '\n' : c);
    err << '\n';
}

// A refusal prints the error followed by the help line of the command the parser saw, and exits
// with 2. --help is checked before --version, so when both are given the usage is printed.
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
    if (options.command == Command::Battery)
        return RunBattery(options, out, err);
    if (options.command == Command::Deficit)
        return RunDeficit(options, out, err);
    return RunOneAnalysis(options, out, err);
}

}  // namespace talvane::cli
