// The abnormality of a whole profile: the Mahalanobis distance and its three estimates.

#include "analysis/profile.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/non_central_f.hpp>
#include <cmath>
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
