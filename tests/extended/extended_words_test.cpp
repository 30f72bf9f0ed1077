// The two-word arithmetic under Extended against the compiler's unsigned __int128: the portable
// 64 x 64 -> 128-bit product (which x86-64 and ARM64 builds replace by the hardware's, so that
// only this test runs it there), the shift with a sticky bit, the normalization and the
// 128-by-64-bit division.

#include "extended/extended_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#if defined(__SIZEOF_INT128__)

namespace talvane::extended_words {
namespace {

using u128 = unsigned __int128;

u128 Join(Wide x) {
    return (static_cast<u128>(x.hi) << 64) | x.lo;
}

// Values at the edges of the 32-bit halves, where partial products and carries meet.
std::vector<u64> EdgeWords() {
    std::vector<u64> words = {0,
                              1,
                              2,
                              0xffffffff,
                              0x100000000,
                              0x100000001,
                              0x7fffffffffffffff,
                              0x8000000000000000,
                              0x8000000000000001,
                              0xffffffff00000000,
                              0xffffffff80000000,
                              0x80000000ffffffff,
                              0xfffffffffffffffe,
                              0xffffffffffffffff};
    std::mt19937_64 rng(17);
    for (int i = 0; i < 40; ++i)
        words.push_back(rng());
    return words;
}

TEST(ExtendedWords, PortableProductEqualsTheFullProduct) {
    const std::vector<u64> words = EdgeWords();
    int failures = 0;
    for (const u64 a : words) {
        for (const u64 b : words) {
            if (Join(Multiply64Portable(a, b)) != static_cast<u128>(a) * b && ++failures <= 5)
                ADD_FAILURE() << std::hex << a << " * " << b;
        }
    }
    std::mt19937_64 rng(18);
    for (int i = 0; i < 200000; ++i) {
        const u64 a = rng();
        const u64 b = rng();
        if (Join(Multiply64Portable(a, b)) != static_cast<u128>(a) * b && ++failures <= 5)
            ADD_FAILURE() << std::hex << a << " * " << b;
    }
    EXPECT_EQ(failures, 0);
}

TEST(ExtendedWords, ShiftRightJamKeepsEveryLostBitInBitZero) {
    const std::vector<u64> words = EdgeWords();
    for (const u64 hi : words) {
        for (const u64 lo : {u64{0}, u64{1}, u64{0x8000000000000000}, u64{0x123456789abcdef1}}) {
            const u128 x = (static_cast<u128>(hi) << 64) | lo;
            for (int n = 0; n <= 130; ++n) {
                const u128 kept = n >= 128 ? 0 : x >> n;
                const bool lost = n >= 128 ? x != 0 : (kept << n) != x;
                EXPECT_EQ(Join(ShiftRightJam({hi, lo}, n)), kept | (lost ? 1 : 0))
                    << std::hex << hi << ":" << lo << " >> " << std::dec << n;
            }
        }
    }
}

TEST(ExtendedWords, NormalizeSetsTheTopBitAndCountsTheShift) {
    for (int position = 0; position < 128; ++position) {
        for (const u128 below : {u128{0}, u128{1}, ~u128{0}}) {
            const u128 top = static_cast<u128>(1) << position;
            const u128 x = top | (below & (top - 1));
            Wide w = {static_cast<u64>(x >> 64), static_cast<u64>(x)};
            const int shift = NormalizeWide(w);
            EXPECT_EQ(shift, 127 - position);
            EXPECT_TRUE(Join(w) == x << (127 - position)) << position;
        }
    }
}

TEST(ExtendedWords, DivisionGivesTheQuotientAndRemainder) {
    // Divisors with a small high digit and a large low one make the digit estimates of Knuth's
    // algorithm two too large (both corrections run), about every second quotient.
    std::mt19937_64 rng(19);
    int failures = 0;
    for (int i = 0; i < 200000; ++i) {
        u64 v = rng() | (u64{1} << 63);
        if (i % 2 == 0)
            v = (static_cast<u64>(0x80000000u + rng() % 4) << 32) | (0xffffffffu - rng() % 65536);
        const u64 u1 = rng() % v;  // the quotient fits in 64 bits
        const u64 u0 = i % 3 == 0 ? 0 : rng();
        u64 r;
        const u64 q = DivideNormalized(u1, u0, v, &r);
        const u128 n = (static_cast<u128>(u1) << 64) | u0;
        if ((q != static_cast<u64>(n / v) || r != static_cast<u64>(n % v)) && ++failures <= 5)
            ADD_FAILURE() << std::hex << u1 << ":" << u0 << " / " << v;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace talvane::extended_words

#endif
