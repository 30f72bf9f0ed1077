/*
 * Runs the battery command. It plans from the options' texts, computes the low-score rates exactly
 * or by a Monte Carlo spread over jobs, and then formats them. The whole text is built before
 * anything goes to `out`, so a failure writes nothing.
 */
#include "cli/battery_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "analysis/posterior_simulation.h"
#include "analysis/usable_cpus.h"
#include "cli/interrupt.h"
#include "requests/battery_request.h"

namespace talvane::cli {

int RunBattery(const Options& options, std::ostream& out, std::ostream& err) {
    const BatteryPlanReading reading = PlanBattery(options.battery);
    if (!reading.plan) {
        err << "talvane-cli: " << *reading.problem << "\n";
        return 2;
    }
    const BatteryPlan& plan = *reading.plan;

    InterruptScope interruptScope;
    // Progress appears only for the Monte Carlo, and only when `err` is the real standard error
    // and a terminal.
    const bool progressShown =
        !plan.exact && &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    // This is a rounding-up division, so a partial last block counts as a whole block.
    const std::int64_t blocks =
        (plan.simulation.draws + LowScoreBlockDraws - 1) / LowScoreBlockDraws;
    auto last = std::chrono::steady_clock::now();
    const auto progress = [&](std::int64_t done) {
        const auto now = std::chrono::steady_clock::now();
        // Updates are limited to one every 200 milliseconds.
        if (!progressShown || now - last < std::chrono::milliseconds(200))
            return;
        last = now;
        std::fprintf(stderr, "\r%lld of %lld blocks of draws done   ",
                     static_cast<long long>(done), static_cast<long long>(blocks));
        std::fflush(stderr);
    };
    std::optional<LowScoreRates> rates;
    try {
        rates = ComputeBattery(plan, options.jobs > 0 ? options.jobs : UsableCpuCount(),
                               &BatchInterrupt(), progress);
    } catch (const AnalysisError& e) {
        err << "talvane-cli: " << e.what() << "\n";
        return 1;
    }
    // The progress line is blanked before any message or output follows.
    if (progressShown)
        std::fprintf(stderr, "\r%*s\r", 60, "");
    // Rates that come back empty mean the computation was interrupted.
    if (!rates) {
        err << "talvane-cli: interrupted; nothing was written\n";
        return 130;
    }
    std::string text;
    try {
        text = BatteryOutput(plan, *rates, options.json);
    } catch (const std::exception& e) {
        err << "talvane-cli: internal error: " << e.what() << "; nothing was written\n";
        return 1;
    }
    out << text;
    return 0;
}

}  // namespace talvane::cli
