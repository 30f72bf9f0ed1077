#pragma once
// A power study as it is asked for: talvane-cli power's TEST and option texts, or the web
// page's inputs. Here are the reading and the checks of those texts, with the refusals in
// talvane-cli's words (without its "talvane-cli: " prefix), the points of a closed form or of
// simulated studies, and the study's output as the table, JSON or CSV, so that talvane-cli and
// the web page plan, refuse and write alike.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/power_closed_form.h"
#include "analysis/power_simulation.h"
#include "plotdata/power_curve.h"
#include "validation/refusal.h"

namespace talvane {

// talvane-cli power TEST's own choices as given, with its defaults (csv: talvane-cli's --csv,
// which PowerOutput takes as its format).
struct PowerChoices {
    std::string test;
    std::string alpha = "0.05";
    std::string studies = "1000";
    std::string iterations = "100000";
    std::string seed = "1";
    std::optional<std::string> targetPower;
    std::string step = "0.005";
    bool higherIsWorse = false;
    bool twoTailed = false;
    bool csv = false;

    bool operator==(const PowerChoices&) const = default;
};

struct PowerRequest {
    PowerChoices choices;
    // The eight input texts in worksheet order (--mean-x ... --case-y), nothing for one not
    // given; the sample size (inputs[5]) is N or FIRST:LAST:STEP.
    std::array<std::optional<std::string>, 8> inputs;
    // The population from a summary file's variables instead of inputs 1 to 5: test X's and
    // test Y's names, and the covariates as NAME=VALUE (the case's value on each).
    std::optional<std::string> summaryFile;
    std::optional<std::string> xName, yName;
    std::vector<std::string> covariates;
    // The Bayesian difference tests' prior, when one was chosen (the table then names it).
    std::optional<Prior> prior;
    // The options of the simulated tests that were given (--studies, --iterations, --seed,
    // --shard): a closed form refuses the first of them.
    bool studiesGiven = false;
    bool iterationsGiven = false;
    bool seedGiven = false;
    bool shardGiven = false;
};

// A test by the name talvane-cli power takes.
struct PowerTest {
    const char* name;         // "bayesian-deficit"
    const char* title;        // "the Bayesian test for a deficit (simulated)"
    bool closedForm;          // the non-central t (analysis/power_closed_form.h)
    bool twoTests;            // a difference test
    SimulatedTest simulated;  // the test simulated, for those without a closed form
};

// The most sample sizes a study computes, and the most studies a point.
inline constexpr std::size_t MostPowerSizes = 1000;
inline constexpr std::int64_t MostPowerStudies = 10000000;

// Everything a power study computes, read from its request.
struct PowerPlan {
    const PowerTest* test = nullptr;
    std::vector<std::int32_t> sizes;
    double alpha = 0.05;
    PowerTails tails = PowerTails::Lower;
    // Closed form: the standardized effect, the target power, the least gain of a control.
    double effect = 0;
    std::optional<double> targetPower;
    double step = 0.005;
    // Simulated: the simulation at the first size (SimulationAt sets each size), the studies
    // a point.
    PowerSimulation simulation;
    std::int64_t studies = 0;
    // The lines that describe the populations and the choices (the first names the test), and
    // the JSON fields before the points, as name and JSON text.
    std::vector<std::string> description;
    std::vector<std::pair<std::string, std::string>> jsonFields;
};

// The plan, or why not: exactly one of `plan`, `problem` and `inputRefusal` holds a value.
struct PowerPlanReading {
    std::optional<PowerPlan> plan;
    std::optional<std::string> problem;
    // An input's text refused as the worksheet refuses it (its own words; '\r' breaks lines).
    std::optional<Refusal> inputRefusal;
    int input = 0;  // that input's number, 1 to 8; 0 otherwise
};

// Reads and checks the request in talvane-cli's order: the test, the sizes, α, the choices
// that do not go with the test, the population and the case (from the inputs or the summary
// file), then the closed form's effect, step and target power (refused when the target is not
// below the power's ceiling), or the simulation's studies, iterations, seed and least n.
// A number too long for a double may raise an exception, as the worksheet's reading does.
PowerPlanReading PlanPower(const PowerRequest& request);

// The simulation of point `point` (plan.sizes[point]).
PowerSimulation SimulationAt(const PowerPlan& plan, std::size_t point);

// The counts of studies first to last − 1 on the calling thread, in the computing
// floating-point environment: the web page runs a point's studies in such pieces, between
// which it can stop, and their sums are SimulatePower's counts.
PowerCounts CountStudies(const PowerSimulator& simulator, std::int64_t first, std::int64_t last);

struct PowerPoint {
    std::int32_t n = 0;
    double power = 0;
    PowerCounts counts;      // simulated tests only
    PowerEstimate estimate;  // simulated tests only
};

// The points of a closed form, a size each. Raises AnalysisError when the non-central t cannot
// be evaluated.
std::vector<PowerPoint> ClosedFormPoints(const PowerPlan& plan);

// A simulated point from its studies' counts.
PowerPoint SimulatedPoint(std::int32_t n, const PowerCounts& counts);

enum class PowerFormat { Table, Json, Csv };

// The whole study's output from its points: the table (its description, the powers, and for a
// closed form the ceiling, the smallest n for the target power and the n from which a control
// adds less than the step; for simulated points the Monte Carlo standard error, the 95%
// interval and the failed studies), the JSON object (with `version`, the program's) or the CSV
// (lines ended by CR LF). Raises NonFiniteNumberError (files/json_text.h) for a JSON or CSV
// number that is not finite, AnalysisError when the closed form cannot be evaluated.
std::string PowerOutput(const PowerPlan& plan, const std::vector<PowerPoint>& points,
                        PowerFormat format);

// The curve to draw: the test's title, whether simulated, and each point's power with its 95%
// interval.
PowerCurve PowerCurveOf(const PowerPlan& plan, const std::vector<PowerPoint>& points);

}  // namespace talvane
