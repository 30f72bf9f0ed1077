/*
 * Turns a finite long double into its exact decimal digits and exponent, and rounds such digits to
 * a number of significant digits. ExactDecimal splits the value into a whole 64-bit significand
 * and a power of two. It multiplies the significand in a base-10^9 integer, by powers of 2 or by
 * powers of 5 with a decimal shift, and reads out the digits. RoundToSignificantDigits works on
 * the digit string alone, rounding half to even. Both end with StripTrailingZeros, so the
 * DecimalDigits form holds on return.
 */
#include "validation/exact_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace talvane {
namespace {

// A non-negative integer in base 10^9, least significant limb first.
class BigDecimalInteger {
  public:
    // The do-while gives zero one limb, so ToDigits always has a top limb to read.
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
            // A limb is below 10^9 and the factor below 2^32, so the product plus a carry below
            // 2^32 stays under 4.3e18 and fits in 64 bits.
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        // A carry left over after the top limb becomes new top limbs.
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
        // Example: base 5, step 13 and count 30 multiply twice by 5^13 = 1220703125, then once by
        // rest = 5^4 = 625.
        for (; count >= step; count -= step)
            MultiplyBy(stepFactor);
        std::uint32_t rest = 1;
        for (; count > 0; --count)
            rest *= base;
        // When count is a multiple of step, no final multiply is needed.
        if (rest != 1)
            MultiplyBy(rest);
    }

    // The top limb is written without padding, and each lower limb is padded to nine digits; limbs
    // {5, 12}, least significant first, give "12000000005".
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
    // A string of all zeros, or an empty one, is erased entirely, and the exponent is reset to 0
    // so that it has zero's form.
    const std::size_t last = decimal.digits.find_last_not_of('0');
    decimal.digits.erase(last == std::string::npos ? 0 : last + 1);
    if (decimal.digits.empty())
        decimal.exponent = 0;
}

}  // namespace

DecimalDigits ExactDecimal(long double value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("ExactDecimal: value is not finite");
    DecimalDigits result;
    // signbit also keeps the sign of -0.0, so a zero returns with no digits and exponent 0 but may
    // still be negative.
    result.negative = std::signbit(value);
    if (value == 0)
        return result;

    // |value| = significand × 2^binaryExponent with a whole significand below 2^64. Both
    // steps are exact: frexp only splits off the exponent, and the 64-bit significand of the
    // extended type fits a 64-bit integer.
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(value), &exponent);
    // frexp gives a fraction in [0.5, 1), so scaling by 2^64 gives a whole number in [2^63, 2^64).
    // Example: 1.0 gives fraction 0.5 and exponent 1, so significand 2^63 and binaryExponent -63.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int binaryExponent = exponent - 64;

    // For a negative binary exponent k: significand / 2^k = significand × 5^k / 10^k.
    BigDecimalInteger whole(significand);
    int decimalShift = 0;
    if (binaryExponent >= 0) {
        whole.MultiplyByPower(2, 31, binaryExponent);
    } else {
        // Steps of 13 and 31 keep 5^13 and 2^31 below 2^32, as MultiplyBy requires.
        whole.MultiplyByPower(5, 13, -binaryExponent);
        decimalShift = -binaryExponent;
    }
    result.digits = whole.ToDigits();
    // Example: 0.5 gives significand 2^63 and binaryExponent -64. Then 2^63 × 5^64 = 5 × 10^63 has
    // 64 digits, so the exponent is 64 - 64 = 0, and stripping leaves "5": 0.5 × 10^0.
    result.exponent = static_cast<int>(result.digits.size()) - decimalShift;
    StripTrailingZeros(result);
    return result;
}

DecimalDigits RoundToSignificantDigits(const DecimalDigits& decimal, int significantDigits) {
    // A request for fewer than one digit is refused.
    if (significantDigits < 1) {
        throw std::invalid_argument("RoundToSignificantDigits: needs at least one digit");
    }
    DecimalDigits result = decimal;
    const auto kept = static_cast<std::size_t>(significantDigits);
    // Digits already within the limit come back unchanged.
    if (result.digits.size() <= kept)
        return result;

    const char firstDropped = result.digits[kept];
    const bool restNonZero = result.digits.find_first_not_of('0', kept + 1) != std::string::npos;
    const bool lastKeptOdd = (result.digits[kept - 1] - '0') % 2 == 1;
    // Examples at two digits: "125" becomes "12", a tie with an even last digit; "135" becomes
    // "14", a tie with an odd one; "1251" becomes "13", since the dropped part is above half.
    const bool roundUp =
        firstDropped > '5' || (firstDropped == '5' && (restNonZero || lastKeptOdd));
    result.digits.erase(kept);
    if (roundUp) {
        std::size_t i = kept;
        // A carry turns trailing 9s into 0s. Example: "9996" at three digits gives "999", which
        // rounds to "000"; with i at 0, a leading '1' makes "1000" and the exponent rises by one.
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
    // Rounding can leave new trailing zeros: "1295" at three digits becomes "130" and then "13".
    StripTrailingZeros(result);
    return result;
}

}  // namespace talvane
