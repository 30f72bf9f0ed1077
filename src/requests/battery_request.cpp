/*
 * Turns battery options into a BatteryPlan (the tests and their correlations, the cutoff, the
 * directions, the case and the method), computes base rates of low scores, and writes them as text
 * or JSON. `PlanBattery` calls the readers in a fixed order, because each one reads what the
 * previous ones left in the plan. ReadDirections needs the names and the correlation matrix.
 * ReadCase needs the cutoff, the flipped tests, and the means and SDs. ChooseMethod judges the
 * matrix after its signs have been flipped. A refusal is thrown as Refused and returned from
 * PlanBattery as the plan's problem. BatteryOutput reports the percentage with at least j low
 * scores for every j from 0 to the number of tests.
 */
#include "requests/battery_request.h"

#include <algorithm>
#include <cmath>

#include "analysis/posterior_simulation.h"
#include "analysis/power_simulation.h"
#include "files/control_scores.h"
#include "files/control_value_text.h"
#include "files/json_text.h"
#include "files/summary_file.h"
#include "requests/option_numbers.h"
#include "validation/number_format.h"

namespace talvane {

namespace {

// A refusal in talvane-cli's words, thrown from the reading to PlanBattery.
struct Refused {
    std::string problem;
};

std::string Shown(double value) {
    return FormatGeneral6(value);
}

// A number option read as a cell of a scores file.
double NumberOption(const std::string& option, const std::string& text) {
    // Any cell that is not a score, whether empty or text, is refused with the option and its
    // text.
    const ScoreCell cell = ReadScoreCell(text);
    if (cell.kind != ScoreCellKind::Score)
        throw Refused{option + " " + text + ": not a number"};
    return cell.value;
}

// Joins with ", "; an empty list gives "".
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// A JSON array of quoted names; an empty list gives [].
std::string JsonNames(const std::vector<std::string>& names) {
    std::string text = "[";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : ", ") + JsonString(names[i]);
    return text + "]";
}

std::string JsonOptional(const std::optional<double>& value) {
    return value ? DoubleText(*value) : "null";
}

// A percentage for the words: one decimal from 1% up, otherwise three significant digits.
std::string WordsPercent(double percent) {
    // Adds one decimal for each power of ten the percent falls below 1, and one more once any is
    // added. For example, 12.3 keeps 1 decimal, 0.5 gets 3 (0.500), and 0.05 gets 4 (0.0500). The
    // cap of 20 ends the loop for a percent of 0, which stays below every bound.
    int decimals = 1;
    for (double bound = 1; percent < bound && decimals < 20; bound /= 10)
        ++decimals;
    if (decimals > 1)
        ++decimals;
    return FormatFixed(percent, 1, decimals, '.');
}

// The tests from the summary file: their names and correlations; their means and SDs in
// `means` and `sds`, for the case's scores.
void ReadSummaryTests(const BatteryRequest& request, BatteryPlan& plan,
                      std::vector<double>& means, std::vector<double>& sds) {
    // A summary file excludes the counted form, so either option alongside it is refused.
    if (request.testsCount || request.meanCorrelation)
        throw Refused{
            "--tests-count and --mean-correlation describe a battery without a summary file: "
            "give them or --summary"};
    if (request.tests.empty())
        throw Refused{"missing option --tests: the summary file's tests of the battery, as A,B,C"};
    const SummaryFileReading reading = ReadSummaryFile(*request.summaryFile, 3);
    if (!reading.summary)
        throw Refused{reading.problem->message};
    const ControlSummary& s = *reading.summary;
    // The indices follow the --tests order, so the means, SDs and correlation rows do too. With
    // --tests B,A, row 0 of the matrix is B's.
    std::vector<std::size_t> indices;
    for (const std::string& name : request.tests) {
        const int index = s.IndexOf(name);
        if (index < 0)
            throw Refused{"--tests " + name + ": the summary file " + *request.summaryFile +
                          " has no variable of that name"};
        if (std::find(indices.begin(), indices.end(), static_cast<std::size_t>(index)) !=
            indices.end())
            throw Refused{name + " is named twice"};
        indices.push_back(static_cast<std::size_t>(index));
    }
    // Checked after every name has been resolved, so an unknown or repeated name is reported
    // before the count is.
    if (indices.size() > static_cast<std::size_t>(MostLowScoreTests))
        throw Refused{"--tests: at most " + std::to_string(MostLowScoreTests) + " tests"};
    plan.names = request.tests;
    plan.tests = static_cast<std::int32_t>(indices.size());
    for (const std::size_t i : indices) {
        means.push_back(s.variables[i].mean);
        sds.push_back(s.variables[i].sd);
        std::vector<double> row;
        for (const std::size_t j : indices)
            row.push_back(s.correlations[i][j]);
        plan.simulation.correlations.push_back(row);
    }
    plan.description.push_back(" Tests: " + Joined(plan.names) +
                               " (their correlations from the summary file " +
                               *request.summaryFile + ")");
    // The same three keys in the same order as ReadCountedTests writes, so the JSON has one layout
    // for either source.
    plan.jsonFields.emplace_back("tests", JsonNames(plan.names));
    plan.jsonFields.emplace_back("tests_count", std::to_string(plan.tests));
    plan.jsonFields.emplace_back("mean_correlation", "null");
}

// K tests whose correlations are all the mean correlation.
void ReadCountedTests(const BatteryRequest& request, BatteryPlan& plan) {
    // Refusals come in this order: --tests without a summary file, then neither option, then each
    // option that is missing.
    if (!request.tests.empty())
        throw Refused{"--tests names variables of a summary file (--summary)"};
    if (!request.testsCount && !request.meanCorrelation)
        throw Refused{
            "missing option --summary or --tests-count: the tests' correlations from a summary "
            "file (with --tests), or their number and mean correlation"};
    if (!request.testsCount)
        throw Refused{"missing option --tests-count: the number of tests in the battery"};
    if (!request.meanCorrelation)
        throw Refused{"missing option --mean-correlation: the tests' average correlation"};
    const std::optional<std::int64_t> k = WholeNumber(*request.testsCount);
    if (!k || *k < 1 || *k > MostLowScoreTests)
        throw Refused{"--tests-count " + *request.testsCount + ": a whole number from 1 to " +
                      std::to_string(MostLowScoreTests)};
    const double r = NumberOption("--mean-correlation", *request.meanCorrelation);
    // The negated form also refuses a NaN.
    if (!(r >= 0 && r < 1))
        throw Refused{"--mean-correlation " + *request.meanCorrelation +
                      ": a number from 0 up to, not including, 1"};
    plan.tests = static_cast<std::int32_t>(*k);
    // A k by k matrix of r with 1 on the diagonal. For example, k = 3 and r = 0.4 give rows (1,
    // 0.4, 0.4), (0.4, 1, 0.4) and (0.4, 0.4, 1).
    plan.simulation.correlations.assign(static_cast<std::size_t>(*k),
                                        std::vector<double>(static_cast<std::size_t>(*k), r));
    for (std::size_t i = 0; i < plan.simulation.correlations.size(); ++i)
        plan.simulation.correlations[i][i] = 1;
    plan.description.push_back(" " + std::to_string(*k) + " tests with a mean correlation of " +
                               Shown(r) + ", taken as the correlation of every pair");
    plan.jsonFields.emplace_back("tests", "null");
    plan.jsonFields.emplace_back("tests_count", std::to_string(*k));
    plan.jsonFields.emplace_back("mean_correlation", DoubleText(r));
}

void ReadCutoff(const BatteryRequest& request, BatteryPlan& plan) {
    // At most one of the three cutoff options may be given. When none is, the percentile path runs
    // with "5".
    const int given = (request.cutoffPercentile ? 1 : 0) + (request.cutoffZ ? 1 : 0) +
                      (request.cutoffScore ? 1 : 0);
    if (given > 1)
        throw Refused{"--cutoff-percentile, --cutoff-z and --cutoff-score each give the cutoff; "
                      "give one"};
    if (!request.cutoffScore && (request.scaleMean || request.scaleSd))
        throw Refused{"--scale-mean and --scale-sd are for --cutoff-score"};
    std::optional<double> percentile, score, scaleMean, scaleSd;
    std::string line;
    if (request.cutoffScore) {
        // When both scale options are missing, the refusal names --scale-mean.
        if (!request.scaleMean || !request.scaleSd)
            throw Refused{std::string("missing option ") +
                          (request.scaleMean ? "--scale-sd" : "--scale-mean") +
                          ": --cutoff-score needs the scale's mean and SD"};
        score = NumberOption("--cutoff-score", *request.cutoffScore);
        scaleMean = NumberOption("--scale-mean", *request.scaleMean);
        scaleSd = NumberOption("--scale-sd", *request.scaleSd);
        // Also refuses a NaN SD, because the comparison is false for NaN.
        if (!(*scaleSd > 0))
            throw Refused{"--scale-sd " + *request.scaleSd + ": must be greater than 0"};
        plan.cutoffZ = CutoffZFromScore(*score, *scaleMean, *scaleSd);
        line = " A score is low at or below " + Shown(*score) + " on a scale of mean " +
               Shown(*scaleMean) + " and SD " + Shown(*scaleSd) +
               " (with the half-point continuity correction: z = " + Shown(plan.cutoffZ) + ")";
    } else if (request.cutoffZ) {
        plan.cutoffZ = NumberOption("--cutoff-z", *request.cutoffZ);
        line = " A score is low at or below z = " + Shown(plan.cutoffZ);
    } else {
        const std::string text = request.cutoffPercentile.value_or("5");
        percentile = NumberOption("--cutoff-percentile", text);
        // 0 and 100 are excluded.
        if (!(*percentile > 0 && *percentile < 100))
            throw Refused{"--cutoff-percentile " + text + ": a number between 0 and 100"};
        plan.cutoffZ = CutoffZFromPercentile(*percentile);
        line = " A score is low at or below percentile " + Shown(*percentile) + " (z = " +
               Shown(plan.cutoffZ) + ")";
    }
    // Catches an infinite or NaN z from any of the three paths, such as a --cutoff-z that reads as
    // non-finite.
    if (!std::isfinite(plan.cutoffZ))
        throw Refused{"the cutoff is not a finite z score"};
    plan.tailProportion = LowScoreTailProportion(plan.cutoffZ);
    plan.description.push_back(line + ": " + Shown(100 * plan.tailProportion) +
                               "% of the population on each test");
    plan.jsonFields.emplace_back("cutoff_z", DoubleText(plan.cutoffZ));
    // Only the path that was taken fills its fields; the others are written as null. The default
    // percentile of 5 still appears as cutoff_percentile.
    plan.jsonFields.emplace_back("cutoff_percentile", JsonOptional(percentile));
    plan.jsonFields.emplace_back("cutoff_score", JsonOptional(score));
    plan.jsonFields.emplace_back("scale_mean", JsonOptional(scaleMean));
    plan.jsonFields.emplace_back("scale_sd", JsonOptional(scaleSd));
    plan.jsonFields.emplace_back("percent_low_each_test", DoubleText(100 * plan.tailProportion));
}

// The tests where higher is worse, each correlation with another test turned to the poor
// directions.
void ReadDirections(const BatteryRequest& request, BatteryPlan& plan) {
    // Needs named tests, so the counted form can flip none.
    if (!request.higherIsWorse.empty() && plan.names.empty())
        throw Refused{"--higher-is-worse names tests of a summary file (--summary and --tests)"};
    std::vector<std::vector<double>>& r = plan.simulation.correlations;
    for (const std::string& name : request.higherIsWorse) {
        const auto at = std::find(plan.names.begin(), plan.names.end(), name);
        if (at == plan.names.end())
            throw Refused{"--higher-is-worse " + name + ": not one of the tests (--tests)"};
        if (std::find(plan.higherIsWorse.begin(), plan.higherIsWorse.end(), name) !=
            plan.higherIsWorse.end())
            throw Refused{"--higher-is-worse names " + name + " twice"};
        plan.higherIsWorse.push_back(name);
        const auto i = static_cast<std::size_t>(at - plan.names.begin());
        // Negates test i's row and column, but not its diagonal. Flipping two tests negates their
        // shared correlation twice, which restores it. For example, r_AB = 0.5 becomes −0.5 after
        // A is flipped and 0.5 again after B is.
        for (std::size_t j = 0; j < r.size(); ++j) {
            if (j != i) {
                r[i][j] = -r[i][j];
                r[j][i] = -r[j][i];
            }
        }
    }
    if (!plan.higherIsWorse.empty())
        plan.description.push_back(" Higher scores are worse on: " + Joined(plan.higherIsWorse));
    // Always written, as [] when no test is flipped.
    plan.jsonFields.emplace_back("higher_is_worse", JsonNames(plan.higherIsWorse));
}

void ReadCase(const BatteryRequest& request, const std::vector<double>& means,
              const std::vector<double>& sds, BatteryPlan& plan) {
    if (!request.cases.empty() && request.caseLow)
        throw Refused{"--case and --case-low both give the case; give one"};
    // --case-low takes the count as given, from 0 up to the number of tests, and leaves
    // caseLowTests empty.
    if (request.caseLow) {
        const std::optional<std::int64_t> j = WholeNumber(*request.caseLow);
        if (!j || *j < 0 || *j > plan.tests)
            throw Refused{"--case-low " + *request.caseLow + ": a whole number from 0 to " +
                          std::to_string(plan.tests) + ", the number of tests"};
        plan.caseLow = static_cast<std::int32_t>(*j);
        return;
    }
    // No case is an allowed outcome: caseLow stays empty and the output shows no case.
    if (request.cases.empty())
        return;
    if (plan.names.empty())
        throw Refused{"--case needs the tests' means and SDs: give them with --summary and "
                      "--tests, or give the case's number of low scores with --case-low"};
    std::vector<std::optional<double>> scores(plan.names.size());
    for (const std::string& given : request.cases) {
        // Splits at the first '=', so the value may itself contain '='; an empty name is refused.
        const std::size_t equals = given.find('=');
        if (equals == std::string::npos || equals == 0)
            throw Refused{"--case takes NAME=VALUE: " + given};
        const std::string name = given.substr(0, equals);
        const auto at = std::find(plan.names.begin(), plan.names.end(), name);
        if (at == plan.names.end())
            throw Refused{"--case " + given + ": " + name + " is not one of the tests (--tests)"};
        std::optional<double>& score = scores[static_cast<std::size_t>(at - plan.names.begin())];
        if (score)
            throw Refused{"--case gives " + name + " twice"};
        score = NumberOption("--case", given.substr(equals + 1));
    }
    std::int32_t low = 0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (!scores[i])
            throw Refused{"missing the case's score on " + plan.names[i] +
                          ": --case NAME=VALUE for each test"};
        // The z score takes the test's sign: it is negated when higher is worse, so low always
        // means poor. For example, with mean 100, SD 15 and a score of 70, z = −2, which counts as
        // low against a cutoff of −1.5.
        double z = (*scores[i] - means[i]) / sds[i];
        if (std::find(plan.higherIsWorse.begin(), plan.higherIsWorse.end(), plan.names[i]) !=
            plan.higherIsWorse.end())
            z = -z;
        if (z <= plan.cutoffZ) {
            ++low;
            // Tests are listed in the --tests order, not the order the --case options came in.
            plan.caseLowTests.push_back(plan.names[i]);
        }
    }
    plan.caseLow = low;
    plan.caseScoresGiven = true;
}

