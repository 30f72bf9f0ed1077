/*
 * Checks three analysis inputs against their ranges. On failure, Refuse builds the warning and
 * formats the value with three decimals and the user's separator.
 */
#include "validation/range_checks.h"

#include <cmath>
#include <string>

#include "validation/decimal_separator.h"
#include "validation/number_format.h"

namespace talvane {
namespace {

Refusal Refuse(std::string_view label, double value, std::string_view explanation) {
    // Example: -0.5 shows as "-0.500". The shown text is both the refusal's entry and the value
    // quoted in the message.
    const std::string shown = FormatFixed(value, 3, 3, DecimalSeparator());
    return {shown, "INPUT ERROR\r(  " + std::string(label) + "  " + shown + "  )" + "\r" +
                       std::string(explanation)};
}

}  // namespace

std::optional<Refusal> CheckStandardDeviation(std::string_view label, double value) {
    // Zero and negative values are refused. So is NaN, since every comparison with it is false.
    if (value > 0.0)
        return std::nullopt;
    return Refuse(label, value, "Standard deviations must have a positive value.");
}

std::optional<Refusal> CheckCorrelation(std::string_view label, double value) {
    // Both bounds are excluded, so exactly -1.0 or 1.0 is refused.
    if (value > -1.0 && value < 1.0)
        return std::nullopt;
    return Refuse(label, value, "The correlation must lie between  -1.0 and 1.0. ");
}

std::optional<Refusal> CheckSampleSize(std::string_view label, double value) {
    // Compared as doubles, so that no value is converted to an integer it does not fit.
    const double whole = std::trunc(value);
    // Example: 2.5 fails for its fraction, 2.0 is whole but not above 2, and 30.0 passes. The
    // upper bound keeps the value within a 32-bit int.
    if (value - whole == 0.0 && whole > 2.0 && whole <= 2147483647.0)
        return std::nullopt;
    return Refuse(label, value, "The value for sample size must be an integer greater than 2.");
}

}  // namespace talvane
