#include "decimal/exact_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "extended/extended_real.h"

namespace talvane {

static_assert(std::numeric_limits<ExtendedReal>::digits == 64,
              "ExtendedReal must be the x87 80-bit extended type: the expansion takes its 64-bit "
              "significand whole");

namespace {

// A non-negative integer in base 10^9, least significant limb first.
class BigDecimalInteger {
  public:
    explicit BigDecimalInteger(std::uint64_t value) {
        do {
            limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    // Multiplies by `factor`, which must stay below 2^32 so that limb × factor + carry fits.
    void MultiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    // Multiplies by base^count, in steps of base^step (base^step below 2^32).
    void MultiplyByPower(std::uint32_t base, int step, int count) {
        std::uint32_t stepFactor = 1;
        for (int i = 0; i < step; ++i)
            stepFactor *= base;
        for (; count >= step; count -= step)
            MultiplyBy(stepFactor);
        std::uint32_t rest = 1;
        for (; count > 0; --count)
            rest *= base;
        if (rest != 1)
            MultiplyBy(rest);
    }

    std::string ToDigits() const {
        std::string text = LimbDigits(limbs_.back());
        for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
            const std::string limb = LimbDigits(*it);
            text.append(9 - limb.size(), '0');
            text += limb;
        }
        return text;
    }

  private:
    // The digits of one limb, without leading zeros ("0" for zero).
    static std::string LimbDigits(std::uint32_t limb) {
        std::string digits;
        do {
            digits.insert(digits.begin(), static_cast<char>('0' + limb % 10));
            limb /= 10;
        } while (limb != 0);
        return digits;
    }

    static constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

void StripTrailingZeros(DecimalDigits& decimal) {
    const std::size_t last = decimal.digits.find_last_not_of('0');
    decimal.digits.erase(last == std::string::npos ? 0 : last + 1);
    if (decimal.digits.empty())
        decimal.exponent = 0;
}

}  // namespace

DecimalDigits ExactDecimal(ExtendedReal value) {
    if (!IsFinite(value))
        throw std::invalid_argument("ExactDecimal: value is not finite");
    DecimalDigits result;
    result.negative = SignBit(value);
    if (value == 0)
        return result;

    // |value| = significand × 2^binaryExponent with a whole significand below 2^64. Both
    // steps are exact: frexp only splits off the exponent, and the 64-bit significand of the
    // extended type fits a 64-bit integer.
    int exponent = 0;
    const ExtendedReal fraction = Frexp(Fabs(value), &exponent);
    const auto significand = static_cast<std::uint64_t>(Ldexp(fraction, 64));
    const int binaryExponent = exponent - 64;

    // For a negative binary exponent k: significand / 2^k = significand × 5^k / 10^k.
    BigDecimalInteger whole(significand);
    int decimalShift = 0;
    if (binaryExponent >= 0) {
        whole.MultiplyByPower(2, 31, binaryExponent);
    } else {
        whole.MultiplyByPower(5, 13, -binaryExponent);
        decimalShift = -binaryExponent;
    }
    result.digits = whole.ToDigits();
    result.exponent = static_cast<int>(result.digits.size()) - decimalShift;
    StripTrailingZeros(result);
    return result;
}

namespace {

// Keeps the first `kept` digits of `decimal` (kept may be zero or negative: then none, and the
// value rounds between 0 and the unit 10^(exponent - kept)), rounding to nearest by `ties`.
DecimalDigits RoundKeeping(const DecimalDigits& decimal, std::int64_t kept, TieRule ties) {
    DecimalDigits result = decimal;
    if (kept >= static_cast<std::int64_t>(result.digits.size()))
        return result;

    // The dropped part against the half: above, exactly half, or below.
    bool aboveHalf = false, exactlyHalf = false;
    if (kept >= 0) {
        const auto first = static_cast<std::size_t>(kept);
        const bool restNonZero =
            result.digits.find_first_not_of('0', first + 1) != std::string::npos;
        aboveHalf = result.digits[first] > '5' || (result.digits[first] == '5' && restNonZero);
        exactlyHalf = result.digits[first] == '5' && !restNonZero;
    }
    // With kept < 0 the whole value is below a tenth of the unit, so below the half.
    const bool lastKeptOdd = kept > 0 && (result.digits[kept - 1] - '0') % 2 == 1;
    const bool roundUp =
        aboveHalf || (exactlyHalf && (ties == TieRule::AwayFromZero || lastKeptOdd));

    if (kept <= 0) {
        result.digits.clear();
        result.exponent = 0;
        if (roundUp) {
            result.digits.push_back('1');
            result.exponent = static_cast<int>(decimal.exponent - kept + 1);
        }
        return result;
    }
    result.digits.erase(static_cast<std::size_t>(kept));
    if (roundUp) {
        std::size_t i = result.digits.size();
        while (i > 0 && result.digits[i - 1] == '9') {
            result.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            result.digits.insert(result.digits.begin(), '1');
            ++result.exponent;
        } else {
            ++result.digits[i - 1];
        }
    }
    StripTrailingZeros(result);
    return result;
}

}  // namespace

DecimalDigits RoundToSignificantDigits(const DecimalDigits& decimal, int significantDigits,
                                       TieRule ties) {
    if (significantDigits < 1) {
        throw std::invalid_argument("RoundToSignificantDigits: needs at least one digit");
    }
    return RoundKeeping(decimal, significantDigits, ties);
}

DecimalDigits RoundToDecimals(const DecimalDigits& decimal, int decimals, TieRule ties) {
    if (decimal.digits.empty())
        return decimal;
    return RoundKeeping(decimal, static_cast<std::int64_t>(decimal.exponent) + decimals, ties);
}

std::string FixedDigits(const DecimalDigits& decimal, int decimals, char decimalSeparator) {
    // Digit k (from 0) of `decimal` has the place value 10^(exponent - 1 - k).
    const auto digitAt = [&decimal](std::int64_t place) {
        const std::int64_t k = decimal.exponent - 1 - place;
        return k >= 0 && k < static_cast<std::int64_t>(decimal.digits.size())
                   ? decimal.digits[static_cast<std::size_t>(k)]
                   : '0';
    };
    std::string text;
    for (std::int64_t place = std::max<std::int64_t>(decimal.exponent - 1, 0); place >= 0; --place)
        text += digitAt(place);
    if (decimals > 0) {
        text += decimalSeparator;
        for (std::int64_t place = -1; place >= -decimals; --place)
            text += digitAt(place);
    }
    return text;
}

std::string GeneralText(ExtendedReal value, int precision) {
    if (precision < 1)
        throw std::invalid_argument("GeneralText: needs at least one digit");
    const bool negative = SignBit(value);
    if (IsNan(value))
        return negative ? "-nan" : "nan";
    if (IsInf(value))
        return negative ? "-inf" : "inf";
    const DecimalDigits rounded = RoundToSignificantDigits(ExactDecimal(value), precision);
    std::string text = negative ? "-" : "";
    if (rounded.digits.empty())
        return text + "0";

    // value = d1.d2d3... × 10^x
    const int x = rounded.exponent - 1;
    const std::string& digits = rounded.digits;  // no trailing zeros
    if (x >= -4 && x < precision) {
        const int decimals = std::max(0, static_cast<int>(digits.size()) - 1 - x);
        return text + FixedDigits(rounded, decimals, '.');
    }
    text += digits[0];
    if (digits.size() > 1)
        text += "." + digits.substr(1);
    const int magnitude = x < 0 ? -x : x;
    text += x < 0 ? "e-" : "e+";
    if (magnitude < 10)
        text += '0';
    return text + std::to_string(magnitude);
}

}  // namespace talvane
