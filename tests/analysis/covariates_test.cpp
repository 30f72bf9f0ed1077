// The controls at the case's covariate values, and the tests run on them.

#include "analysis/covariates.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/deficit_tests.h"
#include "analysis/matrix_handling.h"
#include "analysis/posterior_simulation.h"

namespace talvane {
namespace {

// Compares the objects' bytes rather than their values, so 0.0 and -0.0 count as different and two
// NaNs with identical bits count as equal; the tests use it where == would hide a sign or a NaN.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Two tests, no covariate: the summary statistics as they stand.
ControlSummary TwoTests(const AnalysisInputs& in) {
    ControlSummary s;
    s.n = static_cast<std::int32_t>(in.SampleSize);
    // X sits at index 0 and Y at index 1, the indices by which the tests below select them.
    s.variables = {{"X", in.MeanX, in.SdX}, {"Y", in.MeanY, in.SdY}};
    // The unit diagonal is each test's correlation with itself; the off-diagonal pair holds the
    // sample correlation in both places, keeping the matrix symmetric.
    s.correlations = {{1, in.Correlation}, {in.Correlation, 1}};
    return s;
}

// The golden cases of talvane-cli (tests/cli/golden/cases.txt): every one, with its test.
struct GoldenCase {
    const char* name;
    AnalysisInputs inputs;
    TestKind kind;
};
// Each brace lists AnalysisInputs in field order: mean X, SD X, mean Y, SD Y, correlation, sample
// size, case X, case Y. The set covers one- and two-sided settings, n = 3, correlations of ±0.999,
// scales near 1e-4 and near 1e6, negative scores and n = 100000.
const GoldenCase kGolden[] = {
    {"example", {100, 15, 50, 10, 0.6, 30, 95, 40}, TestKind::Standardized},
    {"example_unstandardized", {100, 15, 50, 10, 0.6, 30, 95, 40}, TestKind::Unstandardized},
    {"one_sided_lower", {100, 15, 50, 10, 0.6, 30, 70, 52}, TestKind::Standardized},
    {"one_sided_upper_unstandardized",
     {100, 15, 50, 10, 0.6, 30, 70, 52},
     TestKind::Unstandardized},
    {"n3", {10, 2, 12, 3, 0.5, 3, 6, 13}, TestKind::Standardized},
    {"r_near_plus_one", {50, 10, 50, 10, 0.999, 25, 35, 50}, TestKind::Standardized},
    {"r_near_minus_one_unstandardized",
     {50, 10, 50, 10, -0.999, 25, 35, 50},
     TestKind::Unstandardized},
    {"folded_far_above", {100, 15, 50, 10, 0.6, 30, 130, 40}, TestKind::Standardized},
    {"tiny_scale", {.0001, .00002, .0003, .00005, 0.3, 12, .00005, .00031}, TestKind::Standardized},
    {"huge_scale",
     {900000, 150000, 500000, 80000, 0.45, 40, 600000, 520000},
     TestKind::Unstandardized},
    {"negative_values", {-50, 8, -20, 4, -0.2, 18, -70, -19}, TestKind::Standardized},
    {"large_n", {100, 15, 100, 15, 0.7, 100000, 80, 110}, TestKind::Standardized},
};

// With no covariate the conditioned controls are the sample's own statistics, and the
// conditioned tests give today's results bit for bit: the difference tests under both
// priors, and both tests for a deficit on each test.
TEST(Covariates, NoCovariateGivesTheUnconditionedResultsBitForBit) {
    // Indices into TwoTests' variables, so both X and Y are conditioned.
    const std::size_t tests[] = {0, 1};
    for (const GoldenCase& g : kGolden) {
        const AnalysisInputs& in = g.inputs;
        const std::int32_t n = static_cast<std::int32_t>(in.SampleSize);
        // The empty covariate list is the case under test: nothing is regressed out.
        const ConditionedControls c = ConditionOnCovariates(TwoTests(in), tests, {});
        ASSERT_EQ(c.means.size(), 2u);
        EXPECT_TRUE(SameBits(c.means[0], in.MeanX)) << g.name;
        EXPECT_TRUE(SameBits(c.means[1], in.MeanY)) << g.name;
        EXPECT_TRUE(SameBits(c.sds[0], in.SdX)) << g.name;
        EXPECT_TRUE(SameBits(c.sds[1], in.SdY)) << g.name;
        EXPECT_TRUE(SameBits(c.correlation, in.Correlation)) << g.name;
        // With no covariate nothing is subtracted from the sample size, so effectiveN equals n.
        EXPECT_EQ(c.effectiveN, n) << g.name;
        // Precision is 1/h, and h = x*ᵀ(XᵀX)⁻¹x* reduces to 1/n with only the intercept; for n =
        // 100 that is h = 0.01 and a precision of exactly 100.
        EXPECT_EQ(c.precision, static_cast<ExtendedReal>(n)) << g.name;

        // Rebuilds the inputs from the conditioned means, SDs and correlation, keeping the
        // original sample size and case scores, so any difference between the runs comes from the
        // conditioning alone.
        const AnalysisInputs conditioned{c.means[0],    c.sds[0],      c.means[1], c.sds[1],
                                         c.correlation, in.SampleSize, in.CaseX,   in.CaseY};
        for (const Prior prior : {Prior::Standard, Prior::Calibrated}) {
            // Only the n3 golden case has n below 4; the calibrated prior is not run for it.
            if (prior == Prior::Calibrated && n < 4)
                continue;
            AnalysisTrace today, through;
            // The 2 after the trace occupies the same position as the thread count that
            // ThreadsChangeNoBit varies, and both runs use the same value.
            const AnalysisResult a = RunAnalysis(in, n, g.kind, &today, 2, prior);
            const AnalysisResult b = RunConditionedAnalysis(conditioned, c.effectiveN, c.precision,
                                                            g.kind, &through, 2, prior);
            const std::string what =
                std::string(g.name) + (prior == Prior::Calibrated ? ", calibrated" : "");
            EXPECT_TRUE(SameBits(a.PointEstimate, b.PointEstimate)) << what;
            EXPECT_TRUE(SameBits(a.PValue, b.PValue)) << what;
            EXPECT_EQ(a.Folded, b.Folded) << what;
            // Member pointers let one loop compare every limit and Z-DCC field with SameBits,
            // naming the case on failure.
            for (const auto field :
                 {&AnalysisResult::ZScoreX, &AnalysisResult::ZScoreY, &AnalysisResult::LowerLimit,
                  &AnalysisResult::UpperLimit, &AnalysisResult::LowerLimitOneSided,
                  &AnalysisResult::UpperLimitOneSided, &AnalysisResult::ZDcc,
                  &AnalysisResult::ZDccLower, &AnalysisResult::ZDccUpper,
                  &AnalysisResult::ZDccLowerOneSided, &AnalysisResult::ZDccUpperOneSided})
                EXPECT_TRUE(SameBits(a.*field, b.*field)) << what;
            // Equal draw sums and equal seeds after the run show that both paths took the same
            // number of variates from the same random stream, not merely close results.
            EXPECT_TRUE(SameBits(today.drawSum, through.drawSum)) << what;
            EXPECT_EQ(today.seed1After, through.seed1After) << what;
            EXPECT_EQ(today.seed2After, through.seed2After) << what;
        }
    }
}

TEST(Covariates, NoCovariateGivesTheUnconditionedDeficitTestsBitForBit) {
    // Index 0 is X; the deficit tests take a single test.
    const std::size_t one[] = {0};
    for (const GoldenCase& g : kGolden) {
        const AnalysisInputs& in = g.inputs;
        const std::int32_t n = static_cast<std::int32_t>(in.SampleSize);
        const ConditionedControls c = ConditionOnCovariates(TwoTests(in), one, {});
        // SingleTestInputs is mean, SD and case score, filled from the conditioned mean and SD of
        // X and the original case score.
        const SingleTestInputs conditioned{c.means[0], c.sds[0], in.CaseX};
        for (const DeficitDirection direction :
             {DeficitDirection::LowerIsWorse, DeficitDirection::HigherIsWorse}) {
            DeficitTrace today, through;
            // The unconditioned overload takes n; the conditioned one in the next call takes
            // effectiveN and precision in its place.
            const BayesianDeficitResult a =
                BayesianDeficitTest(TestXInputs(in), n, direction, "X", &today);
            const BayesianDeficitResult b = BayesianDeficitTest(
                conditioned, c.effectiveN, c.precision, direction, "X", &through);
            EXPECT_TRUE(SameBits(a.POneTailed, b.POneTailed)) << g.name;
            EXPECT_TRUE(SameBits(a.PercentBelow, b.PercentBelow)) << g.name;
            EXPECT_TRUE(SameBits(a.ZCc, b.ZCc)) << g.name;
            for (const auto field :
                 {&BayesianDeficitResult::PercentBelowLower,
                  &BayesianDeficitResult::PercentBelowUpper,
                  &BayesianDeficitResult::PercentBelowLowerOneSided,
                  &BayesianDeficitResult::PercentBelowUpperOneSided,
                  &BayesianDeficitResult::ZCcLower, &BayesianDeficitResult::ZCcUpper,
                  &BayesianDeficitResult::ZCcLowerOneSided,
                  &BayesianDeficitResult::ZCcUpperOneSided})
                EXPECT_TRUE(SameBits(a.*field, b.*field)) << g.name;
            EXPECT_TRUE(SameBits(today.drawSum, through.drawSum)) << g.name;

            const FrequentistDeficitResult f =
                FrequentistDeficitTest(TestXInputs(in), n, direction, "X");
            const FrequentistDeficitResult h = FrequentistDeficitTest(
                conditioned, c.effectiveN, static_cast<double>(c.precision), direction, "X");
            for (const auto field :
                 {&FrequentistDeficitResult::T, &FrequentistDeficitResult::POneTailed,
                  &FrequentistDeficitResult::PTwoTailed, &FrequentistDeficitResult::PercentBelow,
                  &FrequentistDeficitResult::PercentBelowLower,
                  &FrequentistDeficitResult::PercentBelowUpper, &FrequentistDeficitResult::ZCc,
                  &FrequentistDeficitResult::ZCcLower, &FrequentistDeficitResult::ZCcUpper})
                EXPECT_TRUE(SameBits(f.*field, h.*field)) << g.name;
        }
    }
}

// A small control sample of raw scores: two tests and two covariates (age, years of
// education), made up for the test.
struct RawSample {
    // Column order fixes the indices used throughout: 0 memory, 1 speed, 2 age, 3 education.
    std::vector<std::string> names = {"memory", "speed", "age", "education"};
    // Fourteen rows, so n = 14 and, with m covariates, effectiveN = 14 − m. Age runs from 55 to 83
    // and education from 8 to 18, which decides whether a covariate value lies inside the sample's
    // range.
    std::vector<std::vector<double>> rows = {
        {52, 31, 61, 12}, {47, 28, 72, 9},  {58, 35, 55, 16}, {44, 26, 80, 8},  {55, 30, 66, 14},
        {49, 33, 70, 11}, {60, 36, 58, 18}, {42, 24, 83, 10}, {51, 29, 64, 13}, {46, 27, 77, 12},
        {57, 34, 60, 15}, {50, 32, 69, 10}, {53, 30, 74, 17}, {45, 25, 79, 9},
    };
};

// Means, SDs (divisor n − 1) and correlations from centred sums, in extended precision.
ControlSummary Summarize(const RawSample& raw) {
    const std::size_t p = raw.names.size();
    const std::size_t n = raw.rows.size();
    // Means are accumulated in extended precision before the centred sums use them.
    std::vector<ExtendedReal> mean(p, 0.0_ext);
    for (const auto& row : raw.rows)
        for (std::size_t j = 0; j < p; ++j)
            mean[j] += row[j];
    for (auto& m : mean)
        m /= static_cast<ExtendedReal>(n);
    // Sums of centred cross-products; the diagonal gives each SD after division by n − 1, and the
    // n − 1 cancels in each correlation sscp[i][j]/√(sscp[i][i]·sscp[j][j]).
    std::vector<std::vector<ExtendedReal>> sscp(p, std::vector<ExtendedReal>(p, 0.0_ext));
    for (const auto& row : raw.rows)
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t j = 0; j < p; ++j)
                sscp[i][j] += (row[i] - mean[i]) * (row[j] - mean[j]);
    ControlSummary s;
    s.n = static_cast<std::int32_t>(n);
    s.correlations.assign(p, std::vector<double>(p));
    for (std::size_t i = 0; i < p; ++i) {
        s.variables.push_back(
            {raw.names[i], static_cast<double>(mean[i]),
             static_cast<double>(Sqrt(sscp[i][i] / static_cast<ExtendedReal>(n - 1)))});
        for (std::size_t j = 0; j < p; ++j)
            s.correlations[i][j] = static_cast<double>(sscp[i][j] / Sqrt(sscp[i][i] * sscp[j][j]));
    }
    return s;
}

// The same quantities the textbook way, from the raw scores: B* = (XᵀX)⁻¹XᵀY with X's
// leading column of ones, the residuals' cross-products over n − m − 1, h = x*ᵀ(XᵀX)⁻¹x*.
struct Regression {
    // One prediction and one residual SD per requested test, in the order of the tests vector.
    std::vector<ExtendedReal> prediction, residualSd;
    // The residual correlation is set only when exactly two tests are requested and otherwise
    // stays 0.
    ExtendedReal residualCorrelation = 0, h = 0;
};
Regression RegressRaw(const RawSample& raw, const std::vector<std::size_t>& tests,
                      const std::vector<std::size_t>& covariates,
                      const std::vector<double>& caseValues) {
    // Columns of X: the intercept plus one per covariate.
    const int q = static_cast<int>(covariates.size()) + 1;
    // Column 0 is the constant 1; column j reads the raw column of the (j − 1)th covariate, so
    // covariates may be given in any order.
    const auto x = [&](const std::vector<double>& row, int j) {
        return j == 0 ? 1.0_ext : static_cast<ExtendedReal>(row[covariates[j - 1]]);
    };
    tMatrix xtx;
    for (const auto& row : raw.rows)
        for (int i = 0; i < q; ++i)
            for (int j = 0; j < q; ++j)
                xtx(i + 1, j + 1) += x(row, i) * x(row, j);
    // The inverse of XᵀX of size q serves both h and every test's coefficients.
    const tMatrix inverse = *CompleteInverse(xtx, q);
    // x* is the case's row of X: a leading 1, then its covariate values in the order of the
    // covariates.
    std::vector<ExtendedReal> star(q);
    star[0] = 1.0_ext;
    for (int j = 1; j < q; ++j)
        star[j] = caseValues[j - 1];
    Regression r;
    for (int i = 0; i < q; ++i)
        for (int j = 0; j < q; ++j)
            r.h += star[i] * inverse(i + 1, j + 1) * star[j];
    std::vector<std::vector<ExtendedReal>> b;
    // For each test, B = (XᵀX)⁻¹Xᵀy and the prediction is Bᵀx*.
    for (const std::size_t t : tests) {
        std::vector<ExtendedReal> xty(q, 0.0_ext), coefficients(q, 0.0_ext);
        for (const auto& row : raw.rows)
            for (int i = 0; i < q; ++i)
                xty[i] += x(row, i) * row[t];
        ExtendedReal prediction = 0.0_ext;
        for (int i = 0; i < q; ++i) {
            for (int j = 0; j < q; ++j)
                coefficients[i] += inverse(i + 1, j + 1) * xty[j];
            prediction += coefficients[i] * star[i];
        }
        r.prediction.push_back(prediction);
        b.push_back(coefficients);
    }
    // df = n − q = n − m − 1; with 14 rows and 2 covariates that is 11.
    const ExtendedReal df = static_cast<ExtendedReal>(static_cast<int>(raw.rows.size()) - q);
    std::vector<std::vector<ExtendedReal>> cross(tests.size(),
                                                 std::vector<ExtendedReal>(tests.size(), 0.0_ext));
    // Residuals from each test's fit are recomputed row by row so their cross-products give both
    // residual variances and their covariance.
    for (const auto& row : raw.rows) {
        std::vector<ExtendedReal> residual;
        for (std::size_t k = 0; k < tests.size(); ++k) {
            ExtendedReal fitted = 0.0_ext;
            for (int i = 0; i < q; ++i)
                fitted += b[k][i] * x(row, i);
            residual.push_back(row[tests[k]] - fitted);
        }
        for (std::size_t k = 0; k < tests.size(); ++k)
            for (std::size_t l = 0; l < tests.size(); ++l)
                cross[k][l] += residual[k] * residual[l];
    }
    for (std::size_t k = 0; k < tests.size(); ++k)
        r.residualSd.push_back(Sqrt(cross[k][k] / df));
    if (tests.size() == 2)
        r.residualCorrelation = cross[0][1] / Sqrt(cross[0][0] * cross[1][1]);
    return r;
}

// Relative error |a − b|/|b|, taken in extended precision; b is the least-squares reference.
double Relative(double a, ExtendedReal b) {
    return static_cast<double>(Fabs((static_cast<ExtendedReal>(a) - b) / b));
}

// The summary-statistics route agrees with least squares on the raw scores, for one and two
// covariates, one and two tests, and covariate values inside and outside the sample's range.
TEST(Covariates, AgreeWithLeastSquaresOnTheRawScores) {
    const RawSample raw;
    const ControlSummary summary = Summarize(raw);
    struct Case {
        std::vector<std::size_t> tests, covariates;
        std::vector<double> values;
    };
    // Each case gives test indices, covariate indices and the case's covariate values. Age 50 lies
    // below the sample's range, and education 20 with age 90 lies above both ranges, with the
    // covariates listed out of column order.
    const Case cases[] = {
        {{0}, {2}, {78}},        {{0, 1}, {2}, {50}}, {{0, 1}, {2, 3}, {78, 8}},
        {{1}, {3, 2}, {20, 90}}, {{0, 1}, {3}, {13}},
    };
    for (const Case& c : cases) {
        std::vector<Covariate> covariates;
        for (std::size_t i = 0; i < c.covariates.size(); ++i)
            covariates.push_back({c.covariates[i], c.values[i]});
        const ConditionedControls got = ConditionOnCovariates(summary, c.tests, covariates);
        const Regression want = RegressRaw(raw, c.tests, c.covariates, c.values);
        const std::string what = "covariates " + std::to_string(c.covariates.size()) + ", tests " +
                                 std::to_string(c.tests.size()) + ", first value " +
                                 std::to_string(c.values[0]);
        // One degree of freedom is lost per covariate.
        EXPECT_EQ(got.effectiveN, 14 - static_cast<int>(c.covariates.size())) << what;
        // The precision must be the reciprocal of the leverage h from least squares.
        EXPECT_LT(std::fabs(static_cast<double>((1.0_ext / got.precision - want.h) / want.h)),
                  1e-12)
            << what;
        for (std::size_t k = 0; k < c.tests.size(); ++k) {
            EXPECT_LT(Relative(got.means[k], want.prediction[k]), 1e-12) << what;
            EXPECT_LT(Relative(got.sds[k], want.residualSd[k]), 1e-12) << what;
        }
        if (c.tests.size() == 2) {
            // The correlation is held to 1e-11, ten times looser than the means and SDs.
            EXPECT_LT(Relative(got.correlation, want.residualCorrelation), 1e-11) << what;
        }
    }
}

TEST(Covariates, RefusesDependentCovariatesAndAFullyExplainedTest) {
    RawSample raw;
    // A covariate that is a linear function of another (age in months), and a test that is
    // one of age.
    raw.names = {"memory", "age", "months", "decline"};
    // Rebuilds the columns: 1 becomes age, 2 becomes months = 12·age + 3, exactly linear in age,
    // and 3 becomes decline = 100 − 0.5·age, wholly determined by age. Column 1 is written first
    // because the next two lines read it.
    for (auto& row : raw.rows) {
        row[1] = row[2];
        row[2] = row[1] * 12 + 3;
        row[3] = 100 - 0.5 * row[1];
    }
    const ControlSummary summary = Summarize(raw);
    const std::size_t memory[] = {0}, decline[] = {3};
    // 843 = 12·70 + 3, so the case's months value agrees with its age.
    const Covariate ageAndMonths[] = {{1, 70}, {2, 843}};
    const Covariate age[] = {{1, 70}};
    try {
        // The message names the dependent covariates joined by commas in the order they were
        // given.
        ConditionOnCovariates(summary, memory, ageAndMonths);
        ADD_FAILURE() << "no error";
    } catch (const AnalysisError& e) {
        EXPECT_STREQ(e.what(), SingularCovariatesMessage("age, months").c_str());
    }
    try {
        // Decline regressed on age leaves no residual variance, which is refused with its own
        // message naming the test.
        ConditionOnCovariates(summary, decline, age);
        ADD_FAILURE() << "no error";
    } catch (const AnalysisError& e) {
        EXPECT_STREQ(e.what(), ExplainedCompletelyMessage("decline").c_str());
    }
    // Pins the message text itself, not only its agreement with the function.
    EXPECT_EQ(SingularCovariatesMessage("age, months"),
              "The covariates age, months are linearly dependent in the control sample (their "
              "correlation matrix is singular or too close to singular to invert): leave out one "
              "of them.");
    // A covariate recorded in tiny units is judged on its correlations: not refused.
    RawSample tiny;
    // Scaling age by 1e-9 leaves every correlation unchanged, so a check made on the correlation
    // matrix still sees an invertible system; the case's value is scaled in the same way.
    for (auto& row : tiny.rows)
        row[2] *= 1e-9;
    const Covariate tinyAge[] = {{2, 70e-9}};
    EXPECT_NO_THROW(ConditionOnCovariates(Summarize(tiny), memory, tinyAge));
}

// Given Σ, the conditioned Bayesian deficit test's draws average the posterior predictive
// probability, which is exactly the regression-prediction t's one-tailed p: the two agree
// within the draws' Monte Carlo error (4 standard errors) for one and two covariates.
TEST(Covariates, BayesianDeficitTestAgreesWithThePredictionT) {
    const RawSample raw;
    const ControlSummary summary = Summarize(raw);
    struct Case {
        std::vector<std::size_t> covariates;
        std::vector<double> values;
        double score;
    };
    const Case cases[] = {
        {{2}, {78}, 40},        {{2}, {60}, 50},        {{2, 3}, {78, 8}, 41},
        {{3, 2}, {20, 90}, 58}, {{2, 3}, {66, 12}, 44},
    };
    const std::size_t memory[] = {0};
    for (const Case& c : cases) {
        std::vector<Covariate> covariates;
        for (std::size_t i = 0; i < c.covariates.size(); ++i)
            covariates.push_back({c.covariates[i], c.values[i]});
        const ConditionedControls k = ConditionOnCovariates(summary, memory, covariates);
        const SingleTestInputs in{k.means[0], k.sds[0], c.score};
        DeficitTrace trace;
        // The draws are kept to estimate the Monte Carlo standard error below.
        trace.keepDraws = true;
        const BayesianDeficitResult bayes = BayesianDeficitTest(
            in, k.effectiveN, k.precision, DeficitDirection::LowerIsWorse, "X", &trace);
        const FrequentistDeficitResult t =
            FrequentistDeficitTest(in, k.effectiveN, static_cast<double>(k.precision),
                                   DeficitDirection::LowerIsWorse, "X");
        // Independently: t = (y* − B*ᵀx*)/(s √(1 + h)) on n − m − 1 degrees of freedom.
        const double h = static_cast<double>(1.0_ext / k.precision);
        // The prediction t: the case's distance from the conditioned mean over s√(1 + h).
        const double tValue = (c.score - k.means[0]) / (k.sds[0] * std::sqrt(1 + h));
        // With 14 controls and m covariates, df = 13 − m; one covariate gives 12.
        const double df = 14.0 - static_cast<double>(c.covariates.size()) - 1;
        // LowerIsWorse makes the one-tailed p the lower tail, Boost's cdf of t.
        EXPECT_NEAR(t.POneTailed, boost::math::cdf(boost::math::students_t(df), tValue), 1e-14);
        EXPECT_EQ(t.DegreesOfFreedom, static_cast<int>(df));

        double mean = 0, square = 0;
        for (const double p : trace.draws) {
            mean += p;
            square += p * p;
        }
        mean /= static_cast<double>(trace.draws.size());
        // Standard error of the mean draw, √((mean of p² − mean²)/N), using divisor N for the
        // variance.
        const double se =
            std::sqrt((square / static_cast<double>(trace.draws.size()) - mean * mean) /
                      static_cast<double>(trace.draws.size()));
        // The Bayesian p may differ from the exact t p only by Monte Carlo error, here four
        // standard errors.
        EXPECT_NEAR(static_cast<double>(bayes.POneTailed), t.POneTailed, 4 * se)
            << c.covariates.size() << " covariates, score " << c.score;
    }
}

// The conditioned analysis gives the same bits on 1, 2 and 3 threads.
TEST(Covariates, ThreadsChangeNoBit) {
    const ControlSummary summary = Summarize(RawSample{});
    const std::size_t tests[] = {0, 1};
    const Covariate covariates[] = {{2, 78}, {3, 8}};
    const ConditionedControls c = ConditionOnCovariates(summary, tests, covariates);
    // The sample size 14 and case scores 40 and 33 are fixed here; the conditioned statistics come
    // from age 78 and education 8.
    const AnalysisInputs in{c.means[0], c.sds[0], c.means[1], c.sds[1], c.correlation, 14, 40, 33};
    AnalysisTrace one;
    const AnalysisResult a =
        RunConditionedAnalysis(in, c.effectiveN, c.precision, TestKind::Standardized, &one, 1);
    // Every multi-thread run is compared with the single-thread run, not with each other.
    for (const int threads : {2, 3}) {
        AnalysisTrace more;
        const AnalysisResult b = RunConditionedAnalysis(in, c.effectiveN, c.precision,
                                                        TestKind::Standardized, &more, threads);
        EXPECT_TRUE(SameBits(a.PointEstimate, b.PointEstimate)) << threads;
        EXPECT_TRUE(SameBits(a.LowerLimit, b.LowerLimit)) << threads;
        EXPECT_TRUE(SameBits(a.UpperLimit, b.UpperLimit)) << threads;
        EXPECT_TRUE(SameBits(a.ZDccLower, b.ZDccLower)) << threads;
        // An equal draw sum shows that the split across threads leaves the draws and their
        // summation order unchanged.
        EXPECT_TRUE(SameBits(one.drawSum, more.drawSum)) << threads;
    }
}

}  // namespace
}  // namespace talvane