// The exact form where every pair has the same correlation, not below 0; the Monte Carlo's
// draws and seed otherwise.
void ChooseMethod(const BatteryRequest& request, BatteryPlan& plan) {
    double common = 0;
    // Runs after the directions, so flipping one test of an equally correlated battery mixes the
    // signs and sends it to the Monte Carlo.
    plan.exact = EqualCorrelations(plan.simulation.correlations, common) && common >= 0;
    plan.commonCorrelation = common;
    if (plan.exact) {
        // In the exact form the Monte Carlo options have no effect, so giving either explicitly is
        // refused.
        if (request.iterationsGiven || request.seedGiven)
            throw Refused{std::string(request.iterationsGiven ? "--iterations" : "--seed") +
                          " is for the Monte Carlo: the base rates of these correlations are "
                          "computed exactly"};
        plan.description.push_back(
            common == 0 ? " Exact: independent tests, by the binomial distribution"
                        : " Exact: every pair correlated " + Shown(common) +
                              ", integrated over the tests' common factor");
        plan.jsonFields.emplace_back("method",
                                     common == 0 ? "\"binomial\"" : "\"equal-correlation\"");
        plan.jsonFields.emplace_back("draws", "null");
        plan.jsonFields.emplace_back("seed", "null");
        return;
    }
    // Always parsed here, given or not; the request's texts are read only on this path.
    const std::optional<std::int64_t> draws = WholeNumber(request.iterations);
    if (!draws || *draws < 1 || *draws > MostLowScoreDraws)
        throw Refused{"--iterations " + request.iterations + ": a whole number from 1 to " +
                      std::to_string(MostLowScoreDraws)};
    const std::optional<std::int64_t> seed = WholeNumber(request.seed);
    if (!seed || *seed < 1 || *seed > static_cast<std::int64_t>(MostPowerSeed))
        throw Refused{"--seed " + request.seed + ": a whole number from 1 to " +
                      std::to_string(MostPowerSeed)};
    plan.simulation.draws = *draws;
    plan.simulation.seed = static_cast<std::uint32_t>(*seed);
    plan.description.push_back(" Monte Carlo: " + std::to_string(*draws) +
                               " draws of the tests' multivariate normal, seed " +
                               std::to_string(*seed) + "; each percentage with its standard error");
    plan.jsonFields.emplace_back("method", "\"monte-carlo\"");
    plan.jsonFields.emplace_back("draws", std::to_string(*draws));
    plan.jsonFields.emplace_back("seed", std::to_string(*seed));
}

}  // namespace

