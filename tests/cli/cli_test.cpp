/*
 * Runs talvane-cli whole, in the test's process, through RunWith, and checks its exit status, its
 * standard output and its error text for the two-test analysis: the report and its golden file,
 * the JSON, the draws file, refused inputs and arguments, the help, and the further tests. Example
 * and ExampleWith build the worksheet example's options as option and value pairs, and Lines
 * splits printed text into lines. BigNumber and ReadExtended read a decimal in the JSON to the
 * nearest extended value, so that extended fields can be compared bit for bit. Three tests change
 * state that every later run sees: the injected write failure, the working folder and the analysis
 * behind CliAnalysis(). Each of them sets that state back after its runs.
 */
#include "cli/cli_run.h"
#include "cli_outcome.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "analysis/deficit_tests.h"
#include "extended/extended_real.h"
#include "files/safe_file_writer.h"
#include "support/extended_print.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

// The worksheet's example inputs as options; `replace` swaps one option's argument pair.
std::vector<std::string> Example(std::vector<std::string> extra = {}) {
    // Sixteen strings that alternate option and value, so each option sits at an even index.
    // ExampleWith and NegativeValuesAndHelp rely on that layout. Options in extra are appended
    // after the pairs, so a repeated option such as "--n", "31" appears twice and is refused.
    std::vector<std::string> args = {"--mean-x", "100", "--sd-x",        "15",  "--mean-y", "50",
                                     "--sd-y",   "10",  "--correlation", "0.6", "--n",      "30",
                                     "--case-x", "95",  "--case-y",      "40"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Replaces the value of every pair whose option matches and keeps the rest. An option that is not
// present leaves the example unchanged. For example, ExampleWith("--sd-x", "0") changes only index
// 3.
std::vector<std::string> ExampleWith(const std::string& option, const std::string& value) {
    std::vector<std::string> args = Example();
    // Only even indices are tested, so a value that happens to equal an option name is never taken
    // for one.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == option)
            args[i + 1] = value;
    }
    return args;
}

// getline drops each '\n'. A text that ends in '\n' gives no empty last line, and a last line with
// no '\n' is still kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(Cli, ReportOfTheExample) {
    const Outcome o = RunWith(Example());
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_GE(lines.size(), 4u);
    // The report begins with an empty line.
    EXPECT_EQ(lines[0], "");
    // The last three lines are the Bayesian point estimate and its two limits, so these indices
    // hold them only if nothing is printed after the limits.
    EXPECT_EQ(lines[lines.size() - 3], " Bayesian point estimate    = 23.247%");
    EXPECT_EQ(lines[lines.size() - 2], " Bayesian 95% lower limit   = 11.218%");
    EXPECT_EQ(lines[lines.size() - 1], " Bayesian 95% upper limit   = 38.274%");
}

// The whole report of the example, end to end, against the golden report that was checked
// line by line against the report's rules.
TEST(Cli, ExampleReportMatchesTheGoldenFile) {
    const Outcome o = RunWith(Example());
    ASSERT_EQ(o.status, 0) << o.err;
    // The whole standard output must equal the golden file byte for byte, including every space
    // and line break.
    EXPECT_EQ(o.out, testing::ReadFileBytes(TALVANE_GOLDEN_DIR "/report_standardized.txt"));
}

TEST(Cli, ChoicesReachTheReport) {
    // Notes arrive in both forms, "--note value" and "--note=value". The second note is indented
    // 15 spaces, the width of " User's Notes: ", so it lines up under the first. The block ends
    // with a line holding one space.
    const Outcome o = RunWith(Example(
        {"--unstandardized", "--limits=one-sided-upper", "--note", "first line", "--note=second"}));
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = Lines(o.out);
    EXPECT_EQ(lines.back().rfind(" Bayesian 95% upper limit (one-sided)  = ", 0), 0u);
    EXPECT_NE(o.out.find(" User's Notes: first line\n               second\n \n"),
              std::string::npos);
    EXPECT_NE(o.out.find("patient's UNSTANDARDIZED difference"), std::string::npos);
    EXPECT_NE(o.out.find(" Bayesian point estimate    = 34.310%"), std::string::npos);
    // With one-sided upper limits, no line anywhere mentions a lower limit.
    EXPECT_EQ(o.out.find("lower limit"), std::string::npos);
}

