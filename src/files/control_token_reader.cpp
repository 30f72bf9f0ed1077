#include "files/control_token_reader.h"

#include <charconv>
#include <utility>

#include "files/file_error.h"

namespace talvane {

namespace {

constexpr int kInvalidNumericInput = 106;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t CountDigits(std::string_view text, std::size_t from) {
    std::size_t n = 0;
    while (from + n < text.size() && IsDigit(text[from + n]))
        ++n;
    return n;
}

}  // namespace

std::optional<double> ConvertControlToken(std::string_view token) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
        negative = token[pos] == '-';
        ++pos;
    }
    const std::size_t mantissaStart = pos;
    std::size_t digits = CountDigits(token, pos);
    pos += digits;
    bool hasPoint = false;
    if (pos < token.size() && token[pos] == '.') {
        hasPoint = true;
        ++pos;
        std::size_t fraction = CountDigits(token, pos);
        pos += fraction;
        digits += fraction;
    }
    // Digits may be missing on both sides of a point ("-." is a zero), but a sign alone is no
    // number.
    if (digits == 0 && !hasPoint)
        return std::nullopt;

    bool negativeExponent = false;
    if (pos < token.size() && (token[pos] == 'E' || token[pos] == 'e')) {
        ++pos;
        if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
            negativeExponent = token[pos] == '-';
            ++pos;
        }
        std::size_t exponentDigits = CountDigits(token, pos);
        if (exponentDigits == 0)
            return std::nullopt;
        pos += exponentDigits;
    }
    if (pos != token.size())
        return std::nullopt;
    if (digits == 0)
        return negative ? -0.0 : 0.0;  // a point without digits, perhaps with an exponent

    // from_chars reads the same form (bar the "+"), correctly rounded and whatever the
    // locale says about decimal points.
    double magnitude = 0.0;
    auto [end, ec] =
        std::from_chars(token.data() + mantissaStart, token.data() + token.size(), magnitude);
    if (ec == std::errc::result_out_of_range) {
        // At most 64 characters of digits cannot leave the range without an exponent: a
        // negative one has made the value too small, a positive one too large.
        if (!negativeExponent)
            return std::nullopt;
        magnitude = 0.0;
    } else if (ec != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

ControlTokenReader::ControlTokenReader(std::function<int()> nextByte)
    : nextByte_(std::move(nextByte)) {}

int ControlTokenReader::Peek() {
    if (ended_)
        return -1;
    if (pending_ == kNone) {
        pending_ = nextByte_();
        if (pending_ < 0 || pending_ == ControlEndOfFileCode) {
            ended_ = true;
            pending_ = kNone;
            return -1;
        }
    }
    return pending_;
}

std::string ControlTokenReader::ReadToken() {
    int c = Peek();
    while (c >= 0 && c <= 32) {
        Take();
        c = Peek();
    }
    std::string token;
    while (c > 32 && token.size() < MaxControlTokenLength) {
        token.push_back(static_cast<char>(c));
        Take();
        c = Peek();
    }
    return token;
}

double ControlTokenReader::ReadValue() {
    std::string token = ReadToken();
    if (token.empty())
        return 0.0;
    std::optional<double> value = ConvertControlToken(token);
    if (!value)
        throw FileError(kInvalidNumericInput);
    return *value;
}

}  // namespace talvane
