// The report's number formatter, fed extreme but valid values: any finite extended value
// (subnormals and the largest included), any finite double, widths to 99 and decimals to 60;
// and the report of an analysis whose results are such values.
//
// Property: every number text is right-aligned to exactly its minimum width when its digits
// fit in it, and its digits are the exact rounding of the value as the formatter documents it:
// to 18 significant digits, to nearest with ties to even, from the exact binary value; then
// to the decimals, ties away from zero; no minus sign on a value that rounds to zero. The
// oracle is GNU MPFR (the first rounding, correctly rounded from the exact value) and GMP's
// whole numbers (the second), independent of the program's own decimal expansion.

#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/report.h"
#include "analysis/summarize_draws.h"
#include "fuzz_support.h"
#include "validation/number_format.h"
#include "validation/texts.h"

namespace {

using namespace talvane;
using fuzz::Check;
using fuzz::Shown;

// The bytes of the input, taken from the front; zeros once they run out.
class Take {
  public:
    Take(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Bytes(int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | (next_ < size_ ? data_[next_++] : 0);
        return value;
    }
    bool Left() const { return next_ < size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

// A finite value from 11 bytes: an extended value of any exponent, a double of any bits, or a
// value of everyday size; nothing for bits that give no finite value.
std::optional<long double> Value(Take& take) {
    const std::uint64_t significand = take.Bytes(8);
    const auto exponent = static_cast<std::int16_t>(take.Bytes(2));
    const std::uint64_t kind = take.Bytes(1);
    long double value = 0;
    switch (kind % 3) {
        case 0:  // every extended value: 2^-16445 (the least subnormal) to the largest
            value = std::ldexp(static_cast<long double>(significand), exponent % 16446 - 63);
            break;
        case 1: {
            double bits = 0;
            std::memcpy(&bits, &significand, sizeof bits);
            value = bits;
            break;
        }
        default:
            value = std::ldexp(static_cast<long double>(significand), exponent % 80 - 64);
            break;
    }
    if (kind & 0x80)
        value = -value;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// `value` as the formatter is to write it, from MPFR and GMP.
std::string Expected(long double value, int width, int decimals, char separator) {
    mpz_t whole;
    mpz_init(whole);
    bool negative = std::signbit(value);
    if (value != 0) {
        mpfr_t exact;
        mpfr_init2(exact, 64);
        mpfr_set_ld(exact, value, MPFR_RNDN);  // exact: the significand has 64 bits
        mpfr_exp_t exponent = 0;
        char* digits = mpfr_get_str(nullptr, &exponent, 10, 18, exact, MPFR_RNDN);
        // |value| ~ 0.d1...d18 x 10^exponent = N x 10^(exponent - 18); wanted: N x 10^shift
        // rounded to a whole number.
        mpz_set_str(whole, digits + (digits[0] == '-' ? 1 : 0), 10);
        mpfr_free_str(digits);
        mpfr_clear(exact);
        const long shift = static_cast<long>(exponent) - 18 + decimals;
        mpz_t power;
        mpz_init(power);
        mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(std::labs(shift)));
        if (shift >= 0) {
            mpz_mul(whole, whole, power);
        } else {
            mpz_t rest;
            mpz_init(rest);
            mpz_tdiv_qr(whole, rest, whole, power);
            mpz_mul_2exp(rest, rest, 1);
            if (mpz_cmp(rest, power) >= 0)  // half or more: away from zero
                mpz_add_ui(whole, whole, 1);
            mpz_clear(rest);
        }
        mpz_clear(power);
    }
    char* text = mpz_get_str(nullptr, 10, whole);
    std::string digits(text);
    void (*freeFunction)(void*, std::size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &freeFunction);
    freeFunction(text, std::strlen(text) + 1);
    negative = negative && mpz_sgn(whole) != 0;
    mpz_clear(whole);

    if (digits.size() < static_cast<std::size_t>(decimals) + 1)
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    if (decimals > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, separator);
    if (negative)
        digits.insert(0, 1, '-');
    if (width > 0 && digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

std::string ValueText(long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

void CheckFormatFixed(long double value, int width, int decimals, char separator) {
    const std::string got = FormatFixed(value, width, decimals, separator);
    const std::string expected = Expected(value, width, decimals, separator);
    const std::string what = ValueText(value) + " with width " + std::to_string(width) +
                             " and " + std::to_string(decimals) + " decimals: " + Shown(got) +
                             ", expected " + Shown(expected);
    const std::string digits = Expected(value, 0, decimals, separator);
    if (digits.size() <= static_cast<std::size_t>(width))
        Check(got.size() == static_cast<std::size_t>(width), "not its minimum width, " + what);
    Check(got == expected, "not the exact rounding, " + what);
}

// A format around the conversion, as the report's are: "%W.Df", "%.Df", "%Wf", "%W.f" (no
// decimals) or "%f" (six), with text and "%%" around it.
void CheckFormatNumber(long double value, int width, int decimals, char separator, int form) {
    std::string conversion;
    int expectedWidth = width;
    int expectedDecimals = decimals;
    switch (form % 5) {
        case 0:
            conversion = "%" + std::to_string(width) + "." + std::to_string(decimals) + "f";
            break;
        case 1:
            conversion = "%." + std::to_string(decimals) + "f";
            expectedWidth = -1;
            break;
        case 2:
            conversion = "%" + std::to_string(width) + "f";
            expectedDecimals = 6;
            break;
        case 3:
            conversion = "%" + std::to_string(width) + ".f";
            expectedDecimals = 0;
            break;
        default:
            conversion = "%f";
            expectedWidth = -1;
            expectedDecimals = 6;
            break;
    }
    const std::string got = FormatNumber(" x = " + conversion + "%% ", value, separator);
    const std::string expected =
        " x = " + Expected(value, expectedWidth, expectedDecimals, separator) + "% ";
    Check(got == expected, "FormatNumber(" + Shown(conversion) + ", " + ValueText(value) +
                               ") gives " + Shown(got) + ", expected " + Shown(expected));
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& held : lines)
        if (held == line)
            return true;
    return false;
}

void CheckReport(Take& take, char separator) {
    std::vector<long double> values;
    while (values.size() < 13) {
        const std::optional<long double> value = Value(take);
        // The report's results are doubles but for the percentage and p.
        values.push_back(value ? *value : 0.0L);
        if (values.size() != 3 && values.size() != 4)
            values.back() = static_cast<double>(values.back());
        if (!std::isfinite(values.back()))
            values.back() = 0;
    }
    AnalysisResult r;
    r.ZScoreX = static_cast<double>(values[0]);
    r.ZScoreY = static_cast<double>(values[1]);
    r.PointEstimate = values[2];
    r.PValue = values[3];
    r.LowerLimit = static_cast<double>(values[4]);
    r.UpperLimit = static_cast<double>(values[5]);
    r.LowerLimitOneSided = static_cast<double>(values[6]);
    r.UpperLimitOneSided = static_cast<double>(values[7]);
    r.ZDcc = static_cast<double>(values[8]);
    r.ZDccLower = static_cast<double>(values[9]);
    r.ZDccUpper = static_cast<double>(values[10]);
    r.ZDccLowerOneSided = static_cast<double>(values[11]);
    r.ZDccUpperOneSided = static_cast<double>(values[12]);
    const std::uint64_t choice = take.Bytes(1);
    r.Folded = choice & 1;
    const auto limits = static_cast<LimitsKind>((choice >> 1) % 3);
    const TestKind test = choice & 8 ? TestKind::Unstandardized : TestKind::Standardized;
    ReportExtras extras;
    extras.effectSize = choice & 16;

    std::vector<std::string> lines;
    AppendReport(lines, r, test, limits, ProgramTitle, NotesCaption, {}, {}, separator, extras);
    const auto e = [separator](long double value, int width, int decimals) {
        return Expected(value, width, decimals, separator);
    };
    std::vector<std::string> expected = {
        " Individual's score on Test X expressed as z score = " + e(r.ZScoreX, 1, 3),
        " Individual's score on Test Y expressed as z score = " + e(r.ZScoreY, 1, 3),
        " p = " + e(r.PValue, 2, 5) + " ",
        " Bayesian point estimate    = " + e(r.PointEstimate, 2, 3) + "%",
    };
    switch (limits) {
        case LimitsKind::TwoSided:
            expected.push_back(" Bayesian 95% lower limit   = " + e(r.LowerLimit, 3, 3) + "%");
            expected.push_back(" Bayesian 95% upper limit   = " + e(r.UpperLimit, 3, 3) + "%");
            break;
        case LimitsKind::OneSidedLower:
            expected.push_back(" Bayesian 95% lower limit (one-sided)  = " +
                               e(r.LowerLimitOneSided, 3, 3) + "%");
            break;
        case LimitsKind::OneSidedUpper:
            expected.push_back(" Bayesian 95% upper limit (one-sided)  = " +
                               e(r.UpperLimitOneSided, 3, 3) + "%");
            break;
    }
    if (extras.effectSize) {
        expected.push_back(" Point estimate of Z-DCC    = " + e(r.ZDcc, 1, 3));
        if (limits == LimitsKind::TwoSided) {
            expected.push_back(" Bayesian 95% interval      = " + e(r.ZDccLower, 1, 3) + " to " +
                               e(r.ZDccUpper, 1, 3));
        } else {
            const EffectSizeEnd end = OneSidedEffectSizeEnd(r, limits);
            expected.push_back(std::string(end.upper ? " Bayesian 95% upper limit (one-sided)  = "
                                                     : " Bayesian 95% lower limit (one-sided)  = ") +
                               e(end.value, 1, 3));
        }
    }
    for (const std::string& line : expected)
        Check(Holds(lines, line), "the report lacks the line " + Shown(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Take take(data, size);
    const std::optional<long double> value = Value(take);
    const int width = static_cast<int>(take.Bytes(1) % 100);
    const int decimals = static_cast<int>(take.Bytes(1) % 61);
    const std::uint64_t choice = take.Bytes(1);
    const char separator = choice & 1 ? ',' : '.';
    if (value) {
        CheckFormatFixed(*value, width, decimals, separator);
        CheckFormatNumber(*value, width, decimals, separator, static_cast<int>(choice >> 1));
    }
    if (take.Left())
        CheckReport(take, separator);
    return 0;
}
