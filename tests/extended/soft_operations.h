#pragma once
// What the checks of Extended share on every target: a result as bits and flags, its text,
// random operands from a fixed seed, each operation run by Extended, and a digest of many such
// results. On x86-64, x87_oracle.h runs the same operations on the hardware.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "extended/extended.h"

namespace talvane::soft {

// A result's bits (an Extended's, or a double's or an integer's in significand) and the flags
// raised, as kExtended* bits.
struct Outcome {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    unsigned flags = 0;

    bool operator==(const Outcome&) const = default;
};

inline std::string Hex(std::uint64_t significand, std::uint16_t signExponent) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", signExponent,
                  static_cast<unsigned long long>(significand));
    return text;
}
inline std::string Hex(Extended x) {
    return Hex(x.Significand(), x.SignExponent());
}
inline std::string FlagText(unsigned flags) {
    std::string text;
    const char* names[] = {"invalid", "divbyzero", "overflow", "underflow", "inexact"};
    for (int i = 0; i < 5; ++i) {
        if ((flags & (1u << i)) != 0)
            text += (text.empty() ? "" : "|") + std::string(names[i]);
    }
    return text.empty() ? "none" : text;
}
inline std::string Describe(const Outcome& o) {
    return Hex(o.significand, o.signExponent) + " " + FlagText(o.flags);
}

inline Outcome FromSoftware(Extended x) {
    return {x.Significand(), x.SignExponent(), ExtendedFlags()};
}

// Each operation by Extended, from clear flags.
struct Software {
    static Outcome Add(Extended a, Extended b) {
        return Run([&] { return a + b; });
    }
    static Outcome Subtract(Extended a, Extended b) {
        return Run([&] { return a - b; });
    }
    static Outcome Multiply(Extended a, Extended b) {
        return Run([&] { return a * b; });
    }
    static Outcome Divide(Extended a, Extended b) {
        return Run([&] { return a / b; });
    }
    static Outcome Fmax(Extended a, Extended b) {
        return Run([&] { return talvane::Fmax(a, b); });
    }
    static Outcome Sqrt(Extended a) {
        return Run([&] { return talvane::Sqrt(a); });
    }
    static Outcome ToDouble(Extended a) {
        ClearExtendedFlags();
        const double d = static_cast<double>(a);
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return {bits, 0, ExtendedFlags()};
    }
    // From a double's bits (so that an SNaN reaches the conversion unchanged).
    static Outcome FromDouble(std::uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return Run([&] { return Extended(d); });
    }
    static Outcome ToInt64(Extended a) {
        ClearExtendedFlags();
        const long long v = static_cast<long long>(a);
        return {static_cast<std::uint64_t>(v), 0, ExtendedFlags()};
    }
    static Outcome Llrint(Extended a) {
        ClearExtendedFlags();
        const long long v = talvane::Llrint(a);
        return {static_cast<std::uint64_t>(v), 0, ExtendedFlags()};
    }

  private:
    template <typename F>
    static Outcome Run(F f) {
        ClearExtendedFlags();
        const Extended r = f();
        return FromSoftware(r);
    }
};

// Random operands from a fixed-seed std::mt19937_64, whose output the standard fixes, mapped
// by this code alone (not by a standard distribution, whose mapping differs between libraries),
// so that every target draws the same operands.
class OperandSource {
  public:
    explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t Next() { return rng_(); }
    // Uniform enough in [0, n) for a test: n is small.
    std::uint64_t Below(std::uint64_t n) { return rng_() % n; }

    // A canonical value of any class: mostly normals with a uniform exponent, with extra
    // weight on the exponents at the ends of the range and near 1, on denormals, zeros,
    // infinities and NaNs.
    Extended Any() {
        const std::uint64_t kind = Below(64);
        const std::uint16_t sign = (Next() & 1) != 0 ? 0x8000 : 0;
        if (kind == 0)
            return Extended::FromBits(0, sign);
        if (kind == 1)
            return Extended::FromBits(std::uint64_t{1} << 63, sign | 0x7fff);
        if (kind == 2 || kind == 3) {  // a NaN, quiet or signaling, never the infinity
            std::uint64_t payload = Next() & ((std::uint64_t{1} << 62) - 1);
            if (kind == 3 && payload == 0)
                payload = 1;
            const std::uint64_t quiet = kind == 2 ? std::uint64_t{1} << 62 : 0;
            return Extended::FromBits((std::uint64_t{1} << 63) | quiet | payload, sign | 0x7fff);
        }
        // Each draw in a statement of its own: the order in which a call's arguments are
        // evaluated differs between compilers, and every target must draw the same operands.
        const std::uint64_t bits = Significand();
        if (kind < 10)
            return Extended::FromBits(bits >> (1 + Below(63)), sign);  // may give 0
        const int exponent = Exponent();
        return Extended::FromBits(bits | (std::uint64_t{1} << 63),
                                  static_cast<std::uint16_t>(sign | exponent));
    }