// The notes hold at most what the worksheet's notes box takes: 250 characters, counted as the
// box counts them.
TEST(Cli, NotesHoldAtMostWhatTheNotesBoxTakes) {
    // Builds one note out of `times` copies of a multi-byte character.
    const auto repeated = [](std::string_view text, std::size_t times) {
        std::string line;
        for (std::size_t i = 0; i < times; ++i)
            line += text;
        return line;
    };
    struct Case {
        const char* name;
        std::vector<std::string> notes;
        // The count the refusal must name; 0 means the notes are accepted.
        std::size_t characters;  // 0: taken
    };
    // Worked counts: 125 + 124 characters plus one line break makes 250, which is taken, while 125
    // + 125 + 1 makes 251. 125 four-byte characters count 2 each, giving 250; 126 give 252. 300
    // empty notes are only their 299 line breaks.
    const Case cases[] = {
        {"one note of 250", {std::string(250, 'n')}, 0},
        {"one note of 251", {std::string(251, 'n')}, 251},
        {"two notes and the line break between them",
         {std::string(125, 'a'), std::string(124, 'b')},
         0},
        {"two notes one character over", {std::string(125, 'a'), std::string(125, 'b')}, 251},
        {"characters of two bytes count one", {repeated("\xC3\xA9", 250)}, 0},
        {"characters beyond U+FFFF count two", {repeated("\xF0\x9F\x98\x80", 125)}, 0},
        {"one more of them", {repeated("\xF0\x9F\x98\x80", 126)}, 252},
        {"a megabyte", {std::string(std::size_t{1} << 20, 'm')}, std::size_t{1} << 20},
        {"many empty notes", std::vector<std::string>(300), 299},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = Example();
        for (const std::string& note : c.notes) {
            args.push_back("--note");
            args.push_back(note);
        }
        const Outcome o = RunWith(args);
        // An accepted set of notes shows the first note whole on the notes line.
        if (c.characters == 0) {
            EXPECT_EQ(o.status, 0) << c.name << ": " << o.err;
            EXPECT_NE(o.out.find(" User's Notes: " + c.notes.front() + "\n"), std::string::npos)
                << c.name;
        } else {
            EXPECT_EQ(o.status, 2) << c.name;
            EXPECT_EQ(o.out, "") << c.name;
            // A refusal is the whole error text, with exit status 2 and nothing on standard
            // output, whatever the size of the notes.
            EXPECT_EQ(o.err, "talvane-cli: --note: the notes hold " + std::to_string(c.characters) +
                                 " characters; at most 250 are taken, as many as the "
                                 "worksheet's notes box holds (a line break between two notes "
                                 "counts as one)\n")
                << c.name;
        }
    }
}

// An unsigned integer of any size, in 32-bit words from the lowest: just what reading a decimal
// text exactly needs.
class BigNumber {
  public:
    // Words are kept lowest first, and a new number always has one word. Zero can therefore be a
    // single zero word, or several after Subtract; IsZero goes by BitLength and handles both.
    explicit BigNumber(std::uint32_t value) : words_{value} {}

    // Computes word * factor + carry for each word. This fits in 64 bits because (2^32 - 1)^2 +
    // (2^32 - 1) < 2^64. The addend enters as the first carry, and a word is added only when the
    // last carry is not zero.
    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& word : words_) {
            const std::uint64_t product = std::uint64_t{word} * factor + carry;
            word = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry)
            words_.push_back(static_cast<std::uint32_t>(carry));
    }
    // Whole words of shift are inserted at the low end first. The remaining 0 to 31 bits move
    // through the words, with each word's top bits carried into the next. The early return avoids
    // shifting a 32-bit word by 32, and bits must not be negative.
    void ShiftLeft(int bits) {
        words_.insert(words_.begin(), static_cast<std::size_t>(bits / 32), 0u);
        if (bits % 32 == 0)
            return;
        std::uint32_t carry = 0;
        for (std::uint32_t& word : words_) {
            const std::uint32_t next = word >> (32 - bits % 32);
            word = (word << bits % 32) | carry;
            carry = next;
        }
        if (carry)
            words_.push_back(carry);
    }
    // Finds the highest non-zero word. For example, words {0, 1} give 32 * 1 + 32 - 31 = 33 bits.
    // Zero words at the top, which Subtract can leave, are ignored.
    int BitLength() const {
        for (std::size_t i = words_.size(); i-- > 0;)
            if (words_[i])
                return static_cast<int>(32 * i) + 32 - std::countl_zero(words_[i]);
        return 0;
    }
    bool IsZero() const { return BitLength() == 0; }
    // Compares from the highest word down, reading a word that is not present as 0, so numbers
    // with different word counts compare by value. Equal numbers give true.
    friend bool operator>=(const BigNumber& a, const BigNumber& b) {
        for (std::size_t i = std::max(a.words_.size(), b.words_.size()); i-- > 0;) {
            const std::uint32_t x = i < a.words_.size() ? a.words_[i] : 0;
            const std::uint32_t y = i < b.words_.size() ? b.words_[i] : 0;
            if (x != y)
                return x > y;
        }
        return true;
    }
    // *this - b, for b <= *this.
    void Subtract(const BigNumber& b) {
        // The borrow is 0 or 1. Adding borrow << 32 to a negative difference puts the word back in
        // range. The word count never changes, so the top words may become zero.
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            std::int64_t d = std::int64_t{words_[i]} - borrow -
                             (i < b.words_.size() ? std::int64_t{b.words_[i]} : 0);
            borrow = d < 0;
            words_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
        }
    }

  private:
    std::vector<std::uint32_t> words_;
};

