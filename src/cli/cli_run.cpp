#include "cli/cli_run.h"

#include <sstream>
#include <string_view>

#include "analysis/posterior_simulation.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "cli/batch_run.h"
#include "cli/cli_options.h"
#include "cli/further_tests_output.h"
#include "cli/json_output.h"
#include "cli/plot_output.h"
#include "distrib/uniform_random.h"
#include "files/control_scores.h"
#include "files/control_value_text.h"
#include "files/file_error.h"
#include "files/safe_file_writer.h"
#include "plotdata/plot_data.h"
#include "validation/messages.h"
#include "validation/notes_length.h"
#include "validation/numeric_field.h"
#include "validation/texts.h"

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
    return Request{reading.inputs,
                   reading.n,
                   std::vector<InputEntry>(entries.begin(), entries.end()),
                   std::nullopt,
                   {}};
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
    request.inputs = {
        c.MeanX, c.SdX, c.MeanY, c.SdY, c.Correlation, static_cast<double>(c.SampleSize), 0, 0};
    const double controls[6] = {c.MeanX, c.SdX, c.MeanY, c.SdY, c.Correlation, 0};
    for (int i = 0; i < 6; ++i) {
        const std::string shown =
            i == 5 ? std::to_string(c.SampleSize) : FormatGeneral6(controls[i]);
        request.inputLines.push_back({shown, std::string(InputLabels[i])});
    }
    for (int i = 6; i < 8; ++i) {
        const std::string& text = *options.inputs[i];
        const FieldReading field = ReadNumericField(text, InputLabels[i]);
        if (!field.accepted()) {
            PrintRefusal(err, *field.refusal);
            return std::nullopt;
        }
        (i == 6 ? request.inputs.CaseX : request.inputs.CaseY) = field.value;
        request.inputLines.push_back({text, std::string(InputLabels[i])});
    }
    request.extras.controlsLine =
        " Controls: " + *options.controlsFile + " (n = " + std::to_string(c.SampleSize) + ")";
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
        request = options.controlsFile ? RequestFromControlsFile(options, err)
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
        result = CliAnalysis()(request->inputs, request->n, options.testKind, &trace, 0, prior);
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
        const PlotData data = MakePlotData(result, trace.statistics, trace.draws, options.testKind,
                                           options.limitsKind, request->inputLines, '.');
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
    if (options.further.Any()) {
        try {
            further = RunFurtherTests(request->inputs, request->n, options.testKind, result,
                                      options.further);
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
        if (options.further.Any())
            request->extras.closingLines = FurtherTestsReport(further, options.further, '.');
        std::vector<std::string> lines;
        AppendReport(lines, result, options.testKind, options.limitsKind, ProgramTitle,
                     NotesCaption, options.notes, request->inputLines, '.', request->extras);
        if (options.json) {
            JsonReport json{result, trace.drawSum, StartSeed1, StartSeed2, lines,
                            request->controls, {}};
            json.extraFields = ExtraJsonFields(options);
            for (auto& field : FurtherTestsJson(further, options.further))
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

}  // namespace

std::vector<std::pair<std::string, std::string>> ExtraJsonFields(const Options& options) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (options.prior) {
        std::ostringstream name;
        name << *options.prior;
        fields.emplace_back("prior", JsonString(name.str()));
    }
    return fields;
}

AnalysisFunction& CliAnalysis() {
    static AnalysisFunction analysis = &RunAnalysis;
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
        err << "talvane-cli: " << parsed.error << "\n\n" << UsageText(parsed.command);
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        out << UsageText(options.command);
        return 0;
    }
    if (options.version) {
        out << "talvane-cli " << TALVANE_VERSION << "\n";
        return 0;
    }
    if (options.command == Command::Batch)
        return RunBatch(options, out, err);
    return RunOneAnalysis(options, out, err);
}

}  // namespace talvane::cli
