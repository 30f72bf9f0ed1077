// extended_check COUNT [SEED]: compares Extended with the x87 on COUNT random operands per
// operation (+ - * / sqrt, to double, from double, to int64, llrint), results and flags, and
// prints per operation the count, the mismatches and the time; then the speed of Extended and
// of the x87 on the same typical operands, in ns per operation. Exits 1 on any mismatch, after
// printing the first few of each operation. Times are the process's CPU time.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "extended/extended.h"
#include "extended/x87_oracle.h"

namespace {

using talvane::Extended;
using talvane::soft::OperandSource;
using talvane::soft::Outcome;
// At most five mismatches are printed per operation, but all of them are counted.
constexpr int kShown = 5;

// Process CPU time, not wall-clock time: the machine may be shared.
double CpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::string Args(Extended a) {
    return "(" + talvane::soft::Hex(a) + ")";
}
std::string Args(Extended a, Extended b) {
    return "(" + talvane::soft::Hex(a) + ", " + talvane::soft::Hex(b) + ")";
}

// One operation's random comparison; returns its mismatches.
template <typename Compare>
unsigned long long RunOne(const char* name, unsigned long long count, std::uint64_t seed,
                          Compare compare) {
    // Each operation gets its own seeded source, so running again with the same SEED reproduces
    // its operands.
    OperandSource source(seed);
    unsigned long long mismatches = 0;
    const double start = CpuSeconds();
    for (unsigned long long i = 0; i < count; ++i) {
        // args is only called when a mismatch is printed, so the operands are formatted only then.
        const auto [hardware, software, args] = compare(source);
        if (hardware == software)
            continue;
        // The count is incremented before the test, so the first five mismatches are printed.
        if (++mismatches <= kShown)
            std::printf("  mismatch %s%s: x87 %s, Extended %s\n", name, args().c_str(),
                        talvane::soft::Describe(hardware).c_str(),
                        talvane::soft::Describe(software).c_str());
    }
    std::printf("%-12s %12llu %11llu %9.1f s\n", name, count, mismatches, CpuSeconds() - start);
    // Flushing shows each row as soon as its operation finishes, even when the output goes to a
    // pipe.
    std::fflush(stdout);
    return mismatches;
}

// The speed on typical operands: normal values within 2^+-64 of 1, as the analysis sees, each
// operation over arrays, the results folded into a checksum so that none is skipped.
constexpr int kTimed = 1 << 20;
constexpr int kRounds = 20;

// Folding each checksum into a volatile store keeps the compiler from dropping the timed loops.
volatile std::uint64_t g_sink;

template <typename Body>
double NanosecondsPerOperation(Body body) {
    const double start = CpuSeconds();
    std::uint64_t sink = 0;
    for (int round = 0; round < kRounds; ++round)
        sink ^= body();
    const double seconds = CpuSeconds() - start;
    g_sink = g_sink ^ sink;
    // Each measurement covers 2^20 × 20 = 20,971,520 operations, so 2.1 s of CPU time gives about
    // 100 ns per operation.
    return seconds * 1e9 / (static_cast<double>(kTimed) * kRounds);
}

std::uint64_t Fold(Extended x) {
    return x.Significand() ^ x.SignExponent();
}
std::uint64_t Fold(long double x) {
    // The long double is converted to Extended before folding, so both sides produce checksums the
    // same way.
    return Fold(Extended(x));
}

void ReportSpeed(std::uint64_t seed) {
    OperandSource source(seed);
    std::vector<Extended> a(kTimed);
    std::vector<Extended> b(kTimed);
    std::vector<long double> ha(kTimed);
    std::vector<long double> hb(kTimed);
    for (int i = 0; i < kTimed; ++i) {
        a[i] = source.Near(16383, 64);
        b[i] = source.Near(16383, 64);
        // The x87 side times the very same values, converted to long double.
        ha[i] = static_cast<long double>(a[i]);
        hb[i] = static_cast<long double>(b[i]);
    }
    std::printf("\nspeed on typical operands (%d x %d, ns per operation)\n", kRounds, kTimed);
    std::printf("%-12s %10s %10s\n", "operation", "Extended", "x87");
// Each use times the Extended expression and then the x87 expression over the same arrays, and
// prints one row.
#define TALVANE_SPEED(NAME, SOFT, HARD)                         \
    {                                                           \
        const double soft = NanosecondsPerOperation([&] {       \
            std::uint64_t s = 0;                                \
            for (int i = 0; i < kTimed; ++i)                    \
                s ^= SOFT;                                      \
            return s;                                           \
        });                                                     \
        const double hard = NanosecondsPerOperation([&] {       \
            std::uint64_t s = 0;                                \
            for (int i = 0; i < kTimed; ++i)                    \
                s ^= HARD;                                      \
            return s;                                           \
        });                                                     \
        std::printf("%-12s %10.2f %10.2f\n", NAME, soft, hard); \
    }
    TALVANE_SPEED("add", Fold(a[i] + b[i]), Fold(ha[i] + hb[i]))
    TALVANE_SPEED("subtract", Fold(a[i] - b[i]), Fold(ha[i] - hb[i]))
    TALVANE_SPEED("multiply", Fold(a[i] * b[i]), Fold(ha[i] * hb[i]))
    TALVANE_SPEED("divide", Fold(a[i] / b[i]), Fold(ha[i] / hb[i]))
    TALVANE_SPEED("sqrt", Fold(Sqrt(Fabs(a[i]))),
                  Fold(talvane::x87::HardwareSqrtInstruction(ha[i] < 0 ? -ha[i] : ha[i])))
    TALVANE_SPEED("to double", std::bit_cast<std::uint64_t>(static_cast<double>(a[i])),
                  std::bit_cast<std::uint64_t>(static_cast<double>(ha[i])))
    TALVANE_SPEED("to int64", static_cast<std::uint64_t>(static_cast<long long>(a[i])),
                  static_cast<std::uint64_t>(static_cast<long long>(ha[i])))
#undef TALVANE_SPEED
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: extended_check COUNT [SEED]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long count = std::strtoull(argv[1], &end, 10);
    // Rejects trailing characters; an empty argument parses as 0 and is rejected as well.
    if (*end != '\0' || count == 0) {
        std::fprintf(stderr, "extended_check: COUNT must be a positive integer\n");
        return 2;
    }
    std::uint64_t seed = 1;
    if (argc == 3) {
        // SEED defaults to 1; 0 is accepted.
        seed = std::strtoull(argv[2], &end, 10);
        if (*end != '\0') {
            std::fprintf(stderr, "extended_check: SEED must be an integer\n");
            return 2;
        }
    }
    namespace x87 = talvane::x87;
    namespace soft = talvane::soft;
    struct Case {
        Outcome hardware;
        Outcome software;
        // Formats the operands of the current comparison for a mismatch line.
        std::string (*args)();
    };
    std::printf("seed %llu\n%-12s %12s %11s %11s\n", static_cast<unsigned long long>(seed),
                "operation", "count", "mismatches", "CPU time");
    unsigned long long mismatches = 0;
    // The operands of the current comparison, for printing a mismatch.
    static Extended s_a;
    static Extended s_b;
    static std::uint64_t s_bits;
    // These lambdas capture nothing, so they convert to Case's function pointer; they read the
    // operands from the statics, which still hold the case being printed.
    const auto two = [] { return Args(s_a, s_b); };
    const auto one = [] { return Args(s_a); };
    const auto bits = [] { return "(" + soft::Hex(s_bits, 0) + ")"; };
    // Each operation takes the next seed: with SEED 1 the first arithmetic operation uses 1, the
    // second uses 2, and so on.
    std::uint64_t operationSeed = seed;
    for (const x87::BinaryOperation& op : x87::kArithmetic) {
        mismatches += RunOne(op.name, count, operationSeed++, [&](OperandSource& source) {
            s_a = source.Any();
            // The second operand is drawn by Partner for the first one.
            s_b = source.Partner(s_a);
            return Case{op.hardware(s_a, s_b), op.software(s_a, s_b), two};
        });
    }
    mismatches += RunOne("sqrt", count, operationSeed++, [&](OperandSource& source) {
        s_a = source.Any();
        // Three operands in four are made nonnegative, so a quarter keep their sign and negative
        // inputs are tested too.
        if ((source.Next() & 3) != 0)
            s_a = Fabs(s_a);
        return Case{x87::Hardware::Sqrt(s_a), soft::Software::Sqrt(s_a), one};
    });
    mismatches += RunOne("to double", count, operationSeed++, [&](OperandSource& source) {
        // Half of the operands come from Any and half from Near(16383, 1100).
        s_a = (source.Next() & 1) != 0 ? source.Any() : source.Near(16383, 1100);
        return Case{x87::Hardware::ToDouble(s_a), soft::Software::ToDouble(s_a), one};
    });
    mismatches += RunOne("from double", count, operationSeed++, [&](OperandSource& source) {
        s_bits = source.Next();
        // One draw in eight sets all exponent bits and one in eight clears them; the other six
        // keep random bits.
        const std::uint64_t kind = source.Below(8);
        if (kind == 0)
            s_bits |= std::uint64_t{0x7ff} << 52;  // infinities and NaNs
        else if (kind == 1)
            s_bits &= ~(std::uint64_t{0x7ff} << 52);  // zeros and denormals
        return Case{x87::Hardware::FromDouble(s_bits), soft::Software::FromDouble(s_bits), bits};
    });
    mismatches += RunOne("to int64", count, operationSeed++, [&](OperandSource& source) {
        // One operand in eight comes from Any and the rest from Near(16383 + 32, 34).
        s_a = (source.Next() & 7) == 0 ? source.Any() : source.Near(16383 + 32, 34);
        return Case{x87::Hardware::ToInt64(s_a), soft::Software::ToInt64(s_a), one};
    });
    mismatches += RunOne("llrint", count, operationSeed++, [&](OperandSource& source) {
        s_a = (source.Next() & 7) == 0 ? source.Any() : source.Near(16383 + 32, 34);
        return Case{x87::Hardware::Llrint(s_a), soft::Software::Llrint(s_a), one};
    });
    // Speed is reported even when mismatches were found.
    ReportSpeed(seed);
    if (mismatches != 0) {
        std::printf("\n%llu mismatches\n", mismatches);
        // Exit status 1 marks mismatches and 2 marks bad arguments.
        return 1;
    }
    std::printf("\nno mismatch\n");
    return 0;
}