// The extended value nearest to a decimal number text ("-23.2471011531340070000",
// "4.6e-10"), ties to even: the text as the exact fraction num / den, scaled by a power of two
// so that the quotient has 67 or 68 bits, divided bit by bit and rounded to 64. This is the
// reading std::from_chars gives an x87 long double, without one; the values read here are
// normal.
ExtendedReal ReadExtended(std::string_view text) {
    std::size_t i = 0;
    // Only a leading '-' is read as a sign; a '+' stops the digit loop at once.
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    BigNumber num(0);
    int exponent10 = 0;
    bool point = false;
    // Digits build the whole number num, and each digit after the point lowers exponent10 by one.
    // Reading stops at the first other character. For example, "4.6e-10" gives num 46 and
    // exponent10 -1, and the exponent below then makes it -11.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            num.MultiplyAdd(10, static_cast<std::uint32_t>(c - '0'));
            exponent10 -= point ? 1 : 0;
        } else {
            break;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        exponent10 += std::stoi(std::string(text.substr(i + 1)));
    const auto sign = static_cast<std::uint16_t>(negative ? 0x8000 : 0);
    // A zero returns a signed zero with an all-zero significand and exponent before any scaling,
    // because BitLength() of 0 would break the shift.
    if (num.IsZero())
        return ExtendedFromBits({0, sign});
    BigNumber den(1);
    // A positive decimal exponent multiplies num and a negative one multiplies den, so "4.6e-10"
    // becomes 46 / 10^11 exactly.
    for (; exponent10 > 0; --exponent10)
        num.MultiplyAdd(10, 0);
    for (; exponent10 < 0; ++exponent10)
        den.MultiplyAdd(10, 0);
    // num / den in [2^66, 2^68), times 2^-shift.
    const int shift = 67 - (num.BitLength() - den.BitLength());
    if (shift > 0)
        num.ShiftLeft(shift);
    else
        den.ShiftLeft(-shift);
    // Long division from bit 68 down to bit 0: each step subtracts den << bit when it fits and
    // sets that bit. The quotient therefore fits in 69 bits, and num ends as the remainder.
    unsigned __int128 quotient = 0;
    for (int bit = 68; bit >= 0; --bit) {
        BigNumber step = den;
        step.ShiftLeft(bit);
        if (num >= step) {
            num.Subtract(step);
            quotient |= static_cast<unsigned __int128>(1) << bit;
        }
    }
    // Since the quotient lies in [2^66, 2^68), length is 67 or 68, and 3 or 4 low bits are dropped
    // to keep 64.
    int length = 0;
    while (quotient >> length)
        ++length;
    const int dropped = length - 64;
    std::uint64_t significand = static_cast<std::uint64_t>(quotient >> dropped);
    // rest is the dropped bits, and half is the weight of the highest dropped bit. rest == half is
    // a tie on the quotient's bits alone.
    const unsigned __int128 rest = quotient & ((static_cast<unsigned __int128>(1) << dropped) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (dropped - 1);
    // A non-zero remainder means the true value lies above the quotient, so a seeming tie is
    // really above half and rounds up.
    const bool sticky = !num.IsZero();
    // The quotient's top bit has weight 2^(length-1), and the value is quotient * 2^-shift, so the
    // number's binary exponent is length - 1 - shift.
    int exponent2 = length - 1 - shift;
    // Rounds to nearest, with ties to the even significand. A carry out of all ones wraps to 0; it
    // is renormalized to the explicit top bit 1 << 63, and the exponent goes up by one.
    if (rest > half || (rest == half && (sticky || (significand & 1)))) {
        if (++significand == 0) {
            significand = std::uint64_t{1} << 63;
            ++exponent2;
        }
    }
    // The exponent bias is 16383, and 1 to 0x7ffe are the exponents of normal values; the test
    // fails for anything else.
    const int biased = exponent2 + 16383;
    EXPECT_TRUE(biased >= 1 && biased <= 0x7ffe) << text << ": not a normal extended value";
    return ExtendedFromBits({significand, static_cast<std::uint16_t>(sign | biased)});
}

// Reads a number field of the JSON text back to the type it was written from.
template <typename Real>
Real JsonNumber(const std::string& json, const std::string& name) {
    // The key includes '": ', so a field is found only when the JSON is written with one space
    // after the colon.
    const std::string key = "\"" + name + "\": ";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) {
        // A missing field fails the test and returns a quiet NaN, so the comparison that follows
        // cannot pass either.
        ADD_FAILURE() << "no field " << name;
        return std::numeric_limits<Real>::quiet_NaN();
    }
    const char* begin = json.c_str() + at + key.size();
    if constexpr (std::is_same_v<Real, ExtendedReal>) {
        const std::string_view rest(begin, json.c_str() + json.size() - begin);
        // For extended fields, the text up to the next ',', newline or '}' is read at the full
        // 64-bit significand rather than through a double.
        return ReadExtended(rest.substr(0, rest.find_first_of(",\n}")));
    } else {
        Real value{};
        // A double field is read with from_chars. If it fails to parse, the value stays 0.
        std::from_chars(begin, json.c_str() + json.size(), value);
        return value;
    }
}

TEST(Cli, JsonRoundTripsEveryValue) {
    const Outcome o = RunWith(Example({"--json"}));
    ASSERT_EQ(o.status, 0) << o.err;
    // Exact equality: the JSON must print each double with enough digits to read back to the same
    // bits.
    EXPECT_EQ(JsonNumber<double>(o.out, "point_estimate"), 23.247101153134007);
    // The hexadecimal literal fixes the expected draw sum bit for bit.
    EXPECT_EQ(JsonNumber<double>(o.out, "draw_sum"), 0x1.2bd0e61ad4059p+16);
    EXPECT_EQ(JsonNumber<double>(o.out, "lower_limit"), 11.218123138520212);
    EXPECT_EQ(JsonNumber<double>(o.out, "upper_limit"), 38.273556590117316);
    EXPECT_EQ(JsonNumber<double>(o.out, "z_score_y"), -1.0);
    // The p value in the JSON must be the point estimate divided by 50 in extended arithmetic,
    // about 23.2471 / 50 = 0.464942, exact to the last bit.
    EXPECT_EQ(JsonNumber<ExtendedReal>(o.out, "p_value"),
              JsonNumber<ExtendedReal>(o.out, "point_estimate") / 50.0_ext);
    EXPECT_NE(o.out.find("\"folded\": true"), std::string::npos);
    EXPECT_NE(o.out.find("\"iterations\": 100000"), std::string::npos);
    // With the seeds fixed, every run of the example gives the same draws and the same numbers.
    EXPECT_NE(o.out.find("\"seeds\": [897183450, 1841323562]"), std::string::npos);
    EXPECT_NE(o.out.find("\"version\": \"" TALVANE_TEST_VERSION "\""), std::string::npos);
    // The report's lines are also carried as JSON strings.
    EXPECT_NE(o.out.find("\" Bayesian point estimate    = 23.247%\""), std::string::npos);
}

