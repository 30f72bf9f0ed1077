#pragma once
// The frequentist tests of the case's difference between tests X and Y, from the control
// sample's summary statistics: the revised standardized difference test and the
// unstandardized difference test. Double precision, no random numbers.

#include <cstdint>
#include <string>

#include "analysis/analysis_types.h"

namespace talvane {

struct RevisedStandardizedDifferenceResult {
    // c = √[(−b + √(b² − 4ad)) / (2a)], signed like z_X − z_Y.
    double Statistic = 0;
    std::int32_t DegreesOfFreedom = 0;
    double PTwoTailed = 0;  // 2 P(t_{n−1} > |c|)
    // 100 P(t_{n−1} > |c|): the percentage of the control population with a more extreme
    // difference in the same direction as the case's.
    double PercentMoreExtreme = 0;
};

// The revised standardized difference test on z_X = (x* − x̄)/s_x and z_Y = (y* − ȳ)/s_y, with
// a = (1 + r)(1 − r²), b = (1 − r)[4(n − 1)² + 4(1 + r)(n − 1) + (1 + r)(5 + r)] and
// d = −2 (z_X − z_Y)² n (n − 1)² / (n + 1). n is at least 3, the standard deviations greater
// than 0 and r strictly between −1 and 1, as the input reader ensures. Raises AnalysisError
// when a z score or the statistic leaves the range of a double.
RevisedStandardizedDifferenceResult RevisedStandardizedDifferenceTest(const AnalysisInputs& inputs,
                                                                      std::int32_t n);

struct UnstandardizedDifferenceResult {
    // ((x* − x̄) − (y* − ȳ)) / √((s_x² + s_y² − 2 r s_x s_y)(n + 1)/n)
    double T = 0;
    std::int32_t DegreesOfFreedom = 0;
    double PTwoTailed = 0;  // 2 P(t_{n−1} > |t|)
    // 100 P(t_{n−1} < t): the percentage of the control population whose difference X − Y
    // lies below the case's, with its 95% interval.
    double PercentBelow = 0;
    double PercentBelowLower = 0;
    double PercentBelowUpper = 0;
    // The case's difference in standard deviations of the controls' differences (Z-DCC) and
    // its 95% interval.
    double ZDcc = 0;
    double ZDccLower = 0;
    double ZDccUpper = 0;
    // Empty when the intervals were computed; otherwise why not, as the deficit test's.
    std::string IntervalNote;
};

// The unstandardized difference test: the t test for a single case on the difference scores
// X − Y, whose controls have the mean x̄ − ȳ and the standard deviation
// √(s_x² + s_y² − 2 r s_x s_y); its intervals come from the non-central t distribution as the
// deficit test's do, and are left out as its are when they cannot be solved. Raises
// AnalysisError when that standard deviation is not a positive double or the case's
// difference leaves the range.
UnstandardizedDifferenceResult UnstandardizedDifferenceTest(const AnalysisInputs& inputs,
                                                            std::int32_t n);

inline constexpr const char* DifferenceSdMessage =
    "The standard deviation of the controls' differences between Test X and Test Y is zero or "
    "beyond the range of the arithmetic.";
inline constexpr const char* DifferenceTooFarMessage =
    "The case's difference between Test X and Test Y lies too many standard deviations from "
    "the controls' mean difference to analyse.";
inline constexpr const char* RevisedStatisticMessage =
    "The revised standardized difference test's statistic is beyond the range of the "
    "arithmetic for these values.";

}  // namespace talvane
