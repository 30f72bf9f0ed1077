/*
 * Estimates a test's power by simulating many studies. PowerSimulator checks a simulation's
 * settings once and factors two covariances: the population's, and the tests' covariance given the
 * covariates. RunStudy then draws one case and n controls from a generator fixed by the seed and
 * the study's index. It summarises the sample, conditions on the covariates and runs the chosen
 * test, giving a significant, not significant or failed outcome. SimulatePower runs one shard's
 * studies in parallel and counts their outcomes. EstimatePower turns those counts into a
 * proportion with a standard error and a Wilson score interval.
 */
#include "analysis/power_simulation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "analysis/covariates.h"
#include "analysis/difference_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/run_each.h"
#include "analysis/sample_statistics.h"
#include "analysis/usable_cpus.h"
#include "distrib/float_environment.h"
#include "distrib/float_faults.h"
#include "distrib/normal_distribution.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {

// Each seed's generator starts kSeedSpacing jumps further along the default generator's first seed
// than the previous seed's.
constexpr std::uint64_t kSeedSpacing = std::uint64_t{1} << 20;
// Each study's generator sits kStudySpacing jumps past the previous study's, from the same seeded
// start, so a study's index alone fixes its draws.
constexpr std::uint64_t kStudySpacing = std::uint64_t{1} << 40;

std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// The lower triangular factor L of the covariance of `order` (indices of the population's
// variables), L Lᵀ = Σ, in extended precision, each element stored as a double; nothing when a
// pivot is not above 1e-12 of its variance (the matrix is not positive definite), with the
// position of that variable in `order` in `failed`.
std::optional<std::vector<std::vector<double>>> CovarianceFactor(
    const PowerPopulation& p, const std::vector<std::size_t>& order, std::size_t& failed) {
    const std::size_t k = order.size();
    std::vector<std::vector<ExtendedReal>> l(k, std::vector<ExtendedReal>(k, 0.0_ext));
    for (std::size_t j = 0; j < k; ++j) {
        const std::size_t vj = order[j];
        // The diagonal comes from the standard deviations alone; the correlation matrix's own
        // diagonal is never read.
        const ExtendedReal variance = static_cast<ExtendedReal>(p.sds[vj]) * p.sds[vj];
        ExtendedReal pivot = variance;
        for (std::size_t c = 0; c < j; ++c)
            pivot = pivot - l[j][c] * l[j][c];
        // The test is relative to the variable's variance, so it does not depend on the scores'
        // unit; a NaN pivot fails it too.
        if (!(pivot > variance * static_cast<ExtendedReal>(1e-12))) {
            failed = j;
            return std::nullopt;
        }
        l[j][j] = Sqrt(pivot);
        for (std::size_t i = j + 1; i < k; ++i) {
            const std::size_t vi = order[i];
            ExtendedReal sum =
                static_cast<ExtendedReal>(p.correlations[vi][vj]) * p.sds[vi] * p.sds[vj];
            for (std::size_t c = 0; c < j; ++c)
                sum = sum - l[i][c] * l[j][c];
            l[i][j] = sum / l[j][j];
        }
    }
    // Every sum is formed in extended precision and only the finished elements are rounded; the
    // upper triangle stays 0.
    std::vector<std::vector<double>> factor(k, std::vector<double>(k, 0.0));
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j <= i; ++j)
            factor[i][j] = static_cast<double>(l[i][j]);
    }
    return factor;
}

// means + L z for the normals z drawn in order, each score rounded to a double.
void DrawScores(const std::vector<double>& means, const std::vector<std::vector<double>>& factor,
                const NormalDistribution& normal, RandomGenerator& generator,
                std::vector<ExtendedReal>& z, std::vector<double>& scores) {
    // All k normals are drawn before any are combined, so each call takes exactly means.size()
    // variates in index order; `z` and `scores` must hold at least that many entries.
    const std::size_t k = means.size();
    for (std::size_t j = 0; j < k; ++j)
        z[j] = normal.Sample(generator);
    for (std::size_t i = 0; i < k; ++i) {
        ExtendedReal score = means[i];
        for (std::size_t j = 0; j <= i; ++j)
            score = score + factor[i][j] * z[j];
        scores[i] = static_cast<double>(score);
    }
}

}  // namespace

