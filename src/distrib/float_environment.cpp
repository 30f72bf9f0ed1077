#include "distrib/float_environment.h"

#include <cstdint>

#include "extended/extended_real.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace talvane {

void SetComputingFloatEnvironment() noexcept {
#if defined(__x86_64__) || defined(__i386__)
#if !TALVANE_EXTENDED_IS_SOFTWARE
    // x87 control word: bits 0-5 mask the six exceptions, bits 8-9 the precision (3: 64-bit),
    // bits 10-11 the rounding (0: to nearest). The other bits stay as they are.
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control = static_cast<std::uint16_t>((control & ~0x0F3Fu) | 0x033Fu);
    asm volatile("fldcw %0" : : "m"(control));
#endif
    // MXCSR: bits 0-5 are the flags, kept; bits 7-12 mask the exceptions, bits 13-14 the
    // rounding (0: to nearest), bit 15 flushes to zero and bit 6 treats subnormal inputs as
    // zero (both off).
    _mm_setcsr((_mm_getcsr() & 0x003Fu) | 0x1F80u);
#endif
}

}  // namespace talvane
