#include "cli/power_run.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <variant>
#include <vector>

#include "analysis/covariates.h"
#include "analysis/posterior_simulation.h"
#include "analysis/power_closed_form.h"
#include "analysis/power_simulation.h"
#include "analysis/usable_cpus.h"
#include "cli/cli_run.h"
#include "cli/interrupt.h"
#include "cli/json_output.h"
#include "cli/plot_output.h"
#include "files/control_scores.h"
#include "files/control_value_text.h"
#include "files/file_error.h"
#include "files/summary_file.h"
#include "validation/messages.h"
#include "validation/number_format.h"
#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane::cli {

namespace {

// The tests by the names the command takes.
struct TestInfo {
    const char* name;
    const char* title;
    bool closedForm;
    bool twoTests;
    SimulatedTest simulated;
};

constexpr TestInfo kTests[] = {
    {"deficit", "the t test for a deficit (closed form: the non-central t)", true, false,
     SimulatedTest::BayesianDeficit},
    {"bayesian-deficit", "the Bayesian test for a deficit (simulated)", false, false,
     SimulatedTest::BayesianDeficit},
    {"unstandardized", "the unstandardized difference test (closed form: the non-central t)",
     true, true, SimulatedTest::BayesianUnstandardized},
    {"revised-standardized", "the revised standardized difference test (simulated)", false, true,
     SimulatedTest::RevisedStandardized},
    {"bayesian-standardized", "the Bayesian standardized difference test (simulated)", false,
     true, SimulatedTest::BayesianStandardized},
    {"bayesian-unstandardized", "the Bayesian unstandardized difference test (simulated)", false,
     true, SimulatedTest::BayesianUnstandardized},
};

// The most sizes one run computes.
constexpr std::size_t kMostSizes = 1000;
constexpr std::int64_t kMostStudies = 10000000;

// Everything a power run computes, from the options.
struct PowerPlan {
    const TestInfo* test = nullptr;
    std::vector<std::int32_t> sizes;
    double alpha = 0.05;
    PowerTails tails = PowerTails::Lower;
    // Closed form: the standardized effect.
    double effect = 0;
    std::optional<double> targetPower;
    double step = 0.005;
    // Simulated: the simulation at the first size (n is set for each size), the studies.
    PowerSimulation simulation;
    std::int64_t studies = 0;
    // The lines that describe the populations and the choices.
    std::vector<std::string> description;
    std::vector<std::pair<std::string, std::string>> jsonFields;
};

struct PowerPoint {
    std::int32_t n = 0;
    double power = 0;
    PowerCounts counts;
    PowerEstimate estimate;
};

std::string Shown(double value) {
    return FormatGeneral6(value);
}

std::optional<std::int64_t> WholeNumber(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A number option read as a cell of a scores file; nothing after printing why.
std::optional<double> NumberOption(const char* option, const std::string& text,
                                   std::ostream& err) {
    const ScoreCell cell = ReadScoreCell(text);
    if (cell.kind == ScoreCellKind::Score)
        return cell.value;
    err << "talvane-cli: " << option << " " << text << ": not a number\n";
    return std::nullopt;
}

// --n: one size, or FIRST:LAST:STEP.
std::optional<std::vector<std::int32_t>> ReadSizes(const std::string& text, std::ostream& err) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
        parts.push_back(text.substr(from, colon - from));
    parts.push_back(text.substr(from));
    std::vector<std::optional<std::int64_t>> numbers;
    for (const std::string& part : parts)
        numbers.push_back(WholeNumber(part));
    const auto refuse = [&]() -> std::optional<std::vector<std::int32_t>> {
        err << "talvane-cli: --n " << text
            << ": give a sample size, or FIRST:LAST:STEP (whole numbers, FIRST at most LAST, "
               "STEP at least 1, at most "
            << kMostSizes << " sizes, each at most 100000)\n";
        return std::nullopt;
    };
    for (const auto& number : numbers) {
        if (!number || *number < 0 || *number > 100000)
            return refuse();
    }
    if (parts.size() == 1)
        return std::vector<std::int32_t>{static_cast<std::int32_t>(*numbers[0])};
    if (parts.size() != 3 || *numbers[0] > *numbers[1] || *numbers[2] < 1 ||
        (*numbers[1] - *numbers[0]) / *numbers[2] + 1 > static_cast<std::int64_t>(kMostSizes))
        return refuse();
    std::vector<std::int32_t> sizes;
    for (std::int64_t n = *numbers[0]; n <= *numbers[1]; n += *numbers[2])
        sizes.push_back(static_cast<std::int32_t>(n));
    return sizes;
}

// A population value from its option, read as the worksheet reads it.
std::optional<double> InputValue(const Options& options, int i, std::ostream& err) {
    if (!options.inputs[static_cast<std::size_t>(i)]) {
        err << "talvane-cli: missing option " << InputOptionNames()[static_cast<std::size_t>(i)]
            << "\n";
        return std::nullopt;
    }
    const FieldReading field =
        ReadNumericField(*options.inputs[static_cast<std::size_t>(i)], InputLabels[i]);
    if (!field.accepted()) {
        PrintRefusal(err, *field.refusal);
        return std::nullopt;
    }
    return field.value;
}

// The populations from the summary options, or from --summary with --x, --y and --covariate.
bool ReadPopulation(const Options& options, const TestInfo& test, PowerPopulation& population,
                    std::vector<std::string>& names, std::ostream& err) {
    const bool two = test.twoTests;
    population.tests = two ? 2 : 1;
    if (options.summaryFile) {
        for (const int i : {0, 1, 2, 3, 4}) {
            if (options.inputs[static_cast<std::size_t>(i)]) {
                err << "talvane-cli: --summary gives the population: "
                    << InputOptionNames()[static_cast<std::size_t>(i)] << " was given too\n";
                return false;
            }
        }
        if (!options.xName || (two && !options.yName)) {
            err << "talvane-cli: missing option " << (options.xName ? "--y" : "--x")
                << ": the summary file's variable for test " << (options.xName ? "Y" : "X")
                << "\n";
            return false;
        }
        if (!two && options.yName) {
            err << "talvane-cli: --y is for the difference tests\n";
            return false;
        }
        const SummaryFileReading reading = ReadSummaryFile(*options.summaryFile, 3);
        if (!reading.summary) {
            err << "talvane-cli: " << reading.problem->message << "\n";
            return false;
        }
        const ControlSummary& s = *reading.summary;
        std::vector<std::string> wanted = {*options.xName};
        std::vector<std::string> givenBy = {"--x"};
        if (two) {
            wanted.push_back(*options.yName);
            givenBy.push_back("--y");
        }
        for (const std::string& given : options.covariates) {
            const std::size_t equals = given.find('=');
            if (equals == std::string::npos || equals == 0) {
                err << "talvane-cli: --covariate takes NAME=VALUE: " << given << "\n";
                return false;
            }
            wanted.push_back(given.substr(0, equals));
            givenBy.push_back("--covariate");
            const std::optional<double> value =
                NumberOption("--covariate", given.substr(equals + 1), err);
            if (!value)
                return false;
            population.caseCovariates.push_back(*value);
        }
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const int index = s.IndexOf(wanted[i]);
            if (index < 0) {
                err << "talvane-cli: " << givenBy[i] << " " << wanted[i] << ": the summary file "
                    << *options.summaryFile << " has no variable of that name\n";
                return false;
            }
            for (const std::size_t earlier : indices) {
                if (earlier == static_cast<std::size_t>(index)) {
                    err << "talvane-cli: " << wanted[i] << " is named twice\n";
                    return false;
                }
            }
            indices.push_back(static_cast<std::size_t>(index));
        }
        for (const std::size_t i : indices) {
            population.means.push_back(s.variables[i].mean);
            population.sds.push_back(s.variables[i].sd);
            std::vector<double> row;
            for (const std::size_t j : indices)
                row.push_back(s.correlations[i][j]);
            population.correlations.push_back(row);
        }
        names = wanted;
    } else {
        if (!options.covariates.empty()) {
            err << "talvane-cli: --covariate needs the population's values on the covariates: "
                   "give them with --summary\n";
            return false;
        }
        if (options.xName || options.yName) {
            err << "talvane-cli: --x and --y name variables of a summary file (--summary)\n";
            return false;
        }
        const std::vector<int> wanted = two ? std::vector<int>{0, 1, 2, 3, 4}
                                            : std::vector<int>{0, 1};
        if (!two) {
            for (const int i : {2, 3, 4, 7}) {
                if (options.inputs[static_cast<std::size_t>(i)]) {
                    err << "talvane-cli: " << InputOptionNames()[static_cast<std::size_t>(i)]
                        << " is for the difference tests\n";
                    return false;
                }
            }
        }
        std::map<int, double> v;
        for (const int i : wanted) {
            const std::optional<double> value = InputValue(options, i, err);
            if (!value)
                return false;
            v[i] = *value;
        }
        population.means = {v[0]};
        population.sds = {v[1]};
        population.correlations = {{1.0}};
        if (two) {
            population.means.push_back(v[2]);
            population.sds.push_back(v[3]);
            population.correlations = {{1.0, v[4]}, {v[4], 1.0}};
        }
        names = two ? std::vector<std::string>{"Test X", "Test Y"}
                    : std::vector<std::string>{"Test X"};
    }
    for (int i = 6; i < (two ? 8 : 7); ++i) {
        const std::optional<double> value = InputValue(options, i, err);
        if (!value)
            return false;
        population.caseScores.push_back(*value);
    }
    for (std::size_t v = 0; v < population.sds.size(); ++v) {
        if (!(population.sds[v] > 0)) {
            err << "talvane-cli: the standard deviation of " << names[v]
                << " must be greater than 0\n";
            return false;
        }
    }
    if (two && !(std::fabs(population.correlations[0][1]) < 1)) {
        err << "talvane-cli: the correlation between the tests must lie strictly between -1 "
               "and 1\n";
        return false;
    }
    return true;
}

