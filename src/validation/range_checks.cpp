#include "validation/range_checks.h"

#include <cmath>
#include <string>

#include "validation/decimal_separator.h"
#include "validation/number_format.h"
#include "validation/platform.h"

namespace talvane {
namespace {

bool Refuse(std::string_view label, double value, std::string_view explanation) {
    ShowWarning("INPUT ERROR\r(  " + std::string(label) + "  " +
                FormatFixed(value, 3, 3, DecimalSeparator()) + "  )" + "\r" +
                std::string(explanation));
    return false;
}

}  // namespace

bool CheckStandardDeviation(std::string_view label, double value) {
    if (value > 0.0)
        return true;
    return Refuse(label, value, "Standard deviations must have a positive value.");
}

bool CheckCorrelation(std::string_view label, double value) {
    if (value > -1.0 && value < 1.0)
        return true;
    return Refuse(label, value, "The correlation must lie between  -1.0 and 1.0. ");
}

bool CheckSampleSize(std::string_view label, double value) {
    // Compared as doubles, so that no value is converted to an integer it does not fit.
    const double whole = std::trunc(value);
    if (value - whole == 0.0 && whole > 2.0 && whole <= 2147483647.0)
        return true;
    return Refuse(label, value, "The value for sample size must be an integer greater than 2.");
}

}  // namespace talvane
