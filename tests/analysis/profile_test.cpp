// The abnormality of a whole profile: the Mahalanobis distance and its three estimates.

#include "analysis/profile.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/non_central_f.hpp>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <string>
#include <vector>

#include "analysis/posterior_simulation.h"

namespace talvane {
namespace {

// p tests with means 0, SDs 1 and the correlations given (identity when empty).
ControlSummary Standard(std::size_t p, std::int32_t n, std::vector<std::vector<double>> r = {}) {
    ControlSummary s;
    s.n = n;
    for (std::size_t i = 0; i < p; ++i)
        s.variables.push_back({"T" + std::to_string(i + 1), 0, 1});
    if (r.empty()) {
        r.assign(p, std::vector<double>(p, 0));
        for (std::size_t i = 0; i < p; ++i)
            r[i][i] = 1;
    }
    s.correlations = r;
    return s;
}

// A published worked example: p = 4, n = 24, λ₀ = 0.4 give F₀ ≈ 2.087, L_0.5 ≈ 5.017 and a
// median estimate of 0.99490 (the true value for λ = 0.4, P(χ²_4 > 0.4), is 0.98248).
TEST(Profile, PublishedWorkedExample) {
    const ControlSummary controls = Standard(4, 24);
    const std::size_t tests[] = {0, 1, 2, 3};
    const double scores[] = {std::sqrt(0.4), 0, 0, 0};
    const ProfileResult r = ProfileAbnormality(controls, tests, scores);
    EXPECT_NEAR(r.distance, 0.4, 1e-15);
    EXPECT_NEAR(r.f0, 2.087, 5e-4);
    EXPECT_NEAR(NonCentralityOfQuantile(r.f0, 4, 20, 0.5), 5.017, 5e-4);
    EXPECT_NEAR(r.median.proportion, 0.99490, 5e-6);
    EXPECT_FALSE(r.median.atBound);
    EXPECT_EQ(r.intervalNote, "");
    // The interval lies around the estimate; its lower end comes from L_0.025, the largest L.
    EXPECT_LT(r.lower.proportion, r.median.proportion);
    EXPECT_GT(r.upper.proportion, r.median.proportion);
    // The plug-in chi-square: P(χ²_4 > 24 · 0.4/23) = e^(-x/2)(1 + x/2), x = 9.6/23.
    const double x = 24 * 0.4 / 23;
    EXPECT_NEAR(r.chiSquareP, std::exp(-x / 2) * (1 + x / 2), 1e-15);
    EXPECT_DOUBLE_EQ(r.hotellingT2, 24 * 0.4 / 25);
    EXPECT_DOUBLE_EQ(r.hotellingF, 20 * r.hotellingT2 / (4 * 23));
}

// The solved non-centrality makes F₀ the q-quantile to full double precision, over a table
// of degrees of freedom, quantiles and distances; below the central F's quantile it is 0.
TEST(Profile, NonCentralityMakesF0TheQuantile) {
    using NonCentralF = boost::math::non_central_f_distribution<double>;
    struct Case {
        double f, p, d;
    };
    const Case cases[] = {{2.087, 4, 20}, {15, 2, 10}, {60, 5, 200}, {3.5, 20, 30}, {1.2, 1, 3}};
    for (const Case& c : cases) {
        for (const double q : {0.025, 0.5, 0.975}) {
            const double l = NonCentralityOfQuantile(c.f, c.p, c.d, q);
            if (l == 0) {
                EXPECT_LE(boost::math::cdf(boost::math::fisher_f_distribution<double>(c.p, c.d), c.f),
                          q);
                continue;
            }
            EXPECT_NEAR(boost::math::cdf(NonCentralF(c.p, c.d, l), c.f), q, 1e-12)
                << c.f << " " << c.p << " " << c.d << " " << q;
        }
    }
    // A case near the controls' means: F₀ below every quantile of interest, the estimates at
    // their bound.
    EXPECT_EQ(NonCentralityOfQuantile(0.01, 4, 20, 0.5), 0.0);
    const ControlSummary controls = Standard(3, 30);
    const std::size_t tests[] = {0, 1, 2};
    const double scores[] = {0.01, -0.02, 0.0};
    const ProfileResult r = ProfileAbnormality(controls, tests, scores);
    EXPECT_TRUE(r.median.atBound);
    EXPECT_DOUBLE_EQ(r.median.proportion, 1.0);
}

// Correlated tests: the distance is zᵀR⁻¹z, the case's z scores against the controls' means
// and SDs.
TEST(Profile, DistanceUsesTheCorrelations) {
    ControlSummary controls = Standard(2, 50, {{1, 0.6}, {0.6, 1}});
    controls.variables[0] = {"A", 100, 15};
    controls.variables[1] = {"B", 50, 10};
    const std::size_t tests[] = {0, 1};
    const double scores[] = {70, 55};
    const ProfileResult r = ProfileAbnormality(controls, tests, scores);
    ASSERT_EQ(r.z.size(), 2u);
    EXPECT_DOUBLE_EQ(r.z[0], -2.0);
    EXPECT_DOUBLE_EQ(r.z[1], 0.5);
    // zᵀR⁻¹z = (z1² − 2ρ z1 z2 + z2²)/(1 − ρ²).
    EXPECT_NEAR(r.distance, (4 + 1.2 + 0.25) / 0.64, 1e-14);
}

// The estimates against tools/profile_oracle.py, an independent computation in 50-digit
// arithmetic (the non-central F as its Poisson mixture of incomplete beta functions, each L_q
// solved to 40 digits), to a relative 1e-10: every row below is that script's output. The
// case's score is `first` on T1 and `others` on each other test, with means 0, SDs 1 and
// identity correlations, so λ₀ = first² + (p − 1) others², exact in double for the dyadic
// scores (the worked example's √0.4 is the one that is not: the script squares the double
// passed here, within an ulp of the C++'s λ₀). No expected value is 0, so no absolute floor.
struct OracleCase {
    std::int32_t p, n;
    double first, others;
    double hotellingP, chiSquareP, f0, median, lower, upper;
    bool medianAtBound, lowerAtBound, upperAtBound;
};

const OracleCase kOracleCases[] = {
    // {p, n, first, others,
    //  hotellingP, chiSquareP, f0,
    //  median, lower, upper, medianAtBound, lowerAtBound, upperAtBound}
    // the published worked example, lambda0 = 0.4 (to an ulp) (tools/profile_oracle.py)
    {4, 24, 0.6324555320336759, 0.0,
     0.98655992588572860, 0.98102842195382545, 2.0869565217391305,
     0.99490413158951881, 0.92612406345583594, 1.0000000000000000, false, false, true},
    // n just above p: F(2, 1) (tools/profile_oracle.py)
    {2, 3, 1.5, 0.5,
     0.71842120810709960, 0.15335496684492846, 1.8750000000000000,
     0.92359311377457900, 0.022714737948122539, 1.0000000000000000, false, false, true},
    // a large sample, lambda0 = 56.25: tail probabilities near 1e-12 (tools/profile_oracle.py)
    {2, 1000, 6.0, 4.5,
     1.3816377861076304e-12, 5.9325435829252325e-13, 28096.846846846847,
     6.3972289199505589e-13, 4.8398374477763576e-14, 7.3013921629023906e-12, false, false, false},
    // lambda0 = 1/4096: every L_q is 0, every estimate at its bound (tools/profile_oracle.py)
    {2, 30, 0.015625, 0.0,
     0.99988594794513580, 0.99987372833931663, 0.0035358297413793103,
     1.0000000000000000, 1.0000000000000000, 1.0000000000000000, true, true, true},
    // lambda0 = 1: no estimate at its bound (tools/profile_oracle.py)
    {3, 30, 1.0, 0.0,
     0.82484537103471282, 0.79290895155237794, 9.3103448275862069,
     0.83878521619627582, 0.59726145820458530, 0.97504009979332848, false, false, false},
    // lambda0 = 12.375, a moderate sample (tools/profile_oracle.py)
    {3, 15, 2.5, 1.75,
     0.057050588345073703, 0.0041088388341991174, 53.035714285714286,
     0.019346961314745039, 9.1235405491531776e-5, 0.33973510279693652, false, false, false},
    // n just above p: F(5, 1) (tools/profile_oracle.py)
    {5, 6, 2.0, 1.0,
     0.88552662260542269, 0.087395653320582197, 1.9200000000000000,
     0.99999923776669971, 0.14722362851730553, 1.0000000000000000, false, false, true},
    // lambda0 = 32.5: tail probabilities near 1e-6 (tools/profile_oracle.py)
    {5, 200, 3.5, 2.25,
     1.7800339282219552e-5, 4.3894207498200725e-6, 1273.8693467336683,
     6.7515302298467169e-6, 2.7842321980548221e-7, 1.0457516057389035e-4, false, false, false},
    // lambda0 = 31.75, eight tests (tools/profile_oracle.py)
    {8, 40, 4.0, 1.5,
     0.0091450775048309778, 7.3779668030544540e-5, 130.25641025641026,
     0.0013592967730382731, 2.5151591481300010e-6, 0.071758742945514547, false, false, false},
    // lambda0 = 56.25, ten tests in a large sample: tails near 1e-8 (tools/profile_oracle.py)
    {10, 1000, 6.0, 1.5,
     4.0950589627770813e-8, 1.7987532653923453e-8, 5574.3243243243243,
     2.3393482883880578e-8, 2.5125814140483210e-9, 1.8632048157586819e-7, false, false, false},
    // n just above p: F(12, 1), the median at its bound (tools/profile_oracle.py)
    {12, 13, 3.0, 1.0,
     0.98349016267346031, 0.041429989180821876, 1.8055555555555556,
     1.0000000000000000, 0.79365099567465536, 1.0000000000000000, true, false, true},
    // the most tests, n just above p: F(20, 1) (tools/profile_oracle.py)
    {20, 21, 2.0, 1.0,
     0.99962442470094231, 0.23590125649436250, 1.2075000000000000,
     1.0000000000000000, 0.99968165373736137, 1.0000000000000000, true, false, true},
    // twenty tests, lambda0 = 5.75: every estimate near 1 (tools/profile_oracle.py)
    {20, 60, 1.0, 0.5,
     0.99988992235969934, 0.99908836180885815, 11.694915254237288,
     0.99998393689269605, 0.99916428432434007, 0.99999994250267921, false, false, false},
    // twenty tests in a large sample, lambda0 = 78.6875 (tools/profile_oracle.py)
    {20, 1000, 7.0, 1.25,
     2.8240356182567260e-8, 6.3522850497099621e-9, 3859.5470470470470,
     1.2034796058629900e-8, 7.3893644664388938e-10, 1.5642658043780375e-7, false, false, false},
};

class ProfileOracle : public testing::TestWithParam<OracleCase> {};

void ExpectRelative(double actual, double expected, const char* what) {
    EXPECT_LE(std::fabs(actual - expected), 1e-10 * std::fabs(expected))
        << what << ": " << std::setprecision(17) << actual << " against " << expected
        << ", relative " << std::fabs(actual - expected) / std::fabs(expected);
}

TEST_P(ProfileOracle, EstimatesMatchTheOracle) {
    const OracleCase& c = GetParam();
    const auto p = static_cast<std::size_t>(c.p);
    const ControlSummary controls = Standard(p, c.n);
    std::vector<std::size_t> tests(p);
    std::vector<double> scores(p, c.others);
    for (std::size_t i = 0; i < p; ++i)
        tests[i] = i;
    scores[0] = c.first;
    const ProfileResult r = ProfileAbnormality(controls, tests, scores);
    ASSERT_EQ(r.intervalNote, "");
    ExpectRelative(r.distance, c.first * c.first + (c.p - 1) * c.others * c.others, "lambda0");
    ExpectRelative(r.hotellingP, c.hotellingP, "hotellingP");
    ExpectRelative(r.chiSquareP, c.chiSquareP, "chiSquareP");
    ExpectRelative(r.f0, c.f0, "f0");
    ExpectRelative(r.median.proportion, c.median, "median");
    ExpectRelative(r.lower.proportion, c.lower, "lower");
    ExpectRelative(r.upper.proportion, c.upper, "upper");
    EXPECT_EQ(r.median.atBound, c.medianAtBound);
    EXPECT_EQ(r.lower.atBound, c.lowerAtBound);
    EXPECT_EQ(r.upper.atBound, c.upperAtBound);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileOracle, testing::ValuesIn(kOracleCases),
                         [](const testing::TestParamInfo<OracleCase>& info) {
                             return "p" + std::to_string(info.param.p) + "_n" +
                                    std::to_string(info.param.n) + "_row" +
                                    std::to_string(info.index);
                         });

TEST(Profile, Refusals) {
    const std::size_t three[] = {0, 1, 2};
    const double scores[] = {1, 2, 3};
    try {
        ProfileAbnormality(Standard(3, 3), three, scores);
        ADD_FAILURE() << "no error";
    } catch (const AnalysisError& e) {
        EXPECT_STREQ(e.what(), "A profile of 3 tests needs a control sample of at least 4 (n = 3).");
    }
    // T3 is the mean of T1 and T2, in correlations: R is singular.
    const double h = std::sqrt(0.5);
    ControlSummary dependent = Standard(3, 30, {{1, 0, h}, {0, 1, h}, {h, h, 1}});
    try {
        ProfileAbnormality(dependent, three, scores);
        ADD_FAILURE() << "no error";
    } catch (const AnalysisError& e) {
        EXPECT_EQ(e.what(), SingularProfileMessage("T1, T2, T3"));
    }
}

}  // namespace
}  // namespace talvane
