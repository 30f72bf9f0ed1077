#pragma once
// Range checks of the analysis inputs. Each returns true when the value is acceptable and
// otherwise shows a warning naming the input (its label's caption) and the value, formatted
// with three decimals and the user's decimal separator, and returns false.

#include <string_view>

namespace talvane {

// Accepts a value strictly above 0.
bool CheckStandardDeviation(std::string_view label, double value);

// Accepts a value strictly between -1 and 1.
bool CheckCorrelation(std::string_view label, double value);

// Accepts a whole number from 3 to 2147483647: the sample size must fit a 32-bit integer.
bool CheckSampleSize(std::string_view label, double value);

}  // namespace talvane
