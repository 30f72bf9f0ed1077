/*
 * Computes base rates of low scores on a battery, and the cutoff z that every count compares with
 * "at or below". ExactLowScoreRates uses the binomial for uncorrelated tests and a quadrature over
 * the common factor for one shared correlation. SimulateLowScores checks the matrix and factors
 * it. It then counts low scores per block in parallel, each block on its own generator, and sums
 * the blocks' histograms into tail proportions with standard errors. CountLowScores applies the
 * same at-or-below rule to one case.
 */
#include "analysis/low_scores.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <cmath>
#include <limits>
#include <string>

#include "analysis/boost_double.h"
#include "analysis/posterior_simulation.h"
#include "analysis/power_simulation.h"
#include "analysis/run_each.h"
#include "distrib/ln_exp.h"
#include "distrib/normal_distribution.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {

using Normal = boost::math::normal_distribution<double, BoostPolicy>;
using Quadrature = boost::math::quadrature::gauss_kronrod<double, 61, BoostPolicy>;

constexpr double kInverseRootTwoPi = 0.398942280401432677940;  // 1/√(2π)
constexpr std::uint64_t kSeedSpacing = std::uint64_t{1} << 20;
constexpr std::uint64_t kBlockSpacing = std::uint64_t{1} << 40;

double Phi(double x) {
    return boost::math::cdf(Normal(0.0, 1.0), x);
}

// P(Binomial(k, q) ≥ j), with 1 − q given as `notQ` so that neither is computed by a
// subtraction that loses digits.
double BinomialTail(std::int32_t k, std::int32_t j, double q, double notQ) {
    // The tail sums the terms i = j..k of C(k,i) qⁱ(1−q)^(k−i); the coefficient is updated from
    // C(k,i−1) on every pass, skipped ones included. Example: k = 2, j = 1, q = 0.1 gives
    // 2·0.1·0.9 + 0.01 = 0.19.
    double tail = 0;
    double choose = 1;  // C(k, i)
    for (std::int32_t i = 0; i <= k; ++i) {
        if (i > 0)
            choose = choose * static_cast<double>(k - i + 1) / static_cast<double>(i);
        if (i < j)
            continue;
        // With k at most 100 the largest coefficient, C(100, 50), is about 1e29, far inside double
        // range.
        double term = choose;
        for (std::int32_t a = 0; a < i; ++a)
            term *= q;
        for (std::int32_t b = 0; b < k - i; ++b)
            term *= notQ;
        tail += term;
    }
    return tail;
}

void CheckTests(std::int64_t tests) {
    if (tests < 1 || tests > MostLowScoreTests)
        throw AnalysisError("The battery must have from 1 to " +
                            std::to_string(MostLowScoreTests) + " tests (it has " +
                            std::to_string(tests) + ").");
}

void CheckCutoff(double cutoffZ) {
    if (!std::isfinite(cutoffZ))
        throw AnalysisError("The cutoff must be a finite z score.");
}

}  // namespace

double CutoffZFromPercentile(double percentile) {
    if (!(percentile > 0 && percentile < 100))
        throw AnalysisError("The cutoff percentile must lie between 0 and 100.");
    const FlagsKept flags;
    return boost::math::quantile(Normal(0.0, 1.0), percentile / 100.0);
}

double CutoffZFromScore(double score, double scaleMean, double scaleSd) {
    if (!(scaleSd > 0) || !std::isfinite(scaleSd))
        throw AnalysisError("The scale's standard deviation must be greater than 0.");
    if (!std::isfinite(score) || !std::isfinite(scaleMean))
        throw AnalysisError("The cutoff score and the scale's mean must be finite numbers.");
    // The half point takes in every score up to S: for S = 7 on a scale of mean 10 and SD 3, z =
    // (7.5 − 10)/3 ≈ −0.833.
    const double z = (score + 0.5 - scaleMean) / scaleSd;
    // Finite inputs can still give an infinite z when the SD is tiny, which this check catches.
    CheckCutoff(z);
    return z;
}

double LowScoreTailProportion(double cutoffZ) {
    CheckCutoff(cutoffZ);
    const FlagsKept flags;
    return Phi(cutoffZ);
}

bool EqualCorrelations(const std::vector<std::vector<double>>& correlations, double& common) {
    bool first = true;
    for (std::size_t i = 0; i < correlations.size(); ++i) {
        // Only the lower triangle is read.
        for (std::size_t j = 0; j < i; ++j) {
            if (first) {
                common = correlations[i][j];
                first = false;
            } else if (correlations[i][j] != common) {
                return false;
            }
        }
    }
    // With fewer than two tests there is no pair; the correlations then count as equal, with 0 as
    // the common value.
    if (first)
        common = 0;
    return true;
}