// The plan of the run, or the exit status after printing why the options are refused.
std::variant<PowerPlan, int> PlanPower(const Options& options, std::ostream& err) {
    PowerPlan plan;
    for (const TestInfo& test : kTests) {
        if (options.power.test == test.name)
            plan.test = &test;
    }
    if (!plan.test) {
        err << "talvane-cli: unknown test '" << options.power.test
            << "': deficit, bayesian-deficit, unstandardized, revised-standardized, "
               "bayesian-standardized or bayesian-unstandardized\n";
        return 2;
    }
    const TestInfo& test = *plan.test;
    const auto refuse = [&err](const std::string& why) {
        err << "talvane-cli: " << why << "\n";
        return 2;
    };
    if (!options.inputs[5])
        return refuse("missing option --n: the sample size, or FIRST:LAST:STEP");
    const std::optional<std::vector<std::int32_t>> sizes = ReadSizes(*options.inputs[5], err);
    if (!sizes)
        return 2;
    plan.sizes = *sizes;

    const std::optional<double> alpha = NumberOption("--alpha", options.power.alpha, err);
    if (!alpha)
        return 2;
    if (!(*alpha > 0 && *alpha < 1))
        return refuse("--alpha " + options.power.alpha + ": the significance level must lie "
                      "between 0 and 1");
    plan.alpha = *alpha;

    const bool deficit = !test.twoTests;
    if (options.power.higherIsWorse && !deficit)
        return refuse("--higher-is-worse is for the tests for a deficit");
    if (options.power.twoTailed && options.power.test != "deficit")
        return refuse("--two-tailed is for the t test for a deficit (power deficit); the "
                      "difference tests are two-tailed, the Bayesian test for a deficit "
                      "one-tailed");
    if (!options.covariates.empty() && test.name != std::string("bayesian-deficit") &&
        test.name != std::string("bayesian-standardized"))
        return refuse("--covariate is for the tests conditioned on covariates: "
                      "bayesian-deficit and bayesian-standardized");
    if (options.prior && test.simulated != SimulatedTest::BayesianStandardized &&
        test.simulated != SimulatedTest::BayesianUnstandardized)
        return refuse("--prior is for the Bayesian difference tests");

    PowerPopulation population;
    std::vector<std::string> names;
    if (!ReadPopulation(options, test, population, names, err))
        return 2;

    plan.description.push_back(" Power of " + std::string(test.title));
    std::string populationLine = " Control population:";
    std::string caseLine = " Case population:";
    for (std::size_t v = 0; v < population.means.size(); ++v) {
        populationLine += (v == 0 ? " " : "; ") + names[v] + " mean " +
                          Shown(population.means[v]) + ", SD " + Shown(population.sds[v]);
    }
    if (test.twoTests)
        populationLine += "; correlation " + Shown(population.correlations[0][1]);
    plan.description.push_back(populationLine);
    for (std::size_t t = 0; t < population.tests; ++t)
        caseLine += (t == 0 ? " " : ", ") + names[t] + " " + Shown(population.caseScores[t]);
    caseLine += ", with the controls' spread";
    if (!population.caseCovariates.empty()) {
        caseLine += " at the case's";
        for (std::size_t c = 0; c < population.caseCovariates.size(); ++c)
            caseLine += (c == 0 ? " " : ", ") + names[population.tests + c] + " " +
                        Shown(population.caseCovariates[c]);
    }
    plan.description.push_back(caseLine);

    if (deficit)
        plan.tails = options.power.twoTailed ? PowerTails::Both
                     : options.power.higherIsWorse ? PowerTails::Upper
                                                   : PowerTails::Lower;
    else
        plan.tails = PowerTails::Both;
    const char* tailsText = plan.tails == PowerTails::Both    ? "two-tailed"
                            : plan.tails == PowerTails::Lower ? "one-tailed, lower scores worse"
                                                              : "one-tailed, higher scores worse";
    plan.description.push_back(" Significance level " + Shown(plan.alpha) + ", " + tailsText);
    plan.jsonFields = {{"test", JsonString(test.name)},
                       {"method", JsonString(test.closedForm ? "closed form" : "simulated")},
                       {"alpha", DoubleText(plan.alpha)},
                       {"tails", JsonString(plan.tails == PowerTails::Both    ? "both"
                                            : plan.tails == PowerTails::Lower ? "lower"
                                                                              : "upper")}};

    if (test.closedForm) {
        for (const char* option : {"--studies", "--iterations", "--seed"}) {
            for (const std::string& a : options.arguments) {
                if (a == option || a.rfind(std::string(option) + "=", 0) == 0)
                    return refuse(std::string(option) +
                                  " is for the simulated tests; this one has a closed form");
            }
        }
        if (options.shard)
            return refuse("--shard is for the simulated tests; this one has a closed form");
        for (const std::int32_t n : plan.sizes) {
            if (n < 2)
                return refuse("--n " + std::to_string(n) +
                              ": the t test needs a control sample of at least 2");
        }
        try {
            plan.effect =
                deficit ? DeficitEffect(population.caseScores[0], population.means[0],
                                        population.sds[0])
                        : DifferenceEffect(population.caseScores[0], population.caseScores[1],
                                           population.means[0], population.sds[0],
                                           population.means[1], population.sds[1],
                                           population.correlations[0][1]);
        } catch (const AnalysisError& e) {
            return refuse(e.what());
        }
        const std::optional<double> step = NumberOption("--step", options.power.step, err);
        if (!step)
            return 2;
        if (!(*step > 0 && *step < 1))
            return refuse("--step " + options.power.step + ": the gain must lie between 0 and 1");
        plan.step = *step;
        if (options.power.targetPower) {
            const std::optional<double> target =
                NumberOption("--target-power", *options.power.targetPower, err);
            if (!target)
                return 2;
            if (!(*target > 0 && *target < 1))
                return refuse("--target-power " + *options.power.targetPower +
                              ": the power must lie between 0 and 1");
            const double ceiling = TTestPowerCeiling(plan.effect, plan.alpha, plan.tails);
            if (*target >= ceiling)
                return refuse("no n reaches " + FormatFixed(*target, 1, 2, '.') +
                              ": power cannot exceed " + FormatFixed(ceiling, 1, 3, '.') +
                              " for this case");
            plan.targetPower = *target;
        }
        plan.description.push_back(" Standardized effect d = " + Shown(plan.effect));
        plan.jsonFields.emplace_back("effect", DoubleText(plan.effect));
        return plan;
    }

    // Simulated.
    if (options.power.targetPower)
        return refuse("--target-power is for the closed forms (power deficit, power "
                      "unstandardized); read a simulated test's curve instead");
    const std::optional<std::int64_t> studies = WholeNumber(options.power.studies);
    if (!studies || *studies < 1 || *studies > kMostStudies)
        return refuse("--studies " + options.power.studies + ": a whole number from 1 to " +
                      std::to_string(kMostStudies));
    const std::optional<std::int64_t> iterations = WholeNumber(options.power.iterations);
    if (!iterations || *iterations < 1 || *iterations > IterationCount)
        return refuse("--iterations " + options.power.iterations + ": a whole number from 1 to " +
                      std::to_string(IterationCount));
    const std::optional<std::int64_t> seed = WholeNumber(options.power.seed);
    if (!seed || *seed < 1 || *seed > static_cast<std::int64_t>(MostPowerSeed))
        return refuse("--seed " + options.power.seed + ": a whole number from 1 to " +
                      std::to_string(MostPowerSeed));
    plan.studies = *studies;
    PowerSimulation& s = plan.simulation;
    s.test = test.simulated;
    s.population = population;
    s.alpha = plan.alpha;
    s.iterations = static_cast<std::int32_t>(*iterations);
    s.prior = options.prior.value_or(Prior::Standard);
    s.direction =
        options.power.higherIsWorse ? DeficitDirection::HigherIsWorse : DeficitDirection::LowerIsWorse;
    s.seed = static_cast<std::uint32_t>(*seed);
    const std::int32_t least =
        LeastPowerSampleSize(s.test, population.caseCovariates.size(), s.prior);
    for (const std::int32_t n : plan.sizes) {
        if (n < least)
            return refuse("--n " + std::to_string(n) + ": this test needs a control sample of at "
                          "least " + std::to_string(least));
    }
    // The populations are checked once, here, at the first size.
    s.n = plan.sizes.front();
    try {
        const PowerSimulator check(s);
    } catch (const AnalysisError& e) {
        return refuse(e.what());
    }
    plan.description.push_back(" Each point: " + std::to_string(plan.studies) +
                               (plan.studies == 1 ? " study" : " studies") + " of " +
                               std::to_string(s.iterations) + " iterations, seed " +
                               std::to_string(s.seed));
    if (s.iterations < IterationCount)
        plan.description.push_back(" (fewer iterations than an analysis's " +
                                   std::to_string(IterationCount) + ": a quick look)");
    if (options.prior)
        plan.description.push_back(std::string(" Prior: ") +
                                   (s.prior == Prior::Calibrated ? "calibrated" : "standard"));
    plan.jsonFields.emplace_back("studies", std::to_string(plan.studies));
    plan.jsonFields.emplace_back("iterations", std::to_string(s.iterations));
    plan.jsonFields.emplace_back("seed", std::to_string(s.seed));
    return plan;
}

