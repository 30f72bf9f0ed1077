#include "files/control_value_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "decimal/exact_decimal.h"
#include "files/control_token_reader.h"

namespace talvane {

namespace {

constexpr int kSignificantDigits = 6;
constexpr std::size_t kMaxInputLength = 6;

std::optional<double> ReadBack(std::string_view text) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// `value` rounded to `decimals` places in fixed notation, trailing zeros, a trailing point
// and the zero before the point left out.
std::string ShortFixedText(double value, int decimals) {
    char buffer[400];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    std::size_t zero = text.front() == '-' ? 1 : 0;
    if (text.size() > zero + 1 && text[zero] == '0' && text[zero + 1] == '.') {
        text.erase(zero, 1);
    }
    return text;
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

std::string FormatGeneral6(double value) {
    if (value == 0.0)
        return "0";
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";

    // Reduced to 18 significant digits, then rounded to six, half away from zero; the value
    // is d1.d2d3... x 10^x.
    const DecimalDigits decimal =
        RoundToSignificantDigits(RoundToSignificantDigits(ExactDecimal(std::fabs(value)), 18),
                                 kSignificantDigits, TieRule::AwayFromZero);
    const std::string& d = decimal.digits;
    const int x = decimal.exponent - 1;

    std::string text = value < 0 ? "-" : "";
    if (x >= -4 && x < kSignificantDigits) {
        if (x < 0) {
            text += "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + d;
        } else {
            std::size_t whole = static_cast<std::size_t>(x) + 1;
            if (d.size() <= whole) {
                text += d + std::string(whole - d.size(), '0');
            } else {
                text += d.substr(0, whole) + "." + d.substr(whole);
            }
        }
        return text;
    }
    text += d.substr(0, 1);
    if (d.size() > 1)
        text += "." + d.substr(1);
    text += x < 0 ? "e-" : "e+";
    int magnitude = x < 0 ? -x : x;
    if (magnitude < 10)
        text += "0";
    text += std::to_string(magnitude);
    return text;
}

std::string ControlValueDisplayText(double value) {
    std::string general = FormatGeneral6(value);
    if (general.size() <= kMaxInputLength && general.find('e') == std::string::npos) {
        return general;
    }
    // "Reads as the same value" is judged by a correctly rounded conversion (from_chars, as
    // strtod), the conversion the file's own reader uses: the shown text, saved again and
    // read at the next start, then gives back this very double. More decimals than the
    // input's six characters can hold are never needed.
    std::string best;
    for (int decimals = 0; decimals <= static_cast<int>(kMaxInputLength); ++decimals) {
        std::string candidate = ShortFixedText(value, decimals);
        if (candidate.size() > kMaxInputLength)
            continue;
        if (best.empty() || candidate.size() < best.size()) {
            std::optional<double> back = ReadBack(candidate);
            if (back && *back == value)
                best = candidate;
        }
    }
    return best.empty() ? general : best;
}

std::string ControlValueFileText(std::string_view inputText) {
    bool hasBlank = false;
    for (char c : inputText)
        hasBlank = hasBlank || IsBlank(c);
    if (!hasBlank && inputText.size() <= MaxControlTokenLength && ConvertControlToken(inputText)) {
        return std::string(inputText);
    }

    std::string compact;
    bool hasDigit = false;
    for (char c : inputText) {
        if (IsBlank(c))
            continue;
        compact.push_back(c);
        hasDigit = hasDigit || (c >= '0' && c <= '9');
    }
    if (!hasDigit)
        return "0";
    if (compact.size() > MaxControlTokenLength) {
        if (std::optional<double> value = ConvertControlToken(compact)) {
            char buffer[64];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, *value);
            return std::string(buffer, result.ptr);
        }
    }
    return compact;
}

}  // namespace talvane