TEST(Cli, DrawsFileInDrawOrder) {
    testing::TempDir dir;
    const std::string path = (dir / "draws.txt").string();
    const Outcome o = RunWith(Example({"--draws", path, "--json"}));
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = Lines(testing::ReadFileBytes(path));
    // One line per draw, as many lines as the 100000 iterations in the JSON.
    ASSERT_EQ(lines.size(), 100000u);
    ExtendedReal sum = 0;
    bool ordered = true;
    double previous = -1;
    for (const std::string& line : lines) {
        double p = 0;
        // Each line is read as a double and added in file order. The extended sum matches draw_sum
        // exactly only if every line reads back to the value summed and the lines keep the order
        // of summation.
        std::from_chars(line.data(), line.data() + line.size(), p);
        sum += p;
        ordered = ordered && p >= previous;
        previous = p;
    }
    // ordered stays true only for a non-decreasing file, so a false value shows the draws were not
    // sorted.
    EXPECT_FALSE(ordered) << "draw order, not sorted";
    EXPECT_EQ(sum, JsonNumber<ExtendedReal>(o.out, "draw_sum"));
}

TEST(Cli, UnwritableDrawsFileFailsWithItsText) {
    testing::TempDir dir;
    // The injected failure holds for the whole process and is cleared right after the run, before
    // any check, so later tests write normally.
    InjectWriteFailure(10, ENOSPC);
    const Outcome o = RunWith(Example({"--draws", (dir / "draws.txt").string()}));
    ClearWriteFailure();
    // A failed write exits with 1, not 2. ENOSPC is named in words after the path, and nothing
    // reaches standard output.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "talvane-cli: " + (dir / "draws.txt").string() + ": Disk full.\n");
    EXPECT_EQ(o.out, "");
}

// Each refused input prints the worksheet's message (each carriage return as a line break)
// and exits with status 2.
TEST(Cli, RefusedInputs) {
    struct Case {
        const char* option;
        const char* value;
        const char* message;
    };
    // The messages are the worksheet's wording. An empty value, "1e3" (the exponent form is
    // refused as not numeric) and out-of-range values each have their own text. Refused numbers
    // are echoed to three decimals, so 3000000000, above 2147483647, shows as 3000000000.000.
    std::vector<Case> cases = {
        {"--mean-x", "",
         "INPUT ERROR\n\n(  Mean of the control or normative sample on Test X:  )\n\n"
         "Data have not been entered in this field.\n"},
        {"--mean-x", "1e3",
         "INPUT ERROR\n(  Mean of the control or normative sample on Test X:  1e3  )\n\n"
         "Enter numeric data only.\n"},
        {"--sd-x", "0",
         "INPUT ERROR\n(  Standard deviation for the normative sample on Test X:  0.000  )\n"
         "Standard deviations must have a positive value.\n"},
        {"--correlation", "1",
         "INPUT ERROR\n(  Correlation between Tests X and Y in normative sample:  1.000  )\n"
         "The correlation must lie between  -1.0 and 1.0. \n"},
        {"--n", "10.5",
         "INPUT ERROR\n(  Sample size of the normative sample:  10.500  )\n"
         "The value for sample size must be an integer greater than 2.\n"},
        {"--n", "3000000000",
         "INPUT ERROR\n(  Sample size of the normative sample:  3000000000.000  )\n"
         "The value for sample size must be an integer greater than 2.\n"},
    };
    // More digits than a double can hold: the reader overflows on the 309th.
    const std::string tooLong(400, '9');
    // The same loop expects exit status 2 for the overflow.
    cases.push_back({"--mean-y", tooLong.c_str(), "talvane-cli: Floating point overflow.\n"});
    for (const Case& c : cases) {
        const Outcome o = RunWith(ExampleWith(c.option, c.value));
        EXPECT_EQ(o.status, 2) << c.option << " " << c.value;
        EXPECT_EQ(o.err, c.message);
        EXPECT_EQ(o.out, "");
        // The same value written as "--option=value" (an empty one as "--option=") means the
        // same.
        std::vector<std::string> joined;
        // When the previous argument is the option, the value is appended to it. ["--mean-x", ""]
        // becomes "--mean-x=", and no value is ever pushed on its own.
        for (const std::string& arg : ExampleWith(c.option, c.value)) {
            if (!joined.empty() && joined.back() == c.option)
                joined.back() += "=" + arg;
            else
                joined.push_back(arg);
        }
        const Outcome j = RunWith(joined);
        EXPECT_EQ(j.status, 2) << c.option << "=" << c.value;
        EXPECT_EQ(j.err, c.message) << c.option << "=" << c.value;
        EXPECT_EQ(j.out, "");
    }
}

