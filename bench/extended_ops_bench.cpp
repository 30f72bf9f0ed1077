// The four operations and the square root of ExtendedReal on random operands of each class:
// the x87's instructions in the default build, the software type's operations in the
// soft-extended-bench build. Each iteration runs the operation over 4096 operands (pairs for
// the four operations); the "per_op" counter is the time of one.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "extended/extended_real.h"

namespace talvane {
namespace {

constexpr int kOperands = 4096;

enum class OperandClass { Normal, Subnormal, Zero, Infinity, NaN, Mixed };

// A random operand of the class, of either sign. Normals have exponents within 2^±64 of 1, so
// that sums and differences of two of them often cancel or round and products stay normal;
// NaNs are quiet or signalling, with random payloads.
ExtendedReal RandomOperand(OperandClass c, std::mt19937_64& rng) {
    const std::uint16_t sign = (rng() & 1) != 0 ? 0x8000 : 0;
    const std::uint64_t bits = rng();
    switch (c) {
        case OperandClass::Normal:
            return ExtendedFromBits({bits | (std::uint64_t{1} << 63),
                                     static_cast<std::uint16_t>(sign | (16383 - 64 + rng() % 129))});
        case OperandClass::Subnormal:
            return ExtendedFromBits({(bits & ~(std::uint64_t{1} << 63)) | 1, sign});
        case OperandClass::Zero:
            return ExtendedFromBits({0, sign});
        case OperandClass::Infinity:
            return ExtendedFromBits({std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | 0x7fff)});
        case OperandClass::NaN:
            return ExtendedFromBits({bits | (std::uint64_t{1} << 63) | 1,
                                     static_cast<std::uint16_t>(sign | 0x7fff)});
        case OperandClass::Mixed:
            return RandomOperand(static_cast<OperandClass>(rng() % 5), rng);
    }
    return 0;
}

std::vector<ExtendedReal> Operands(OperandClass c, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<ExtendedReal> v;
    v.reserve(kOperands);
    for (int i = 0; i < kOperands; ++i)
        v.push_back(RandomOperand(c, rng));
    return v;
}

enum class Operation { Add, Subtract, Multiply, Divide, Sqrt };

template <Operation op>
void BM_Operation(benchmark::State& state) {
    const auto c = static_cast<OperandClass>(state.range(0));
    const std::vector<ExtendedReal> a = Operands(c, 1);
    const std::vector<ExtendedReal> b = Operands(c, 2);
    for (auto _ : state) {
        for (int i = 0; i < kOperands; ++i) {
            ExtendedReal r;
            if constexpr (op == Operation::Add)
                r = a[i] + b[i];
            else if constexpr (op == Operation::Subtract)
                r = a[i] - b[i];
            else if constexpr (op == Operation::Multiply)
                r = a[i] * b[i];
            else if constexpr (op == Operation::Divide)
                r = a[i] / b[i];
            else
                r = Sqrt(a[i]);
            benchmark::DoNotOptimize(r);
        }
    }
    state.counters["per_op"] = benchmark::Counter(
        kOperands, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The argument is the operands' class: 0 normal, 1 subnormal, 2 zero, 3 infinity, 4 NaN,
// 5 mixed (each operand of a random class).
BENCHMARK(BM_Operation<Operation::Add>)->DenseRange(0, 5);
BENCHMARK(BM_Operation<Operation::Subtract>)->DenseRange(0, 5);
BENCHMARK(BM_Operation<Operation::Multiply>)->DenseRange(0, 5);
BENCHMARK(BM_Operation<Operation::Divide>)->DenseRange(0, 5);
BENCHMARK(BM_Operation<Operation::Sqrt>)->DenseRange(0, 5);

}  // namespace
}  // namespace talvane