BatteryPlanReading PlanBattery(const BatteryRequest& request) {
    BatteryPlan plan;
    try {
        std::vector<double> means, sds;
        if (request.summaryFile)
            ReadSummaryTests(request, plan, means, sds);
        else
            ReadCountedTests(request, plan);
        // Inserted at the front only once the test count is known, after the tests have been read.
        plan.description.insert(plan.description.begin(),
                                " Low scores in a battery of " + std::to_string(plan.tests) +
                                    (plan.tests == 1 ? " test" : " tests"));
        ReadCutoff(request, plan);
        ReadDirections(request, plan);
        ReadCase(request, means, sds, plan);
        ChooseMethod(request, plan);
        // Copied last, after ReadCutoff has set it; the Monte Carlo reads the cutoff from
        // simulation.
        plan.simulation.cutoffZ = plan.cutoffZ;
        plan.description.push_back(
            " The norms are taken as the population: no sample size enters these base rates.");
    } catch (const Refused& refused) {
        return {std::nullopt, refused.problem};
    } catch (const AnalysisError& e) {
        return {std::nullopt, e.what()};
    }
    return {std::move(plan), std::nullopt};
}

std::optional<LowScoreRates> ComputeBattery(const BatteryPlan& plan, int jobs,
                                            const std::atomic<bool>* stop,
                                            const std::function<void(std::int64_t)>& progress) {
    // The exact path ignores jobs, stop and progress, so only the Monte Carlo can be stopped.
    if (plan.exact)
        return ExactLowScoreRates(plan.tests, plan.commonCorrelation, plan.cutoffZ);
    return SimulateLowScores(plan.simulation, jobs, stop, progress);
}

