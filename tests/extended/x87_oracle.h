#pragma once
// The x87 as the oracle of Extended (x86-64 only): each operation of soft::Software run by the
// hardware long double, giving its result's bits and its flags. Shared by extended_tests and
// tools/extended_check.
//
// The hardware side reads its operands from volatiles and writes its result to a volatile
// between compiler barriers, after std::feclearexcept and before std::fetestexcept, so GCC
// emits the x87 instruction, never folds it, and keeps it between the two.

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "extended/extended.h"
#include "extended/soft_operations.h"

#if !defined(__x86_64__)
#error "the x87 oracle needs x86-64"
#endif

namespace talvane::x87 {

using soft::Outcome;

inline void Barrier() {
    asm volatile("" ::: "memory");
}

// The x87 flags raised since the last std::feclearexcept, as kExtended* bits.
inline unsigned HardwareFlags() {
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    unsigned flags = 0;
    if (raised & FE_INVALID)
        flags |= kExtendedInvalid;
    if (raised & FE_DIVBYZERO)
        flags |= kExtendedDivideByZero;
    if (raised & FE_OVERFLOW)
        flags |= kExtendedOverflow;
    if (raised & FE_UNDERFLOW)
        flags |= kExtendedUnderflow;
    if (raised & FE_INEXACT)
        flags |= kExtendedInexact;
    return flags;
}

inline volatile long double g_x;
inline volatile long double g_y;
inline volatile long double g_result;
inline volatile double g_double;
inline volatile float g_float;
inline volatile long long g_integer;
inline volatile unsigned long long g_unsigned;
inline long double (*volatile g_fmaxl)(long double, long double) = fmaxl;

inline Outcome FromHardware(long double value, unsigned flags) {
    const Extended x(value);
    return {x.Significand(), x.SignExponent(), flags};
}

// Runs body between the flag clearing and the flag test; body reads g_x, g_y and writes one of
// the result volatiles.
template <typename Body>
inline unsigned RunHardware(Body body) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Barrier();
    body();
    Barrier();
    return HardwareFlags();
}

// fsqrt itself (GCC's std::sqrt calls sqrtl for a negative argument, which runs fsqrt too).
inline long double HardwareSqrtInstruction(long double x) {
    asm volatile("fsqrt" : "+t"(x));
    return x;
}

// Each operation by the x87, from clear flags: the counterpart of soft::Software.
struct Hardware {
    static Outcome Add(Extended a, Extended b) {
        return Binary(a, b, [] { g_result = g_x + g_y; });
    }
    static Outcome Subtract(Extended a, Extended b) {
        return Binary(a, b, [] { g_result = g_x - g_y; });
    }
    static Outcome Multiply(Extended a, Extended b) {
        return Binary(a, b, [] { g_result = g_x * g_y; });
    }
    static Outcome Divide(Extended a, Extended b) {
        return Binary(a, b, [] { g_result = g_x / g_y; });
    }
    // glibc's fmaxl, called through a pointer: GCC would take the call as commutative.
    static Outcome Fmax(Extended a, Extended b) {
        return Binary(a, b, [] { g_result = g_fmaxl(g_x, g_y); });
    }
    static Outcome Sqrt(Extended a) {
        return Binary(a, a, [] { g_result = HardwareSqrtInstruction(g_x); });
    }
    static Outcome ToDouble(Extended a) {
        g_x = static_cast<long double>(a);
        const unsigned flags = RunHardware([] { g_double = static_cast<double>(g_x); });
        const double d = g_double;
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return {bits, 0, flags};
    }
    static Outcome FromDouble(std::uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        g_double = d;
        const unsigned flags = RunHardware([] { g_result = g_double; });
        return FromHardware(g_result, flags);
    }
    static Outcome ToInt64(Extended a) {
        g_x = static_cast<long double>(a);
        const unsigned flags = RunHardware([] { g_integer = static_cast<long long>(g_x); });
        return {static_cast<std::uint64_t>(g_integer), 0, flags};
    }
    static Outcome Llrint(Extended a) {
        g_x = static_cast<long double>(a);
        const unsigned flags = RunHardware([] { g_integer = std::llrint(g_x); });
        return {static_cast<std::uint64_t>(g_integer), 0, flags};
    }

  private:
    template <typename Body>
    static Outcome Binary(Extended a, Extended b, Body body) {
        g_x = static_cast<long double>(a);
        g_y = static_cast<long double>(b);
        const unsigned flags = RunHardware(body);
        return FromHardware(g_result, flags);
    }
};

// One operation of two operands on both sides.
struct BinaryOperation {
    const char* name;
    Outcome (*hardware)(Extended, Extended);
    Outcome (*software)(Extended, Extended);
};

inline void PrintTo(const BinaryOperation& op, std::ostream* out) {
    *out << op.name;
}

inline const BinaryOperation kArithmetic[] = {
    {"add", Hardware::Add, soft::Software::Add},
    {"subtract", Hardware::Subtract, soft::Software::Subtract},
    {"multiply", Hardware::Multiply, soft::Software::Multiply},
    {"divide", Hardware::Divide, soft::Software::Divide},
};

}  // namespace talvane::x87