std::string Fixed(double value, int decimals) {
    return FormatFixed(value, 1, decimals, '.');
}

std::string PadLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The output of the whole run from its points.
std::string PowerOutput(const Options& options, const PowerPlan& plan,
                        const std::vector<PowerPoint>& points) {
    const bool closed = plan.test->closedForm;
    std::optional<double> ceiling;
    std::optional<std::int32_t> smallest, gainBelow;
    if (closed) {
        ceiling = TTestPowerCeiling(plan.effect, plan.alpha, plan.tails);
        if (plan.targetPower)
            smallest = SmallestNForPower(plan.effect, plan.alpha, plan.tails, *plan.targetPower, 2);
        gainBelow = NWherePowerGainFallsBelow(plan.effect, plan.alpha, plan.tails, plan.step, 2);
    }
    if (options.power.csv) {
        std::string text = closed ? "n,power\r\n"
                                  : "n,power,standard_error,lower,upper,studies,significant,"
                                    "failed\r\n";
        for (const PowerPoint& p : points) {
            text += std::to_string(p.n) + "," + DoubleText(p.power);
            if (!closed)
                text += "," + DoubleText(p.estimate.standardError) + "," +
                        DoubleText(p.estimate.lower) + "," + DoubleText(p.estimate.upper) + "," +
                        std::to_string(p.counts.studies) + "," +
                        std::to_string(p.counts.significant) + "," +
                        std::to_string(p.counts.failed);
            text += "\r\n";
        }
        return text;
    }
    if (options.json) {
        std::string array = "[";
        for (const PowerPoint& p : points) {
            std::vector<std::pair<std::string, std::string>> fields = {
                {"n", std::to_string(p.n)}, {"power", DoubleText(p.power)}};
            if (!closed) {
                fields.emplace_back("standard_error", DoubleText(p.estimate.standardError));
                fields.emplace_back("lower", DoubleText(p.estimate.lower));
                fields.emplace_back("upper", DoubleText(p.estimate.upper));
                fields.emplace_back("studies", std::to_string(p.counts.studies));
                fields.emplace_back("significant", std::to_string(p.counts.significant));
                fields.emplace_back("failed", std::to_string(p.counts.failed));
            }
            std::string object = JsonObjectLine(fields);
            object.pop_back();
            array += (array.size() == 1 ? "\n      " : ",\n      ") + object;
        }
        array += "\n    ]";
        std::vector<std::pair<std::string, std::string>> fields = plan.jsonFields;
        fields.emplace_back("points", array);
        if (closed) {
            fields.emplace_back("ceiling", DoubleText(*ceiling));
            fields.emplace_back("target_power",
                                plan.targetPower ? DoubleText(*plan.targetPower) : "null");
            fields.emplace_back("smallest_n", smallest ? std::to_string(*smallest) : "null");
            fields.emplace_back("step", DoubleText(plan.step));
            fields.emplace_back("n_gain_below_step",
                                gainBelow ? std::to_string(*gainBelow) : "null");
        }
        std::string text = "{\n  \"power\": {\n";
        for (std::size_t i = 0; i < fields.size(); ++i)
            text += "    \"" + fields[i].first + "\": " + fields[i].second +
                    (i + 1 < fields.size() ? ",\n" : "\n");
        return text + "  },\n  \"version\": " + JsonString(TALVANE_VERSION) + "\n}\n";
    }
    std::string text = "\n";
    for (const std::string& line : plan.description)
        text += line + "\n";
    text += "\n";
    if (closed) {
        text += "       n      power\n";
        for (const PowerPoint& p : points)
            text += PadLeft(std::to_string(p.n), 8) + PadLeft(Fixed(p.power, 7), 11) + "\n";
        text += "\n Power as n grows without bound: " + Fixed(*ceiling, 7) + "\n";
        if (plan.targetPower)
            text += smallest ? " Smallest n with power of at least " +
                                   Fixed(*plan.targetPower, 2) + ": " +
                                   std::to_string(*smallest) + "\n"
                             : " No n up to 100000 reaches power " + Fixed(*plan.targetPower, 2) +
                                   "\n";
        text += gainBelow ? " From n = " + std::to_string(*gainBelow) +
                                " on, one more control adds less than " + Shown(plan.step) +
                                " to the power\n"
                          : " Up to n = 100000 each control adds at least " + Shown(plan.step) +
                                " to the power\n";
    } else {
        text += "       n    power   Monte Carlo SE   95% interval       failed\n";
        for (const PowerPoint& p : points)
            text += PadLeft(std::to_string(p.n), 8) + PadLeft(Fixed(p.power, 3), 9) +
                    PadLeft(Fixed(p.estimate.standardError, 4), 17) + "   " +
                    Fixed(p.estimate.lower, 3) + " to " + Fixed(p.estimate.upper, 3) +
                    PadLeft(std::to_string(p.counts.failed), 13) + "\n";
        std::int64_t failed = 0;
        for (const PowerPoint& p : points)
            failed += p.counts.failed;
        if (failed > 0)
            text += "\n " + std::to_string(failed) +
                    " simulated studies failed (their test could not be computed) and count "
                    "as not significant\n";
    }
    return text;
}

