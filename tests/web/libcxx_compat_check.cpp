// Prints std::to_chars and std::from_chars of double for edge values and a fixed pseudo-random
// sample, one line each. Built twice, for the build machine (libstdc++) and for WebAssembly
// (Emscripten's libc++ with cmake/toolchains/wasm-libcxx-compat.h in front), the two outputs
// must be the same, line for line: scripts/cross/wasm.sh compares them.
//   libcxx_compat_check [COUNT]     COUNT random values of each kind (default 100000)

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15u;

// splitmix64: the same sequence on every target.
std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

double FromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint64_t BitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The error by name: the numbers of errno differ between the targets.
const char* ErrorName(std::errc error) {
    if (error == std::errc())
        return "ok";
    if (error == std::errc::invalid_argument)
        return "invalid_argument";
    if (error == std::errc::result_out_of_range)
        return "result_out_of_range";
    if (error == std::errc::value_too_large)
        return "value_too_large";
    return "another_error";
}

std::string Text(std::to_chars_result result, char* buffer) {
    if (result.ec != std::errc())
        return ErrorName(result.ec);
    return std::string(buffer, result.ptr);
}

// Every conversion of one value, and the shortest text read back.
void PrintConversions(double value) {
    char buffer[512];
    const std::string shortest = Text(std::to_chars(buffer, buffer + sizeof buffer, value), buffer);
    std::printf("%016" PRIx64 " %s", BitsOf(value), shortest.c_str());
    const struct {
        std::chars_format format;
        int precision;
    } forms[] = {{std::chars_format::fixed, 0},      {std::chars_format::fixed, 3},
                 {std::chars_format::fixed, 6},      {std::chars_format::scientific, 0},
                 {std::chars_format::scientific, 5}, {std::chars_format::scientific, 16},
                 {std::chars_format::general, 1},    {std::chars_format::general, 6},
                 {std::chars_format::general, 17},   {std::chars_format::general, 21}};
    for (const auto& form : forms) {
        // Fixed forms of large values run to hundreds of digits: kept to those that fit.
        if (form.format == std::chars_format::fixed && std::fabs(value) > 1e60)
            continue;
        std::printf(" %s", Text(std::to_chars(buffer, buffer + sizeof buffer, value, form.format,
                                              form.precision),
                                buffer)
                               .c_str());
    }
    // Too small a buffer.
    char tiny[2];
    std::printf(" %s", Text(std::to_chars(tiny, tiny + sizeof tiny, value), tiny).c_str());
    if (std::isfinite(value)) {
        double back = 0;
        const auto read = std::from_chars(shortest.data(), shortest.data() + shortest.size(), back);
        std::printf(" back %s %zu %s", ErrorName(read.ec),
                    static_cast<std::size_t>(read.ptr - shortest.data()),
                    BitsOf(back) == BitsOf(value) ? "same" : "DIFFERENT");
    }
    std::printf("\n");
}

void PrintReading(const std::string& text) {
    double value = 42.0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    std::printf("read \"%s\" %s consumed %zu value %016" PRIx64 "\n", text.c_str(),
                ErrorName(read.ec), static_cast<std::size_t>(read.ptr - text.data()),
                std::isnan(value) ? (std::signbit(value) ? 1u : 0u) : BitsOf(value));
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 0.125, 0.375, 2.5, 1e21, 1e22, 1e23,
                            123456.0, 1234567.0, 1e-5, 1e-7, 5e-324, -5e-324, 2.2250738585072009e-308,
                            2.2250738585072014e-308, 1.7976931348623157e308, 9007199254740993.0,
                            0.3, 2.0 / 3.0, 100.0, 1e15, 1e16, 1e17, 4.35, 0.000123, inf, -inf,
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : edges)
        PrintConversions(value);
    // Powers of two, beside which the gap below a value is half the gap above.
    for (int e = -1074; e <= 1023; ++e)
        PrintConversions(std::ldexp(1.0, e));
    // Any bits.
    for (long i = 0; i < count; ++i) {
        const double value = FromBits(Next());
        PrintConversions(value);
    }
    // Short decimals, with ties at the last place for the fixed and scientific forms.
    for (long i = 0; i < count; ++i) {
        const double value = static_cast<double>(static_cast<std::int64_t>(Next() % 2000001) - 1000000) /
                             std::pow(10.0, static_cast<double>(Next() % 9));
        PrintConversions(value);
    }

    const char* texts[] = {
        "1e-400", "1e-310", "4.9406564584124654e-324", "2.4703282292062328e-324",
        "2.4703282292062327e-324", "2.4703282292062328e-324x", "1e400", "1.7976931348623158e308",
        "1.7976931348623159e308", "-1e400", "-1e-400", "0e999999", "0", "-0", "inf", "-inf",
        "INFINITY", "infinit", "nan", "-nan", "nan(abc)", "nan(", "NaN(1_a)", "+1", " 1", "0x1p3",
        ".5", "5.", "1e", "1e+", "1e+5x", ".", "-.", "-.e5", "e5", "1..2", "",
        "2.2250738585072011e-308", "2.2250738585072014e-308", "1e-320",
        "00000000000000000000000000000000000000001e-330", "123456789012345678901234567890e-350",
        "0.000000000000000000000000000000000000000000000000000000000000000000000000000001e-300",
        "9007199254740993", "9007199254740992.5", "9007199254740993.0000000000000000001",
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126"};
    for (const char* text : texts)
        PrintReading(text);
    // Long random decimals read back.
    for (long i = 0; i < count; ++i) {
        std::string text = (Next() & 1) ? "-" : "";
        const int digits = 1 + static_cast<int>(Next() % 40);
        for (int d = 0; d < digits; ++d) {
            text += static_cast<char>('0' + Next() % 10);
            if (d == static_cast<int>(Next() % 20))
                text += '.';
        }
        text += "e" + std::to_string(static_cast<int>(Next() % 700) - 350);
        PrintReading(text);
    }
    return 0;
}