RandomGenerator StudyGenerator(std::uint32_t seed, std::int64_t study) {
    const RandomGenerator start;
    // The seeded start takes Seed1 from the jumped generator and keeps the default Seed2.
    const RandomGenerator seeded(start.JumpedAhead(kSeedSpacing * seed).Seed1(), start.Seed2());
    return seeded.JumpedAhead(kStudySpacing * static_cast<std::uint64_t>(study));
}

// With 2 covariates: the Bayesian deficit test needs max(3, 4) = 4, the Bayesian difference tests
// 5, or 6 under the calibrated prior. The revised standardized test always needs 3, and the
// constructor refuses it with covariates.
std::int32_t LeastPowerSampleSize(SimulatedTest test, std::size_t covariates, Prior prior) {
    const auto m = static_cast<std::int32_t>(covariates);
    if (test == SimulatedTest::BayesianDeficit)
        return std::max(3, m + 2);
    if (test == SimulatedTest::RevisedStandardized)
        return 3;
    return m + (prior == Prior::Calibrated ? 4 : 3);
}

PowerSimulator::PowerSimulator(PowerSimulation simulation) : simulation_(std::move(simulation)) {
    const PowerSimulation& s = simulation_;
    const PowerPopulation& p = s.population;
    const bool oneTest = s.test == SimulatedTest::BayesianDeficit;
    if (p.tests != (oneTest ? 1u : 2u))
        throw AnalysisError(oneTest ? "The test for a deficit takes one test."
                                    : "The difference tests take two tests.");
    const std::size_t variables = p.means.size();
    const std::size_t m = variables - p.tests;
    if (p.sds.size() != variables || p.correlations.size() != variables ||
        p.caseScores.size() != p.tests || p.caseCovariates.size() != m)
        throw AnalysisError("The population's variables and the case's values do not match.");
    if (m > 0 && (s.test == SimulatedTest::RevisedStandardized ||
                  s.test == SimulatedTest::BayesianUnstandardized))
        throw AnalysisError(
            "The frequentist and unstandardized difference tests have no form conditioned on "
            "covariates.");
    if (!(s.alpha > 0 && s.alpha < 1))
        throw AnalysisError("The significance level alpha must lie between 0 and 1 (it is " +
                            Number(s.alpha) + ").");
    // The iteration count goes to the Bayesian p-value functions, which accept 1 to IterationCount
    // draws.
    if (s.iterations < 1 || s.iterations > IterationCount)
        throw AnalysisError("The number of iterations must lie between 1 and " +
                            std::to_string(IterationCount) + ".");
    if (s.seed < 1 || s.seed > MostPowerSeed)
        throw AnalysisError("The seed must be a whole number from 1 to " +
                            std::to_string(MostPowerSeed) + ".");
    // Checked only after the covariate count m is known, since the least n grows with it.
    const std::int32_t least = LeastPowerSampleSize(s.test, m, s.prior);
    if (s.n < least)
        throw AnalysisError("This test needs a control sample of at least " +
                            std::to_string(least) + " (n = " + std::to_string(s.n) + ").");
    for (std::size_t v = 0; v < variables; ++v) {
        if (!(p.sds[v] > 0) || !std::isfinite(p.sds[v]) || !std::isfinite(p.means[v]))
            throw AnalysisError("Each standard deviation must be greater than 0, and each mean "
                                "a finite number.");
    }

    // The controls' variables in their order; the case's tests after the covariates, so that
    // the factor's trailing block is that of the tests' covariance given the covariates.
    std::vector<std::size_t> order(variables), caseOrder;
    for (std::size_t v = 0; v < variables; ++v)
        order[v] = v;
    for (std::size_t c = 0; c < m; ++c)
        caseOrder.push_back(p.tests + c);
    for (std::size_t t = 0; t < p.tests; ++t)
        caseOrder.push_back(t);
    std::size_t failed = 0;
    // Factoring in the given order catches an impossible correlation matrix before any study runs.
    std::optional<std::vector<std::vector<double>>> factor = CovarianceFactor(p, order, failed);
    if (!factor)
        throw AnalysisError(
            "The population's correlation matrix is not positive definite: the correlations of "
            "variable " +
            std::to_string(failed + 1) + " with those before it cannot all hold at once.");
    populationFactor_ = std::move(*factor);
    std::optional<std::vector<std::vector<double>>> full = CovarianceFactor(p, caseOrder, failed);
    if (!full)
        throw AnalysisError(
            "The population's correlation matrix is not positive definite: the correlations of "
            "variable " +
            std::to_string(failed + 1) + " with those before it cannot all hold at once.");
    // Copies the trailing tests × tests block of the reordered factor: the case is drawn with only
    // the spread the tests keep once the covariates are fixed.
    caseFactor_.assign(p.tests, std::vector<double>(p.tests, 0.0));
    for (std::size_t i = 0; i < p.tests; ++i) {
        for (std::size_t j = 0; j <= i; ++j)
            caseFactor_[i][j] = (*full)[m + i][m + j];
    }
    // The case is drawn around its hypothesised scores themselves, with no shift for its covariate
    // values.
    caseMeans_ = p.caseScores;
}

