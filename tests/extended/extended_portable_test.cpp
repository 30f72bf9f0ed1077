// The checks of Extended that need no x87: answers worked out by hand, the flags' interface,
// constants in constant expressions, and the digest of many random operations, which on x86-64
// equals the x87's (each of those results checked against the hardware there) and so tells on
// any other target that the type computes the x87's bits.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#if !defined(_LIBCPP_HAS_NO_THREADS)
#include <thread>
#endif

#include "extended/extended.h"
#include "extended/soft_operations.h"

#if defined(__x86_64__)
#include "extended/x87_oracle.h"
#endif

namespace talvane {
namespace {

using u64 = std::uint64_t;
using u16 = std::uint16_t;

constexpr u64 kTop = u64{1} << 63;

TEST(ArithmeticKnownAnswers, RoundsTheWorkedEdgeCases) {
    // A few of the edge table's cases with their answers worked out by hand, so that a fault
    // shared by the oracle and the type (a wrong test harness) cannot pass unseen.
    struct Case {
        Extended a;
        Extended b;
        char op;
        u64 significand;
        u16 signExponent;
        unsigned flags;
    };
    const Extended one = Extended::FromBits(kTop, 0x3fff);
    const Case cases[] = {
        // 1 + 2^-64 is a tie: stays at the even 1.
        {one, Extended::FromBits(kTop, 0x3fff - 64), '+', kTop, 0x3fff, kExtendedInexact},
        // (1 + 2^-63) + 2^-64 is a tie: up to the even 1 + 2^-62.
        {Extended::FromBits(kTop | 1, 0x3fff), Extended::FromBits(kTop, 0x3fff - 64), '+', kTop | 2,
         0x3fff, kExtendedInexact},
        // The product just below 2^-16382 rounds up to it: not tiny after rounding.
        {Extended::FromBits(kTop | (u64{1} << 30), 2),
         Extended::FromBits(0xffffffff80000000, 0x3ffd), '*', kTop, 0x0001, kExtendedInexact},
        // Half the smallest denormal: a tie, to zero, underflow.
        {Extended::FromBits(1, 0), Extended::FromBits(kTop, 0x3ffe), '*', 0, 0,
         kExtendedUnderflow | kExtendedInexact},
        // 1 / 0: infinity and division by zero.
        {one, Extended::FromBits(0, 0x8000), '/', kTop, 0xffff, kExtendedDivideByZero},
        // inf - inf: the real indefinite.
        {Extended::FromBits(kTop, 0x7fff), Extended::FromBits(kTop, 0x7fff), '-',
         0xc000000000000000, 0xffff, kExtendedInvalid},
        // The largest finite doubled: infinity, overflow and inexact.
        {Extended::FromBits(~u64{0}, 0x7ffe), Extended::FromBits(kTop, 0x4000), '*', kTop, 0x7fff,
         kExtendedOverflow | kExtendedInexact},
    };
    for (const Case& c : cases) {
        ClearExtendedFlags();
        Extended r;
        switch (c.op) {
            case '+':
                r = c.a + c.b;
                break;
            case '-':
                r = c.a - c.b;
                break;
            case '*':
                r = c.a * c.b;
                break;
            default:
                r = c.a / c.b;
                break;
        }
        EXPECT_EQ(soft::Hex(r), soft::Hex(c.significand, c.signExponent))
            << soft::Hex(c.a) << " " << c.op << " " << soft::Hex(c.b);
        EXPECT_EQ(ExtendedFlags(), c.flags)
            << soft::Hex(c.a) << " " << c.op << " " << soft::Hex(c.b);
    }
}

TEST(ToIntegerKnownAnswers, TheIndefiniteAndTheTies) {
    ClearExtendedFlags();
    EXPECT_EQ(static_cast<int>(Extended(3000000000.5)), INT_MIN);
    EXPECT_EQ(ExtendedFlags(), kExtendedInvalid);
    ClearExtendedFlags();
    EXPECT_EQ(static_cast<long long>(Extended(-2.75)), -2);
    EXPECT_EQ(ExtendedFlags(), kExtendedInexact);
    ClearExtendedFlags();
    EXPECT_EQ(static_cast<unsigned long long>(Extended(18446744073709549568.0)),
              18446744073709549568ULL);
    EXPECT_EQ(ExtendedFlags(), 0u);
    EXPECT_EQ(Llrint(Extended(2.5)), 2);
    EXPECT_EQ(Llrint(Extended(3.5)), 4);
    EXPECT_EQ(Llrint(Extended(-0.5)), 0);
    ClearExtendedFlags();
    EXPECT_EQ(Llrint(std::numeric_limits<Extended>::quiet_NaN()), LLONG_MIN);
    EXPECT_EQ(ExtendedFlags(), kExtendedInvalid);
}

TEST(ExtendedFlagsInterface, ClearingAMaskKeepsTheOtherFlagsAndRaisingAddsToThem) {
    ClearExtendedFlags();
    EXPECT_EQ(ExtendedFlags(), 0u);
    RaiseExtendedFlags(kExtendedInvalid | kExtendedInexact);
    ClearExtendedFlags(kExtendedInexact);
    EXPECT_EQ(ExtendedFlags(), static_cast<unsigned>(kExtendedInvalid));
    const Extended r = Extended(1) / Extended(0);
    EXPECT_TRUE(IsInf(r));
    EXPECT_EQ(ExtendedFlags(), kExtendedInvalid | kExtendedDivideByZero);
    // An exact operation clears nothing.
    (void)(Extended(1) + Extended(2));
    EXPECT_EQ(ExtendedFlags(), kExtendedInvalid | kExtendedDivideByZero);
    ClearExtendedFlags();
    EXPECT_EQ(ExtendedFlags(), 0u);
}

// (A single-threaded standard library, as WASI's, has no std::thread.)
#if !defined(_LIBCPP_HAS_NO_THREADS)
TEST(ExtendedFlagsInterface, EachThreadHasItsOwnFlags) {
    ClearExtendedFlags();
    RaiseExtendedFlags(kExtendedOverflow);
    unsigned seenByOther = 99;
    unsigned raisedByOther = 0;
    std::thread other([&] {
        seenByOther = ExtendedFlags();
        (void)(Extended(0) / Extended(0));
        raisedByOther = ExtendedFlags();
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(raisedByOther, static_cast<unsigned>(kExtendedInvalid));
    EXPECT_EQ(ExtendedFlags(), static_cast<unsigned>(kExtendedOverflow));
}
#endif

// Constants are built in constant expressions: from bits, doubles, floats and integers.
constexpr Extended kHalf = 0.5;
constexpr Extended kTenth = 0.1f;
constexpr Extended kMinusThree = -3;
constexpr Extended kBig = 0xffffffffffffffffULL;
constexpr Extended kDenormalDouble = 4.9406564584124654e-324;
constexpr Extended kPi = Extended::FromBits(0xc90fdaa22168c235, 0x4000);
static_assert(kHalf.Significand() == kTop && kHalf.SignExponent() == 0x3ffe);
static_assert(kTenth.Significand() == 0xcccccd0000000000 && kTenth.SignExponent() == 0x3ffb);
static_assert(kMinusThree.Significand() == 0xc000000000000000 &&
              kMinusThree.SignExponent() == 0xc000);
static_assert(kBig.Significand() == ~u64{0} && kBig.SignExponent() == 0x3fff + 63);
static_assert(kDenormalDouble.Significand() == kTop &&
              kDenormalDouble.SignExponent() == 0x3fff - 1074);
static_assert((-kPi).SignExponent() == 0xc000 && Fabs(-kPi).SignExponent() == 0x4000);
static_assert(SignBit(CopySign(kPi, kMinusThree)));

// The digest of soft::Digest(2024, 20000): 180,000 results of + - * / sqrt and the
// conversions, each with its flags, as the x87 gives them.
constexpr u64 kX87Digest = 0x81f4335d4953535c;

TEST(ExtendedDigest, EqualsTheX87sOnTheSameRandomOperations) {
    EXPECT_EQ(soft::Digest<soft::Software>(2024, 20000), kX87Digest);
#if defined(__x86_64__)
    EXPECT_EQ(soft::Digest<x87::Hardware>(2024, 20000), kX87Digest);
#endif
}

}  // namespace
}  // namespace talvane