LowScoreRates ExactLowScoreRates(std::int32_t tests, double correlation, double cutoffZ) {
    CheckTests(tests);
    CheckCutoff(cutoffZ);
    if (!(correlation >= 0 && correlation < 1))
        throw AnalysisError("The exact base rates need a common correlation from 0 up to, not "
                            "including, 1.");
    const FlagsKept flags;
    LowScoreRates rates;
    rates.atLeast.assign(static_cast<std::size_t>(tests) + 1, 0.0);
    // Everyone has at least zero low scores, so atLeast[0] is 1 without computation.
    rates.atLeast[0] = 1;
    if (correlation == 0) {
        rates.method = LowScoreMethod::Binomial;
        // Φ(−c) equals 1 − Φ(c) by symmetry, obtained without a subtraction.
        const double p = Phi(cutoffZ), notP = Phi(-cutoffZ);
        for (std::int32_t j = 1; j <= tests; ++j)
            rates.atLeast[static_cast<std::size_t>(j)] = BinomialTail(tests, j, p, notP);
        return rates;
    }
    rates.method = LowScoreMethod::EqualCorrelation;
    const double loading = std::sqrt(correlation);
    const double spread = std::sqrt(1 - correlation);
    const double infinity = std::numeric_limits<double>::infinity();
    for (std::int32_t j = 1; j <= tests; ++j) {
        const auto integrand = [&](double f) {
            // Given the factor value f, x is the cutoff that the test's own part must reach, in
            // units of √(1−r).
            const double x = (cutoffZ - loading * f) / spread;
            const double density =
                kInverseRootTwoPi *
                static_cast<double>(talvane::exp(static_cast<ExtendedReal>(-0.5 * f * f)));
            return density * BinomialTail(tests, j, Phi(x), Phi(-x));
        };
        double error = 0;
        const double value = Quadrature::integrate(integrand, -infinity, infinity, 15, 1e-12,
                                                   &error);
        if (!std::isfinite(value))
            throw AnalysisError("The base rates could not be computed for these correlations.");
        // The value is clamped into [0, 1] so each rate stays a proportion even if the quadrature
        // overshoots.
        rates.atLeast[static_cast<std::size_t>(j)] = std::min(1.0, std::max(0.0, value));
    }
    return rates;
}

RandomGenerator LowScoreBlockGenerator(std::uint32_t seed, std::int64_t block) {
    const RandomGenerator start;
    // The generator takes its first seed from the default one jumped kSeedSpacing·seed ahead and
    // keeps the default's second; block b then jumps b·2^40 further. In a simulation the last
    // block, 9,999, keeps that product below 2^54.
    const RandomGenerator seeded(start.JumpedAhead(kSeedSpacing * seed).Seed1(), start.Seed2());
    return seeded.JumpedAhead(kBlockSpacing * static_cast<std::uint64_t>(block));
}

