// SetComputingFloatEnvironment: whatever floating-point control a thread starts with (a
// Windows thread may start at 53-bit precision), the thread then computes the same bits as a
// thread started as Linux starts it.

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <thread>

#include "distrib/float_environment.h"
#include "extended/extended_real.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define TALVANE_TEST_SSE 1
#else
#define TALVANE_TEST_SSE 0
#endif
#define TALVANE_TEST_X87 (TALVANE_TEST_SSE && !TALVANE_EXTENDED_IS_SOFTWARE)

namespace talvane {
namespace {

#if TALVANE_TEST_SSE

// Operands read through volatiles, so that every operation runs at run time, in the thread's
// control, never folded by the compiler.
volatile double g_one = 1.0;
volatile double g_three = 3.0;
volatile double g_five = 5.0;
volatile double g_seven = 7.0;
volatile double g_tiny = DBL_MIN;

// Results that each control below changes. Rounded to nearest, the extended 1/3 rounds up and
// 1/7 down, the double 1/3 down and 1/5 up: every other rounding moves one of each pair, and a
// lower precision all of them. DBL_MIN/3 is a subnormal, which flush to zero (FZ) makes 0;
// times 3 it is read back, which subnormals-are-zero (DAZ) makes 0.
struct Fingerprint {
    ExtendedBits extended[2];
    double doubles[4];

    bool operator==(const Fingerprint& o) const {
        for (int i = 0; i < 2; ++i) {
            if (extended[i].significand != o.extended[i].significand ||
                extended[i].signExponent != o.extended[i].signExponent)
                return false;
        }
        return std::memcmp(doubles, o.doubles, sizeof doubles) == 0;
    }
};

Fingerprint Compute() {
    const ExtendedReal one = static_cast<ExtendedReal>(g_one);
    Fingerprint f{};
    f.extended[0] = ExtendedBitsOf(one / static_cast<ExtendedReal>(g_three));
    f.extended[1] = ExtendedBitsOf(one / static_cast<ExtendedReal>(g_seven));
    f.doubles[0] = g_one / g_three;
    f.doubles[1] = g_one / g_five;
    volatile double subnormal = g_tiny / g_three;
    f.doubles[2] = subnormal;
    f.doubles[3] = subnormal * g_three;
    return f;
}

std::uint16_t X87Control() {
#if TALVANE_TEST_X87
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
#else
    return 0;
#endif
}

void SetX87Control(std::uint16_t control) {
#if TALVANE_TEST_X87
    asm volatile("fldcw %0" : : "m"(control));
#else
    (void)control;
#endif
}

// A thread's starting control: the x87 control word's precision and rounding bits (bits
// 8-11) and the MXCSR's rounding, flush-to-zero and subnormals-are-zero bits (6, 13-15).
struct StartingControl {
    const char* name;
    std::uint16_t x87Bits;
    unsigned sseBits;
    bool x87Only;  // meaningful only where the extended type is the x87's
};

// The default is 0x037F (64-bit precision, to nearest, all masked) and 0x1F80.
const StartingControl kStartingControls[] = {
    {"x87 53-bit precision (a Windows thread)", 0x0200, 0, true},
    {"x87 24-bit precision", 0x0000, 0, true},
    {"x87 rounding down", 0x0700, 0, true},
    {"x87 rounding up", 0x0B00, 0, true},
    {"x87 rounding toward zero", 0x0F00, 0, true},
    {"SSE rounding down", 0x0300, 0x2000, false},
    {"SSE rounding up", 0x0300, 0x4000, false},
    {"SSE rounding toward zero", 0x0300, 0x6000, false},
    {"SSE flush to zero", 0x0300, 0x8000, false},
    {"SSE subnormals are zero", 0x0300, 0x0040, false},
};

TEST(SetComputingFloatEnvironment, AThreadStartedInAnyControlComputesTheMainThreadsBits) {
    const Fingerprint reference = Compute();
    for (const StartingControl& start : kStartingControls) {
        if (start.x87Only && !TALVANE_TEST_X87)
            continue;
        Fingerprint disturbed{}, restored{};
        std::uint16_t controlAfter = 0;
        unsigned csrAfter = 0;
        std::thread([&] {
            SetX87Control(static_cast<std::uint16_t>((X87Control() & ~0x0F00u) | start.x87Bits));
            _mm_setcsr((_mm_getcsr() & ~0xE040u) | start.sseBits);
            disturbed = Compute();
            SetComputingFloatEnvironment();
            restored = Compute();
            controlAfter = X87Control();
            csrAfter = _mm_getcsr();
        }).join();
        // The starting control does change these results: the check below can fail.
        EXPECT_FALSE(disturbed == reference) << start.name;
        EXPECT_TRUE(restored == reference) << start.name;
        if (TALVANE_TEST_X87) {
            EXPECT_EQ(controlAfter & 0x0F3F, 0x033F) << start.name;
        }
        EXPECT_EQ(csrAfter & 0xFFC0, 0x1F80u) << start.name;
    }
}

TEST(SetComputingFloatEnvironment, MasksEveryExceptionAndKeepsTheFlagsRaised) {
    std::thread([] {
        // Unmasked, a division by zero would trap; masked, it raises its flag and gives inf.
        // No flag may be raised while the exceptions are unmasked: the x87 would trap on it
        // at its next instruction (a new thread starts with its creator's flags).
        std::feclearexcept(FE_ALL_EXCEPT);
        SetX87Control(static_cast<std::uint16_t>(X87Control() & ~0x003Fu));
        _mm_setcsr(_mm_getcsr() & ~0x1F80u);
        SetComputingFloatEnvironment();
        std::feclearexcept(FE_ALL_EXCEPT);
        std::feraiseexcept(FE_OVERFLOW);
        SetComputingFloatEnvironment();
        EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0) << "a flag raised before is kept";

        volatile double zero = 0.0;
        const double quotient = g_one / zero;
        EXPECT_EQ(quotient, HUGE_VAL);
        EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
        if (TALVANE_TEST_X87) {
            const ExtendedReal extended = static_cast<ExtendedReal>(g_one) /
                                          static_cast<ExtendedReal>(zero);
            EXPECT_TRUE(IsInf(extended));
            EXPECT_EQ(X87Control() & 0x003F, 0x003F);
        }
        EXPECT_EQ(_mm_getcsr() & 0x1F80u, 0x1F80u);
    }).join();
}

#else

TEST(SetComputingFloatEnvironment, HasNoControlToSetHere) {
    GTEST_SKIP() << "no x87 or SSE control on this target: the function does nothing";
}

#endif

}  // namespace
}  // namespace talvane
