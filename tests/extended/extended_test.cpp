// Extended against the x87: every operation, on tables of edge operands and on random ones,
// compared bit for bit (NaN payloads and the signs of zeros included) with what the hardware
// long double gives, and its flags with the hardware's (std::fetestexcept). The hardware is the
// oracle on x86-64 only; elsewhere extended_portable_test.cpp's checks run alone.

#include "extended/extended.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__)

#include "extended/x87_oracle.h"

namespace talvane {
namespace {

using soft::Outcome;
using u64 = std::uint64_t;
using u16 = std::uint16_t;

constexpr u64 kTop = u64{1} << 63;

// The text of a call, made only when a difference is reported.
auto Call(const char* name, Extended a) {
    return [=] { return std::string(name) + "(" + soft::Hex(a) + ")"; };
}
auto Call(const char* name, Extended a, Extended b) {
    return [=] { return std::string(name) + "(" + soft::Hex(a) + ", " + soft::Hex(b) + ")"; };
}

// The comparison operators, the unsigned casts and std::trunc, floor and ceil are defined as the
// code GCC emits for them (fcomi for < <= > >=; its own sequences for the unsigned casts; frndint,
// which raises inexact): a Clang build of these tests compiles other code (fucomi, other
// sequences, calls to truncl and the like), so those tests compare only in a GCC build.
#if defined(__clang__)
constexpr bool kOracleIsGcc = false;
#else
constexpr bool kOracleIsGcc = true;
#endif
#define TALVANE_SKIP_UNLESS_GCC_ORACLE() \
    if (!kOracleIsGcc)                   \
    GTEST_SKIP() << "the oracle here is GCC's code for long double"

// Collects the differences of one test and reports the count with the first ten.
class Mismatches {
  public:
    // what() names the case; it is called only for a difference.
    template <typename What>
    void Check(const What& what, const Outcome& hardware, const Outcome& software) {
        ++compared_;
        if (hardware == software)
            return;
        if (++count_ <= 10)
            lines_ += Text(what) + ": x87 " + soft::Describe(hardware) + ", Extended " +
                      soft::Describe(software) + "\n";
    }
    void Report() const {
        EXPECT_GT(compared_, 0u);
        EXPECT_EQ(count_, 0u) << "of " << compared_ << " compared; the first:\n" << lines_;
    }

  private:
    static std::string Text(const std::string& what) { return what; }
    template <typename What>
    static std::string Text(const What& what) {
        return what();
    }

