// The t tests' power in closed form: the power against an independent oracle, its limit as n
// grows, the searches for a sample size, and the refusals.

#include "analysis/power_closed_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/posterior_simulation.h"

namespace talvane {
namespace {

void ExpectRelative(double actual, double expected, const char* what) {
    EXPECT_LE(std::fabs(actual - expected), 1e-10 * std::fabs(expected))
        << what << ": " << std::setprecision(17) << actual << " against " << expected
        << ", relative " << std::fabs(actual - expected) / std::fabs(expected);
}

// A published worked example: a case scoring 70 against controls with mean 100 and SD 15,
// a deficit where lower scores are worse, tested at α = .05 one-tailed, has power 0.5819579
// with 16 controls and 0.5780555 with 15 (printed to 7 decimals).
TEST(PowerClosedForm, PublishedWorkedExample) {
    const double d = DeficitEffect(70, 100, 15);
    EXPECT_EQ(d, -2.0);
    EXPECT_NEAR(TTestPower(d, 16, 0.05, PowerTails::Lower), 0.5819579, 5e-8);
    EXPECT_NEAR(TTestPower(d, 15, 0.05, PowerTails::Lower), 0.5780555, 5e-8);
}

TEST(PowerClosedForm, DifferenceEffect) {
    // Uncorrelated SDs 3 and 4 make a difference SD of 5; (85 − 52) − (100 − 50) = −17.
    EXPECT_DOUBLE_EQ(DifferenceEffect(85, 52, 100, 3, 50, 4, 0), -3.4);
    // Equal SDs of 10 correlated 0.5 make a difference SD of 10.
    EXPECT_DOUBLE_EQ(DifferenceEffect(110, 40, 100, 10, 50, 10, 0.5), 2.0);
    // A negative correlation widens it: √(9 + 16 + 2 · 0.5 · 12) = √37.
    EXPECT_DOUBLE_EQ(DifferenceEffect(85, 52, 100, 3, 50, 4, -0.5), -17 / std::sqrt(37.0));
}

// The power against tools/power_oracle.py, an independent computation in 50-digit arithmetic
// (the non-central t's distribution function integrated from its definition over the
// chi-square's root, each tail directly, cross-checked by its series of incomplete beta
// functions; the central t's quantile solved by bisection), to a relative 1e-10: every row
// below is that script's output, with the ceiling Φ(z_α ∓ d) in 50 digits too. d and α are the
// doubles the script was given. No expected value is below 1e-300 (the smallest is 6.9e-7),
// so no row needs an absolute floor. The row with the effect against the tail and power 7.8e-7
// is the hardest: Boost computes it as 1 − F with F near 1, good to about 1e-17 absolutely,
// which is 1.2e-11 relatively.
struct OracleCase {
    PowerTails tails;
    double alpha;
    std::int32_t n;
    double d;
    double power, ceiling;
};

const OracleCase kOracleCases[] = {
    // {tails, alpha, n, d, power, ceiling}
    // the published worked example: case 70, mean 100, SD 15 (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.05, 16, -2.0, 0.58195788551781131, 0.63876003131233507},
    // the published worked example with n 15 (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.05, 15, -2.0, 0.57805549114742722, 0.63876003131233507},
    // n 2: one degree of freedom (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.05, 2, -1.0, 0.11631573706793164, 0.25951102284144408},
    // n 2, a small effect (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.01, 2, -0.25, 0.012765353395916427, 0.018930894265546314},
    // n 3 (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.01, 3, -2.5, 0.10679129889837731, 0.56893056814232474},
    // no effect: the power is alpha (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.05, 10, 0.0, 0.050000000000000003, 0.050000000000000003},
    // a small effect (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.05, 40, -0.125, 0.063815231980169707, 0.064273883781204703},
    // a large sample (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.01, 10000, -1.0, 0.092331578176215210, 0.092362248073693937},
    // a large sample and effect: power near 1 (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.05, 10000, -6.0, 0.99999332963927462, 0.99999335109849026},
    // a large effect (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.01, 50, -6.0, 0.99971555185678285, 0.99988044589358934},
    // n 2, a large effect (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.05, 2, -6.0, 0.55654337854357538, 0.99999335109849026},
    // the effect against the tail: power below alpha (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.05, 20, 1.0, 0.0048393486615414660, 0.0040863130600332416},
    // the effect against the tail: power near 1e-5 (lower tail; tools/power_oracle.py)
    {PowerTails::Lower, 0.01, 200, 2.5, 7.8026952420473424e-7, 6.9529761658085427e-7},
    // n 2 (upper tail; tools/power_oracle.py)
    {PowerTails::Upper, 0.05, 2, 2.0, 0.20433682798955980, 0.63876003131233507},
    // n 3, a large effect (upper tail; tools/power_oracle.py)
    {PowerTails::Upper, 0.01, 3, 6.0, 0.42581446724174369, 0.99988044589358934},
    // a moderate sample (upper tail; tools/power_oracle.py)
    {PowerTails::Upper, 0.01, 30, 1.5, 0.17910996054917601, 0.20430339175956571},
    // a large sample (upper tail; tools/power_oracle.py)
    {PowerTails::Upper, 0.05, 10000, 3.0, 0.91225831266344104, 0.91231453675029643},
    // no effect in a large sample: the power is alpha (upper tail; tools/power_oracle.py)
    {PowerTails::Upper, 0.01, 10000, 0.0, 0.010000000000000000, 0.010000000000000000},
    // the effect against the tail: power below alpha (upper tail; tools/power_oracle.py)
    {PowerTails::Upper, 0.05, 5, -1.0, 0.0076178012431618726, 0.0040863130600332416},
    // n 2 (both tails; tools/power_oracle.py)
    {PowerTails::Both, 0.05, 2, -3.0, 0.15269637288672907, 0.85083876832705609},
    // n 3 (both tails; tools/power_oracle.py)
    {PowerTails::Both, 0.01, 3, 1.0, 0.017360377434116582, 0.057707133279027858},
    // no effect: the power is alpha (both tails; tools/power_oracle.py)
    {PowerTails::Both, 0.01, 10, 0.0, 0.010000000000000000, 0.010000000000000000},
    // a moderate sample (both tails; tools/power_oracle.py)
    {PowerTails::Both, 0.05, 25, -2.5, 0.65268663377066595, 0.70541800111380022},
    // a large effect (both tails; tools/power_oracle.py)
    {PowerTails::Both, 0.01, 100, 4.0, 0.90943301045348351, 0.92280146733726216},
    // a large sample, a small effect (both tails; tools/power_oracle.py)
    {PowerTails::Both, 0.01, 10000, 0.5, 0.019999848088440102, 0.020004460473822232},
    // a large sample and effect: power near 1 (both tails; tools/power_oracle.py)
    {PowerTails::Both, 0.05, 10000, -6.0, 0.99997317848425670, 0.99997327850299482},
};

void PrintTo(const OracleCase& c, std::ostream* os) {
    *os << "tails " << static_cast<int>(c.tails) << ", alpha " << c.alpha << ", n " << c.n << ", d "
        << c.d;
}

class PowerClosedFormOracle : public testing::TestWithParam<OracleCase> {};

TEST_P(PowerClosedFormOracle, PowerAndCeilingMatchTheOracle) {
    const OracleCase& c = GetParam();
    ExpectRelative(TTestPower(c.d, c.n, c.alpha, c.tails), c.power, "power");
    ExpectRelative(TTestPowerCeiling(c.d, c.alpha, c.tails), c.ceiling, "ceiling");
}

std::string OracleCaseName(const testing::TestParamInfo<OracleCase>& info) {
    const char* const tails[] = {"", "lower", "upper", "both"};
    return std::string(tails[static_cast<int>(info.param.tails)]) + "_n" +
           std::to_string(info.param.n) + "_row" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(PowerClosedForm, PowerClosedFormOracle, testing::ValuesIn(kOracleCases),
                         OracleCaseName);

// Far against the tail the power is Boost's 1 − F with F within an ulp or so of 1, which can
// come out a few 1e-16 below 0 (it does at these cases): it is still a probability.
TEST(PowerClosedForm, FarAgainstTheTailThePowerIsStillAProbability) {
    struct Case {
        double d;
        std::int32_t n;
        PowerTails tails;
    };
    const Case cases[] = {{6.75, 9, PowerTails::Lower},
                          {9.25, 4, PowerTails::Lower},
                          {-6.75, 9, PowerTails::Upper},
                          {-9.25, 4, PowerTails::Upper}};
    for (const Case& c : cases) {
        const double power = TTestPower(c.d, c.n, 0.001, c.tails);
        EXPECT_GE(power, 0.0) << c.d << " " << c.n;
        EXPECT_LE(power, 1e-15) << c.d << " " << c.n;
    }
}

const PowerTails kAllTails[] = {PowerTails::Lower, PowerTails::Upper, PowerTails::Both};

bool RisesWithN(double d, PowerTails tails) {
    return tails == PowerTails::Both || (tails == PowerTails::Lower && d < 0) ||
           (tails == PowerTails::Upper && d > 0);
}

// The ceiling is the power's limit: at n = 10⁷ the power is within 1e-6 of it (the gap falls
// as 1/n), for every tail, in the effect's direction and against it.
TEST(PowerClosedForm, CeilingIsTheLimitOfThePower) {
    for (const PowerTails tails : kAllTails) {
        for (const double alpha : {0.05, 0.01}) {
            for (const double d : {-6.0, -2.0, -0.5, 0.0, 1.0, 3.0}) {
                const double limit = TTestPowerCeiling(d, alpha, tails);
                const double far = TTestPower(d, 10000000, alpha, tails);
                EXPECT_NEAR(far, limit, 1e-6)
                    << "tails " << static_cast<int>(tails) << ", alpha " << alpha << ", d " << d;
                // Approached from below when the power rises with n, from above against the
                // tail.
                const double at100 = TTestPower(d, 100, alpha, tails);
                if (d == 0) {
                    EXPECT_NEAR(at100, limit, 1e-16);
                } else if (RisesWithN(d, tails)) {
                    EXPECT_LT(at100, limit);
                } else {
                    EXPECT_GT(at100, limit);
                }
            }
        }
    }
}

// What the searches rely on, over a grid of effects, levels and tails from n = 2 to 1000: the
// power never falls with n in the effect's direction (nor in two tails) and never rises
// against it, beyond rounding; and from n = 64 on the gain of one more control rises at most
// once and then falls. Before 64 the gains may rise and fall in any order (the grid sees them
// rise at α = .01 and below), and at α = 1e-12 they still rise after 64 (the grid sees that
// too, so the check after 64 is not only of falling gains).
TEST(PowerClosedForm, ShapeTheSearchesRelyOn) {
    bool sawEarlyRise = false;
    bool sawLateRise = false;
    for (const PowerTails tails : kAllTails) {
        for (const double alpha : {0.05, 0.01, 1e-4, 1e-8, 1e-12}) {
            for (const double d : {-8.0, -4.0, -2.0, -0.5, 0.25, 1.0, 3.0}) {
                std::vector<double> power(1001);
                for (std::int32_t n = 2; n <= 1000; ++n)
                    power[n] = TTestPower(d, n, alpha, tails);
                const bool rises = RisesWithN(d, tails);
                bool fallen = false;
                for (std::int32_t n = 2; n < 1000; ++n) {
                    const double gain = power[n + 1] - power[n];
                    // Against the tail the power is tiny and correct only to about 1e-16
                    // absolutely, its rounding errors larger than its steps: 2e-14 is seen.
                    if (rises) {
                        ASSERT_GE(gain, -1e-15)
                            << static_cast<int>(tails) << " " << alpha << " " << d << " " << n;
                    } else {
                        ASSERT_LE(gain, 1e-13)
                            << static_cast<int>(tails) << " " << alpha << " " << d << " " << n;
                    }
                    if (!rises || n + 1 >= 1000)
                        continue;
                    const double next = power[n + 2] - power[n + 1];
                    if (n < 64) {
                        sawEarlyRise = sawEarlyRise || next > gain + 1e-15;
                    } else if (fallen) {
                        ASSERT_LE(next, gain + 1e-15)
                            << static_cast<int>(tails) << " " << alpha << " " << d << " " << n;
                    } else {
                        sawLateRise = sawLateRise || next > gain + 1e-15;
                        fallen = next < gain - 1e-15;
                    }
                }
            }
        }
    }
    EXPECT_TRUE(sawEarlyRise);
    EXPECT_TRUE(sawLateRise);
}

// The searches against a scan n by n of the same power.
std::optional<std::int32_t> ScanForPower(double d, double alpha, PowerTails tails, double target,
                                         std::int32_t least, std::int32_t most) {
    for (std::int32_t n = least; n <= most; ++n)
        if (TTestPower(d, n, alpha, tails) >= target)
            return n;
    return std::nullopt;
}

std::optional<std::int32_t> ScanForGain(double d, double alpha, PowerTails tails, double step,
                                        std::int32_t least, std::int32_t most) {
    double here = TTestPower(d, least, alpha, tails);
    for (std::int32_t n = least; n <= most; ++n) {
        const double next = TTestPower(d, n + 1, alpha, tails);
        if (next - here < step)
            return n;
        here = next;
    }
    return std::nullopt;
}

struct SearchCase {
    double d, alpha;
    PowerTails tails;
    double goal;  // the target power, or the step in power
    std::int32_t least, most;
    const char* what;
};

std::string Shown(std::optional<std::int32_t> n) {
    return n ? std::to_string(*n) : "nothing";
}

TEST(PowerClosedForm, SmallestNForPowerMatchesAScan) {
    const double ceiling = TTestPowerCeiling(-2, 0.05, PowerTails::Lower);
    const SearchCase cases[] = {
        {-2, 0.05, PowerTails::Lower, 0.63, 2, 3000, "near the ceiling"},
        {-3, 0.01, PowerTails::Lower, 0.8, 2, 3000, "alpha .01"},
        {2.5, 0.05, PowerTails::Both, 0.65, 2, 3000, "two tails"},
        {1.5, 0.01, PowerTails::Upper, 0.2, 2, 3000, "upper tail, a few hundred controls"},
        {-6, 0.05, PowerTails::Lower, 0.5, 2, 100, "reached at n 2"},
        {-6, 0.05, PowerTails::Lower, 0.9, 2, 100, "reached at n 3"},
        {-2, 0.05, PowerTails::Lower, 0.5, 20, 100, "reached below least"},
        {-2, 0.05, PowerTails::Lower, 0.63, 2, 50, "reached only beyond most"},
        {1, 0.05, PowerTails::Lower, 0.04, 2, 500, "against the tail, a target below alpha"},
        {1, 0.05, PowerTails::Lower, 0.01, 2, 500, "against the tail, a lower target"},
        {0, 0.05, PowerTails::Upper, 0.04, 2, 500, "no effect, a target below alpha"},
        {0, 0.05, PowerTails::Upper, 0.06, 2, 500, "no effect, a target above alpha"},
        {-2, 0.05, PowerTails::Lower, ceiling - 2e-5, 2, 100000, "tens of thousands"},
        {-2, 0.05, PowerTails::Lower, ceiling + 1e-9, 2, 100000, "above the ceiling"},
        {-2, 0.05, PowerTails::Lower, 0.6, 30, 29, "most below least"},
    };
    for (const SearchCase& c : cases) {
        const std::optional<std::int32_t> found =
            SmallestNForPower(c.d, c.alpha, c.tails, c.goal, c.least, c.most);
        const std::optional<std::int32_t> scanned =
            ScanForPower(c.d, c.alpha, c.tails, c.goal, c.least, c.most);
        EXPECT_EQ(found, scanned) << c.what << ": " << Shown(found) << " against "
                                  << Shown(scanned);
    }
    // The oracle's powers at 15 and 16 controls lie on either side of 0.58.
    EXPECT_EQ(SmallestNForPower(-2, 0.05, PowerTails::Lower, 0.58, 2), 16);
    // And the large case really is large: the test above is not a trivial one.
    EXPECT_GT(SmallestNForPower(-2, 0.05, PowerTails::Lower, ceiling - 2e-5, 2).value_or(0), 20000);
}

TEST(PowerClosedForm, NWherePowerGainFallsBelowMatchesAScan) {
    const SearchCase cases[] = {
        {-2, 0.05, PowerTails::Lower, 0.01, 2, 1000, "the published example's effect"},
        {-2, 0.05, PowerTails::Lower, 1e-6, 2, 5000, "hundreds of controls"},
        {-4, 0.01, PowerTails::Lower, 0.05, 2, 1000, "gains rising over the first few n"},
        {-4, 0.01, PowerTails::Lower, 0.2, 2, 1000, "a step above the first gain"},
        {-3.75, 1e-6, PowerTails::Both, 1e-3, 2, 2000, "gains rising up to n 24"},
        // From n = 70 the gains rise, from 1.2e-5 to 1.3e-5 at n = 92, and then fall.
        {-4.5, 1e-12, PowerTails::Both, 1e-5, 70, 3000, "least where the gains still rise"},
        {-4.5, 1e-12, PowerTails::Both, 1e-4, 70, 3000, "least beyond the scan n by n"},
        {1, 0.05, PowerTails::Lower, 1e-3, 2, 1000, "against the tail: the power falls"},
        {0, 0.05, PowerTails::Lower, 1e-9, 2, 1000, "no effect: the power stays alpha"},
        {3, 0.05, PowerTails::Both, 1e-9, 2, 100000, "tens of thousands"},
        {-2, 0.05, PowerTails::Lower, 1e-12, 2, 2000, "not within most"},
        {-2, 0.05, PowerTails::Lower, 1e-3, 40, 39, "most below least"},
    };
    for (const SearchCase& c : cases) {
        const std::optional<std::int32_t> found =
            NWherePowerGainFallsBelow(c.d, c.alpha, c.tails, c.goal, c.least, c.most);
        const std::optional<std::int32_t> scanned =
            ScanForGain(c.d, c.alpha, c.tails, c.goal, c.least, c.most);
        EXPECT_EQ(found, scanned) << c.what << ": " << Shown(found) << " against "
                                  << Shown(scanned);
    }
    EXPECT_GT(NWherePowerGainFallsBelow(3, 0.05, PowerTails::Both, 1e-9, 2).value_or(0), 10000);
}

// Boost's evaluations raise floating-point flags on the way to good values (divide-by-zero with
// 1 and 3 degrees of freedom, invalid with 2, underflow with many): none is left behind, and
// the caller's own flags stay raised.
TEST(PowerClosedForm, KeepsTheCallersFloatingPointFlags) {
    constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;
    std::feclearexcept(FE_ALL_EXCEPT);
    for (const std::int32_t n : {2, 3, 4, 10000})
        TTestPower(-2, n, 0.05, PowerTails::Both);
    TTestPowerCeiling(-2, 0.05, PowerTails::Both);
    SmallestNForPower(-2, 0.05, PowerTails::Lower, 0.6, 2);
    NWherePowerGainFallsBelow(-2, 0.05, PowerTails::Lower, 1e-4, 2);
    EXPECT_EQ(std::fetestexcept(kFaults), 0);
    std::feraiseexcept(FE_OVERFLOW);
    TTestPower(-2, 3, 0.05, PowerTails::Both);
    EXPECT_EQ(std::fetestexcept(kFaults), FE_OVERFLOW);
    std::feclearexcept(FE_ALL_EXCEPT);
}

struct Refusal {
    const char* what;
    std::function<void()> call;
    const char* message;
};

TEST(PowerClosedForm, Refusals) {
    using testing::StrEq;
    using testing::ThrowsMessage;
    const PowerTails lower = PowerTails::Lower;
    const Refusal refusals[] = {
        {"n 1", [] { TTestPower(-2, 1, 0.05, PowerTails::Lower); },
         "The control sample must have at least 2 members (it has 1)."},
        {"alpha 1.5", [] { TTestPower(-2, 16, 1.5, PowerTails::Lower); },
         "The significance level alpha must lie between 0 and 1 (it is 1.5)."},
        {"alpha 0", [] { TTestPowerCeiling(-2, 0, PowerTails::Both); },
         "The significance level alpha must lie between 0 and 1 (it is 0)."},
        {"alpha 1", [] { SmallestNForPower(-2, 1, PowerTails::Lower, 0.8, 2); },
         "The significance level alpha must lie between 0 and 1 (it is 1)."},
        {"alpha nan", [] { TTestPower(-2, 16, std::nan(""), PowerTails::Upper); },
         "The significance level alpha must lie between 0 and 1 (it is nan)."},
        {"d nan", [] { TTestPower(std::nan(""), 16, 0.05, PowerTails::Lower); },
         "The standardized effect must be a finite number (it is nan)."},
        {"d -inf", [] { TTestPowerCeiling(-INFINITY, 0.05, PowerTails::Lower); },
         "The standardized effect must be a finite number (it is -inf)."},
        {"d inf", [] { NWherePowerGainFallsBelow(INFINITY, 0.05, PowerTails::Upper, 0.01, 2); },
         "The standardized effect must be a finite number (it is inf)."},
        {"tails 7", [] { TTestPower(-2, 16, 0.05, static_cast<PowerTails>(7)); },
         "The tails of the test must be the lower, the upper or both (they are 7)."},
        {"target 1", [lower] { SmallestNForPower(-2, 0.05, lower, 1, 2); },
         "The target power must lie between 0 and 1 (it is 1)."},
        {"target 0", [lower] { SmallestNForPower(-2, 0.05, lower, 0, 2); },
         "The target power must lie between 0 and 1 (it is 0)."},
        {"target -0.25", [lower] { SmallestNForPower(-2, 0.05, lower, -0.25, 2); },
         "The target power must lie between 0 and 1 (it is -0.25)."},
        {"least 1", [lower] { SmallestNForPower(-2, 0.05, lower, 0.6, 1); },
         "The smallest control sample to consider must have at least 2 members (it has 1)."},
        {"least 0", [lower] { NWherePowerGainFallsBelow(-2, 0.05, lower, 0.01, 0); },
         "The smallest control sample to consider must have at least 2 members (it has 0)."},
        {"step 0", [lower] { NWherePowerGainFallsBelow(-2, 0.05, lower, 0, 2); },
         "The gain in power from one more control must be above 0 (it is 0)."},
        {"step -0.01", [lower] { NWherePowerGainFallsBelow(-2, 0.05, lower, -0.01, 2); },
         "The gain in power from one more control must be above 0 (it is -0.01)."},
        {"step nan", [lower] { NWherePowerGainFallsBelow(-2, 0.05, lower, std::nan(""), 2); },
         "The gain in power from one more control must be above 0 (it is nan)."},
        // Beyond Boost's reach: the non-centrality of 10¹⁰ cannot be evaluated.
        {"d -1e10", [] { TTestPower(-1e10, 16, 0.05, PowerTails::Lower); },
         "The power for a control sample of 16 cannot be computed: the non-central t "
         "distribution cannot be evaluated at these values."},
        {"d 1e10 in a search", [] { SmallestNForPower(1e10, 0.05, PowerTails::Both, 0.9, 5); },
         "The power for a control sample of 5 cannot be computed: the non-central t "
         "distribution cannot be evaluated at these values."},
        {"difference SD 0", [] { DifferenceEffect(85, 52, 100, 10, 50, 10, 1); },
         "The standard deviation of the difference between the tests is not above 0: the "
         "correlation is too close to 1 for these standard deviations."},
    };
    for (const Refusal& r : refusals)
        EXPECT_THAT(r.call, ThrowsMessage<AnalysisError>(StrEq(r.message))) << r.what;
}

}  // namespace
}  // namespace talvane
