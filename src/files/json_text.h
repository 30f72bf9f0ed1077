#pragma once
// The texts of JSON and CSV output that talvane-cli and the web page both write: numbers that
// read back to the same bits, strings with their escapes, and one-line objects.

#include <charconv>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "extended/extended_real.h"

namespace talvane {

// The shortest text of `value` in general form with at most `digits` significant digits that
// reads back to the same bits (17 for a double, 21 for the x87 extended type).
template <typename Real>
std::string RoundTripText(Real value, int digits) {
    char buffer[64];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                   std::chars_format::general, digits)
                         .ptr;
    return std::string(buffer, end);
}

// A number's text for JSON and CSV: RoundTripText with 17 digits. A value that is not finite
// has no JSON text: it raises NonFiniteNumberError instead of writing "nan" or "inf".
std::string DoubleText(double value);

// An extended value's text for JSON and CSV: the shortest text with 21 significant digits that
// reads back to the same bits, the same on every platform and with the software extended type.
// A value that is not finite raises NonFiniteNumberError, as DoubleText does.
std::string ExtendedText(ExtendedReal value);

// `text` as a JSON string, quotes included: '"' and '\' escaped, control characters as \u00XX.
std::string JsonString(const std::string& text);

// An object of the given fields (name and JSON text), on one line with its line break.
std::string JsonObjectLine(const std::vector<std::pair<std::string, std::string>>& fields);

// A result that is not a finite number reached the writer: an internal error, never written.
// Its message names the value's text ("nan", "inf" or "-inf").
class NonFiniteNumberError : public std::runtime_error {
  public:
    explicit NonFiniteNumberError(const std::string& text);
};

}  // namespace talvane
