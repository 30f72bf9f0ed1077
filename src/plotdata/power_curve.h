#pragma once
// What a power curve's drawing shows: the power of a test at each sample size, with the Monte
// Carlo 95% band of a simulated test.

#include <cstdint>
#include <string>
#include <vector>

namespace talvane {

struct PowerCurvePoint {
    std::int32_t n = 0;
    double power = 0;
    double lower = 0;  // the 95% interval's ends (simulated tests only)
    double upper = 0;
};

struct PowerCurve {
    std::string title;  // "Power of the Bayesian standardized difference test (simulated)"
    bool simulated = false;  // draw the band between lower and upper
    std::vector<PowerCurvePoint> points;  // in increasing n
};

}  // namespace talvane