// Refused arguments print the refusal and one line naming the help of the analysis or of the
// command they were for, never the help itself, and exit with status 2.
TEST(Cli, RefusedArgumentsPointToTheHelp) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
        std::string command;  // whose help the line names; empty for the analysis
    };
    // Dropping the last pair removes "--case-y" and its value.
    std::vector<std::string> noCaseY = Example();
    noCaseY.resize(noCaseY.size() - 2);
    const Case cases[] = {
        {noCaseY, "missing option --case-y", ""},
        {{}, "missing option --mean-x", ""},
        {Example({"--bogus"}), "The following argument was not expected: --bogus", ""},
        {Example({"--n", "31"}), "--n: At Most 1 required but received 2", ""},
        {Example({"--limits", "both"}), "unknown limits 'both'", ""},
        {Example({"--draws"}), "--draws: 1 required TEXT missing", ""},
        {Example({"--draws", "--json"}), "option --draws needs a value before --json", ""},
        {Example({"--json=yes"}), "option --json takes no value", ""},
        {{"--help=yes"}, "option --help takes no value", ""},
        {Example({"--plot-size", "800x400"}), "--plot-size is for --plot", ""},
        {{"stray"}, "The following argument was not expected: stray", ""},
        {{"batch"}, "FILE is required", "batch"},
        {{"batch", "rows.csv", "--case-x", "95"},
         "the batch file gives the case scores: --case-x and --case-y are for one analysis",
         "batch"},
        {{"batch", "rows.csv", "--mean-x", "100"},
         "missing option --sd-x: the shared control statistics come all six or none",
         "batch"},
        {{"batch", "rows.csv", "--jobs", "0"}, "--jobs: Value 0 not in range 1 to 4096", "batch"},
        {{"batch", "rows.csv", "--output", "--json-lines"},
         "option --output needs a value before --json-lines",
         "batch"},
        {{"batch", "rows.csv", "--json-lines=yes"}, "option --json-lines takes no value", "batch"},
        {{"profile", "--tests", "a,b"},
         "missing option --summary or --controls: the controls' summary file or their raw scores",
         "profile"},
        {{"profile", "--summary", "summary.csv", "--n", "30", "--tests", "a,b", "--case", "a"},
         "--case takes NAME=VALUE: a",
         "profile"},
        {{"power"},
         "missing the test: deficit, bayesian-deficit, unstandardized, revised-standardized, "
         "bayesian-standardized or bayesian-unstandardized",
         "power"},
        {{"power", "deficit", "--json", "--csv"},
         "--json and --csv both choose the output; give one",
         "power"},
        {{"power", "deficit", "--n", "--json"}, "option --n needs a value before --json", "power"},
        {{"merge"}, "missing the parts to merge: talvane-cli merge PART PART ...", "merge"},
        {{"merge", "a.part", "--bogus"},
         "The following argument was not expected: --bogus",
         "merge"},
        {{"merge", "a.part", "--output"}, "--output: 1 required TEXT missing", "merge"},
    };
    for (const Case& c : cases) {
        // The last line of each refusal names the help of the command its arguments started with,
        // or the analysis's own help when the command is empty.
        const std::string help =
            c.command.empty() ? "talvane-cli --help" : "talvane-cli " + c.command + " --help";
        const Outcome o = RunWith(c.args);
        EXPECT_EQ(o.status, 2) << c.message;
        // The error text is exactly two lines: the refusal after the program's name, then the
        // pointer to the help.
        EXPECT_EQ(o.err, "talvane-cli: " + c.message + "\nRun '" + help + "' for the options.\n");
        EXPECT_EQ(o.out, "");
    }
}

// --help and -h print the whole help of the analysis or of the command they follow, whatever
// else is given or missing (a command's help needs none of its arguments), and exit with 0.
TEST(Cli, HelpOfTheAnalysisAndOfEveryCommand) {
    struct Case {
        std::vector<std::string> args;
        Command command;
        std::string firstLine;
    };
    const Case cases[] = {
        {{"--help"}, Command::Analysis, "Usage: talvane-cli --mean-x T --sd-x T"},
        {{"-h"}, Command::Analysis, "Usage: talvane-cli --mean-x T --sd-x T"},
        {Example({"--help"}), Command::Analysis, "Usage: talvane-cli --mean-x T --sd-x T"},
        {{"batch", "--help"}, Command::Batch, "Usage: talvane-cli batch FILE"},
        {{"batch", "-h"}, Command::Batch, "Usage: talvane-cli batch FILE"},
        {{"batch", "rows.csv", "--jobs", "2", "--help"},
         Command::Batch,
         "Usage: talvane-cli batch FILE"},
        {{"profile", "--help"}, Command::Profile, "Usage: talvane-cli profile --summary FILE"},
        {{"power", "--help"}, Command::Power, "Usage: talvane-cli power TEST"},
        {{"power", "deficit", "--help"}, Command::Power, "Usage: talvane-cli power TEST"},
        {{"merge", "--help"}, Command::Merge, "Usage: talvane-cli merge PART"},
    };
    // Each case passes even with arguments missing, such as batch without FILE. The whole output
    // must equal UsageText for that command.
    for (const Case& c : cases) {
        const Outcome o = RunWith(c.args);
        EXPECT_EQ(o.status, 0) << c.firstLine << "\n" << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out.rfind(c.firstLine, 0), 0u) << o.out;
        EXPECT_EQ(o.out, UsageText(c.command));
    }
}

