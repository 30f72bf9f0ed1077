/*
 * Turns a power request into a checked PowerPlan, then formats the power points computed from it.
 * PlanPower runs Plan, which picks the test from kTests, reads the sizes and alpha, and refuses
 * options that do not fit the test. ReadPopulation then fills the control and case populations,
 * and PlanClosedForm or PlanSimulation finishes the plan. Refusals travel as thrown Refused or
 * InputRefused values, and only PlanPower catches them. The caller then builds points with
 * ClosedFormPoints, or with SimulationAt, CountStudies and SimulatedPoint, and passes plan and
 * points to PowerOutput or PowerCurveOf.
 */
#include "requests/power_request.h"

#include <cmath>
#include <map>

#include "analysis/posterior_simulation.h"
#include "distrib/float_environment.h"
#include "files/control_scores.h"
#include "files/control_value_text.h"
#include "files/json_text.h"
#include "files/summary_file.h"
#include "requests/option_numbers.h"
#include "validation/number_format.h"
#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane {

namespace {

// Each entry gives the test's name on the command line, its title for the description, whether it
// has a closed form, whether it takes two tests, and the simulated test it maps to. The two
// closed-form entries carry a simulated kind too, but PlanSimulation only runs for entries whose
// closed-form flag is false.
constexpr PowerTest kTests[] = {
    {"deficit", "the t test for a deficit (closed form: the non-central t)", true, false,
     SimulatedTest::BayesianDeficit},
    {"bayesian-deficit", "the Bayesian test for a deficit (simulated)", false, false,
     SimulatedTest::BayesianDeficit},
    {"unstandardized", "the unstandardized difference test (closed form: the non-central t)", true,
     true, SimulatedTest::BayesianUnstandardized},
    {"revised-standardized", "the revised standardized difference test (simulated)", false, true,
     SimulatedTest::RevisedStandardized},
    {"bayesian-standardized", "the Bayesian standardized difference test (simulated)", false, true,
     SimulatedTest::BayesianStandardized},
    {"bayesian-unstandardized", "the Bayesian unstandardized difference test (simulated)", false,
     true, SimulatedTest::BayesianUnstandardized},
};

// A refusal in talvane-cli's words, thrown from the reading to PlanPower.
struct Refused {
    // The whole message, ready to show; PlanPower copies it into the reading's problem.
    std::string problem;
};

// An input's text refused as the worksheet refuses it.
struct InputRefused {
    // The worksheet's refusal of one input's text, kept as ReadNumericField gave it.
    Refusal refusal;
    // The worksheet's input number, one more than the index into request.inputs: the case's Test X
    // score at index 6 is reported as input 7.
    int input;
};

std::string Shown(double value) {
    return FormatGeneral6(value);
}

std::string Fixed(double value, int decimals) {
    return FormatFixed(value, 1, decimals, '.');
}

std::string PadLeft(const std::string& text, std::size_t width) {
    // Right-aligns text in a column of `width`; text already that long or longer is returned
    // whole, never cut.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A number option read as a cell of a scores file.
double NumberOption(const char* option, const std::string& text) {
    // Any cell that is not a score, such as an empty or non-numeric one, is refused with the
    // option's name and its text.
    const ScoreCell cell = ReadScoreCell(text);
    if (cell.kind != ScoreCellKind::Score)
        throw Refused{std::string(option) + " " + text + ": not a number"};
    return cell.value;
}

// --n: one size, or FIRST:LAST:STEP.
std::vector<std::int32_t> ReadSizes(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Splits at every colon, so "10:50:20" gives the parts 10, 50 and 20, and text with no colon
    // stays one part.
    for (std::size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
        parts.push_back(text.substr(from, colon - from));
    parts.push_back(text.substr(from));
    std::vector<std::optional<std::int64_t>> numbers;
    for (const std::string& part : parts)
        numbers.push_back(WholeNumber(part));
    // Built once and thrown for every failed check below, so all malformed forms of --n get the
    // same message.
    const Refused refused{"--n " + text +
                          ": give a sample size, or FIRST:LAST:STEP (whole numbers, FIRST at most "
                          "LAST, STEP at least 1, at most " +
                          std::to_string(MostPowerSizes) + " sizes, each at most 100000)"};
    // Every part must be a whole number from 0 to 100000, including STEP, before the parts are
    // counted; an empty part fails WholeNumber. Sizes of 0 or 1 pass here and are refused later
    // against each test's least n.
    for (const auto& number : numbers) {
        if (!number || *number < 0 || *number > 100000)
            throw refused;
    }
    if (parts.size() == 1)
        return {static_cast<std::int32_t>(*numbers[0])};
    // Two parts, or four or more, are refused. The count is (LAST - FIRST) / STEP + 1: for
    // 10:50:20 it is 40 / 20 + 1 = 3, giving 10, 30 and 50. The parts are at most 100000, so
    // neither the count nor the int32 casts can overflow.
    if (parts.size() != 3 || *numbers[0] > *numbers[1] || *numbers[2] < 1 ||
        (*numbers[1] - *numbers[0]) / *numbers[2] + 1 > static_cast<std::int64_t>(MostPowerSizes))
        throw refused;
    std::vector<std::int32_t> sizes;
    for (std::int64_t n = *numbers[0]; n <= *numbers[1]; n += *numbers[2])
        sizes.push_back(static_cast<std::int32_t>(n));
    return sizes;
}

// A population value from its input, read as the worksheet reads it.
double InputValue(const PowerRequest& request, int i) {
    // Indices 0 to 4 are Test X's mean and SD, Test Y's mean and SD and their correlation; 5 is
    // --n; 6 and 7 are the case's scores on X and Y.
    const auto& text = request.inputs[static_cast<std::size_t>(i)];
    if (!text)
        throw Refused{std::string("missing option ") + InputOptions[static_cast<std::size_t>(i)]};
    const FieldReading field = ReadNumericField(*text, InputLabels[static_cast<std::size_t>(i)]);
    if (!field.accepted())
        throw InputRefused{*field.refusal, i + 1};
    return field.value;
}

// The populations from the summary inputs, or from the summary file's variables with the
// covariates; `names` gets the variables' names.
void ReadPopulation(const PowerRequest& request, const PowerTest& test, PowerPopulation& population,
                    std::vector<std::string>& names) {
    // Fills the population in the order tests first, then covariates, so means, sds, correlation
    // rows and `names` share one index and the covariates start at index `tests`.
    const bool two = test.twoTests;
    population.tests = two ? 2 : 1;
    if (request.summaryFile) {
        // With --summary the population comes from the file, so the five population inputs may not
        // be given as well.
        for (const int i : {0, 1, 2, 3, 4}) {
            if (request.inputs[static_cast<std::size_t>(i)])
                throw Refused{std::string("--summary gives the population: ") +
                              InputOptions[static_cast<std::size_t>(i)] + " was given too"};
        }
        if (!request.xName || (two && !request.yName))
            throw Refused{std::string("missing option ") + (request.xName ? "--y" : "--x") +
                          ": the summary file's variable for test " + (request.xName ? "Y" : "X")};
        if (!two && request.yName)
            throw Refused{"--y is for the difference tests"};
        const SummaryFileReading reading = ReadSummaryFile(*request.summaryFile, 3);
        if (!reading.summary)
            throw Refused{reading.problem->message};
        const ControlSummary& s = *reading.summary;
        std::vector<std::string> wanted = {*request.xName};
        std::vector<std::string> givenBy = {"--x"};
        if (two) {
            wanted.push_back(*request.yName);
            givenBy.push_back("--y");
        }
        // The name is the text before the first '=', and a leading '=' is refused as an empty
        // name. The value is read as soon as the covariate is met, so a bad value is refused
        // before an unknown name later in the list.
        for (const std::string& given : request.covariates) {
            const std::size_t equals = given.find('=');
            if (equals == std::string::npos || equals == 0)
                throw Refused{"--covariate takes NAME=VALUE: " + given};
            wanted.push_back(given.substr(0, equals));
            givenBy.push_back("--covariate");
            population.caseCovariates.push_back(
                NumberOption("--covariate", given.substr(equals + 1)));
        }
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const int index = s.IndexOf(wanted[i]);
            if (index < 0)
                throw Refused{givenBy[i] + " " + wanted[i] + ": the summary file " +
                              *request.summaryFile + " has no variable of that name"};
            // Comparing file indices rather than texts catches a covariate that names the same
            // variable as --x or --y, as well as a covariate given twice.
            for (const std::size_t earlier : indices) {
                if (earlier == static_cast<std::size_t>(index))
                    throw Refused{wanted[i] + " is named twice"};
            }
            indices.push_back(static_cast<std::size_t>(index));
        }
        // Takes the sub-matrix of the file's correlations in the order asked for: if --x, --y and
        // one covariate map to file variables 4, 1 and 7, row 0 holds the correlations of 4 with
        // 4, 1 and 7.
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
        if (!request.covariates.empty())
            throw Refused{
                "--covariate needs the population's values on the covariates: give "
                "them with --summary"};
        if (request.xName || request.yName)
            throw Refused{"--x and --y name variables of a summary file (--summary)"};
        // A deficit test has no Test Y, so its mean, SD and correlation and the case's Y score are
        // refused rather than silently ignored.
        if (!two) {
            for (const int i : {2, 3, 4, 7}) {
                if (request.inputs[static_cast<std::size_t>(i)])
                    throw Refused{std::string(InputOptions[static_cast<std::size_t>(i)]) +
                                  " is for the difference tests"};
            }
        }
        std::map<int, double> v;
        // Each value is read as the worksheet reads it; a missing or refused input stops the
        // reading at the first one in index order.
        for (const int i : two ? std::vector<int>{0, 1, 2, 3, 4} : std::vector<int>{0, 1})
            v[i] = InputValue(request, i);
        population.means = {v[0]};
        population.sds = {v[1]};
        population.correlations = {{1.0}};
        if (two) {
            population.means.push_back(v[2]);
            population.sds.push_back(v[3]);
            population.correlations = {{1.0, v[4]}, {v[4], 1.0}};
        }
        names =
            two ? std::vector<std::string>{"Test X", "Test Y"} : std::vector<std::string>{"Test X"};
    }
    // The case's scores come from inputs 6 and 7 in both branches, so a summary file gives only
    // the controls.
    for (int i = 6; i < (two ? 8 : 7); ++i)
        population.caseScores.push_back(InputValue(request, i));
    for (std::size_t v = 0; v < population.sds.size(); ++v) {
        // Written as !(x > 0) so that a NaN SD is refused as well as zero or a negative one; the
        // correlation check below likewise refuses NaN.
        if (!(population.sds[v] > 0))
            throw Refused{"the standard deviation of " + names[v] + " must be greater than 0"};
    }
    if (two && !(std::fabs(population.correlations[0][1]) < 1))
        throw Refused{"the correlation between the tests must lie strictly between -1 and 1"};
}

// The closed form's effect, step and target power.
void PlanClosedForm(const PowerRequest& request, const PowerPopulation& population,
                    PowerPlan& plan) {
    const PowerChoices& choices = request.choices;
    const std::pair<bool, const char*> simulatedOptions[] = {
        {request.studiesGiven, "--studies"},
        {request.iterationsGiven, "--iterations"},
        {request.seedGiven, "--seed"},
    };
    // A closed form has no studies, iterations, seed or shard, so giving any of them is refused
    // rather than ignored.
    for (const auto& [given, option] : simulatedOptions) {
        if (given)
            throw Refused{std::string(option) +
                          " is for the simulated tests; this one has a closed form"};
    }
    if (request.shardGiven)
        throw Refused{"--shard is for the simulated tests; this one has a closed form"};
    for (const std::int32_t n : plan.sizes) {
        // Sizes of 0 and 1 pass ReadSizes; the closed form needs at least 2 controls for each size
        // on the curve.
        if (n < 2)
            throw Refused{"--n " + std::to_string(n) +
                          ": the t test needs a control sample of at least 2"};
    }
    try {
        // The effect's calculation may raise AnalysisError; its message is rethrown as a refusal
        // in the same words.
        plan.effect =
            plan.test->twoTests
                ? DifferenceEffect(population.caseScores[0], population.caseScores[1],
                                   population.means[0], population.sds[0], population.means[1],
                                   population.sds[1], population.correlations[0][1])
                : DeficitEffect(population.caseScores[0], population.means[0], population.sds[0]);
    } catch (const AnalysisError& e) {
        throw Refused{e.what()};
    }
    const double step = NumberOption("--step", choices.step);
    if (!(step > 0 && step < 1))
        throw Refused{"--step " + choices.step + ": the gain must lie between 0 and 1"};
    plan.step = step;
    if (choices.targetPower) {
        const double target = NumberOption("--target-power", *choices.targetPower);
        if (!(target > 0 && target < 1))
            throw Refused{"--target-power " + *choices.targetPower +
                          ": the power must lie between 0 and 1"};
        // Relies on plan.alpha and plan.tails, which Plan sets before calling here. A target at or
        // above the ceiling, the power as n grows without bound, can never be reached and is
        // refused now.
        const double ceiling = TTestPowerCeiling(plan.effect, plan.alpha, plan.tails);
        if (target >= ceiling)
            throw Refused{"no n reaches " + Fixed(target, 2) + ": power cannot exceed " +
                          Fixed(ceiling, 3) + " for this case"};
        plan.targetPower = target;
    }
    plan.description.push_back(" Standardized effect d = " + Shown(plan.effect));
    plan.jsonFields.emplace_back("effect", DoubleText(plan.effect));
}

// The simulation's studies, iterations, seed and least n, the populations checked.
void PlanSimulation(const PowerRequest& request, const PowerPopulation& population,
                    PowerPlan& plan) {
    const PowerChoices& choices = request.choices;
    if (choices.targetPower)
        throw Refused{
            "--target-power is for the closed forms (power deficit, power "
            "unstandardized); read a simulated test's curve instead"};
    const std::optional<std::int64_t> studies = WholeNumber(choices.studies);
    // Each count is checked from 1 up to its constant before any cast, so the narrowing to int32
    // and uint32 below cannot overflow.
    if (!studies || *studies < 1 || *studies > MostPowerStudies)
        throw Refused{"--studies " + choices.studies + ": a whole number from 1 to " +
                      std::to_string(MostPowerStudies)};
    const std::optional<std::int64_t> iterations = WholeNumber(choices.iterations);
    if (!iterations || *iterations < 1 || *iterations > IterationCount)
        throw Refused{"--iterations " + choices.iterations + ": a whole number from 1 to " +
                      std::to_string(IterationCount)};
    const std::optional<std::int64_t> seed = WholeNumber(choices.seed);
    if (!seed || *seed < 1 || *seed > static_cast<std::int64_t>(MostPowerSeed))
        throw Refused{"--seed " + choices.seed + ": a whole number from 1 to " +
                      std::to_string(MostPowerSeed)};
    plan.studies = *studies;
    PowerSimulation& s = plan.simulation;
    s.test = plan.test->simulated;
    s.population = population;
    s.alpha = plan.alpha;
    s.iterations = static_cast<std::int32_t>(*iterations);
    // Without --prior the standard prior is used; Plan refuses --prior for tests other than the
    // Bayesian difference tests.
    s.prior = request.prior.value_or(Prior::Standard);
    s.direction =
        choices.higherIsWorse ? DeficitDirection::HigherIsWorse : DeficitDirection::LowerIsWorse;
    s.seed = static_cast<std::uint32_t>(*seed);
    // The least sample size depends on the test, the number of covariates and the prior, so with
    // covariates the smallest sizes on the curve may be refused here.
    const std::int32_t least =
        LeastPowerSampleSize(s.test, population.caseCovariates.size(), s.prior);
    for (const std::int32_t n : plan.sizes) {
        if (n < least)
            throw Refused{"--n " + std::to_string(n) +
                          ": this test needs a control sample of at least " +
                          std::to_string(least)};
    }
    // The populations are checked once, here, at the first size.
    s.n = plan.sizes.front();
    // The simulator is built only for its constructor's checks; an AnalysisError from it becomes a
    // refusal before any study runs. SimulationAt later replaces n for each point.
    try {
        const PowerSimulator check(s);
    } catch (const AnalysisError& e) {
        throw Refused{e.what()};
    }
    plan.description.push_back(" Each point: " + std::to_string(plan.studies) +
                               (plan.studies == 1 ? " study" : " studies") + " of " +
                               std::to_string(s.iterations) + " iterations, seed " +
                               std::to_string(s.seed));
    if (s.iterations < IterationCount)
        plan.description.push_back(" (fewer iterations than an analysis's " +
                                   std::to_string(IterationCount) + ": a quick look)");
    // The prior line is shown only when --prior was given, though a prior is always set.
    if (request.prior)
        plan.description.push_back(std::string(" Prior: ") +
                                   (s.prior == Prior::Calibrated ? "calibrated" : "standard"));
    plan.jsonFields.emplace_back("studies", std::to_string(plan.studies));
    plan.jsonFields.emplace_back("iterations", std::to_string(s.iterations));
    plan.jsonFields.emplace_back("seed", std::to_string(s.seed));
}

PowerPlan Plan(const PowerRequest& request) {
    const PowerChoices& choices = request.choices;
    PowerPlan plan;
    // A linear search by exact name; with no match plan.test stays null and the request is refused
    // with the list of names.
    for (const PowerTest& test : kTests) {
        if (choices.test == test.name)
            plan.test = &test;
    }
    if (!plan.test)
        throw Refused{"unknown test '" + choices.test +
                      "': deficit, bayesian-deficit, unstandardized, revised-standardized, "
                      "bayesian-standardized or bayesian-unstandardized"};
    const PowerTest& test = *plan.test;
    // Index 5 holds the --n text; its sizes are read before alpha, so a bad --n is reported first.
    if (!request.inputs[5])
        throw Refused{"missing option --n: the sample size, or FIRST:LAST:STEP"};
    plan.sizes = ReadSizes(*request.inputs[5]);

    const double alpha = NumberOption("--alpha", choices.alpha);
    if (!(alpha > 0 && alpha < 1))
        throw Refused{"--alpha " + choices.alpha +
                      ": the significance level must lie between 0 and 1"};
    plan.alpha = alpha;

    const bool deficit = !test.twoTests;
    if (choices.higherIsWorse && !deficit)
        throw Refused{"--higher-is-worse is for the tests for a deficit"};
    if (choices.twoTailed && choices.test != "deficit")
        throw Refused{
            "--two-tailed is for the t test for a deficit (power deficit); the "
            "difference tests are two-tailed, the Bayesian test for a deficit "
            "one-tailed"};
    // Covariates are accepted only by the two tests named here; any other test with --covariate is
    // refused before the population is read.
    if (!request.covariates.empty() && test.name != std::string("bayesian-deficit") &&
        test.name != std::string("bayesian-standardized"))
        throw Refused{
            "--covariate is for the tests conditioned on covariates: "
            "bayesian-deficit and bayesian-standardized"};
    if (request.prior && test.simulated != SimulatedTest::BayesianStandardized &&
        test.simulated != SimulatedTest::BayesianUnstandardized)
        throw Refused{"--prior is for the Bayesian difference tests"};

    PowerPopulation population;
    std::vector<std::string> names;
    ReadPopulation(request, test, population, names);

    // This must stay the first description line: PowerCurveOf takes its title from the front of
    // the description.
    plan.description.push_back(" Power of " + std::string(test.title));
    std::string populationLine = " Control population:";
    for (std::size_t v = 0; v < population.means.size(); ++v)
        populationLine += (v == 0 ? " " : "; ") + names[v] + " mean " + Shown(population.means[v]) +
                          ", SD " + Shown(population.sds[v]);
    if (test.twoTests)
        populationLine += "; correlation " + Shown(population.correlations[0][1]);
    plan.description.push_back(populationLine);
    std::string caseLine = " Case population:";
    // Case scores use names[0..tests), and covariates use names[tests + c], following the order
    // ReadPopulation built.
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

    // Deficit tests are lower-tailed by default, upper with --higher-is-worse and two-tailed with
    // --two-tailed; the difference tests are always two-tailed.
    if (deficit)
        plan.tails = choices.twoTailed       ? PowerTails::Both
                     : choices.higherIsWorse ? PowerTails::Upper
                                             : PowerTails::Lower;
    else
        plan.tails = PowerTails::Both;
    const char* tailsText = plan.tails == PowerTails::Both    ? "two-tailed"
                            : plan.tails == PowerTails::Lower ? "one-tailed, lower scores worse"
                                                              : "one-tailed, higher scores worse";
    plan.description.push_back(" Significance level " + Shown(plan.alpha) + ", " + tailsText);
    // Assigned here, replacing any earlier fields, before PlanClosedForm or PlanSimulation appends
    // its own; appending first would lose those.
    plan.jsonFields = {{"test", JsonString(test.name)},
                       {"method", JsonString(test.closedForm ? "closed form" : "simulated")},
                       {"alpha", DoubleText(plan.alpha)},
                       {"tails", JsonString(plan.tails == PowerTails::Both    ? "both"
                                            : plan.tails == PowerTails::Lower ? "lower"
                                                                              : "upper")}};
    if (test.closedForm)
        PlanClosedForm(request, population, plan);
    else
        PlanSimulation(request, population, plan);
    return plan;
}

}  // namespace

// On success only the plan is set. A Refused sets the problem, and an InputRefused sets the
// refusal with its input number. Any other exception, such as one from the worksheet's number
// reading, passes to the caller.
PowerPlanReading PlanPower(const PowerRequest& request) {
    PowerPlanReading reading;
    try {
        reading.plan = Plan(request);
    } catch (const Refused& refused) {
        reading.problem = refused.problem;
    } catch (const InputRefused& refused) {
        reading.inputRefusal = refused.refusal;
        reading.input = refused.input;
    }
    return reading;
}

// Copies the checked simulation with the size of one point; an index past the last size throws
// std::out_of_range from at().
PowerSimulation SimulationAt(const PowerPlan& plan, std::size_t point) {
    PowerSimulation s = plan.simulation;
    s.n = plan.sizes.at(point);
    return s;
}

// Runs the studies numbered first up to but not including last, so a range can be split into
// shards and the counts added. A failed study is counted in `failed` and never as significant.
PowerCounts CountStudies(const PowerSimulator& simulator, std::int64_t first, std::int64_t last) {
    // Set before any study runs, so every study in this call is computed under the same
    // floating-point environment.
    SetComputingFloatEnvironment();
    PowerCounts counts;
    for (std::int64_t study = first; study < last; ++study) {
        const StudyOutcome outcome = simulator.RunStudy(study);
        ++counts.studies;
        counts.significant += outcome == StudyOutcome::Significant ? 1 : 0;
        counts.failed += outcome == StudyOutcome::Failed ? 1 : 0;
    }
    return counts;
}

std::vector<PowerPoint> ClosedFormPoints(const PowerPlan& plan) {
    std::vector<PowerPoint> points;
    // The power is exact for each size, so the estimate and counts stay default-constructed.
    for (const std::int32_t n : plan.sizes)
        points.push_back({n, TTestPower(plan.effect, n, plan.alpha, plan.tails), {}, {}});
    return points;
}

PowerPoint SimulatedPoint(std::int32_t n, const PowerCounts& counts) {
    PowerPoint p;
    p.n = n;
    p.counts = counts;
    // The estimate's standard error and interval come from the counts; the point's power is taken
    // from that same estimate.
    p.estimate = EstimatePower(counts);
    p.power = p.estimate.power;
    return p;
}

std::string PowerOutput(const PowerPlan& plan, const std::vector<PowerPoint>& points,
                        PowerFormat format) {
    const bool closed = plan.test->closedForm;
    std::optional<double> ceiling;
    std::optional<std::int32_t> smallest, gainBelow;
    if (closed) {
        // Computed once for all formats. The 2 matches the least size PlanClosedForm accepts;
        // smallest and gainBelow stay empty when no n qualifies.
        ceiling = TTestPowerCeiling(plan.effect, plan.alpha, plan.tails);
        if (plan.targetPower)
            smallest = SmallestNForPower(plan.effect, plan.alpha, plan.tails, *plan.targetPower, 2);
        gainBelow = NWherePowerGainFallsBelow(plan.effect, plan.alpha, plan.tails, plan.step, 2);
    }
    if (format == PowerFormat::Csv) {
        // The CSV rows end in CRLF, and the simulated columns follow the closed form's two columns
        // in the same order as the JSON fields.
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
    if (format == PowerFormat::Json) {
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
            // Removes the last character of JsonObjectLine's text before the object is indented
            // into the array.
            object.pop_back();
            // While only "[" has been written the size is 1, so the first object gets no comma
            // before it.
            array += (array.size() == 1 ? "\n      " : ",\n      ") + object;
        }
        array += "\n    ]";
        std::vector<std::pair<std::string, std::string>> fields = plan.jsonFields;
        fields.emplace_back("points", array);
        if (closed) {
            fields.emplace_back("ceiling", DoubleText(*ceiling));
            // Absent values are written as JSON null, so the closed-form keys are present even
            // when there is no target or no qualifying n.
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
    // The text form starts with the plan's description lines and a blank line, then a table whose
    // columns are right-aligned by PadLeft.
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
            text += smallest
                        ? " Smallest n with power of at least " + Fixed(*plan.targetPower, 2) +
                              ": " + std::to_string(*smallest) + "\n"
                        : " No n up to 100000 reaches power " + Fixed(*plan.targetPower, 2) + "\n";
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
        // Failures are summed over all points and mentioned only when at least one study failed.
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

PowerCurve PowerCurveOf(const PowerPlan& plan, const std::vector<PowerPoint>& points) {
    PowerCurve curve;
    // substr(1) drops the leading space of the " Power of ..." line, which Plan always pushes
    // first, so the description is never empty for a plan it built.
    curve.title = plan.description.front().substr(1);
    curve.simulated = !plan.test->closedForm;
    for (const PowerPoint& p : points)
        curve.points.push_back({p.n, p.power, p.estimate.lower, p.estimate.upper});
    return curve;
}

}  // namespace talvane
