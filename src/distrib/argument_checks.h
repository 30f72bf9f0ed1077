#pragma once
// The distributions' argument checks. Each check names its test by a code; a failed check
// raises ArgumentError. The checks never return false, so callers may chain them.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "extended/extended_real.h"

namespace talvane {

class ArgumentError : public std::runtime_error {
  public:
    explicit ArgumentError(const std::string& message) : std::runtime_error(message) {}
};

// An iterative method that cannot reach its answer: a quantile beyond the end of the support,
// or a search or series that does not settle within its bound of steps.
class ConvergenceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Check codes. Codes 1296 + 4i + k belong to parameter i: k = 1 "greater than the bound",
// 2 "at least the bound", 3 "less than the bound", 4 "a whole number".
namespace check {
inline constexpr int GreaterThan1 = 1301;  // fails when bound >= value; NaN passes
inline constexpr int AtLeast1 = 1302;      // fails when bound > value; NaN passes
inline constexpr int LessThan1 = 1303;     // fails when bound <= value or value is NaN
inline constexpr int WholeNumber1 = 1304;  // a CheckArgument code
inline constexpr int AtMost = 1315;        // fails when bound < value or value is NaN
inline constexpr int ArgumentTooLarge = 1361;
inline constexpr int NoVariance = 1363;

constexpr int LowerBoundOf(int parameter) {
    return 4 * parameter + 1297;
}
constexpr int UpperBoundOfInteger(int parameter) {
    return 4 * parameter + 1299;
}
constexpr int WholeNumberOf(int parameter) {
    return 4 * parameter + 1300;
}
}  // namespace check

// Raises ArgumentError with an empty message when `fail` is true; otherwise returns true.
bool CheckArgument(bool fail, int code);

// Raises ArgumentError with the message FormatReal(bound) when the code's test fails;
// otherwise (and for every code without a test) returns true.
bool CheckBound(int code, ExtendedReal value, ExtendedReal bound);

}  // namespace talvane