StudyOutcome PowerSimulator::RunStudy(std::int64_t study) const {
    const PowerSimulation& s = simulation_;
    const PowerPopulation& p = s.population;
    const std::size_t variables = p.means.size();
    const std::size_t k = p.tests;
    const std::size_t m = variables - k;
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    // Draw order within a study: the case's k normals, then each control's `variables` normals,
    // then whatever the test itself draws.
    RandomGenerator generator = StudyGenerator(s.seed, study);

    std::vector<ExtendedReal> z(variables);
    std::vector<double> caseScores(k), scores(variables);
    std::vector<std::vector<double>> columns(variables,
                                             std::vector<double>(static_cast<std::size_t>(s.n)));
    try {
        // Faults are cleared before the draws and raised after them, so an overflow while drawing
        // throws and ends as a failed study.
        ClearFloatingPointFaults();
        DrawScores(caseMeans_, caseFactor_, normal, generator, z, caseScores);
        for (std::size_t i = 0; i < columns[0].size(); ++i) {
            DrawScores(p.means, populationFactor_, normal, generator, z, scores);
            for (std::size_t v = 0; v < variables; ++v)
                columns[v][i] = scores[v];
        }
        RaiseFloatingPointFaults();
        const SampleStatistics sample = ComputeSampleStatistics(columns);
        // A sample whose standard deviation is 0 or not finite cannot be summarised into a test,
        // so the study counts as failed.
        for (const double sd : sample.sds) {
            if (!(sd > 0) || !std::isfinite(sd))
                return StudyOutcome::Failed;
        }
        ControlSummary summary;
        summary.n = s.n;
        for (std::size_t v = 0; v < variables; ++v)
            summary.variables.push_back({std::string(1, static_cast<char>('a' + v)),
                                         sample.means[v], sample.sds[v]});
        summary.correlations = sample.correlations;
        std::vector<Covariate> covariates;
        for (std::size_t c = 0; c < m; ++c)
            covariates.push_back({k + c, p.caseCovariates[c]});
        std::vector<std::size_t> tests;
        for (std::size_t t = 0; t < k; ++t)
            tests.push_back(t);
        const ConditionedControls controls = ConditionOnCovariates(summary, tests, covariates);

        ExtendedReal pValue = 1.0_ext;
        switch (s.test) {
            case SimulatedTest::BayesianDeficit:
                pValue = BayesianDeficitPValue({controls.means[0], controls.sds[0], caseScores[0]},
                                               controls.effectiveN, controls.precision,
                                               s.direction, "X", s.iterations);
                break;
            case SimulatedTest::RevisedStandardized:
            case SimulatedTest::BayesianStandardized:
            case SimulatedTest::BayesianUnstandardized: {
                const AnalysisInputs inputs{controls.means[0],    controls.sds[0],
                                            controls.means[1],    controls.sds[1],
                                            controls.correlation, static_cast<double>(s.n),
                                            caseScores[0],        caseScores[1]};
                // A conditioned correlation of ±1, or a NaN one, fails this check and ends the
                // study as failed before either difference test runs.
                if (!(std::fabs(controls.correlation) < 1))
                    return StudyOutcome::Failed;
                if (s.test == SimulatedTest::RevisedStandardized) {
                    // The revised test takes the raw sample size, with no covariate adjustment,
                    // since it only runs without covariates.
                    pValue = RevisedStandardizedDifferenceTest(inputs, s.n).PTwoTailed;
                } else {
                    const TestKind kind = s.test == SimulatedTest::BayesianStandardized
                                              ? TestKind::Standardized
                                              : TestKind::Unstandardized;
                    pValue = ConditionedAnalysisPValue(inputs, controls.effectiveN,
                                                       controls.precision, kind, s.prior,
                                                       s.iterations);
                }
                break;
            }
        }
        // Significance is strict: a p value equal to alpha is not significant.
        return pValue < static_cast<ExtendedReal>(s.alpha) ? StudyOutcome::Significant
                                                           : StudyOutcome::NotSignificant;
    } catch (const std::exception&) {
        return StudyOutcome::Failed;
    }
}