std::optional<LowScoreRates> SimulateLowScores(const LowScoreSimulation& simulation, int jobs,
                                               const std::atomic<bool>* stop,
                                               const std::function<void(std::int64_t)>& progress) {
    const std::vector<std::vector<double>>& r = simulation.correlations;
    const std::size_t k = r.size();
    CheckTests(static_cast<std::int64_t>(k));
    CheckCutoff(simulation.cutoffZ);
    for (std::size_t i = 0; i < k; ++i) {
        if (r[i].size() != k)
            throw AnalysisError("The correlation matrix must be square, a row and a column for "
                                "each test.");
        for (std::size_t j = 0; j < k; ++j) {
            const double value = r[i][j];
            // The diagonal must be exactly 1; each other entry must lie strictly between −1 and 1
            // and equal its mirror, and a NaN fails the range test.
            if (i == j ? value != 1 : !(value > -1 && value < 1) || value != r[j][i])
                throw AnalysisError(
                    "The correlations must be symmetric, 1 on the diagonal and between -1 and 1 "
                    "elsewhere.");
        }
    }
    if (simulation.draws < 1 || simulation.draws > MostLowScoreDraws)
        throw AnalysisError("The number of draws must lie between 1 and " +
                            std::to_string(MostLowScoreDraws) + ".");
    if (simulation.seed < 1 || simulation.seed > MostPowerSeed)
        throw AnalysisError("The seed must be a whole number from 1 to " +
                            std::to_string(MostPowerSeed) + ".");

    // L Lᵀ = R, in extended precision; a pivot not above 1e-12 is a matrix that is not positive
    // definite.
    std::vector<std::vector<ExtendedReal>> l(k, std::vector<ExtendedReal>(k, 0.0_ext));
    // R's diagonal is 1, so each pivot is 1 less the squares already in row j. Example: k = 2, r =
    // 0.6 gives L(2,1) = 0.6 and pivot 0.64, so L(2,2) = 0.8.
    for (std::size_t j = 0; j < k; ++j) {
        ExtendedReal pivot = 1.0_ext;
        for (std::size_t c = 0; c < j; ++c)
            pivot = pivot - l[j][c] * l[j][c];
        if (!(pivot > static_cast<ExtendedReal>(1e-12)))
            throw AnalysisError(
                "The correlation matrix is not positive definite: the correlations of test " +
                std::to_string(j + 1) + " with those before it cannot all hold at once.");
        l[j][j] = Sqrt(pivot);
        for (std::size_t i = j + 1; i < k; ++i) {
            ExtendedReal sum = static_cast<ExtendedReal>(r[i][j]);
            for (std::size_t c = 0; c < j; ++c)
                sum = sum - l[i][c] * l[j][c];
            l[i][j] = sum / l[j][j];
        }
    }

    // Blocks round up: 25,000 draws make 3 blocks, the last of 5,000.
    const std::int64_t blocks = (simulation.draws + LowScoreBlockDraws - 1) / LowScoreBlockDraws;
    std::vector<std::vector<std::int64_t>> counts(static_cast<std::size_t>(blocks),
                                                  std::vector<std::int64_t>(k + 1, 0));
    const ExtendedReal cutoff = simulation.cutoffZ;
    const bool whole = RunEach(blocks, jobs, stop, progress, [&](std::int64_t block) {
        const NormalDistribution normal(0.0_ext, 1.0_ext);
        RandomGenerator generator = LowScoreBlockGenerator(simulation.seed, block);
        const std::int64_t draws =
            std::min(LowScoreBlockDraws, simulation.draws - block * LowScoreBlockDraws);
        std::vector<ExtendedReal> u(k);
        // Each block writes only its own histogram, so threads share no counts and the sum below
        // runs in block order whatever the thread count.
        std::vector<std::int64_t>& histogram = counts[static_cast<std::size_t>(block)];
        for (std::int64_t d = 0; d < draws; ++d) {
            // All k normals of a draw are taken before any score is formed, fixing how the
            // generator is consumed.
            for (std::size_t j = 0; j < k; ++j)
                u[j] = normal.Sample(generator);
            std::size_t low = 0;
            for (std::size_t i = 0; i < k; ++i) {
                ExtendedReal z = 0.0_ext;
                for (std::size_t j = 0; j <= i; ++j)
                    z = z + l[i][j] * u[j];
                if (z <= cutoff)
                    ++low;
            }
            ++histogram[low];
        }
    });
    if (!whole)
        return std::nullopt;

    std::vector<std::int64_t> total(k + 1, 0);
    for (const std::vector<std::int64_t>& histogram : counts) {
        for (std::size_t c = 0; c <= k; ++c)
            total[c] += histogram[c];
    }
    LowScoreRates rates;
    rates.method = LowScoreMethod::MonteCarlo;
    rates.draws = simulation.draws;
    rates.atLeast.assign(k + 1, 0.0);
    rates.standardErrors.assign(k + 1, 0.0);
    std::int64_t atLeast = 0;
    const auto n = static_cast<double>(simulation.draws);
    // A running sum from the top turns counts of exactly j into counts of at least j. Example:
    // totals {70, 20, 10} of 100 draws give {1, 0.3, 0.1}, and the standard error at j = 1 is
    // √(0.3·0.7/100) ≈ 0.046.
    for (std::size_t j = k + 1; j-- > 0;) {
        atLeast += total[j];
        const double p = static_cast<double>(atLeast) / n;
        rates.atLeast[j] = p;
        rates.standardErrors[j] = std::sqrt(p * (1 - p) / n);
    }
    return rates;
}

std::int32_t CountLowScores(const std::vector<double>& caseZ, double cutoffZ) {
    std::int32_t low = 0;
    for (const double z : caseZ) {
        // A z equal to the cutoff counts as low, the same rule the simulation uses.
        if (z <= cutoffZ)
            ++low;
    }
    return low;
}

}  // namespace talvane