// The analysis's help names every command and how to see its own help.
TEST(Cli, HelpNamesEveryCommand) {
    const Outcome o = RunWith({"--help"});
    ASSERT_EQ(o.status, 0);
    // Each command must be listed on a usage line indented seven spaces and shown with its own
    // --help call.
    for (const std::string name : {"batch", "profile", "power", "merge"}) {
        EXPECT_NE(o.out.find("\n       talvane-cli " + name + " "), std::string::npos) << name;
        EXPECT_NE(o.out.find("(talvane-cli " + name + " --help)"), std::string::npos) << name;
    }
}

// An option that takes a value takes the next argument whatever it is, so a forgotten value
// made the next option a file name: "--draws --json" wrote a file named --json. (The fuzzer's
// case: "--controls --n 30 ..." read a file named --n, and "--controls --n=30 ..." one named
// --n=30.) "--draws=--json" still asks for that name on purpose.
TEST(Cli, AnOptionWithoutItsValueBeforeAnotherOptionIsRefused) {
    // Relative file names land in a folder of the test's own.
    testing::TempDir dir;
    const testing::InFolder inFolder(dir.path());

    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {Example({"--draws", "--json"}), "option --draws needs a value before --json"},
        {{"--controls", "--n", "30", "--case-x", "8", "--case-y", "50"},
         "option --controls needs a value before --n"},
        {{"--controls", "--n=30", "--case-x=8", "--case-y=50"},
         "option --controls needs a value before --n=30"},
        {Example({"--note", "--effect-size"}), "option --note needs a value before --effect-size"},
        {{"batch", "rows.csv", "--output", "--json-lines"},
         "option --output needs a value before --json-lines"},
    };
    // Each refusal's first error line names the option and the argument it would have taken as its
    // value, with exit status 2 and nothing on standard output.
    for (const auto& [args, message] : refused) {
        const Outcome o = RunWith(args);
        EXPECT_EQ(o.status, 2) << message;
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "talvane-cli: " + message);
        EXPECT_EQ(o.out, "");
    }
    // None of the refused runs created a file named --json in the test's folder.
    EXPECT_FALSE(std::filesystem::exists("--json"));

    // In the "=" form the value is taken whatever it looks like, so the draws go to a file named
    // --json.
    const Outcome named = RunWith(Example({"--draws=--json"}));
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(std::filesystem::exists("--json"));
    // A note that starts with dashes but is not an option is accepted as the note's text.
    const Outcome note = RunWith(Example({"--note", "--- seen twice ---"}));
    EXPECT_EQ(note.status, 0) << note.err;
    EXPECT_NE(note.out.find("--- seen twice ---"), std::string::npos);
}

