/*
 * Runs the power command: the options become a request, the core plans it, and the plan is then
 * evaluated in closed form or simulated one sample size at a time, with progress, Ctrl+C and
 * optional sharding. A sharded run prints a partial result of plain count lines instead of the
 * output. MergePower re-plans from the arguments stored in those parts, sums their counts and
 * writes the same output a whole run would. In every path the output text and any plot are made
 * before anything goes to `out`, so a failure or interrupt writes nothing there.
 */
#include "cli/power_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "analysis/power_simulation.h"
#include "analysis/usable_cpus.h"
#include "cli/cli_run.h"
#include "cli/interrupt.h"
#include "cli/plot_output.h"
#include "files/file_error.h"
#include "requests/power_request.h"
#include "validation/messages.h"

namespace talvane::cli {

namespace {

// The request of the options: the choices, the inputs, the summary file's variables, and which
// of the simulated tests' options were given (as --option VALUE or --option=VALUE).
PowerRequest RequestOf(const Options& options) {
    PowerRequest request;
    request.choices = options.power;
    request.inputs = options.inputs;
    request.summaryFile = options.summaryFile;
    request.xName = options.xName;
    request.yName = options.yName;
    request.covariates = options.covariates;
    request.prior = options.prior;
    // An option counts as given when an argument is exactly it or starts with it and '=':
    // "--seed=5" counts, "--seeds" does not.
    const auto given = [&options](const std::string& option) {
        for (const std::string& a : options.arguments) {
            if (a == option || a.rfind(option + "=", 0) == 0)
                return true;
        }
        return false;
    };
    request.studiesGiven = given("--studies");
    request.iterationsGiven = given("--iterations");
    request.seedGiven = given("--seed");
    request.shardGiven = options.shard.has_value();
    return request;
}

// The plan of the run, or the exit status after printing why the options are refused.
std::variant<PowerPlan, int> PlanOfOptions(const Options& options, std::ostream& err) {
    PowerPlanReading reading = PlanPower(RequestOf(options));
    // Input refusals go through PrintRefusal's own format, and other problems get the plain
    // prefix; both exit 2 before anything runs.
    if (reading.inputRefusal) {
        PrintRefusal(err, *reading.inputRefusal);
        return 2;
    }
    if (reading.problem) {
        err << "talvane-cli: " << *reading.problem << "\n";
        return 2;
    }
    return std::move(*reading.plan);
}

// Writes the output, made whole before any of it is written.
int WriteOutput(const Options& options, const PowerPlan& plan,
                const std::vector<PowerPoint>& points, std::ostream& out, std::ostream& err) {
    std::string text;
    try {
        // --csv wins over --json here, though CheckPowerOptions refuses both together.
        text = PowerOutput(plan, points,
                           options.power.csv ? PowerFormat::Csv
                           : options.json    ? PowerFormat::Json
                                             : PowerFormat::Table);
    } catch (const std::exception& e) {
        err << "talvane-cli: internal error: " << e.what() << "; nothing was written\n";
        return 1;
    }
    // The plot is written before the text, so when the plot fails the exit is 1 and nothing
    // reaches `out`.
    if (options.plotFile) {
        try {
            WritePowerPlot(*options.plotFile,
                           *ReadPlotRequest(*options.plotFile, options.plotSize).request,
                           PowerCurveOf(plan, points));
        } catch (const FileError& e) {
            err << "talvane-cli: " << *options.plotFile << ": " << ErrorBoxText(e.what()) << "\n";
            return 1;
        } catch (const std::exception& e) {
            err << "talvane-cli: " << *options.plotFile << ": " << e.what() << "\n";
            return 1;
        }
    }
    out << text;
    return 0;
}

}  // namespace

int RunPower(const Options& options, std::ostream& out, std::ostream& err) {
    std::variant<PowerPlan, int> planned = PlanOfOptions(options, err);
    if (std::holds_alternative<int>(planned))
        return std::get<int>(planned);
    const PowerPlan& plan = std::get<PowerPlan>(planned);
    // The plot's name and size are checked before any study runs, so a bad --plot-size costs no
    // simulation.
    if (options.plotFile) {
        const PlotRequestReading reading = ReadPlotRequest(*options.plotFile, options.plotSize);
        if (!reading.request) {
            err << "talvane-cli: " << reading.error << "\n";
            return 2;
        }
    }
    std::optional<std::pair<std::int64_t, std::int64_t>> shard;
    if (options.shard) {
        std::string error;
        shard = ReadShard(*options.shard, error);
        if (!shard) {
            err << "talvane-cli: " << error << "\n";
            return 2;
        }
        // Each shard sees only part of the studies, so a plot is refused here and left to the
        // merge.
        if (options.plotFile) {
            err << "talvane-cli: --plot is for the whole run: give it to talvane-cli merge's "
                   "run instead of a shard's\n";
            return 2;
        }
    }
    // The closed forms run without an interrupt scope or progress; an AnalysisError from them
    // exits 1.
    if (plan.test->closedForm) {
        try {
            return WriteOutput(options, plan, ClosedFormPoints(plan), out, err);
        } catch (const AnalysisError& e) {
            err << "talvane-cli: " << e.what() << "\n";
            return 1;
        }
    }

    InterruptScope interruptScope;
    // Progress is drawn only when err is the process's std::cerr and stderr is a terminal. It goes
    // straight to stderr with fprintf, so it never mixes into a captured stream.
    const bool progressShown = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    // A --jobs of 0 or below means every CPU this process may use.
    const int jobs = options.jobs > 0 ? options.jobs : UsableCpuCount();
    std::vector<PowerPoint> points;
    std::vector<std::string> partLines;
    // Shared by every size's callback, so the 200 ms spacing of updates holds across sizes too.
    auto last = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < plan.sizes.size(); ++i) {
        const PowerSimulation s = SimulationAt(plan, i);
        const PowerSimulator simulator(s);
        const auto progress = [&](std::int64_t done) {
            const auto now = std::chrono::steady_clock::now();
            if (!progressShown || now - last < std::chrono::milliseconds(200))
                return;
            last = now;
            std::fprintf(stderr, "\rn = %d (%zu of %zu): %lld studies done   ", s.n, i + 1,
                         plan.sizes.size(), static_cast<long long>(done));
            std::fflush(stderr);
        };
        const std::optional<PowerCounts> counts =
            SimulatePower(simulator, plan.studies, jobs, shard ? shard->first : 0,
                          shard ? shard->second : 1, &BatchInterrupt(), progress);
        // No counts means Ctrl+C: the progress line is blanked with 60 spaces and the run exits
        // 130, dropping the sizes already done.
        if (!counts) {
            if (progressShown)
                std::fprintf(stderr, "\r%*s\r", 60, "");
            err << "talvane-cli: interrupted; nothing was written\n";
            return 130;
        }
        points.push_back(SimulatedPoint(s.n, *counts));
        // One line per size, e.g. "n 20 studies 250 significant 180 failed 2", the form MergePower
        // reads back word by word.
        partLines.push_back("n " + std::to_string(s.n) + " studies " +
                            std::to_string(counts->studies) + " significant " +
                            std::to_string(counts->significant) + " failed " +
                            std::to_string(counts->failed));
    }
    if (progressShown)
        std::fprintf(stderr, "\r%*s\r", 60, "");
    if (shard) {
        PartialResult part;
        part.command = "power";
        // The part stores the arguments from ArgumentsOfTheWhole, which MergePower parses again to
        // rebuild the same plan.
        part.arguments = ArgumentsOfTheWhole(options.arguments);
        part.shard = shard->first;
        part.shards = shard->second;
        part.lines = partLines;
        out << PartialResultText(part);
        return 0;
    }
    return WriteOutput(options, plan, points, out, err);
}

