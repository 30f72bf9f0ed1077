// talvane-cli's argument handling: the arguments are the input split at NUL or LF. The
// analysis itself is replaced by the stand-in of tools/stand_in, which gives fixed results at
// once (and fails for a case score on X of 13, so that failed analyses are run too). The process works in a scratch
// folder of its own, holding batch files and a control scores file; a run whose arguments
// hold a "/" is only parsed, so that nothing outside that folder is written.
//
// Properties:
// - Accepted arguments are complete: one analysis has both case scores and either the six
//   summary statistics, --controls (with --x and --y both or neither) or --summary (with --n,
//   --x and --y, none of the five other statistics); --covariate comes only with --summary or
//   named columns; a batch has no case score, and its shared controls come from the six
//   statistics, all of them, from --controls, or from --summary, not two of them; a profile
//   has --tests and --summary with --n or --controls alone; power has its test and not both
//   --json and --csv (a simulated power run, thousands of real tests, is only parsed); merge
//   has its parts; deficit has the case's score on X alone and its controls from the three
//   summary statistics, --controls or --summary with --n and --x, covariates only with --x.
// - "--input value" and "--input=value" are the same for the eight inputs (a value that starts
//   with "-" or is "batch" aside, where the two forms are meant to differ).
// - The run answers as the parse said: refused arguments give status 2, the refusal and the
//   line pointing to the help on the error stream and nothing else; --help and --version
//   print and give 0; any status is 0, 1 or 2; status 2 prints nothing on the output; status
//   0 prints the report or JSON and no error.
// - deficit runs the program's real tests for a deficit (100,000 draws), not the stand-in.
// - battery runs its real base rates where they are exact (--tests-count); from a summary file
//   they may be a Monte Carlo of up to 10^8 draws, which is only parsed.

#include <fcntl.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/posterior_simulation.h"
#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "fuzz_support.h"
#include "stand_in/stand_in_analysis.h"
#include "validation/texts.h"

namespace {

using namespace talvane;
using namespace talvane::cli;
using fuzz::Check;
using fuzz::Shown;

constexpr std::size_t kMaxArguments = 48;
constexpr int kMaxJobs = 8;

const char* const kFixtures[][2] = {
    {"batch.csv", "id,group,case_x,case_y\nP01,stroke,95,40\nP02,stroke,13,46\n"},
    {"rows.csv",
     "id,case_x,case_y,mean_x,sd_x,mean_y,sd_y,correlation,n,test,limits\n"
     "A,95,40,100,15,50,10,0.6,30,unstandardized,one-sided-lower\n"
     "B,95,40,,,,,,,,\n"},
    {"controls.csv", "x,y\n40,19.5\n58,21.5\n39,17.5\n54,27\n"},
    {"summary.csv",
     "variable,mean,sd,x,y,age\nx,50,10,1,0.5,-0.4\ny,30,6,0.5,1,-0.5\nage,68,9,-0.4,-0.5,1\n"},
    {"named.csv", "id,x,y,age\na,40,19.5,60\nb,58,21.5,71\nc,39,17.5,80\nd,54,27,66\ne,47,20,75\n"},
    {"covariates.csv", "id,case_x,case_y,covariate:age\nP01,45,20,70\nP02,13,22,90\n"},
};

const fuzz::ScratchFolder& Folder() {
    static const fuzz::ScratchFolder folder;
    return folder;
}

// The scratch folder as it was at the start: the fixtures and nothing else.
void ResetFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder().path(), ignored)) {
        bool fixture = false;
        for (const auto& file : kFixtures)
            fixture = fixture || entry.path().filename() == file[0];
        if (!fixture)
            std::filesystem::remove_all(entry.path(), ignored);
    }
    for (const auto& file : kFixtures) {
        std::ofstream out(Folder().path() / file[0], std::ios::binary | std::ios::trunc);
        out << file[1];
    }
}

const std::vector<std::string>& InputNames() {
    static const std::vector<std::string> names(InputOptionNames().begin(),
                                                InputOptionNames().end());
    return names;
}

bool IsInputName(const std::string& arg) {
    for (const std::string& name : InputNames())
        if (arg == name)
            return true;
    return false;
}

void CheckComplete(const Options& options) {
    if (options.help || options.version)
        return;
    if (options.command == Command::Profile) {
        Check(((options.summaryFile && options.inputs[5]) ||
               (options.controlsFile && !options.inputs[5])) &&
                  !(options.summaryFile && options.controlsFile) && !options.profileTests.empty(),
              "a profile without --summary and --n, or --controls alone, or --tests");
        return;
    }
    if (options.command == Command::Power) {
        Check(!options.power.test.empty() && !(options.json && options.power.csv),
              "power without its test, or with both --json and --csv");
        return;
    }
    if (options.command == Command::Merge) {
        Check(!options.mergeFiles.empty(), "merge without parts");
        return;
    }
    if (options.command == Command::Deficit) {
        Check(options.inputs[6] && !options.inputs[7] && !options.inputs[2] &&
                  !options.inputs[3] && !options.inputs[4] && !options.yName,
              "deficit without the case's score on X, or with test Y's");
        const bool summaryOptions = options.inputs[0] && options.inputs[1] && options.inputs[5];
        Check(options.controlsFile ? !options.summaryFile && !options.inputs[0] &&
                                         !options.inputs[1] && !options.inputs[5]
              : options.summaryFile ? options.inputs[5] && options.xName && !options.inputs[0] &&
                                          !options.inputs[1]
                                    : summaryOptions && !options.xName,
              "deficit without its controls, or with two of them");
        Check(options.covariates.empty() || options.xName, "--covariate without --x");
        return;
    }
    bool anySummary = false;
    for (int i = 0; i < 6; ++i)
        anySummary = anySummary || options.inputs[static_cast<std::size_t>(i)].has_value();
    Check(!(options.controlsFile && anySummary), "--controls accepted beside a summary option");
    Check(!(options.summaryFile && options.controlsFile), "--summary accepted beside --controls");
    if (options.summaryFile) {
        for (int i = 0; i < 5; ++i)
            Check(!options.inputs[static_cast<std::size_t>(i)],
                  "--summary accepted beside one of the five summary options");
        Check(options.inputs[5] && options.xName && options.yName,
              "--summary accepted without --n, --x or --y");
    }
    Check(options.covariates.empty() || options.summaryFile ||
              (options.controlsFile && options.xName),
          "--covariate without --summary or named columns");
    Check(!(options.controlsFile && options.xName) || options.yName,
          "named columns without --y");
    if (options.command == Command::Analysis) {
        Check(options.inputs[6] && options.inputs[7], "an analysis without both case scores");
        Check(options.controlsFile || options.summaryFile || options.HasSummaryControls(),
              "an analysis without its controls");
    } else {
        Check(!options.inputs[6] && !options.inputs[7], "a batch with a case score");
        Check(!anySummary || options.HasSummaryControls() || options.summaryFile,
              "a batch with some summary options");
    }
}