TEST(Cli, NegativeValuesAndHelp) {
    const Outcome negative = RunWith(ExampleWith("--correlation", "-0.6"));
    EXPECT_EQ(negative.status, 0) << negative.err;
    std::vector<std::string> equals = Example();
    // Index 8 is "--correlation" and index 9 its value. They become one argument
    // "--correlation=-.6", and the separate value is erased.
    equals[8] = "--correlation=-.6";
    equals.erase(equals.begin() + 9);
    const Outcome withEquals = RunWith(equals);
    EXPECT_EQ(withEquals.status, 0) << withEquals.err;
    // The report echoes the value as it was typed, "-.6".
    EXPECT_NE(withEquals.out.find("normative sample= -.6"), std::string::npos);

    const Outcome help = RunWith({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--unstandardized"), std::string::npos);
    // The version, then the copyright line and the licence, as command-line programs print them.
    const Outcome version = RunWith({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find("Licence")),
              "talvane-cli " TALVANE_TEST_VERSION "\nCopyright (c) 2026 The Talvane developers\n");
    EXPECT_NE(version.out.find("\nLicence: MIT (the file LICENSE)"), std::string::npos)
        << version.out;
}

// A value beyond the arithmetic's range is named in words, not as a floating-point fault.
TEST(Cli, ValuesBeyondTheArithmeticExitWithOneInWords) {
    // An SD of 1e200 has a square of 1e400, beyond the largest double (about 1.8e308) even before
    // it is multiplied by 29. The run exits with 1 and a sentence in words.
    const Outcome o = RunWith(ExampleWith("--sd-x", "1" + std::string(200, '0')));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "talvane-cli: The standard deviation on Test X is too large to analyse: its square "
              "times the sample size minus one is beyond the range of the arithmetic.\n");
    EXPECT_EQ(o.out, "");
}

TEST(Cli, AnalysisErrorExitsWithOne) {
    // The case lies 999999 / 0.001, about 1e9 SDs, from the mean, far beyond the ±65536 the
    // simulation accepts, so the analysis fails with status 1.
    const Outcome o =
        RunWith({"--mean-x", "0", "--sd-x", ".001", "--mean-y", "0", "--sd-y", ".001",
                 "--correlation", "0", "--n", "30", "--case-x", "999999", "--case-y", "0"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "talvane-cli: The case's difference is too extreme to evaluate: a simulated "
              "statistic fell outside \u00b165536.\n");
    EXPECT_EQ(o.out, "");
}

// The further tests: in the report after today's text, in the JSON as objects whose numbers
// are the functions' own, and refused choices; without them the output is as before.
TEST(Cli, FurtherTestsReachTheReportAndTheJson) {
    // The published example: controls X 60 (7), Y 24 (4.8), r 0.68, n 20; case 33 and 15.
    const std::vector<std::string> published = {
        "--mean-x", "60", "--sd-x", "7",  "--mean-y", "24",   "--sd-y",   "4.8",
        "--correlation", "0.68", "--n", "20", "--case-x", "33", "--case-y", "15"};
    // Runs the published example with the given options appended after its own.
    const auto with = [&published](std::vector<std::string> extra) {
        std::vector<std::string> args = published;
        args.insert(args.end(), extra.begin(), extra.end());
        return RunWith(args);
    };
    const Outcome plain = with({});
    const Outcome further = with({"--deficits", "--frequentist", "--dissociation",
                                  "--dissociation-tests", "frequentist", "--effect-size"});
    ASSERT_EQ(further.status, 0) << further.err;
    // Today's report first, unchanged, then the effect size and the further blocks.
    EXPECT_EQ(further.out.substr(0, plain.out.size()), plain.out);
    const std::size_t effect = further.out.find(" Effect size of the case's difference");
    const std::size_t deficits = further.out.find(" Tests for a deficit on each test");
    const std::size_t frequentist = further.out.find(" Frequentist tests of the difference");
    const std::size_t summary = further.out.find(" Dissociation summary:");
    // A missing heading gives npos, the largest value, so a missing earlier heading fails these
    // comparisons. The check on summary catches a missing last one.
    EXPECT_LT(effect, deficits);
    EXPECT_LT(deficits, frequentist);
    EXPECT_LT(frequentist, summary);
    EXPECT_NE(summary, std::string::npos);

    const Outcome json = with({"--deficits", "--frequentist", "--dissociation", "--json",
                               "--higher-is-worse", "y"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    // The JSON's numbers must equal, bit for bit, what the library's functions return for X's
    // controls 60 (7), case 33 and n 20.
    const FrequentistDeficitResult x = FrequentistDeficitTest({60, 7, 33}, 20,
                                                              DeficitDirection::LowerIsWorse, "X");
    EXPECT_EQ(j["deficits"]["x"]["frequentist"]["t"].get<double>(), x.T);
    EXPECT_EQ(j["deficits"]["x"]["frequentist"]["z_cc_lower"].get<double>(), x.ZCcLower);
    EXPECT_EQ(j["deficits"]["y"]["worse"], "higher");
    EXPECT_EQ(j["deficits"]["x"]["bayesian"]["percent_below_upper"].get<double>(),
              BayesianDeficitTest({60, 7, 33}, 20, DeficitDirection::LowerIsWorse, "X")
                  .PercentBelowUpper);
    // The degrees of freedom are n - 1 = 19.
    EXPECT_EQ(j["frequentist"]["revised_standardized"]["df"], 19);
    // No --dissociation-tests is given in this run, so the dissociation uses the Bayesian tests.
    EXPECT_EQ(j["dissociation"]["tests"], "bayesian");
    // Higher is worse on Y, where the case scored low: no deficit there.
    EXPECT_EQ(j["dissociation"]["pattern"], "classical_dissociation_x");
    EXPECT_FALSE(j["dissociation"]["deficit_y"].get<bool>());
    // The report holds the summary's lines.
    ASSERT_FALSE(j["dissociation"]["summary"].empty());
    const nlohmann::json& report = j["report"];
    // The summary's first line must appear among the report lines carried in the JSON.
    EXPECT_NE(std::find(report.begin(), report.end(), j["dissociation"]["summary"][0]),
              report.end());
    // Without the options, none of the fields.
    const nlohmann::json bare = nlohmann::json::parse(with({"--json"}).out);
    for (const char* field : {"deficits", "frequentist", "dissociation", "prior"})
        EXPECT_FALSE(bare.contains(field)) << field;

    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--dissociation", "--dissociation-tests", "both"},
         "talvane-cli: unknown --dissociation-tests 'both': bayesian or frequentist\n"},
        {{"--dissociation-tests", "frequentist"},
         "talvane-cli: --dissociation-tests is for --dissociation\n"},
        {{"--deficits", "--higher-is-worse", "z"},
         "talvane-cli: unknown --higher-is-worse 'z': x, y or both\n"},
        {{"--higher-is-worse", "x"},
         "talvane-cli: --higher-is-worse is for --deficits or --dissociation\n"},
        {{"--deficits=yes"}, "talvane-cli: option --deficits takes no value\n"},
    };
    for (const auto& [extra, message] : refused) {
        const Outcome o = with(extra);
        EXPECT_EQ(o.status, 2) << extra[0];
        // Only the first error line, with its line break, is compared; the line pointing to the
        // help follows it.
        EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), message);
    }
}