std::optional<PowerCounts> SimulatePower(const PowerSimulator& simulator, std::int64_t studies,
                                         int jobs, std::int64_t shard, std::int64_t shards,
                                         const std::atomic<bool>* stop,
                                         const std::function<void(std::int64_t)>& progress) {
    // The shard's studies: shard, shard + shards, ...
    const std::int64_t count = shard < studies ? (studies - shard + shards - 1) / shards : 0;
    std::vector<StudyOutcome> outcomes(static_cast<std::size_t>(count));
    // Each index writes only its own slot, so the outcomes need no lock and are counted in index
    // order whatever the jobs.
    const bool whole = RunEach(count, jobs, stop, progress, [&](std::int64_t i) {
        outcomes[static_cast<std::size_t>(i)] = simulator.RunStudy(shard + i * shards);
    });
    // When RunEach does not report every study as run, no partial counts are returned.
    if (!whole)
        return std::nullopt;
    // A last progress report with the full count is made after all studies finish.
    if (progress)
        progress(count);
    PowerCounts counts;
    counts.studies = count;
    for (const StudyOutcome outcome : outcomes) {
        counts.significant += outcome == StudyOutcome::Significant ? 1 : 0;
        counts.failed += outcome == StudyOutcome::Failed ? 1 : 0;
    }
    return counts;
}

PowerEstimate EstimatePower(const PowerCounts& counts) {
    PowerEstimate e;
    // With no studies, the estimate is left as its defaults.
    if (counts.studies == 0)
        return e;
    const double n = static_cast<double>(counts.studies);
    const double p = static_cast<double>(counts.significant) / n;
    // The 0.975 quantile of the standard normal, which gives the 95% interval.
    const double z = 1.959963984540054;  // the standard normal's 0.975 quantile
    e.power = p;
    e.standardError = std::sqrt(p * (1 - p) / n);
    const double z2 = z * z;
    // Wilson's interval is centred between p and 1/2 and never leaves [0, 1] for 0 < p < 1. At 0
    // of 100, centre and half width are both about 0.0185, so the upper end is about 0.037.
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    // At 0 or N significant studies the interval ends at 0 or 1 exactly.
    e.lower = counts.significant == 0 ? 0.0 : std::max(0.0, centre - half);
    // The max and min guard against rounding pushing an interior interval's ends past 0 or 1.
    e.upper = counts.significant == counts.studies ? 1.0 : std::min(1.0, centre + half);
    return e;
}

}  // namespace talvane
