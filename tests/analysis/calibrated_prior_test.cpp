// The calibrated prior: covariance draws from the inverse Wishart with n - 2 degrees of
// freedom and scale (n - 2)S/(n - 1), each kept with probability √(1 - ρ²).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/posterior_simulation.h"
#include "distrib/float_faults.h"
#include "distrib/uniform_random.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The README's example, and a highly correlated pair of tests, whose draws the acceptance
// step often rejects.
const AnalysisInputs kExample{100, 15, 50, 10, 0.6, 30, 95, 40};
const AnalysisInputs kCorrelated{100, 15, 50, 10, 0.95, 12, 95, 40};
// The smallest sample the calibrated prior takes: some of its drawn covariance matrices are
// inverted from their factors.
const AnalysisInputs kSmallest{100, 15, 50, 10, 0.3, 4, 95, 40};

// Draws of the simulation worked out here from the method's description, with closed forms
// for the 2 × 2 algebra instead of the program's matrix routines: the probabilities agree to
// rounding, and the generator's state after each iteration exactly (the same variates, in the
// same order, the same number of times). Also counts the draws the acceptance step rejected.
struct ByHand {
    std::vector<double> draws;
    std::vector<std::pair<std::int32_t, std::int32_t>> seedsAfter;
    int rejected = 0;
};

ByHand SimulateByHand(const AnalysisInputs& in, int n, int iterations) {
    using L = ExtendedReal;
    const L shrink = static_cast<L>(n - 2) / (n - 1);
    // S* = (n - 2) S / (n - 1), from the scatter matrix S = (n - 1) × covariance.
    const L s11 = static_cast<double>(static_cast<L>(in.SdX) * in.SdX * (n - 1)) * shrink;
    const L s22 = static_cast<double>(static_cast<L>(in.SdY) * in.SdY * (n - 1)) * shrink;
    const L s12 =
        static_cast<double>(static_cast<L>(in.SdX) * in.SdY * in.Correlation * (n - 1)) * shrink;
    // B = S*⁻¹ and its lower Cholesky factor L.
    const L det = s11 * s22 - s12 * s12;
    const L b11 = s22 / det, b12 = -s12 / det, b22 = s11 / det;
    const L l11 = Sqrt(b11), l21 = b12 / l11, l22 = Sqrt(b22 - l21 * l21);

    const ChiSquareDistribution chiA(n - 2), chiB(n - 3);
    const NormalDistribution normal(0, 1);
    RandomGenerator generator;
    ByHand out;
    for (int i = 0; i < iterations; ++i) {
        L s[2][2];
        for (;;) {
            const L a = Sqrt(chiA.Sample(generator));
            const L b = Sqrt(chiB.Sample(generator));
            const L c = normal.Sample(generator);
            // W = L EᵀE Lᵀ with E = [[a, c], [0, b]]; Σ = W⁻¹.
            const L m11 = a * a, m12 = a * c, m22 = c * c + b * b;
            const L w11 = l11 * l11 * m11;
            const L w12 = l11 * (l21 * m11 + l22 * m12);
            const L w22 = l21 * l21 * m11 + 2 * l21 * l22 * m12 + l22 * l22 * m22;
            const L wdet = w11 * w22 - w12 * w12;
            s[0][0] = w22 / wdet;
            s[0][1] = -w12 / wdet;
            s[1][1] = w11 / wdet;
            const L rho = static_cast<double>(s[0][1] / Sqrt(s[0][0] * s[1][1]));
            const L u = generator.UniformRandom();
            if (u * u <= 1 - rho * rho)
                break;
            ++out.rejected;
        }
        const double z1 = static_cast<double>(normal.Sample(generator));
        const double z2 = static_cast<double>(normal.Sample(generator));
        const L k11 = Sqrt(s[0][0]), k21 = s[0][1] / k11;
        const L k22 = Sqrt(s[1][1] - k21 * k21);
        const L rootN = Sqrt(static_cast<L>(n));
        const L muX = k11 * z1 / rootN + in.MeanX;
        const L muY = (k21 * z1 + k22 * z2) / rootN + in.MeanY;
        const L zx = (in.CaseX - muX) / Sqrt(s[0][0]);
        const L zy = (in.CaseY - muY) / Sqrt(s[1][1]);
        const L rho = s[0][1] / Sqrt(s[0][0] * s[1][1]);
        const L t = (zx - zy) / Sqrt(2 - 2 * rho);
        out.draws.push_back(static_cast<double>(normal.Cdf(t)));
        out.seedsAfter.emplace_back(generator.Seed1(), generator.Seed2());
    }
    return out;
}

