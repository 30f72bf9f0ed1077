#pragma once
// Range checks of the analysis inputs. Each gives nothing when the value is acceptable, and
// otherwise the refusal to show: a warning naming the input (its label's caption) and the
// value, formatted with three decimals and the user's decimal separator.

#include <optional>
#include <string_view>

#include "validation/refusal.h"

namespace talvane {

// Accepts a value strictly above 0.
std::optional<Refusal> CheckStandardDeviation(std::string_view label, double value);

// Accepts a value strictly between -1 and 1.
std::optional<Refusal> CheckCorrelation(std::string_view label, double value);

// Accepts a whole number from 3 to 2147483647: the sample size must fit a 32-bit integer.
std::optional<Refusal> CheckSampleSize(std::string_view label, double value);

}  // namespace talvane