// The points of a closed form.
std::vector<PowerPoint> ClosedFormPoints(const PowerPlan& plan) {
    std::vector<PowerPoint> points;
    for (const std::int32_t n : plan.sizes)
        points.push_back({n, TTestPower(plan.effect, n, plan.alpha, plan.tails), {}, {}});
    return points;
}

PowerPoint SimulatedPoint(std::int32_t n, const PowerCounts& counts) {
    PowerPoint p;
    p.n = n;
    p.counts = counts;
    p.estimate = EstimatePower(counts);
    p.power = p.estimate.power;
    return p;
}

// Writes the output, made whole before any of it is written.
int WriteOutput(const Options& options, const PowerPlan& plan,
                const std::vector<PowerPoint>& points, std::ostream& out, std::ostream& err) {
    std::string text;
    try {
        text = PowerOutput(options, plan, points);
    } catch (const std::exception& e) {
        err << "talvane-cli: internal error: " << e.what() << "; nothing was written\n";
        return 1;
    }
    if (options.plotFile) {
        try {
            PowerCurve curve;
            curve.title = plan.description.front().substr(1);
            curve.simulated = !plan.test->closedForm;
            for (const PowerPoint& p : points)
                curve.points.push_back({p.n, p.power, p.estimate.lower, p.estimate.upper});
            WritePowerPlot(*options.plotFile,
                           *ReadPlotRequest(*options.plotFile, options.plotSize).request, curve);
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
    std::variant<PowerPlan, int> planned = PlanPower(options, err);
    if (std::holds_alternative<int>(planned))
        return std::get<int>(planned);
    const PowerPlan& plan = std::get<PowerPlan>(planned);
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
        if (options.plotFile) {
            err << "talvane-cli: --plot is for the whole run: give it to talvane-cli merge's "
                   "run instead of a shard's\n";
            return 2;
        }
    }
    if (plan.test->closedForm) {
        try {
            return WriteOutput(options, plan, ClosedFormPoints(plan), out, err);
        } catch (const AnalysisError& e) {
            err << "talvane-cli: " << e.what() << "\n";
            return 1;
        }
    }

    InterruptScope interruptScope;
    const bool progressShown = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    const int jobs = options.jobs > 0 ? options.jobs : UsableCpuCount();
    std::vector<PowerPoint> points;
    std::vector<std::string> partLines;
    auto last = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < plan.sizes.size(); ++i) {
        PowerSimulation s = plan.simulation;
        s.n = plan.sizes[i];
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
        if (!counts) {
            if (progressShown)
                std::fprintf(stderr, "\r%*s\r", 60, "");
            err << "talvane-cli: interrupted; nothing was written\n";
            return 130;
        }
        points.push_back(SimulatedPoint(s.n, *counts));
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
    const ParseResult parsed = ParseArguments(parts.front().arguments);
    if (!parsed.options || parsed.options->command != Command::Power) {
        err << "talvane-cli: merge: the parts' arguments are not those of a power run\n";
        return 2;
    }
    const Options& options = *parsed.options;
    std::variant<PowerPlan, int> planned = PlanPower(options, err);
    if (std::holds_alternative<int>(planned))
        return std::get<int>(planned);
    const PowerPlan& plan = std::get<PowerPlan>(planned);
    std::vector<PowerCounts> sums(plan.sizes.size());
    for (const PartialResult& part : parts) {
        if (part.lines.size() != plan.sizes.size()) {
            err << "talvane-cli: merge: shard " << part.shard + 1 << " holds "
                << part.lines.size() << " sizes, the run " << plan.sizes.size() << "\n";
            return 2;
        }
        for (std::size_t i = 0; i < part.lines.size(); ++i) {
            std::istringstream words(part.lines[i]);
            std::string n, studies, significant, failed;
            std::int64_t values[4] = {0, 0, 0, 0};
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