// A case so far out, in a sample so large, that the non-central t cannot be evaluated where the
// intervals of the t test for a single case (X) and of the unstandardized difference test lie:
// the tests' t and p are given, the intervals are not, with the reason, in the report and as
// null with an interval_note in the JSON. Y's interval, near 0, is computed.
TEST(Cli, FurtherTestsIntervalsThatCannotBeComputedAreSaidSo) {
    // n is 2147483647, the largest 32-bit signed integer. The case is 5 SDs out on X and at the
    // mean on Y.
    const std::vector<std::string> far = {
        "--mean-x", "0", "--sd-x", "1", "--mean-y", "0", "--sd-y", "1", "--correlation", "0",
        "--n", "2147483647", "--case-x", "5", "--case-y", "0", "--deficits", "--frequentist"};
    const Outcome report = RunWith(far);
    ASSERT_EQ(report.status, 0) << report.err;
    const std::vector<std::string> lines = Lines(report.out);
    const auto after = [&lines](const std::string& line) {
        const auto at = std::find(lines.begin(), lines.end(), line);
        EXPECT_NE(at, lines.end()) << line;
        return at == lines.end() || at + 1 == lines.end() ? std::string() : *(at + 1);
    };
    // t is 5 / sqrt(1 + 1/2147483647), about 4.9999999988, which prints as 5 at the report's
    // precision.
    EXPECT_EQ(after(" Test X, the t test for a single case:").substr(0, 9), "   t = 5.");
    EXPECT_EQ(after("   Z-CC = 5.000"),
              "   The 95% interval for the case's score on Test X cannot be computed: the");
    EXPECT_EQ(after("   The 95% interval for the case's score on Test X cannot be computed: the"),
              "   non-central t distribution cannot be evaluated at these values.");
    EXPECT_EQ(after("   Z-DCC = 3.536"),
              "   The 95% interval for the case's difference cannot be computed: the");
    for (const std::string& line : lines) {
        if (line.find("Test Y") == std::string::npos) {
            // Apart from Test Y's lines, no line shows a zero-width interval in place of the
            // refusal.
            EXPECT_EQ(line.find("95% interval 0.000% to 0.000%"), std::string::npos) << line;
        }
    }

    std::vector<std::string> asJson = far;
    asJson.push_back("--json");
    const Outcome json = RunWith(asJson);
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    const nlohmann::json& x = j["deficits"]["x"]["frequentist"];
    // The t is still computed, to the same bits as this formula.
    EXPECT_EQ(x["t"].get<double>(), 5.0 / std::sqrt(1.0 + 1.0 / 2147483647.0));
    EXPECT_LT(x["p_one_tailed"].get<double>(), 1.0);
    // All four interval values of the single-case test are null, not numbers.
    for (const char* limit : {"percent_below_lower", "percent_below_upper", "z_cc_lower",
                              "z_cc_upper"})
        EXPECT_TRUE(x[limit].is_null()) << limit;
    EXPECT_EQ(x["interval_note"], NonCentralIntervalMessage("the case's score on Test X"));
    // Y's case is at the mean, so its interval is computed and it has no note.
    const nlohmann::json& y = j["deficits"]["y"]["frequentist"];
    EXPECT_TRUE(y["z_cc_lower"].is_number());
    EXPECT_FALSE(y.contains("interval_note"));
    const nlohmann::json& u = j["frequentist"]["unstandardized"];
    EXPECT_TRUE(u["z_dcc_lower"].is_null());
    EXPECT_EQ(u["interval_note"], NonCentralIntervalMessage("the case's difference"));
}

// A result that is not a finite number never reaches the JSON or the report as "nan": the run
// stops with an internal error and writes nothing (the seam: an analysis that spoils one value
// of the real results).
TEST(Cli, AResultThatIsNotFiniteIsNeverWrittenAsJson) {
    struct Case {
        const char* name;
        void (*spoil)(AnalysisResult&, AnalysisTrace*);
        std::string message;
    };
    const std::string json = "talvane-cli: internal error: a result is not a finite number (";
    const std::string report =
        "talvane-cli: internal error: a result is not a finite number, which the report cannot "
        "show; nothing was written\n";
    const Case cases[] = {
        // Only in the JSON: the effect size's limits and the draws' sum.
        {"a NaN double", [](AnalysisResult& r, AnalysisTrace*) { r.ZDccLower = std::nan(""); },
         json + "nan), which the output cannot hold; nothing was written\n"},
        {"an infinite extended value",
         [](AnalysisResult&, AnalysisTrace* trace) {
             trace->drawSum = ExtendedReal(-std::numeric_limits<double>::infinity());
         },
         json + "-inf), which the output cannot hold; nothing was written\n"},
        // In the report, which is made first.
        {"an infinite z score",
         [](AnalysisResult& r, AnalysisTrace*) {
             r.ZScoreX = std::numeric_limits<double>::infinity();
         },
         report},
    };
    // A captureless lambda can use a static local without capturing it, so the replacement
    // analysis below reads the case's spoiler from here.
    static void (*spoil)(AnalysisResult&, AnalysisTrace*) = nullptr;
    // The replaced analysis serves every run that follows until it is set back at the end of the
    // test.
    const AnalysisFunction saved = CliAnalysis();
    CliAnalysis() = [](const AnalysisInputs& inputs, std::int32_t n, ExtendedReal precision,
                       TestKind kind, AnalysisTrace* trace, int threads, Prior prior) {
        // Runs the real analysis with the same arguments, then spoils one value before returning
        // it.
        AnalysisResult r = RunConditionedAnalysis(inputs, n, precision, kind, trace, threads, prior);
        spoil(r, trace);
        return r;
    };
    for (const Case& c : cases) {
        spoil = c.spoil;
        // Each spoiled value must stop the run with status 1, the exact internal-error text
        // (naming the value as nan or -inf in the JSON case) and nothing on standard output.
        const Outcome o = RunWith(Example({"--json"}));
        EXPECT_EQ(o.status, 1) << c.name;
        EXPECT_EQ(o.err, c.message) << c.name;
        EXPECT_EQ(o.out, "") << c.name;
    }
    // Restores the real analysis so later tests and runs use it.
    CliAnalysis() = saved;
}

}  // namespace
}  // namespace talvane::cli