    std::size_t compared_ = 0;
    std::size_t count_ = 0;
    std::string lines_;
};

// The edge classes, each with both signs: zeros, denormals (smallest, largest, ones that tie
// when halved), the smallest normals and two numbers whose product rounds up into the normal
// range, ties of + and * (both parities), values whose sums with the largest finite round to
// it or overflow, infinities, quiet and signaling NaNs (two with the same significand once
// quieted).
std::vector<Extended> EdgeOperands() {
    const struct {
        u64 significand;
        u16 field;
    } magnitudes[] = {
        {0, 0},                           // zero
        {1, 0},                           // the smallest denormal
        {3, 0},                           // 3 of them: halved, a tie that rounds up
        {0x4000000000000001, 0},          // a denormal with its low bit set
        {kTop - 1, 0},                    // the largest denormal
        {kTop, 1},                        // the smallest normal, 2^-16382
        {kTop | 1, 1},                    // its successor
        {kTop | (u64{1} << 30), 2},       // 2^-16381 (1 + 2^-33) ...
        {0xffffffff80000000, 0x3ffd},     // ... times (1 - 2^-33) / 2 rounds up to 2^-16382
        {kTop, 0x3ffe},                   // 0.5
        {0xc000000000000000, 0x3ffe},     // 0.75
        {kTop, 0x3fff},                   // 1
        {kTop | 1, 0x3fff},               // 1 + 2^-63
        {kTop | (u64{1} << 31), 0x3fff},  // 1 + 2^-32: its square is a tie that stays
        {0xc000000000000000, 0x3fff},     // 1.5
        {~u64{0} - 1, 0x3fff},            // 2 - 2^-62: times 1.5 a tie rounding down
        {~u64{0} - 5, 0x3fff},            // 2 - 6 * 2^-63: times 1.5 a tie rounding up
        {~u64{0}, 0x3fff},                // 2 - 2^-63
        {0xb504f333f9de6484, 0x3fff},     // sqrt(2), rounded
        {kTop, 0x4000},                   // 2
        {kTop, 0x3fff - 64},              // 2^-64: 1 + 2^-64 is a tie
        {kTop, 0x3fff + 63},              // 2^63
        {kTop, 0x3fff + 64},              // 2^64
        {kTop, 0x3fff + 16318},           // 2^16318: max + it rounds to max
        {kTop, 0x3fff + 16319},           // 2^16319: max + it is a tie, up to infinity
        {kTop, 0x7ffe},                   // 2^16383
        {~u64{0} - 1, 0x7ffe},            // the largest finite but one
        {~u64{0}, 0x7ffe},                // the largest finite
        {0xf800000000000000, 0x3ffe},     // 31/32, times ...
        {0x8421084210842108, 0x0001},     // ... (32/31)(1 - 2^-65) 2^-16382: a tie, up to 2^-16382
        {kTop, 0x7fff},                   // infinity
        {0xc000000000000000, 0x7fff},     // the default QNaN
        {0xc000000000000001, 0x7fff},     // a QNaN with a payload ...
        {0x8000000000000001, 0x7fff},     // ... and an SNaN that quiets to it
        {0xa000000000000000, 0x7fff},     // an SNaN
        {0xffffffffffffffff, 0x7fff},     // the QNaN with the largest payload
    };
    std::vector<Extended> operands;
    for (const auto& m : magnitudes) {
        operands.push_back(Extended::FromBits(m.significand, m.field));
        operands.push_back(Extended::FromBits(m.significand, static_cast<u16>(m.field | 0x8000)));
    }
    return operands;
}

// ---------------------------------------------------------------------------------------------
// + - * /

class ArithmeticAgainstX87 : public ::testing::TestWithParam<x87::BinaryOperation> {};

TEST_P(ArithmeticAgainstX87, EveryPairOfEdgeOperands) {
    const x87::BinaryOperation& op = GetParam();
    Mismatches mismatches;
    const std::vector<Extended> operands = EdgeOperands();
    for (const Extended a : operands) {
        for (const Extended b : operands) {
            mismatches.Check(Call(op.name, a, b), op.hardware(a, b), op.software(a, b));
        }
    }
    mismatches.Report();
}

TEST_P(ArithmeticAgainstX87, RandomOperands) {
    const x87::BinaryOperation& op = GetParam();
    Mismatches mismatches;
    soft::OperandSource source(20240611);
    for (int i = 0; i < 100000; ++i) {
        const Extended a = source.Any();
        const Extended b = source.Partner(a);
        mismatches.Check(Call(op.name, a, b), op.hardware(a, b), op.software(a, b));
    }
    mismatches.Report();
}

INSTANTIATE_TEST_SUITE_P(Operations, ArithmeticAgainstX87, ::testing::ValuesIn(x87::kArithmetic),
                         [](const auto& info) { return std::string(info.param.name); });

// The encodings no operation produces, as the header describes them: an unnormal, a
// pseudo-zero, a pseudo-infinity and a pseudo-NaN are invalid operands (the real indefinite),
// a pseudo-denormal is the denormal of the same value; alone and with 1, 0 and NaNs, either way
// round.
TEST(NonCanonicalAgainstX87, ArithmeticSqrtAndConversions) {
    Mismatches mismatches;
    const Extended encodings[] = {
        Extended::FromBits(0x4000000000000000, 0x3fff),  // unnormal
        Extended::FromBits(0, 0x3fff),                   // pseudo-zero
        Extended::FromBits(0, 0x7fff),                   // pseudo-infinity
        Extended::FromBits(0x4000000000000001, 0x7fff),  // pseudo-NaN
        Extended::FromBits(0x8000000000000001, 0x0000),  // pseudo-denormal
        Extended::FromBits(0xc000000000000000, 0x8000),  // pseudo-denormal, negative
    };
    const Extended others[] = {Extended(1.0), Extended(0.0),
                               std::numeric_limits<Extended>::quiet_NaN(),
                               std::numeric_limits<Extended>::signaling_NaN()};
    for (const Extended a : encodings) {
        for (const Extended b : others) {
            for (const x87::BinaryOperation& op : x87::kArithmetic) {
                mismatches.Check(Call(op.name, a, b), op.hardware(a, b), op.software(a, b));
                mismatches.Check(Call(op.name, b, a), op.hardware(b, a), op.software(b, a));
            }
        }
        mismatches.Check(Call("sqrt", a), x87::Hardware::Sqrt(a), soft::Software::Sqrt(a));
        mismatches.Check(Call("double", a), x87::Hardware::ToDouble(a),
                         soft::Software::ToDouble(a));
        mismatches.Check(Call("int64", a), x87::Hardware::ToInt64(a), soft::Software::ToInt64(a));
    }
    mismatches.Report();
}

// ---------------------------------------------------------------------------------------------
// Square root

TEST(SqrtAgainstX87, EdgeAndRandomOperands) {
    Mismatches mismatches;
    for (const Extended a : EdgeOperands())
        mismatches.Check(Call("sqrt", a), x87::Hardware::Sqrt(a), soft::Software::Sqrt(a));
    soft::OperandSource source(7);
    for (int i = 0; i < 100000; ++i) {
        const Extended a = i % 4 == 0 ? source.Any() : Fabs(source.Any());
        mismatches.Check(Call("sqrt", a), x87::Hardware::Sqrt(a), soft::Software::Sqrt(a));
    }
    // Perfect squares: exact roots, no flag.
    std::vector<Extended> operands;
    for (u64 k = 1; k < 2000; ++k)
        operands.push_back(Extended(static_cast<unsigned long long>(k * k * 977 * 977)));
    // Radicands just below a perfect square, whose roots lie within 2^-34 of an integer (at the
    // significand's last place): 1 + j 2^-62 = ((2^63 + j)^2 - j^2) / 2^126, and the same below
    // 4 with an odd exponent, (2^64 - j)^2 - j^2 = 2^64 (2^64 - 2j).
    for (u64 j = 1; j <= 3000; ++j) {
        operands.push_back(Extended::FromBits(kTop + 2 * j, 0x3fff));
        operands.push_back(Extended::FromBits(0 - 2 * j, 0x4000));
    }
    for (const Extended a : operands)
        mismatches.Check(Call("sqrt", a), x87::Hardware::Sqrt(a), soft::Software::Sqrt(a));
    mismatches.Report();
}

// ---------------------------------------------------------------------------------------------
// Comparisons: the operators (GCC's fcomi/fucomi) and the quiet predicates.

struct ComparisonOperation {
    const char* name;
    bool (*hardware)();
    bool (*software)(Extended, Extended);
};

#define TALVANE_COMPARISON(NAME, HW, SW)                                 \
    ComparisonOperation {                                                \
        NAME, [] { return static_cast<bool>(HW); },                      \
            [](Extended a, Extended b) { return static_cast<bool>(SW); } \
    }

const ComparisonOperation kComparisons[] = {
    TALVANE_COMPARISON("==", x87::g_x == x87::g_y, a == b),
    TALVANE_COMPARISON("!=", x87::g_x != x87::g_y, a != b),
    TALVANE_COMPARISON("<", x87::g_x < x87::g_y, a < b),
    TALVANE_COMPARISON("<=", x87::g_x <= x87::g_y, a <= b),
    TALVANE_COMPARISON(">", x87::g_x > x87::g_y, a > b),
    TALVANE_COMPARISON(">=", x87::g_x >= x87::g_y, a >= b),
    TALVANE_COMPARISON("isless", std::isless(x87::g_x, x87::g_y), IsLess(a, b)),
    TALVANE_COMPARISON("islessequal", std::islessequal(x87::g_x, x87::g_y), IsLessEqual(a, b)),
    TALVANE_COMPARISON("isgreater", std::isgreater(x87::g_x, x87::g_y), IsGreater(a, b)),
    TALVANE_COMPARISON("isgreaterequal", std::isgreaterequal(x87::g_x, x87::g_y),
                       IsGreaterEqual(a, b)),
    TALVANE_COMPARISON("isunordered", std::isunordered(x87::g_x, x87::g_y), IsUnordered(a, b)),
};
#undef TALVANE_COMPARISON

TEST(ComparisonAgainstX87, EveryPairOfEdgeOperandsAndRandomOnes) {
    TALVANE_SKIP_UNLESS_GCC_ORACLE();
    Mismatches mismatches;
    std::vector<Extended> operands = EdgeOperands();
    soft::OperandSource source(99);
    std::vector<std::pair<Extended, Extended>> pairs;
    for (const Extended a : operands) {
        for (const Extended b : operands)
            pairs.emplace_back(a, b);
    }
    for (int i = 0; i < 20000; ++i) {
        const Extended a = source.Any();
        pairs.emplace_back(a, source.Partner(a));
    }
    for (const ComparisonOperation& op : kComparisons) {
        for (const auto& [a, b] : pairs) {
            x87::g_x = static_cast<long double>(a);
            x87::g_y = static_cast<long double>(b);
            bool hardwareResult = false;
            const unsigned hardwareFlags =
                x87::RunHardware([&] { hardwareResult = op.hardware(); });
            ClearExtendedFlags();
            const bool softwareResult = op.software(a, b);
            mismatches.Check(Call(op.name, a, b), {hardwareResult, 0, hardwareFlags},
                             {softwareResult, 0, ExtendedFlags()});
        }
    }
    mismatches.Report();
}

// Operands at the edges of the inline paths of + - * and the comparisons (normal operands with
// a normal result, a sum's exponents less than 64 apart, a difference that keeps a non-zero high
// word) and just past them: exponent fields 63, 64 and 65 apart and 0 or 1 apart with close
// significands (cancellations down to zero), sums and products whose exponent lands at 0, 1,
// 2, 0x7ffd, 0x7ffe or 0x7fff before or after rounding (a carry out of an all-ones
// significand), significands that tie; every sign pair, both orders.
std::vector<std::pair<Extended, Extended>> InlinePathEdgePairs() {
    const u64 significands[] = {kTop,      kTop | 1, ~u64{0},       ~u64{0} - 1,
                                kTop | 3,  0xc000000000000000, 0xffffffff00000000,
                                0x8000000100000000, 0xb504f333f9de6484};
    // (field of a, field of b): a sum's distances and edges, then a product's, whose result
    // field is about a + b - 16383 (+1).
    const std::pair<int, int> fields[] = {
        {16383, 16383},      {16383, 16382},      {16383, 16383 - 62}, {16383, 16383 - 63},
        {16383, 16383 - 64}, {16383, 16383 - 65}, {16383, 16383 - 66}, {1, 1},
        {2, 1},              {2, 2},              {3, 1},              {1, 1 + 63},
        {0x7ffd, 0x7ffd},    {0x7ffe, 0x7ffe},    {0x7ffe, 0x7ffd},    {0x7ffc, 0x7ffc},
        {0x7ffe, 0x7ffe - 64}, {16383, 1},         {16382, 1},          {16384, 1},
        {16383, 2},          {16383 - 1, 2},      {16383, 0x7ffe},     {16384, 0x7ffe},
        {16382, 0x7ffe},     {16383, 0x7ffd},     {0x3fff + 8191, 0x3fff + 8191},
        {0x3fff - 8191, 0x3fff - 8191},            {0x3fff - 8192, 0x3fff - 8191}};
    std::vector<std::pair<Extended, Extended>> pairs;
    for (const auto& [fa, fb] : fields) {
        for (const u64 ma : significands) {
            for (const u64 mb : significands) {
                for (const u16 signs : {0, 1, 2, 3}) {
                    const Extended a =
                        Extended::FromBits(ma, static_cast<u16>(fa | ((signs & 1) << 15)));
                    const Extended b =
                        Extended::FromBits(mb, static_cast<u16>(fb | ((signs & 2) << 14)));
                    pairs.emplace_back(a, b);
                    pairs.emplace_back(b, a);
                }
            }
        }
    }
    // Neighbours whose difference cancels to a few bits, to one or to zero.
    for (const u64 m : significands) {
        for (const u64 step : {u64{0}, u64{1}, u64{2}}) {
            pairs.emplace_back(Extended::FromBits(m, 16383), Extended::FromBits(m - step, 16383));
            pairs.emplace_back(Extended::FromBits(m, 2), Extended::FromBits(m - step, 2));
        }
        pairs.emplace_back(Extended::FromBits(kTop, 16384), Extended::FromBits(m, 16383));
        pairs.emplace_back(Extended::FromBits(kTop, 2), Extended::FromBits(m, 1));
    }
    return pairs;
}

TEST(InlinePathsAgainstX87, EdgesOfTheNormalOperandPaths) {
    Mismatches mismatches;
    const std::vector<std::pair<Extended, Extended>> pairs = InlinePathEdgePairs();
    for (const x87::BinaryOperation& op : x87::kArithmetic) {
        for (const auto& [a, b] : pairs)
            mismatches.Check(Call(op.name, a, b), op.hardware(a, b), op.software(a, b));
    }
    if (kOracleIsGcc) {
        for (const ComparisonOperation& op : kComparisons) {
            for (const auto& [a, b] : pairs) {
                x87::g_x = static_cast<long double>(a);
                x87::g_y = static_cast<long double>(b);
                bool hardwareResult = false;
                const unsigned hardwareFlags =
                    x87::RunHardware([&] { hardwareResult = op.hardware(); });
                ClearExtendedFlags();
                const bool softwareResult = op.software(a, b);
                mismatches.Check(Call(op.name, a, b), {hardwareResult, 0, hardwareFlags},
                                 {softwareResult, 0, ExtendedFlags()});
            }
        }
    }
    mismatches.Report();
}

// ---------------------------------------------------------------------------------------------
// Conversions between Extended and double or float

// Significands and exponent fields around a binary format's smallest normal, its denormals
// and its largest finite, where rounding meets the edges of the format.
std::vector<Extended> BinaryEdgeOperands(int fractionBits, int bias) {
    const int minNormal = 16383 - (bias - 1);
    const int maxField = 16383 + bias;
    const int fields[] = {minNormal + 1,
                          minNormal,
                          minNormal - 1,
                          minNormal - 2,
                          minNormal - fractionBits + 1,
                          minNormal - fractionBits,
                          minNormal - fractionBits - 1,
                          minNormal - fractionBits - 2,
                          minNormal - 80,
                          16383,
                          maxField - 1,
                          maxField,
                          maxField + 1};
    const u64 keptOnes = ~u64{0} << (63 - fractionBits);  // fractionBits + 1 ones, then zeros
    const u64 half = u64{1} << (62 - fractionBits);       // half an ulp of the target
    const u64 significands[] = {kTop,
                                kTop | 1,
                                kTop | half,            // tie, even: down
                                kTop | (3 * half),      // tie, odd: up
                                kTop | half | 1,        // above the tie
                                keptOnes,               // the format's largest
                                keptOnes | half,        // tie, odd: carry out
                                keptOnes | (half - 1),  // just below that tie
                                ~u64{0},                // rounds up, carrying out
                                0xc000000000000000};
    std::vector<Extended> operands;
    for (const int field : fields) {
        for (const u64 significand : significands) {
            operands.push_back(Extended::FromBits(significand, static_cast<u16>(field)));
            operands.push_back(Extended::FromBits(significand, static_cast<u16>(field | 0x8000)));
        }
    }
    return operands;
}

Outcome HardwareToFloat(Extended a) {
    x87::g_x = static_cast<long double>(a);
    const unsigned flags = x87::RunHardware([] { x87::g_float = static_cast<float>(x87::g_x); });
    const float f = x87::g_float;
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return {bits, 0, flags};
}

Outcome SoftwareToFloat(Extended a) {
    ClearExtendedFlags();
    const float f = static_cast<float>(a);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return {bits, 0, ExtendedFlags()};
}

TEST(ToDoubleAgainstX87, EdgeAndRandomOperands) {
    Mismatches mismatches;
    std::vector<Extended> operands = EdgeOperands();
    const std::vector<Extended> edges = BinaryEdgeOperands(52, 1023);
    operands.insert(operands.end(), edges.begin(), edges.end());
    soft::OperandSource source(3);
    for (int i = 0; i < 100000; ++i)
        operands.push_back(i % 2 == 0 ? source.Any() : source.Near(16383, 1100));
    for (const Extended a : operands) {
        mismatches.Check(Call("double", a), x87::Hardware::ToDouble(a),
                         soft::Software::ToDouble(a));
    }
    mismatches.Report();
}

TEST(ToFloatAgainstX87, EdgeAndRandomOperands) {
    Mismatches mismatches;
    std::vector<Extended> operands = EdgeOperands();
    const std::vector<Extended> edges = BinaryEdgeOperands(23, 127);
    operands.insert(operands.end(), edges.begin(), edges.end());
    soft::OperandSource source(4);
    for (int i = 0; i < 50000; ++i)
        operands.push_back(i % 2 == 0 ? source.Any() : source.Near(16383, 170));
    for (const Extended a : operands)
        mismatches.Check(Call("float", a), HardwareToFloat(a), SoftwareToFloat(a));
    mismatches.Report();
}

TEST(FromDoubleAgainstX87, EveryClassAndRandomBits) {
    Mismatches mismatches;
    std::vector<u64> doubles = {
        0x0000000000000000, 0x0000000000000001, 0x0000000000000003, 0x000fffffffffffff,
        0x0008000000000000, 0x0010000000000000, 0x3ff0000000000000, 0x3fb999999999999a,
        0x7fefffffffffffff, 0x7ff0000000000000, 0x7ff8000000000000, 0x7ff8000000000001,
        0x7fffffffffffffff, 0x7ff0000000000001, 0x7ff4000000000000, 0x7ff7ffffffffffff};
    const std::size_t listed = doubles.size();
    for (std::size_t i = 0; i < listed; ++i)
        doubles.push_back(doubles[i] | kTop);
    soft::OperandSource source(5);
    for (int i = 0; i < 100000; ++i) {
        u64 bits = source.Next();
        if (i % 4 == 0)  // an exponent field of all ones or zeros: NaNs, infinities, denormals
            bits = (bits & ~(u64{0x7ff} << 52)) | ((i % 8 == 0) ? u64{0x7ff} << 52 : 0);
        doubles.push_back(bits);
    }
    for (const u64 bits : doubles) {
        mismatches.Check([bits] { return "from double " + soft::Hex(bits, 0); },
                         x87::Hardware::FromDouble(bits), soft::Software::FromDouble(bits));
    }
    mismatches.Report();
}

TEST(FromFloatAgainstX87, EveryClassAndRandomBits) {
    Mismatches mismatches;
    std::vector<std::uint32_t> floats = {0x00000000, 0x00000001, 0x007fffff, 0x00800000,
                                         0x3f800000, 0x7f7fffff, 0x7f800000, 0x7fc00000,
                                         0x7fc00001, 0x7fffffff, 0x7f800001, 0x7fa00000};
    const std::size_t listed = floats.size();
    for (std::size_t i = 0; i < listed; ++i)
        floats.push_back(floats[i] | 0x80000000u);
    soft::OperandSource source(6);
    for (int i = 0; i < 20000; ++i)
        floats.push_back(static_cast<std::uint32_t>(source.Next()) |
                         (i % 4 == 0 ? 0x7f800000u : 0));
    for (const std::uint32_t bits : floats) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        x87::g_float = f;
        const unsigned flags = x87::RunHardware([] { x87::g_result = x87::g_float; });
        const Outcome hardware = x87::FromHardware(x87::g_result, flags);
        ClearExtendedFlags();
        const Extended converted = f;
        mismatches.Check("from float " + soft::Hex(bits, 0), hardware,
                         soft::FromSoftware(converted));
    }
    mismatches.Report();
}

// ---------------------------------------------------------------------------------------------
// Conversions from and to the integer types

template <typename T>
void CheckFromInteger(Mismatches& mismatches, T value) {
    const volatile T source = value;  // not folded: fild (and GCC's 2^64 fix for unsigned)
    const long double hardware = source;
    ClearExtendedFlags();
    const Extended software = value;
    mismatches.Check("from integer " + std::to_string(value), x87::FromHardware(hardware, 0),
                     soft::FromSoftware(software));
}

TEST(FromIntegerAgainstX87, TheExtremesOfEachType) {
    Mismatches mismatches;
    for (const int v : {INT_MIN, INT_MIN + 1, -1, 0, 1, 12345, INT_MAX})
        CheckFromInteger(mismatches, v);
    // ±(2^53 + 1) where long has 64 bits: not exact in a double (a 32-bit long, as on Windows,
    // gives ±(2^21 + 1)).
    const long beyondDouble = (LONG_MAX >> 10) + 2;
    for (const long v : {LONG_MIN, -beyondDouble, -1L, 0L, beyondDouble, LONG_MAX})
        CheckFromInteger(mismatches, v);
    for (const long long v : {LLONG_MIN, LLONG_MIN + 1, -3LL, 0LL, LLONG_MAX - 1, LLONG_MAX})
        CheckFromInteger(mismatches, v);
    for (const unsigned v : {0u, 1u, 0x80000000u, UINT_MAX})
        CheckFromInteger(mismatches, v);
    for (const unsigned long v : {0UL, ULONG_MAX / 2 + 1, ULONG_MAX})
        CheckFromInteger(mismatches, v);
    for (const unsigned long long v :
         {0ULL, 1ULL, (1ULL << 63) - 1, 1ULL << 63, (1ULL << 63) + 1, ULLONG_MAX - 1, ULLONG_MAX})
        CheckFromInteger(mismatches, v);
    mismatches.Report();
}

// Integers and the values around them where the casts and llrint change behaviour: the edges
// of the 32- and 64-bit ranges, halves, and what lies beyond.
std::vector<Extended> IntegerEdgeOperands() {
    std::vector<Extended> operands = EdgeOperands();
    const long double magnitudes[] = {0.25L,
                                      0.5L,
                                      0.75L,
                                      1.5L,
                                      2.5L,
                                      3.5L,
                                      2147483646.5L,
                                      2147483647.0L,
                                      2147483647.5L,
                                      2147483648.0L,
                                      2147483648.5L,
                                      2147483649.0L,
                                      4294967295.0L,
                                      4294967295.5L,
                                      4294967296.0L,
                                      3000000000.5L,
                                      4611686018427387904.5L,    // 2^62 + 1/2
                                      9223372036854775807.0L,    // 2^63 - 1
                                      0x1.fffffffffffffffep62L,  // 2^63 - 1/2
                                      9223372036854775808.0L,    // 2^63
                                      9223372036854775809.0L,    // 2^63 + 1
                                      18446744073709551615.0L,   // 2^64 - 1
                                      18446744073709551616.0L,   // 2^64
                                      0x1.0000000000000002p64L,  // 2^64 + 2
                                      0x1p65L,
                                      0x1.0000000000000002p128L,  // 2^64 - 2^63 rounds here
                                      0x1p200L};
    for (const long double m : magnitudes) {
        operands.push_back(Extended(m));
        operands.push_back(Extended(-m));
    }
    return operands;
}

struct IntegerConversion {
    const char* name;
    void (*hardware)();  // from x87::g_x to x87::g_integer or x87::g_unsigned
    u64 (*software)(Extended);
};

const IntegerConversion kIntegerConversions[] = {
    {"int", [] { x87::g_integer = static_cast<int>(x87::g_x); },
     [](Extended a) { return static_cast<u64>(static_cast<long long>(static_cast<int>(a))); }},
    {"long", [] { x87::g_integer = static_cast<long>(x87::g_x); },
     [](Extended a) { return static_cast<u64>(static_cast<long>(a)); }},
    {"long long", [] { x87::g_integer = static_cast<long long>(x87::g_x); },
     [](Extended a) { return static_cast<u64>(static_cast<long long>(a)); }},
    {"std::int32_t", [] { x87::g_integer = static_cast<std::int32_t>(x87::g_x); },
     [](Extended a) {
         return static_cast<u64>(static_cast<long long>(static_cast<std::int32_t>(a)));
     }},
    {"std::int64_t", [] { x87::g_integer = static_cast<std::int64_t>(x87::g_x); },
     [](Extended a) { return static_cast<u64>(static_cast<std::int64_t>(a)); }},
    {"unsigned", [] { x87::g_unsigned = static_cast<unsigned>(x87::g_x); },
     [](Extended a) { return static_cast<u64>(static_cast<unsigned>(a)); }},
    {"unsigned long", [] { x87::g_unsigned = static_cast<unsigned long>(x87::g_x); },
     [](Extended a) { return static_cast<u64>(static_cast<unsigned long>(a)); }},
    {"unsigned long long", [] { x87::g_unsigned = static_cast<unsigned long long>(x87::g_x); },
     [](Extended a) { return static_cast<u64>(static_cast<unsigned long long>(a)); }},
    {"std::uint64_t", [] { x87::g_unsigned = static_cast<std::uint64_t>(x87::g_x); },
     [](Extended a) { return static_cast<u64>(static_cast<std::uint64_t>(a)); }},
    {"llrint", [] { x87::g_integer = std::llrint(x87::g_x); },
     [](Extended a) { return static_cast<u64>(Llrint(a)); }},
};

TEST(ToIntegerAgainstX87, EdgesOfEveryRangeAndRandomValues) {
    TALVANE_SKIP_UNLESS_GCC_ORACLE();
    Mismatches mismatches;
    std::vector<Extended> operands = IntegerEdgeOperands();
    soft::OperandSource source(8);
    for (int i = 0; i < 30000; ++i)
        operands.push_back(source.Near(16383 + 32, 34));  // |x| from 2^-2 to 2^66
    for (const IntegerConversion& conversion : kIntegerConversions) {
        for (const Extended a : operands) {
            x87::g_x = static_cast<long double>(a);
            x87::g_integer = 0;
            x87::g_unsigned = 0;
            const unsigned flags = x87::RunHardware(conversion.hardware);
            const u64 hardware =
                static_cast<u64>(x87::g_integer) | static_cast<u64>(x87::g_unsigned);
            ClearExtendedFlags();
            const u64 software = conversion.software(a);
            mismatches.Check(Call(conversion.name, a), {hardware, 0, flags},
                             {software, 0, ExtendedFlags()});
        }
    }
    mismatches.Report();
}

// ---------------------------------------------------------------------------------------------
// Trunc, Floor, Ceil, Frexp, Ldexp, Fmax and the bit functions

struct UnaryFunction {
    const char* name;
    void (*hardware)();  // from x87::g_x to x87::g_result
    Extended (*software)(Extended);
};

const UnaryFunction kUnaryFunctions[] = {
    {"trunc", [] { x87::g_result = std::trunc(x87::g_x); }, Trunc},
    {"floor", [] { x87::g_result = std::floor(x87::g_x); }, Floor},
    {"ceil", [] { x87::g_result = std::ceil(x87::g_x); }, Ceil},
    {"fabs", [] { x87::g_result = std::fabs(x87::g_x); }, [](Extended a) { return Fabs(a); }},
    {"negate", [] { x87::g_result = -x87::g_x; }, [](Extended a) { return -a; }},
};

TEST(UnaryFunctionsAgainstX87, EdgeAndRandomOperands) {
    TALVANE_SKIP_UNLESS_GCC_ORACLE();
    Mismatches mismatches;
    std::vector<Extended> operands = IntegerEdgeOperands();
    soft::OperandSource source(10);
    for (int i = 0; i < 30000; ++i)
        operands.push_back(i % 3 == 0 ? source.Any() : source.Near(16383 + 30, 34));
    for (const UnaryFunction& function : kUnaryFunctions) {
        for (const Extended a : operands) {
            x87::g_x = static_cast<long double>(a);
            const unsigned flags = x87::RunHardware(function.hardware);
            ClearExtendedFlags();
            const Extended software = function.software(a);
            mismatches.Check(Call(function.name, a), x87::FromHardware(x87::g_result, flags),
                             soft::FromSoftware(software));
        }
    }
    mismatches.Report();
}

struct Predicate {
    const char* name;
    bool (*hardware)();  // of x87::g_x
    bool (*software)(Extended);
};

const Predicate kPredicates[] = {
    {"isnan", [] { return static_cast<bool>(std::isnan(x87::g_x)); }, IsNan},
    {"isinf", [] { return static_cast<bool>(std::isinf(x87::g_x)); }, IsInf},
    {"isfinite", [] { return static_cast<bool>(std::isfinite(x87::g_x)); }, IsFinite},
    {"signbit", [] { return static_cast<bool>(std::signbit(x87::g_x)); },
     [](Extended a) { return SignBit(a); }},
};

TEST(PredicatesAgainstX87, EdgeOperands) {
    Mismatches mismatches;
    for (const Predicate& predicate : kPredicates) {
        for (const Extended a : EdgeOperands()) {
            x87::g_x = static_cast<long double>(a);
            bool hardware = false;
            const unsigned flags = x87::RunHardware([&] { hardware = predicate.hardware(); });
            ClearExtendedFlags();
            const bool software = predicate.software(a);
            mismatches.Check(Call(predicate.name, a), {hardware, 0, flags},
                             {software, 0, ExtendedFlags()});
        }
    }
    mismatches.Report();
}

// frexp, ldexp and fmax are the C library's functions, and Extended's follow glibc's. MinGW's
// own frexpl and ldexpl return a signalling NaN as it came, without quieting it or raising
// invalid, and its fmaxl returns the other operand of a signalling NaN, and the first of two
// NaNs or of +0 and -0 (glibc: the second). So under MinGW those operands are left out of these
// comparisons; every other operand is compared as on Linux.
#if defined(_WIN32)
constexpr bool kLibraryIsGlibc = false;
#else
constexpr bool kLibraryIsGlibc = true;
#endif

bool IsSignalingNan(Extended a) {
    const bool allOnes = (a.SignExponent() & 0x7FFF) == 0x7FFF;
    const u64 significand = a.Significand();
    return allOnes && (significand & (u64{1} << 62)) == 0 && (significand << 1) != 0;
}

bool LibraryAgrees(Extended a) {
    return kLibraryIsGlibc || !IsSignalingNan(a);
}

bool LibraryAgreesOnFmax(Extended a, Extended b) {
    const bool zeros = a == Extended(0.0) && b == Extended(0.0);
    const bool nans = a != a && b != b;
    return kLibraryIsGlibc || (!IsSignalingNan(a) && !IsSignalingNan(b) && !zeros && !nans);
}

TEST(BinaryFunctionsAgainstX87, FmaxAndCopySignOnEveryPairOfEdgeOperands) {
    Mismatches mismatches;
    const std::vector<Extended> operands = EdgeOperands();
    for (const Extended a : operands) {
        for (const Extended b : operands) {
            const std::string args = "(" + soft::Hex(a) + ", " + soft::Hex(b) + ")";
            if (LibraryAgreesOnFmax(a, b)) {
                mismatches.Check("fmax" + args, x87::Hardware::Fmax(a, b),
                                 soft::Software::Fmax(a, b));
            }
            x87::g_x = static_cast<long double>(a);
            x87::g_y = static_cast<long double>(b);
            const unsigned flags =
                x87::RunHardware([] { x87::g_result = std::copysign(x87::g_x, x87::g_y); });
            ClearExtendedFlags();
            const Extended software = CopySign(a, b);
            mismatches.Check("copysign" + args, x87::FromHardware(x87::g_result, flags),
                             soft::FromSoftware(software));
        }
    }
    mismatches.Report();
}

TEST(FrexpAgainstX87, EdgeAndRandomOperands) {
    Mismatches mismatches;
    std::vector<Extended> operands = EdgeOperands();
    soft::OperandSource source(11);
    for (int i = 0; i < 20000; ++i)
        operands.push_back(source.Any());
    for (const Extended a : operands) {
        if (!LibraryAgrees(a))
            continue;
        x87::g_x = static_cast<long double>(a);
        int hardwareExponent = 12345;
        const unsigned flags =
            x87::RunHardware([&] { x87::g_result = std::frexp(x87::g_x, &hardwareExponent); });
        const Outcome hardware = x87::FromHardware(x87::g_result, flags);
        int softwareExponent = 54321;
        ClearExtendedFlags();
        const Extended software = Frexp(a, &softwareExponent);
        mismatches.Check(Call("frexp", a), hardware, soft::FromSoftware(software));
        mismatches.Check("frexp exponent(" + soft::Hex(a) + ")",
                         {static_cast<u64>(hardwareExponent), 0, 0},
                         {static_cast<u64>(softwareExponent), 0, 0});
    }
    mismatches.Report();
}

TEST(LdexpAgainstX87, EdgeOperandsByEveryScaleAndRandomOnes) {
    Mismatches mismatches;
    const int scales[] = {INT_MIN, -70001, -32768, -16446, -16445, -16383, -16382,
                          -65,     -64,    -1,     0,      1,      63,     64,
                          16383,   16384,  32767,  70001,  INT_MAX};
    std::vector<std::pair<Extended, int>> cases;
    for (const Extended a : EdgeOperands()) {
        for (const int n : scales)
            cases.emplace_back(a, n);
    }
    soft::OperandSource source(12);
    for (int i = 0; i < 50000; ++i) {
        const Extended a = source.Any();
        // Scales that take a's exponent anywhere in the range and a little beyond.
        const int n = static_cast<int>(source.Below(2 * 32900)) - 32900;
        cases.emplace_back(a, n);
    }
    for (const auto& [a, n] : cases) {
        if (!LibraryAgrees(a))
            continue;
        x87::g_x = static_cast<long double>(a);
        volatile int scale = n;
        const unsigned flags =
            x87::RunHardware([&] { x87::g_result = std::ldexp(x87::g_x, scale); });
        const Outcome hardware = x87::FromHardware(x87::g_result, flags);
        ClearExtendedFlags();
        const Extended software = Ldexp(a, n);
        mismatches.Check("ldexp(" + soft::Hex(a) + ", " + std::to_string(n) + ")", hardware,
                         soft::FromSoftware(software));
    }
    mismatches.Report();
}

// ---------------------------------------------------------------------------------------------
// The limits, the flags' interface, constants and the implicit conversions

TEST(ExtendedLimits, MatchTheX87LongDouble) {
    using Soft = std::numeric_limits<Extended>;
    using Hard = std::numeric_limits<long double>;
    const struct {
        const char* name;
        Extended software;
        long double hardware;
    } values[] = {
        {"min", Soft::min(), Hard::min()},
        {"max", Soft::max(), Hard::max()},
        {"lowest", Soft::lowest(), Hard::lowest()},
        {"epsilon", Soft::epsilon(), Hard::epsilon()},
        {"round_error", Soft::round_error(), Hard::round_error()},
        {"infinity", Soft::infinity(), Hard::infinity()},
        {"quiet_NaN", Soft::quiet_NaN(), Hard::quiet_NaN()},
        {"signaling_NaN", Soft::signaling_NaN(), Hard::signaling_NaN()},
        {"denorm_min", Soft::denorm_min(), Hard::denorm_min()},
    };
    for (const auto& v : values)
        EXPECT_EQ(soft::Hex(v.software), soft::Hex(Extended(v.hardware))) << v.name;
    const struct {
        const char* name;
        long long software;
        long long hardware;
    } members[] = {
        {"is_specialized", Soft::is_specialized, Hard::is_specialized},
        {"digits", Soft::digits, Hard::digits},
        {"digits10", Soft::digits10, Hard::digits10},
        {"max_digits10", Soft::max_digits10, Hard::max_digits10},
        {"is_signed", Soft::is_signed, Hard::is_signed},
        {"is_integer", Soft::is_integer, Hard::is_integer},
        {"is_exact", Soft::is_exact, Hard::is_exact},
        {"radix", Soft::radix, Hard::radix},
        {"min_exponent", Soft::min_exponent, Hard::min_exponent},
        {"min_exponent10", Soft::min_exponent10, Hard::min_exponent10},
        {"max_exponent", Soft::max_exponent, Hard::max_exponent},
        {"max_exponent10", Soft::max_exponent10, Hard::max_exponent10},
        {"has_infinity", Soft::has_infinity, Hard::has_infinity},
        {"has_quiet_NaN", Soft::has_quiet_NaN, Hard::has_quiet_NaN},
        {"has_signaling_NaN", Soft::has_signaling_NaN, Hard::has_signaling_NaN},
        {"has_denorm", Soft::has_denorm, Hard::has_denorm},
        {"has_denorm_loss", Soft::has_denorm_loss, Hard::has_denorm_loss},
        {"is_iec559", Soft::is_iec559, Hard::is_iec559},
        {"is_bounded", Soft::is_bounded, Hard::is_bounded},
        {"is_modulo", Soft::is_modulo, Hard::is_modulo},
        {"traps", Soft::traps, Hard::traps},
        {"tinyness_before", Soft::tinyness_before, Hard::tinyness_before},
        {"round_style", Soft::round_style, Hard::round_style},
    };
    for (const auto& m : members)
        EXPECT_EQ(m.software, m.hardware) << m.name;
}

TEST(ExtendedConstants, EqualTheHardwareConversionsOfTheSameValues) {
    constexpr Extended kHalf = 0.5;
    constexpr Extended kTenth = 0.1f;
    constexpr Extended kMinusThree = -3;
    constexpr Extended kBig = 0xffffffffffffffffULL;
    constexpr Extended kDenormalDouble = 4.9406564584124654e-324;
    constexpr Extended kPi = Extended::FromBits(0xc90fdaa22168c235, 0x4000);
    EXPECT_EQ(soft::Hex(kHalf), soft::Hex(Extended(0.5L)));
    EXPECT_EQ(soft::Hex(kTenth), soft::Hex(Extended(static_cast<long double>(0.1f))));
    EXPECT_EQ(soft::Hex(kMinusThree), soft::Hex(Extended(-3.0L)));
    EXPECT_EQ(soft::Hex(kBig), soft::Hex(Extended(18446744073709551615.0L)));
    EXPECT_EQ(soft::Hex(kDenormalDouble),
              soft::Hex(Extended(static_cast<long double>(4.9406564584124654e-324))));
    EXPECT_EQ(soft::Hex(kPi), soft::Hex(Extended(3.14159265358979323851L)));
}

TEST(ExtendedExpressions, MixedOperandsConvertAsTheLongDoubleOnesDo) {
    const long double h = 0.1L;
    const Extended x(h);
    const struct {
        const char* expression;
        Extended software;
        long double hardware;
    } cases[] = {
        {"x * 0.5", x * 0.5, h * 0.5},       {"1 - x", 1 - x, 1 - h},
        {"x / 3u", x / 3u, h / 3u},          {"2.0f + x", 2.0f + x, 2.0f + h},
        {"x - 7LL", x - 7LL, h - 7LL},       {"-x * x", -x * x, -h * h},
        {"x += 2", Extended(x) += 2, h + 2}, {"x -= 0.25", Extended(x) -= 0.25, h - 0.25},
        {"x *= x", Extended(x) *= x, h * h}, {"x /= 10", Extended(x) /= 10, h / 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soft::Hex(c.software), soft::Hex(Extended(c.hardware))) << c.expression;
    EXPECT_TRUE(x < 1);
    EXPECT_TRUE(0.05 < x);
    EXPECT_TRUE(x == Extended(h));
    EXPECT_FALSE(x != Extended(h));
    EXPECT_EQ(static_cast<double>(x), static_cast<double>(h));
    EXPECT_EQ(static_cast<long double>(Extended(h)), h);
}

}  // namespace
}  // namespace talvane

#endif