// The arguments with each "--input value" written "--input=value", where that is the same.
std::optional<std::vector<std::string>> Joined(const std::vector<std::string>& args) {
    std::vector<std::string> joined;
    bool changed = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (IsInputName(args[i]) && i + 1 < args.size() && !args[i + 1].empty() &&
            args[i + 1].front() != '-' && args[i + 1] != "batch") {
            joined.push_back(args[i] + "=" + args[i + 1]);
            ++i;
            changed = true;
        } else {
            joined.push_back(args[i]);
        }
    }
    if (!changed)
        return std::nullopt;
    return joined;
}

std::string ArgsText(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += " " + Shown(arg);
    return text;
}

// The run in the scratch folder; libFuzzer's own paths stay relative to where it started.
int RunInScratchFolder(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const int start = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (start < 0 || ::chdir(Folder().path().c_str()) != 0)
        fuzz::Fail("cannot enter the scratch folder");
    const int status = Run(args, out, err);
    ResetFolder();
    if (::fchdir(start) != 0)
        fuzz::Fail("cannot go back to the starting folder");
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CliAnalysis() = &stand_in::Analysis;
    ResetFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = fuzz::SplitTexts(fuzz::Bytes(data, size));
    if (size == 0)
        args.clear();
    if (args.size() > kMaxArguments)
        return -1;

    const ParseResult parsed = ParseArguments(args);
    if (parsed.options) {
        CheckComplete(*parsed.options);
    } else {
        Check(!parsed.error.empty(), "arguments refused without a reason:" + ArgsText(args));
    }
    if (const auto joined = Joined(args)) {
        const ParseResult again = ParseArguments(*joined);
        Check(again.options.has_value() == parsed.options.has_value(),
              "--input=value and --input value are taken otherwise:" + ArgsText(args));
        if (parsed.options)
            Check(again.options->inputs == parsed.options->inputs,
                  "--input=value and --input value give other inputs:" + ArgsText(args));
    }

    bool written = false;
    for (const std::string& arg : args)
        written = written || arg.find('/') != std::string::npos;
    if (written || (parsed.options && parsed.options->jobs > kMaxJobs))
        return 0;
    // A simulated power run is the program's real tests, thousands of them: only parsed here.
    if (parsed.options && parsed.options->command == Command::Power &&
        parsed.options->power.test != "deficit" && parsed.options->power.test != "unstandardized")
        return 0;

    if (parsed.options && parsed.options->command == Command::Battery &&
        !parsed.options->battery.testsCount)
        return 0;

    std::ostringstream out;
    std::ostringstream err;
    const int status = RunInScratchFolder(args, out, err);
    const std::string what = " for" + ArgsText(args) + "\nout: " + Shown(out.str()) +
                             "\nerr: " + Shown(err.str());
    Check(status == 0 || status == 1 || status == 2, "status " + std::to_string(status) + what);
    if (!parsed.options) {
        Check(status == 2 && out.str().empty() &&
                  err.str() == "talvane-cli: " + parsed.error + "\n" + HelpLine(parsed.command),
              "refused arguments answered otherwise" + what);
        return 0;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        Check(status == 0 && out.str() == UsageText(options.command) && err.str().empty(),
              "--help answered otherwise" + what);
        return 0;
    }
    if (options.version) {
        Check(status == 0 && out.str().rfind("talvane-cli ", 0) == 0 && err.str().empty(),
              "--version answered otherwise" + what);
        return 0;
    }
    if (status == 2)
        Check(out.str().empty() && !err.str().empty(), "status 2 with output or no error" + what);
    if (status == 1)
        Check(!err.str().empty() || options.command == Command::Batch ||
                  options.command == Command::Merge,
              "status 1 without an error" + what);
    if (status == 0) {
        Check(err.str().empty(), "status 0 with an error" + what);
        if (options.command == Command::Analysis) {
            const std::string start =
                options.json ? std::string("{") : "\n" + std::string(ProgramTitle) + "\n";
            Check(out.str().rfind(start, 0) == 0, "status 0 without the report" + what);
        }
        if (options.command == Command::Deficit) {
            const std::string start = options.json ? "{" : "\n Tests for a deficit: ";
            Check(out.str().rfind(start, 0) == 0, "status 0 without the report" + what);
        }
        if (options.command == Command::Battery) {
            const std::string start = options.json ? "{" : "\n Low scores in a battery of ";
            Check(out.str().rfind(start, 0) == 0, "status 0 without the report" + what);
        }
    }
    return 0;
}
