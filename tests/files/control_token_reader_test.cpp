/*
 * Checks how numbers are read from control files. ConvertControlToken turns the text of one token
 * into a double or refuses it. ControlTokenReader pulls bytes from a callback, splits them into
 * tokens with ReadToken and converts them with ReadValue. Each reader test feeds bytes through a
 * lambda over a string that returns one byte as 0 to 255 per call and -1 once the string is spent.
 * Tables of cases run in loops, and the streamed message names the token that failed.
 */
#include "files/control_token_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/file_error.h"

namespace talvane {
namespace {

// One token's text and the double it must read as exactly.
struct ConversionCase {
    const char* token;
    double value;
};

TEST(ConvertControlToken, ReadsDecimalNumbers) {
    // The grammar these cases accept is an optional sign, digits with at most one point, and an
    // optional exponent with at least one digit. A point with no digits, as in ".", "-." or ".e5",
    // reads as zero, and "1e-400" underflows to zero rather than being refused.
    const ConversionCase cases[] = {
        {"100", 100.0},    {"0.6", 0.6},       {"12.50", 12.5},
        {"007", 7.0},      {".5", 0.5},        {"-.5", -0.5},
        {"5.", 5.0},       {"+7", 7.0},        {"-3", -3.0},
        {".", 0.0},        {"1e3", 1000.0},    {"1E+3", 1000.0},
        {"2.5e-2", 0.025}, {"-1.5E2", -150.0}, {".e5", 0.0},
        {"-.", 0.0},       {"+.", 0.0},        {"-.e2", 0.0},
        {"1e-400", 0.0},   {"0.1", 0.1},       {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const ConversionCase& c : cases) {
        std::optional<double> value = ConvertControlToken(c.token);
        ASSERT_TRUE(value.has_value()) << c.token;
        // EXPECT_EQ compares doubles exactly, so "0.1" and the largest finite double must convert
        // to the same nearest double the compiler gives the literals.
        EXPECT_EQ(*value, c.value) << c.token;
    }
}

// A negative value that underflows, such as -1e-400, still keeps its sign, so the result is a
// negative zero that signbit can tell apart.
TEST(ConvertControlToken, KeepsSignOfZero) {
    EXPECT_TRUE(std::signbit(*ConvertControlToken("-0")));
    EXPECT_TRUE(std::signbit(*ConvertControlToken("-1e-400")));
    EXPECT_TRUE(std::signbit(*ConvertControlToken("-.")));
    EXPECT_FALSE(std::signbit(*ConvertControlToken("0")));
}

TEST(ConvertControlToken, RefusesWhatIsNotANumber) {
    // Refused here are nothing or a sign alone, an exponent letter without digits, a second point,
    // a comma, a blank inside, hex, inf and nan, trailing letters, and a value too large for a
    // double such as 1e400. Bytes of 128 and up are refused by the conversion even though the
    // reader keeps them inside tokens.
    const char* const tokens[] = {
        "",    "-",  "+",     "-e5",  "+e",  "1e",  "1e+", "1.2.3", "1,5", "abc",  "1-",
        "--1", "e5", "1e400", "0x10", "inf", "nan", "5a",  "1e5.",  "1 2", "\xe9", "12\xb0",
    };
    for (const char* token : tokens) {
        EXPECT_FALSE(ConvertControlToken(token).has_value()) << '"' << token << '"';
    }
}

// Reads every token of `bytes` until the end.
std::vector<std::string> Tokens(const std::string& bytes) {
    std::size_t next = 0;
    // The cast to unsigned char keeps bytes of 128 and up from turning negative, where they would
    // clash with -1, the end mark.
    ControlTokenReader reader(
        [&] { return next < bytes.size() ? static_cast<unsigned char>(bytes[next++]) : -1; });
    std::vector<std::string> tokens;
    // An empty token means the input is spent, which ends the loop.
    for (std::string token = reader.ReadToken(); !token.empty(); token = reader.ReadToken()) {
        tokens.push_back(token);
        // Stops once the list passes 100 tokens, so a reader that never returns an empty token
        // cannot loop forever.
        if (tokens.size() > 100)
            break;
    }
    return tokens;
}

struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> tokens;
};

TEST(ControlTokenReader, SplitsAtCharactersUpToBlank) {
    const std::string digits64(64, '1');
    // Any byte up to a blank (code 32), NUL and other controls included, separates tokens. Code 26
    // ends the input even in the middle of a token. A token holds at most 64 characters, so a 65th
    // character starts a new token. Bytes of 128 and up stay part of the token.
    const SplitCase cases[] = {
        {"one line", "100 15 50 ", {"100", "15", "50"}},
        {"several lines", "100\r\n15\n\n50\r\n", {"100", "15", "50"}},
        {"tabs and blanks", "\t100\t\t15    50", {"100", "15", "50"}},
        {"other control codes",
         std::string("1\0"
                     "2\x1f"
                     "3\x01",
                     6),
         {"1", "2", "3"}},
        {"code 26 ends the file", "1 2\x1a 3 4", {"1", "2"}},
        {"code 26 ends a token",
         "12\x1a"
         "34",
         {"12"}},
        {"code 26 first",
         "\x1a"
         "5",
         {}},
        {"empty", "", {}},
        {"only blanks", " \r\n\t ", {}},
        {"exactly 64 characters", digits64 + " 5", {digits64, "5"}},
        {"65 characters split", digits64 + "23 4", {digits64, "23", "4"}},
        {"8-bit characters belong to the token", "1\xe9 2", {"1\xe9", "2"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(Tokens(c.bytes), c.tokens) << c.name;
    }
}

// Once only blanks remain, ReadValue gives 0.0, and it keeps giving 0.0 on later calls instead of
// failing.
TEST(ControlTokenReader, ReadsZeroOnceOnlyBlanksRemain) {
    const std::string bytes = "2.5 \r\n  ";
    std::size_t next = 0;
    ControlTokenReader reader(
        [&] { return next < bytes.size() ? static_cast<unsigned char>(bytes[next++]) : -1; });
    EXPECT_EQ(reader.ReadValue(), 2.5);
    EXPECT_EQ(reader.ReadValue(), 0.0);
    EXPECT_EQ(reader.ReadValue(), 0.0);
}

// "1,5" is a single token because a comma is not a separator, and since the conversion refuses it,
// ReadValue raises FileError 106.
TEST(ControlTokenReader, BadTokenRaisesInvalidNumericInput) {
    const std::string bytes = "7 1,5 8";
    std::size_t next = 0;
    ControlTokenReader reader(
        [&] { return next < bytes.size() ? static_cast<unsigned char>(bytes[next++]) : -1; });
    EXPECT_EQ(reader.ReadValue(), 7.0);
    try {
        reader.ReadValue();
        FAIL() << "no error for 1,5";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), 106);
        EXPECT_STREQ(error.what(), "Invalid numeric input");
    }
}

}  // namespace
}  // namespace talvane
