#pragma once
// How many low scores are normal in a battery, as it is asked for: talvane-cli battery's
// option texts. Here are their reading and checks, with the refusals in talvane-cli's words
// (without its "talvane-cli: " prefix), the choice of the exact form or the Monte Carlo, and
// the output as the table or JSON, so that every front end plans, refuses and writes alike.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/low_scores.h"

namespace talvane {

// talvane-cli battery's option texts as given.
struct BatteryRequest {
    // The tests' correlations (and, for the case's scores, their means and SDs) from a summary
    // file's variables named by --tests; or --tests-count K with --mean-correlation R.
    std::optional<std::string> summaryFile;
    std::vector<std::string> tests;
    std::optional<std::string> testsCount;
    std::optional<std::string> meanCorrelation;
    // The cutoff: --cutoff-percentile P (5 when no cutoff is given), --cutoff-z Z, or
    // --cutoff-score S with --scale-mean M and --scale-sd SD.
    std::optional<std::string> cutoffPercentile;
    std::optional<std::string> cutoffZ;
    std::optional<std::string> cutoffScore;
    std::optional<std::string> scaleMean;
    std::optional<std::string> scaleSd;
    // The tests on which high scores are the poor ones.
    std::vector<std::string> higherIsWorse;
    // The case: its scores as NAME=VALUE (with a summary file), or its number of low scores.
    std::vector<std::string> cases;
    std::optional<std::string> caseLow;
    // The Monte Carlo's draws and seed, when the correlations need it.
    std::string iterations = "1000000";
    std::string seed = "1";
    bool iterationsGiven = false;
    bool seedGiven = false;

    bool operator==(const BatteryRequest&) const = default;
};

// Everything the battery computes, read from its request.
struct BatteryPlan {
    std::int32_t tests = 0;
    std::vector<std::string> names;  // the summary file's tests; empty with --tests-count
    std::vector<std::string> higherIsWorse;
    // Exact (binomial or the common factor's integral) with `commonCorrelation`, or simulated.
    bool exact = true;
    double commonCorrelation = 0;
    LowScoreSimulation simulation;  // the correlations in the tests' poor directions
    double cutoffZ = 0;
    double tailProportion = 0;
    // The case's low scores and, with its scores, which tests they are on.
    std::optional<std::int32_t> caseLow;
    bool caseScoresGiven = false;
    std::vector<std::string> caseLowTests;
    // The lines that describe the battery and the cutoff, and the JSON fields before the rates.
    std::vector<std::string> description;
    std::vector<std::pair<std::string, std::string>> jsonFields;
};

// The plan, or why not: exactly one holds a value.
struct BatteryPlanReading {
    std::optional<BatteryPlan> plan;
    std::optional<std::string> problem;
};

// Reads and checks the request in talvane-cli's order: the tests (summary file or count and
// mean correlation), the cutoff, the tests where higher is worse, the case, then the draws and
// seed (refused where the exact form needs none).
BatteryPlanReading PlanBattery(const BatteryRequest& request);

// The base rates of the plan: the exact form, or the Monte Carlo on `jobs` threads (nothing when
// `stop` was raised before the end; `progress` counts blocks of LowScoreBlockDraws draws).
// Raises AnalysisError when they cannot be computed.
std::optional<LowScoreRates> ComputeBattery(const BatteryPlan& plan, int jobs,
                                            const std::atomic<bool>* stop = nullptr,
                                            const std::function<void(std::int64_t)>& progress = {});

// The output: the table (the description, for j = 0..k the percentage with at least j low
// scores, with the Monte Carlo's standard errors, and the case's count in words) or the JSON
// object (with `version`, the program's). Raises NonFiniteNumberError (files/json_text.h) for a
// JSON number that is not finite.
std::string BatteryOutput(const BatteryPlan& plan, const LowScoreRates& rates, bool json);

}  // namespace talvane
