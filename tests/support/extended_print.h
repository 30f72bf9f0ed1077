#pragma once
// How GoogleTest shows an extended value in a failure message. Where ExtendedReal is the
// hardware long double, the stream prints it as it prints any long double. Where it is the
// software type Extended, operator<< below gives the 21 significant digits that read back to
// the same value (the text printf's %.21Lg gives for the x87 value) followed by the bits, so
// that two values printed alike are still told apart:
//   0.100000000000000000001 [0xcccccccccccccccd 0x3ffb]

#include <cstdio>
#include <ostream>

#include "decimal/exact_decimal.h"
#include "extended/extended_real.h"

namespace talvane {

#if TALVANE_EXTENDED_IS_SOFTWARE
inline std::ostream& operator<<(std::ostream& out, const Extended& value) {
    const ExtendedBits bits = ExtendedBitsOf(value);
    char hex[48];
    std::snprintf(hex, sizeof hex, " [0x%016llx 0x%04x]",
                  static_cast<unsigned long long>(bits.significand),
                  static_cast<unsigned>(bits.signExponent));
    return out << GeneralText(value, 21) << hex;
}
#endif

}  // namespace talvane