std::string BatteryOutput(const BatteryPlan& plan, const LowScoreRates& rates, bool json) {
    const bool simulated = rates.method == LowScoreMethod::MonteCarlo;
    // Standard errors, as percentages, exist only for the Monte Carlo; the exact form gives null
    // in JSON and no column in the text.
    const auto error = [&](std::size_t j) -> std::optional<double> {
        if (!simulated)
            return std::nullopt;
        return 100 * rates.standardErrors[j];
    };
    const auto k = static_cast<std::size_t>(plan.tests);
    if (json) {
        std::string text = "{\n  \"battery\": {\n";
        for (const auto& [name, value] : plan.jsonFields)
            text += "    \"" + name + "\": " + value + ",\n";
        text += "    \"rates\": [\n";
        // atLeast is read at indices 0 to k, one entry for each possible count of low scores.
        for (std::size_t j = 0; j <= k; ++j) {
            text += "      " + JsonObjectLine({{"low_scores", std::to_string(j)},
                                               {"percent_at_least",
                                                DoubleText(100 * rates.atLeast[j])},
                                               {"standard_error", JsonOptional(error(j))}});
            // The comma goes before the line's last character, its line break, so every rate
            // object except the last (j == k) is followed by one.
            text.insert(text.size() - 1, j < k ? "," : "");
        }
        text += "    ],\n    \"case\": ";
        if (plan.caseLow) {
            const auto j = static_cast<std::size_t>(*plan.caseLow);
            text += JsonObjectLine(
                {{"low_scores", std::to_string(j)},
                 {"low_tests",
                  plan.caseScoresGiven ? JsonNames(plan.caseLowTests) : std::string("null")},
                 {"percent_at_least", DoubleText(100 * rates.atLeast[j])},
                 {"standard_error", JsonOptional(error(j))}});
            // Drops the line's trailing break so that the closing "\n  }," follows the object
            // directly.
            text.pop_back();
        } else {
            text += "null";
        }
        return text + "\n  },\n  \"version\": " + JsonString(TALVANE_VERSION) + "\n}\n";
    }

    std::string text = "\n";
    for (const std::string& line : plan.description)
        text += line + "\n";
    text += simulated ? "\n  low scores   % with at least this many   standard error\n"
                      : "\n  low scores   % with at least this many\n";
    for (std::size_t j = 0; j <= k; ++j) {
        // The widths 12, 29 and 17 line the numbers up under the header's columns. For example, j
        // = 2 with atLeast 0.153 prints 2 and 15.3000.
        std::string line = FormatFixed(static_cast<ExtendedReal>(j), 12, 0, '.') +
                           FormatFixed(100 * rates.atLeast[j], 29, 4, '.');
        if (simulated)
            line += FormatFixed(*error(j), 17, 4, '.');
        text += line + "\n";
    }
    if (plan.caseLow) {
        const std::int32_t j = *plan.caseLow;
        const std::string of = " of " + std::to_string(plan.tests);
        text += "\n";
        // A case with no low scores gets no percentage sentence.
        if (j == 0) {
            text += " The case has no low score" + of + ".\n";
        } else {
            // The low tests are named only when they were found from --case scores; with
            // --case-low, the list is empty and the brackets are left out.
            text += " The case has " + std::to_string(j) + (j == 1 ? " low score" : " low scores") +
                    of + (plan.caseLowTests.empty() ? "" : " (" + Joined(plan.caseLowTests) + ")") +
                    ".\n";
            text += " " + WordsPercent(100 * rates.atLeast[static_cast<std::size_t>(j)]) +
                    "% of healthy people have at least " + std::to_string(j) +
                    (j == 1 ? " low score" : " low scores") + of + " at this cutoff.\n";
        }
    }
    return text;
}

}  // namespace talvane