TEST(CalibratedPrior, EachIterationIsTheMethodWorkedOutByHand) {
    // The distributions and the loop stop at any fault flag raised before them, as RunAnalysis
    // clears them first; a test that ran earlier on this thread may have left one.
    ClearFloatingPointFaults();
    for (const AnalysisInputs& in : {kExample, kCorrelated}) {
        const int n = static_cast<int>(in.SampleSize);
        const int iterations = 300;
        const ByHand expected = SimulateByHand(in, n, iterations);

        const ChiSquareDistribution chiA(n - 2), chiB(n - 3);
        const NormalDistribution normal(0, 1);
        RandomGenerator generator;
        for (int i = 0; i < iterations; ++i) {
            double draw[1];
            RunPosteriorSimulation(in, n, TestKind::Standardized, chiA, chiB, normal, generator,
                                   draw, {}, Prior::Calibrated);
            ASSERT_EQ(std::make_pair(generator.Seed1(), generator.Seed2()), expected.seedsAfter[i])
                << "iteration " << i << ", r " << in.Correlation;
            EXPECT_NEAR(draw[0], expected.draws[i], 1e-12) << "iteration " << i;
        }
        // The highly correlated controls exercise the acceptance step.
        if (in.Correlation > 0.9) {
            EXPECT_GT(expected.rejected, 30);
        }
    }
}

// The analysis gives the same bits on any number of threads, and the same as the checked
// simulation on one: the producer thread's acceptance step and the finishers agree.
TEST(CalibratedPrior, ThreadsAndPathsChangeNoBit) {
    for (const AnalysisInputs& in : {kExample, kCorrelated, kSmallest}) {
        const int n = static_cast<int>(in.SampleSize);
        AnalysisTrace reference;
        reference.keepDraws = true;
        const AnalysisResult expected = RunAnalysis(in, n, TestKind::Standardized, &reference, 1,
                                                    Prior::Calibrated);
        for (const int threads : {2, 3}) {
            AnalysisTrace trace;
            trace.keepDraws = true;
            const AnalysisResult r =
                RunAnalysis(in, n, TestKind::Standardized, &trace, threads, Prior::Calibrated);
            EXPECT_TRUE(SameBits(trace.draws, reference.draws)) << threads;
            EXPECT_EQ(trace.drawSum, reference.drawSum);
            EXPECT_EQ(r.PointEstimate, expected.PointEstimate);
            EXPECT_EQ(r.LowerLimit, expected.LowerLimit);
            EXPECT_EQ(r.UpperLimit, expected.UpperLimit);
        }

        const ChiSquareDistribution chiA(n - 2), chiB(n - 3);
        const NormalDistribution normal(0, 1);
        RandomGenerator generator;
        std::vector<double> checked(IterationCount);
        ClearFloatingPointFaults();
        const ExtendedReal sum =
            RunPosteriorSimulation(in, n, TestKind::Standardized, chiA, chiB, normal, generator,
                                   checked, {}, Prior::Calibrated);
        EXPECT_TRUE(SameBits(checked, reference.draws));
        EXPECT_EQ(sum, reference.drawSum);
        EXPECT_EQ(generator.Seed1(), reference.seed1After);
        EXPECT_EQ(generator.Seed2(), reference.seed2After);
    }
}

