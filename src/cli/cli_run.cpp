#include "cli/cli_run.h"

#include <string_view>

#include "analysis/posterior_simulation.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "cli/cli_options.h"
#include "cli/json_output.h"
#include "distrib/float_faults.h"
#include "distrib/uniform_random.h"
#include "files/file_error.h"
#include "files/safe_file_writer.h"
#include "validation/messages.h"
#include "validation/texts.h"

namespace talvane::cli {

namespace {

// A refused entry's warning, each '\r' as a line break.
void PrintRefusal(std::ostream& err, const Refusal& refusal) {
    for (const char c : refusal.message)
        err << (c == '\r' ? '\n' : c);
    err << '\n';
}

std::string DrawsText(const std::vector<double>& draws) {
    std::string text;
    text.reserve(draws.size() * 24);
    for (const double d : draws)
        text += DoubleText(d) + "\n";
    return text;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = ParseArguments(args);
    if (!parsed.options) {
        err << "talvane-cli: " << parsed.error << "\n\n" << UsageText();
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        out << UsageText();
        return 0;
    }
    if (options.version) {
        out << "talvane-cli " << TALVANE_VERSION << "\n";
        return 0;
    }

    std::array<InputEntry, 8> entries;
    for (int i = 0; i < 8; ++i)
        entries[i] = {options.inputs[i], std::string(InputLabels[i])};
    InputsReading reading;
    try {
        reading = ReadAnalysisInputs(entries, 8);
    } catch (const std::exception& e) {
        // A number too long for a double ends the reading with an overflow.
        err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
        return 2;
    }
    if (!reading.accepted()) {
        PrintRefusal(err, *reading.refusal);
        return 2;
    }

    AnalysisTrace trace;
    trace.keepDraws = options.drawsFile.has_value();
    AnalysisResult result;
    try {
        result = RunAnalysis(reading.inputs, reading.n, options.testKind, &trace);
        if (options.drawsFile)
            WriteFileReplacing(*options.drawsFile, DrawsText(trace.draws));
    } catch (const std::exception& e) {
        err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
        return 1;
    }

    std::vector<std::string> lines;
    AppendReport(lines, result, options.testKind, options.limitsKind, ProgramTitle, NotesCaption,
                 options.notes, std::vector<InputEntry>(entries.begin(), entries.end()), '.');
    if (options.json) {
        out << ToJson({result, trace.drawSum, StartSeed1, StartSeed2, lines});
    } else {
        for (const std::string& line : lines)
            out << line << '\n';
    }
    return 0;
}

}  // namespace talvane::cli