    // A normal value with an exponent field within spread of center, for the conversions.
    Extended Near(int center, int spread) {
        const std::uint16_t sign = (Next() & 1) != 0 ? 0x8000 : 0;
        const int exponent = center - spread + static_cast<int>(Below(2 * spread + 1));
        const std::uint64_t bits = Significand();
        return Extended::FromBits(bits | (std::uint64_t{1} << 63),
                                  static_cast<std::uint16_t>(sign | exponent));
    }

    // A second operand for a: half the time independent; otherwise with an exponent within
    // 70 of a's and, often, a's significand with only its low bits changed, so that sums and
    // differences cancel and carry.
    Extended Partner(Extended a) {
        if ((Next() & 1) != 0)
            return Any();
        const int field = a.SignExponent() & 0x7fff;
        if (field == 0 || field == 0x7fff)
            return Any();
        const std::uint16_t sign = (Next() & 1) != 0 ? 0x8000 : 0;
        int exponent = field + static_cast<int>(Below(141)) - 70;
        if (exponent < 1)
            exponent = 1;
        if (exponent > 0x7ffe)
            exponent = 0x7ffe;
        std::uint64_t significand = Significand() | (std::uint64_t{1} << 63);
        if ((Next() & 1) != 0) {
            const int low = static_cast<int>(Below(64));
            const std::uint64_t mask = low == 0 ? 0 : (~std::uint64_t{0} >> (64 - low));
            significand = (a.Significand() & ~mask) | (Next() & mask);
            if ((Next() & 3) == 0)
                exponent = field;
        }
        return Extended::FromBits(significand, static_cast<std::uint16_t>(sign | exponent));
    }

  private:
    // Random significand bits, sometimes with long runs of zeros or ones at the bottom (the
    // patterns that reach rounding ties and carries).
    std::uint64_t Significand() {
        std::uint64_t bits = Next();
        const std::uint64_t pattern = Below(8);
        const int low = static_cast<int>(Below(64));
        const std::uint64_t mask = low == 0 ? 0 : (~std::uint64_t{0} >> (64 - low));
        if (pattern == 0)
            bits &= ~mask;
        else if (pattern == 1)
            bits |= mask;
        else if (pattern == 2)
            bits = (bits & ~mask) | (mask == 0 ? 0 : (std::uint64_t{1} << (low - 1)));
        return bits;
    }
    int Exponent() {
        const std::uint64_t where = Below(8);
        if (where == 0)
            return 1 + static_cast<int>(Below(80));
        if (where == 1)
            return 0x7ffe - static_cast<int>(Below(80));
        if (where == 2)
            return 16383 - 80 + static_cast<int>(Below(161));
        return 1 + static_cast<int>(Below(0x7ffe));
    }

    std::mt19937_64 rng_;
};

// The operations of Ops (Software, or the x87's) on `count` random operands each from
// OperandSource(seed), every result's bits and flags folded into one FNV-1a hash.
template <typename Ops>
std::uint64_t Digest(std::uint64_t seed, int count) {
    std::uint64_t hash = 0xcbf29ce484222325;
    const auto fold = [&](const Outcome& o) {
        for (const std::uint64_t part :
             {o.significand, std::uint64_t{o.signExponent}, std::uint64_t{o.flags}}) {
            hash ^= part;
            hash *= 0x100000001b3;
        }
    };
    OperandSource source(seed);
    for (int i = 0; i < count; ++i) {
        const Extended a = source.Any();
        const Extended b = source.Partner(a);
        fold(Ops::Add(a, b));
        fold(Ops::Subtract(a, b));
        fold(Ops::Multiply(a, b));
        fold(Ops::Divide(a, b));
        fold(Ops::Sqrt(a));
        fold(Ops::ToDouble((source.Next() & 1) != 0 ? a : source.Near(16383, 1100)));
        fold(Ops::FromDouble(source.Next()));
        const Extended integral = source.Near(16383 + 32, 34);
        fold(Ops::ToInt64(integral));
        fold(Ops::Llrint(integral));
    }
    return hash;
}

}  // namespace talvane::soft