int MergePower(const std::vector<PartialResult>& parts, std::ostream& out, std::ostream& err) {
    // parts.front() requires at least one part.
    const ParseResult parsed = ParseArguments(parts.front().arguments);
    if (!parsed.options || parsed.options->command != Command::Power) {
        err << "talvane-cli: merge: the parts' arguments are not those of a power run\n";
        return 2;
    }
    const Options& options = *parsed.options;
    std::variant<PowerPlan, int> planned = PlanOfOptions(options, err);
    if (std::holds_alternative<int>(planned))
        return std::get<int>(planned);
    const PowerPlan& plan = std::get<PowerPlan>(planned);
    std::vector<PowerCounts> sums(plan.sizes.size());
    for (const PartialResult& part : parts) {
        if (part.lines.size() != plan.sizes.size()) {
            // part.shard counts from zero, so the message shows shard 1 for the first.
            err << "talvane-cli: merge: shard " << part.shard + 1 << " holds "
                << part.lines.size() << " sizes, the run " << plan.sizes.size() << "\n";
            return 2;
        }
        for (std::size_t i = 0; i < part.lines.size(); ++i) {
            std::istringstream words(part.lines[i]);
            std::string n, studies, significant, failed;
            std::int64_t values[4] = {0, 0, 0, 0};
            // Each line must read exactly as RunPower wrote it, with its n matching the plan's
            // size at the same place, so parts from a different range of sizes are refused.
            if (!(words >> n >> values[0] >> studies >> values[1] >> significant >> values[2] >>
                  failed >> values[3]) ||
                n != "n" || studies != "studies" || significant != "significant" ||
                failed != "failed" || values[0] != plan.sizes[i]) {
                err << "talvane-cli: merge: shard " << part.shard + 1 << ": the line \""
                    << part.lines[i] << "\" is not the count of n = " << plan.sizes[i] << "\n";
                return 2;
            }
            sums[i].studies += values[1];
            sums[i].significant += values[2];
            sums[i].failed += values[3];
        }
    }
    std::vector<PowerPoint> points;
    for (std::size_t i = 0; i < plan.sizes.size(); ++i) {
        // The summed studies must equal the plan's exactly: for 1000 studies, four shards of 250
        // each pass, while a missing or repeated shard does not.
        if (sums[i].studies != plan.studies) {
            err << "talvane-cli: merge: the parts hold " << sums[i].studies
                << " studies of n = " << plan.sizes[i] << ", the run " << plan.studies << "\n";
            return 2;
        }
        points.push_back(SimulatedPoint(plan.sizes[i], sums[i]));
    }
    return WriteOutput(options, plan, points, out, err);
}

}  // namespace talvane::cli
