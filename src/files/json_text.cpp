/*
 * Turns results into JSON and CSV text: numbers through std::to_chars, refusing values that are
 * not finite, and strings escaped for JSON, which JsonObjectLine joins into one object per line.
 */
#include "files/json_text.h"

#include <cmath>
#include <cstdio>

#include "decimal/exact_decimal.h"

namespace talvane {

NonFiniteNumberError::NonFiniteNumberError(const std::string& text)
    : std::runtime_error("a result is not a finite number (" + text +
                         "), which the output cannot hold") {}

std::string DoubleText(double value) {
    if (!std::isfinite(value))
        throw NonFiniteNumberError(RoundTripText(value, 17));
    return RoundTripText(value, 17);
}

std::string ExtendedText(ExtendedReal value) {
    // NaN is tested first because it is not finite either, and the sign test below would call it
    // "inf", since NaN < 0 is false.
    if (IsNan(value))
        throw NonFiniteNumberError("nan");
    if (!IsFinite(value))
        throw NonFiniteNumberError(value < 0 ? "-inf" : "inf");
#if TALVANE_EXTENDED_IS_SOFTWARE
    // The same text as std::to_chars gives for the x87 long double, from the exact digits.
    return GeneralText(value, 21);
#else
    return RoundTripText(value, 21);
#endif
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string JsonObjectLine(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string json = "{";
    for (std::size_t i = 0; i < fields.size(); ++i)
        json += (i == 0 ? "\"" : ", \"") + fields[i].first + "\": " + fields[i].second;
    return json + "}\n";
}

}  // namespace talvane