TEST(CalibratedPrior, DiffersFromTheStandardPriorAndMeetsItForLargeSamples) {
    const AnalysisResult standard = RunAnalysis(kExample, 30, TestKind::Standardized);
    const AnalysisResult calibrated =
        RunAnalysis(kExample, 30, TestKind::Standardized, nullptr, 0, Prior::Calibrated);
    EXPECT_NE(calibrated.PointEstimate, standard.PointEstimate);
    // The default is the standard prior.
    EXPECT_EQ(RunAnalysis(kExample, 30, TestKind::Standardized, nullptr, 0, Prior::Standard)
                  .PointEstimate,
              standard.PointEstimate);

    // With thousands of controls the priors hardly matter.
    AnalysisInputs large = kExample;
    large.SampleSize = 5000;
    const AnalysisResult a = RunAnalysis(large, 5000, TestKind::Unstandardized);
    const AnalysisResult b =
        RunAnalysis(large, 5000, TestKind::Unstandardized, nullptr, 0, Prior::Calibrated);
    EXPECT_NEAR(static_cast<double>(a.PointEstimate), static_cast<double>(b.PointEstimate), 0.3);
}

// At its smallest sample, n = 4, the calibrated prior draws chi-squares of one degree of freedom,
// whose values near zero give drawn covariance matrices too nearly singular for the
// elimination's pivot tolerance: such draws are inverted from their factors. The analysis
// agrees with tools/calibrated_prior_oracle.py, which draws the same posterior in Python's own
// generator, each Wishart matrix as a sum of outer products of normal vectors (10^6 draws; its
// percentage of the control population below the case's difference and that percentage's
// Monte Carlo standard error), within four standard errors of the two simulations together.
TEST(CalibratedPrior, SmallestSampleAgreesWithAnIndependentSimulation) {
    struct Case {
        TestKind kind;
        AnalysisInputs inputs;
        double percent, error;  // the oracle's
    };
    const Case cases[] = {
        {TestKind::Standardized, {100, 15, 50, 10, 0.3, 4, 95, 40}, 64.6641, 0.0202},
        {TestKind::Standardized, {100, 15, 50, 10, -0.5, 4, 95, 40}, 61.1832, 0.0195},
        {TestKind::Standardized, {100, 15, 50, 10, 0.9, 4, 95, 40}, 77.3468, 0.0201},
        {TestKind::Unstandardized, {100, 15, 50, 10, 0.6, 4, 95, 40}, 58.6864, 0.0182},
    };
    for (const Case& c : cases) {
        AnalysisTrace trace;
        trace.keepDraws = true;
        RunAnalysis(c.inputs, 4, c.kind, &trace, 0, Prior::Calibrated);
        double sum = 0, squares = 0;
        for (const double p : trace.draws) {
            sum += p;
            squares += p * p;
        }
        const double count = static_cast<double>(trace.draws.size());
        const double mean = sum / count;
        const double error = 100 * std::sqrt((squares / count - mean * mean) / count);
        EXPECT_NEAR(100 * mean, c.percent, 4 * std::hypot(error, c.error))
            << "r " << c.inputs.Correlation;
    }
}

// Controls whose standard deviations differ by eleven orders of magnitude and are nearly
// collinear: the elimination cannot invert the scale matrix itself, and the analysis is still
// refused in words rather than computed from draws inverted from their factors.
TEST(CalibratedPrior, IllScaledControlsAreStillRefused) {
    const AnalysisInputs illScaled{0, .00001, 0, 999999, .99999, 5, 999999, -99999};
    for (const Prior prior : {Prior::Standard, Prior::Calibrated}) {
        try {
            RunAnalysis(illScaled, 5, TestKind::Standardized, nullptr, 0, prior);
            ADD_FAILURE() << "no error";
        } catch (const AnalysisError& e) {
            EXPECT_STREQ(e.what(), SingularCovarianceMessage);
        }
    }
}

TEST(CalibratedPrior, NeedsFourControls) {
    AnalysisInputs three = kExample;
    three.SampleSize = 3;
    try {
        RunAnalysis(three, 3, TestKind::Standardized, nullptr, 0, Prior::Calibrated);
        FAIL() << "no error";
    } catch (const AnalysisError& e) {
        EXPECT_STREQ(e.what(), "The calibrated prior needs a control sample of at least 4.");
    }
    // The standard prior takes three.
    EXPECT_NO_THROW(RunAnalysis(three, 3, TestKind::Standardized));
}

}  // namespace
}  // namespace talvane
