/*
 * Tests the reading of control-sample score files into a ControlScoresReading, which holds either
 * the statistics (sample size, the means and SDs of Test X and Test Y, and their correlation) or a
 * problem with file, line, column and message. ReadScoreCell classifies one cell,
 * ParseControlScores reads text already in memory, and ReadControlScores reads a path or a
 * ScoreByteSource. The parser holds up to a given number of controls between its two passes and
 * otherwise reads the text a second time, so most tests repeat each case at the three counts in
 * kHeldCounts and demand bit-identical results. ScriptedSource gives bytes seven at a time and can
 * change its text between readings, refuse to rewind, fail or never end. Messages are compared as
 * whole strings, so any change of wording must be made here too.
 */
#include "files/control_scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "support/temp_dir.h"

namespace talvane {

// GoogleTest finds PrintTo through argument-dependent lookup, so it must sit in the namespace of
// ControlScores; it prints failed comparisons. Seventeen significant digits are enough to tell any
// two doubles apart, so a value off by one bit shows in the output.
void PrintTo(const ControlScores& scores, std::ostream* out) {
    *out << std::setprecision(17) << "{n " << scores.SampleSize << ", mean X " << scores.MeanX
         << ", SD X " << scores.SdX << ", mean Y " << scores.MeanY << ", SD Y " << scores.SdY
         << ", r " << scores.Correlation << "}";
}

namespace {

using testing::TempDir;
using testing::WriteFileBytes;

namespace fs = std::filesystem;

// Five controls whose statistics are exact. X: 12, 10, 14, 10, 14 has the mean 60 / 5 = 12
// and the deviations 0, -2, 2, -2, 2, so the sum of squares 16 and the SD sqrt(16 / 4) = 2.
// Y: 44, 56, 50, 44, 56 has the mean 250 / 5 = 50 and the deviations -6, 6, 0, -6, 6, so the
// sum of squares 144 and the SD sqrt(144 / 4) = 6. The sum of products of the deviations is
// 0 - 12 + 0 + 12 + 12 = 12, and r = 12 / sqrt(16 * 144) = 12 / 48 = 0.25.
constexpr std::string_view kExactFile = "12,44\n10,56\n14,50\n10,44\n14,56\n";
// The statistics worked out above, in the order the printer uses: n, mean X, SD X, mean Y, SD Y,
// r. The tests compare against them with EXPECT_EQ, so the parser must produce exactly these
// doubles.
const ControlScores kExact = {5, 12.0, 2.0, 50.0, 6.0, 0.25};

// Every expected message begins with "controls.csv", the name given here; the held count defaults
// to the library's usual one.
ControlScoresReading Parse(std::string_view content, std::size_t heldControls = HeldControlCount) {
    return ParseControlScores(content, "controls.csv", heldControls);
}

// How many controls are held in memory between the passes: all of them as usual, none (the
// text is read twice), and fewer than most samples here hold.
constexpr std::size_t kHeldCounts[] = {HeldControlCount, 0, 2};

// std::to_chars with no format writes the shortest text that reads back as the same double, so the
// scores built from it reach the parser without loss; ptr marks the end of what it wrote.
std::string Text(double value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// `line` `count` times, each with its line end.
std::string Repeated(const std::string& line, int count) {
    std::string content;
    for (int i = 0; i < count; ++i)
        content += line + "\n";
    return content;
}

// A reading with scores must carry no problem as well.
TEST(ParseControlScores, ExactStatisticsOfSmallSample) {
    const ControlScoresReading reading = Parse(kExactFile);
    EXPECT_FALSE(reading.problem.has_value());
    ASSERT_TRUE(reading.scores.has_value());
    EXPECT_EQ(*reading.scores, kExact);
}

// The name only labels failure messages.
struct LayoutCase {
    const char* name;
    std::string content;
};

// Each layout writes the five pairs of kExactFile in a different way: separators, headers, a
// byte-order mark, three kinds of line end, comments, blank lines and number forms (010 is read as
// ten, not as octal). Each must give exactly kExact, whether the controls are held or the text is
// read twice.
TEST(ParseControlScores, EveryLayoutOfTheSameScoresGivesTheSameStatistics) {
    const LayoutCase cases[] = {
        {"blanks around values, no last line end", "12, 44\n 10 ,56\n14,\t50\t\n10 , 44\n14,56"},
        {"semicolons and a header", "Test X;Test Y\n12;44\n10;56\n14;50\n10;44\n14;56\n"},
        {"tabs and a header",
         "word recall\tdesign recall\n12\t44\n 10\t56 \n14\t50\n10\t44\n14\t56\n"},
        {"blanks", "12 44\n  10    56\n14 50  \n10 44\n14 56\n"},
        {"byte-order mark and CR LF",
         "\xEF\xBB\xBFx,y\r\n12,44\r\n10,56\r\n14,50\r\n10,44\r\n14,56"},
        {"lone CR", "12,44\r10,56\r14,50\r10,44\r14,56\r"},
        {"comments and blank lines",
         "# controls of the 2023 study\n\n x,y\n# first session\n12,44\n\n \t\n10,56\n"
         "  # retested\n14,50\n10,44\n14,56\n\n"},
        {"header cells left empty", ",\n12,44\n10,56\n14,50\n10,44\n14,56\n"},
        {"number forms", "+12,4.4e1\n10.0,56.\n1.4E1,.5e2\n010,+44.000\n14,5600e-2\n"},
    };
    for (const std::size_t held : kHeldCounts) {
        for (const LayoutCase& c : cases) {
            const ControlScoresReading reading = Parse(c.content, held);
            // GoogleTest builds the streamed message only when the assertion fails, so problem is
            // dereferenced only when there are no scores.
            ASSERT_TRUE(reading.scores.has_value())
                << c.name << ", held " << held << ": " << reading.problem->message;
            EXPECT_EQ(*reading.scores, kExact) << c.name << ", held " << held;
        }
    }
}

TEST(ParseControlScores, ReadsOnlyTheContentGiven) {
    // One byte more would turn the last score into 567.
    const std::string buffer = std::string(kExactFile.substr(0, kExactFile.size() - 1)) + "7";
    // The view stops before the "7", so its last line ends without a line end; a parser that read
    // on to the string's terminating null would take the score as 567.
    const ControlScoresReading reading =
        Parse(std::string_view(buffer).substr(0, buffer.size() - 1));
    ASSERT_TRUE(reading.scores.has_value());
    EXPECT_EQ(*reading.scores, kExact);
}

TEST(ParseControlScores, TwoPassesKeepEveryDigitFarFromZero) {
    // The exact sample moved far from 0. About their means the scores are the same, so the SDs
    // and r are too, to the last bit. A one-pass formula (the sum of squares about 0 less n
    // times the squared mean) would subtract numbers near 5e24 and 5e30 at the last two
    // offsets, whose rounding in the extended type's 64 bits is far larger than the sum of
    // squares of 16 it looks for; at 1e8 a double's 53 bits would already fall short.
    for (const double offset : {1e8, 1e12, 1e15}) {
        // X scores become offset + x and Y scores y - offset. Every such value is an integer below
        // 2^53, so it is an exact double and Text writes it without rounding.
        std::string content;
        for (const auto& [x, y] : {std::pair{12, 44}, {10, 56}, {14, 50}, {10, 44}, {14, 56}})
            content += Text(offset + x) + "," + Text(y - offset) + "\n";
        // Only the means move with the offset; the SDs and r stay those of kExact.
        ControlScores expected = kExact;
        expected.MeanX = offset + 12;
        expected.MeanY = 50 - offset;

        for (const std::size_t held : kHeldCounts) {
            const ControlScoresReading reading = Parse(content, held);
            ASSERT_TRUE(reading.scores.has_value()) << offset << ", held " << held;
            EXPECT_EQ(*reading.scores, expected) << content << ", held " << held;
        }
    }
}

TEST(ParseControlScores, KeepsCorrelationJustBelowOne) {
    // 1 - r is about 4e-14 here: far from 1 in a double, so no reason to refuse.
    const ControlScoresReading reading = Parse("0,0\n1e6,1e6\n2e6,2000001\n");
    ASSERT_TRUE(reading.scores.has_value());
    // The bounds show that r is neither rounded to 1 nor refused as a straight line: it lies
    // within 1e-13 below 1.
    EXPECT_LT(reading.scores->Correlation, 1.0);
    EXPECT_GT(reading.scores->Correlation, 1.0 - 1e-13);
}

struct ScoreCase {
    const char* cell;
    double value;
};

// Each cell must be read as a score and rounded correctly to the nearest double, including
// mantissas longer than 17 digits, the largest double, the smallest denormal, and a zero mantissa
// with a huge exponent, which is still 0.
TEST(ReadScoreCell, ReadsEveryDigitToTheNearestDouble) {
    const ScoreCase cases[] = {
        {"12", 12.0},
        {"+7", 7.0},
        {"-3", -3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"007", 7.0},
        {"1e3", 1000.0},
        {"1E+3", 1000.0},
        {"2.5e-2", 0.025},
        {"-1.5E2", -150.0},
        {"0.1", 0.1},
        {"100000000000000000000000e-23", 1.0},
        {"0e99999999999", 0.0},
        // 2^53 + 1 lies halfway between two doubles and goes to the even one; a 1 in the
        // 21st decimal breaks the tie.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740993.000000000000000000001", 9007199254740994.0},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},
    };
    for (const ScoreCase& c : cases) {
        const ScoreCell cell = ReadScoreCell(c.cell);
        EXPECT_EQ(cell.kind, ScoreCellKind::Score) << c.cell;
        EXPECT_EQ(cell.value, c.value) << c.cell;
    }
    // EXPECT_EQ holds -0.0 and 0.0 equal, so the sign of a negative zero is checked on its own.
    EXPECT_TRUE(std::signbit(ReadScoreCell("-0").value));
}

// A std::string, unlike the const char* of ScoreCase, can hold the cell with an embedded null
// byte.
struct RefusedCellCase {
    std::string cell;
    ScoreCellKind kind;
};

// Only plain decimal forms with an optional sign, point and exponent are scores. A comma counts as
// a decimal comma only when it is the one comma, digits stand on both sides and no point follows:
// "12,5" qualifies, while ",5", "5,", "1,234.5" and "1,2,3" do not. Range faults depend on the
// value, not on how the exponent is written: "0.001e312" is 1e309 and too large, "1000e-330" is
// 1e-327 and too close to 0, and "-2e-324" lies below half the smallest denormal, while "4.9e-324"
// is accepted.
TEST(ReadScoreCell, RefusesAllButTheNumberForm) {
    const RefusedCellCase cases[] = {
        {"", ScoreCellKind::Missing},
        {"-", ScoreCellKind::NotANumber},
        {"+", ScoreCellKind::NotANumber},
        {".", ScoreCellKind::NotANumber},
        {"-.", ScoreCellKind::NotANumber},
        {".e5", ScoreCellKind::NotANumber},
        {"1 2", ScoreCellKind::NotANumber},
        {"- 1", ScoreCellKind::NotANumber},
        {"inf", ScoreCellKind::NotANumber},
        {"-infinity", ScoreCellKind::NotANumber},
        {"nan", ScoreCellKind::NotANumber},
        {"0x1A", ScoreCellKind::NotANumber},
        {"0x1p3", ScoreCellKind::NotANumber},
        {"1e", ScoreCellKind::NotANumber},
        {"1e+", ScoreCellKind::NotANumber},
        {"1e5.", ScoreCellKind::NotANumber},
        {"e5", ScoreCellKind::NotANumber},
        {"1.2.3", ScoreCellKind::NotANumber},
        {"--1", ScoreCellKind::NotANumber},
        {"+-1", ScoreCellKind::NotANumber},
        {"12a", ScoreCellKind::NotANumber},
        {"\xE2\x88\x92"
         "5",
         ScoreCellKind::NotANumber},  // U+2212, the minus sign of typesetting
        {std::string("1\0", 2), ScoreCellKind::NotANumber},
        {",5", ScoreCellKind::NotANumber},
        {"5,", ScoreCellKind::NotANumber},
        {"1,234.5", ScoreCellKind::NotANumber},
        {"1,2,3", ScoreCellKind::NotANumber},
        {"12,5", ScoreCellKind::DecimalComma},
        {"-0,25", ScoreCellKind::DecimalComma},
        {"1,5e3", ScoreCellKind::DecimalComma},
        {"1e400", ScoreCellKind::TooLarge},
        {"-1e400", ScoreCellKind::TooLarge},
        {"1.7976931348623159e308", ScoreCellKind::TooLarge},
        {"0.001e312", ScoreCellKind::TooLarge},
        {"1e99999999999999999999", ScoreCellKind::TooLarge},
        {"1e-400", ScoreCellKind::TooCloseToZero},
        {"-2e-324", ScoreCellKind::TooCloseToZero},
        {"1000e-330", ScoreCellKind::TooCloseToZero},
        {"0.1e-99999999999999999999", ScoreCellKind::TooCloseToZero},
    };
    // The cell is quoted so that blanks and the empty cell show in the failure message.
    for (const RefusedCellCase& c : cases) {
        EXPECT_EQ(ReadScoreCell(c.cell).kind, c.kind) << '"' << c.cell << '"';
    }
}

// line and column are 1-based. A column of 0 marks a fault of the whole line, and a line of 0 a
// fault of the whole file.
struct RefusedFileCase {
    const char* name;
    std::string content;
    std::size_t line;
    std::size_t column;
    std::string message;
};

// Lines are counted as they stand in the file: comments, blank lines and the header count, CR LF
// is one line end, and the byte-order mark adds none. Columns count cells from 1. A quoted cell
// keeps valid UTF-8 and shows a tab as a blank, each other unprintable byte as "?", and only its
// first 32 bytes followed by "...". Only the first fault in the file is reported.
TEST(ParseControlScores, RefusedFilesSayWhereAndWhy) {
    // The shared tail of the three straight-line messages, which differ only in the sign of the
    // correlation written before it.
    const std::string straightLine =
        "), so the controls' differences between the two tests have no spread about that line "
        "to judge a patient's difference against; no difference can be evaluated with these "
        "controls.";
    const RefusedFileCase cases[] = {
        {"letters in a score", "x,y\n12,44\n10,12a\n", 3, 2,
         "controls.csv, line 3, column 2: \"12a\" is not a number."},
        {"lines counted with comments, blank lines, CR LF and a byte-order mark",
         "\xEF\xBB\xBF# controls\r\nx,y\r\n\r\n12,44\r\n10,56\r\n-,50\r\n", 6, 1,
         "controls.csv, line 6, column 1: \"-\" is not a number."},
        {"blank inside a number", "12,44\n1 0,56\n", 2, 1,
         "controls.csv, line 2, column 1: \"1 0\" is not a number."},
        {"tab inside a number", "12,44\n1\t0,56\n", 2, 1,
         "controls.csv, line 2, column 1: \"1 0\" is not a number."},
        {"UTF-8 character", "12,44\n10,5\xC2\xB0\n", 2, 2,
         "controls.csv, line 2, column 2: \"5\xC2\xB0\" is not a number."},
        {"byte of no UTF-8 character and control character", "12,44\n10,5\xB0\x01\n", 2, 2,
         "controls.csv, line 2, column 2: \"5??\" is not a number."},
        {"long cell", "12,44\n10," + std::string(33, 'x') + "\n", 2, 2,
         "controls.csv, line 2, column 2: \"" + std::string(32, 'x') + "...\" is not a number."},
        {"decimal commas in a semicolon file", "12,5;13,1\n", 1, 1,
         "controls.csv, line 1, column 1: \"12,5\" has a decimal comma; the decimal separator "
         "must be a point: \"12.5\"."},
        {"decimal comma in a tab file", "x\ty\n12.5\t13,1\n", 2, 2,
         "controls.csv, line 2, column 2: \"13,1\" has a decimal comma; the decimal separator "
         "must be a point: \"13.1\"."},
        {"too large", "12,44\n1e400,56\n", 2, 1,
         "controls.csv, line 2, column 1: \"1e400\" is too large for the program to hold."},
        {"too close to zero", "12,44\n10,-1e-400\n", 2, 2,
         "controls.csv, line 2, column 2: \"-1e-400\" is too close to 0 for the program to "
         "hold."},
        {"one value", "x,y\n12,44\n10\n", 3, 0,
         "controls.csv, line 3: the line has 1 column; it must have two, the score on Test X "
         "and then the score on Test Y."},
        {"three values", "12,44\n10,56,3\n", 2, 0,
         "controls.csv, line 2: the line has 3 columns; it must have two, the score on Test X "
         "and then the score on Test Y."},
        {"separator after the last value", "12,44,\n", 1, 0,
         "controls.csv, line 1: the line has 3 columns; it must have two, the score on Test X "
         "and then the score on Test Y."},
        {"missing second score", "12,44\n10,\n", 2, 2,
         "controls.csv, line 2, column 2: the score is missing."},
        {"missing first score on the first line", " ,44\n", 1, 1,
         "controls.csv, line 1, column 1: the score is missing."},
        {"header of three names", "id,x,y\n1,12,44\n", 1, 0,
         "controls.csv, line 1: the first line names 3 columns; it must name two, the column "
         "of Test X and then that of Test Y."},
        {"header with blanks in names, blanks between", "Test X  Test Y\n12 44\n", 1, 0,
         "controls.csv, line 1: the first line names 4 columns; it must name two, the column "
         "of Test X and then that of Test Y."},
        {"name and number on the first line", "x,44\n10,56\n", 1, 1,
         "controls.csv, line 1, column 1: \"x\" is not a number, but the line also holds a "
         "number; the first line must hold either the names of the two columns or two scores."},
        {"typo on the first line", "12,44a\n10,56\n", 1, 2,
         "controls.csv, line 1, column 2: \"44a\" is not a number, but the line also holds a "
         "number; the first line must hold either the names of the two columns or two scores."},
        {"semicolon in a comma file", "# c\nx,y\n12,44\n10;56\n", 4, 0,
         "controls.csv, line 4: the line holds a semicolon, but the file's values are separated "
         "by commas, as on line 2; use one kind of separator throughout the file."},
        {"tab in a file separated by blanks", "12 44\n10\t56\n", 2, 0,
         "controls.csv, line 2: the line holds a tab, but the file's values are separated by "
         "blanks, as on line 1; use one kind of separator throughout the file."},
        {"first fault in the file", "12,44\n10,x\n10;56\n", 2, 2,
         "controls.csv, line 2, column 2: \"x\" is not a number."},
        {"empty file", "", 0, 0,
         "controls.csv: the file holds no scores; at least 3 controls are needed."},
        {"header and comments only", "# none yet\nx,y\n\n", 0, 0,
         "controls.csv: the file holds no scores; at least 3 controls are needed."},
        {"one control", "12,44", 0, 0,
         "controls.csv: the file holds the scores of 1 control; at least 3 controls are "
         "needed."},
        {"two controls", "x,y\n12,44\n10,56\n", 0, 0,
         "controls.csv: the file holds the scores of 2 controls; at least 3 controls are "
         "needed."},
        {"same score on X", "12,44\n12,56\n12,50\n", 0, 0,
         "controls.csv: every control has the same score on Test X, so the scores on Test X "
         "have no spread (a standard deviation of 0); at least two controls must differ on "
         "each test."},
        {"same score on Y, written three ways", "12,50\n10,50.0\n14,5e1\n", 0, 0,
         "controls.csv: every control has the same score on Test Y, so the scores on Test Y "
         "have no spread (a standard deviation of 0); at least two controls must differ on "
         "each test."},
        // The sum of 10000 scores of 0.1 needs more than the extended type's 64 bits and is
        // rounded, so their mean is not exactly 0.1: the scores would show a tiny spread.
        {"same score whose mean is inexact", Repeated("0.1,1", 9999) + "0.1,2\n", 0, 0,
         "controls.csv: every control has the same score on Test X, so the scores on Test X "
         "have no spread (a standard deviation of 0); at least two controls must differ on "
         "each test."},
        {"SD beyond the largest double", "-1.7e308,1\n-1.7e308,2\n1.7e308,3\n1.7e308,5\n", 0, 0,
         "controls.csv: the standard deviation of the scores on Test X is too large for the "
         "program to hold."},
        // The smallest normal double and the next one up: the SD is about 0.3 of the
        // smallest positive double, and rounds to 0.
        {"SD that rounds to zero",
         Repeated("1,2.2250738585072014e-308", 9) + "2,2.225073858507202e-308\n", 0, 0,
         "controls.csv: the scores on Test Y differ so little that their standard deviation "
         "is too small for the program to hold."},
        {"Y = 2X + 1", "1,3\n2,5\n3,7\n4,9\n", 0, 0,
         "controls.csv: the controls' scores on Test X and Test Y lie exactly on a straight "
         "line (a correlation of 1" +
             straightLine},
        {"Y = 10 - X", "1,9\n2,8\n3,7\n4,6\n", 0, 0,
         "controls.csv: the controls' scores on Test X and Test Y lie exactly on a straight "
         "line (a correlation of -1" +
             straightLine},
        // 1 - r is about 4e-18: not 0 in the extended type, but r is 1 as a double.
        {"correlation that rounds to one", "0,0\n1e8,1e8\n2e8,200000001\n", 0, 0,
         "controls.csv: the controls' scores on Test X and Test Y lie exactly on a straight "
         "line (a correlation of 1" +
             straightLine},
    };
    // Each refusal must come out the same, with the same line, column and message, whether the
    // controls are held between the passes or the text is read twice.
    for (const std::size_t held : kHeldCounts) {
        for (const RefusedFileCase& c : cases) {
            const ControlScoresReading reading = Parse(c.content, held);
            EXPECT_FALSE(reading.scores.has_value()) << c.name << ", held " << held;
            ASSERT_TRUE(reading.problem.has_value()) << c.name << ", held " << held;
            // Only this loop checks the file name separately; elsewhere it is checked inside the
            // message.
            EXPECT_EQ(reading.problem->file, "controls.csv") << c.name;
            EXPECT_EQ(reading.problem->line, c.line) << c.name << ", held " << held;
            EXPECT_EQ(reading.problem->column, c.column) << c.name << ", held " << held;
            EXPECT_EQ(reading.problem->message, c.message) << c.name << ", held " << held;
        }
    }
}

// A file of one column, for the tests of one score: the X scores of kExactFile give its
// statistics on X and nothing on Y, with or without a header, held or read twice; a second
// column, or a header of two, is refused as a one-column file's fault.
TEST(ParseControlScores, OneColumnGivesTestXAlone) {
    // ScoreColumns::XOnly reads one score per line; the other calls use the default.
    const auto parse = [](std::string_view content, std::size_t held) {
        return ParseControlScores(content, "controls.csv", held, ScoreColumns::XOnly);
    };
    // With one column, mean Y, SD Y and r are left at 0.
    const ControlScores exactX = {5, 12.0, 2.0, 0.0, 0.0, 0.0};
    for (const std::size_t held : kHeldCounts) {
        for (const std::string_view content :
             {"12\n10\n14\n10\n14\n", "score\n# five controls\n12\n10\n\n14\n10\n14"}) {
            const ControlScoresReading reading = parse(content, held);
            ASSERT_TRUE(reading.scores.has_value()) << content << ", held " << held;
            EXPECT_EQ(*reading.scores, exactX) << content << ", held " << held;
        }
    }

    // "x 12" is reported as a line of two columns and not as a header mixed with a number, so the
    // count of columns is checked before the first line's cells are judged.
    const RefusedFileCase refused[] = {
        {"two values", "12\n10 56\n14\n", 2, 0,
         "controls.csv, line 2: the line has 2 columns; it must have one, the score on Test X."},
        {"a file of two columns", "12,44\n10,56\n14,50\n", 1, 0,
         "controls.csv, line 1: the line has 2 columns; it must have one, the score on Test X."},
        {"header of two names", "x,y\n12\n10\n14\n", 1, 0,
         "controls.csv, line 1: the first line names 2 columns; it must name one, the column "
         "of Test X."},
        {"name and number on the first line", "x 12\n10\n14\n", 1, 0,
         "controls.csv, line 1: the line has 2 columns; it must have one, the score on Test X."},
        {"decimal comma", "12\n10,5\n14\n", 2, 1,
         "controls.csv, line 2, column 1: \"10,5\" has a decimal comma; the decimal separator "
         "must be a point: \"10.5\"."},
        {"two controls", "12\n10\n", 0, 0,
         "controls.csv: the file holds the scores of 2 controls; at least 3 controls are "
         "needed."},
        {"same score", "12\n12\n12.0\n", 0, 0,
         "controls.csv: every control has the same score on Test X, so the scores on Test X "
         "have no spread (a standard deviation of 0); at least two controls must differ on "
         "each test."},
    };
    for (const std::size_t held : kHeldCounts) {
        for (const RefusedFileCase& c : refused) {
            const ControlScoresReading reading = parse(c.content, held);
            EXPECT_FALSE(reading.scores.has_value()) << c.name << ", held " << held;
            ASSERT_TRUE(reading.problem.has_value()) << c.name << ", held " << held;
            EXPECT_EQ(reading.problem->line, c.line) << c.name;
            EXPECT_EQ(reading.problem->column, c.column) << c.name;
            EXPECT_EQ(reading.problem->message, c.message) << c.name;
        }
    }
}

// The longest line, its line end left out, and a byte-order mark before it on line 1.
TEST(ParseControlScores, LinesUpToTheLongestAreRead) {
    // 3 bytes of "10,", MaxControlLineBytes - 5 blanks and 2 bytes of "56" make exactly
    // MaxControlLineBytes; the CR LF after the line is not counted.
    const std::string padded = "10," + std::string(MaxControlLineBytes - 5, ' ') + "56";
    ASSERT_EQ(padded.size(), MaxControlLineBytes);
    const LayoutCase cases[] = {
        {"a score line", "12,44\n" + padded + "\r\n14,50\n10,44\n14,56\n"},
        {"a comment",
         "#" + std::string(MaxControlLineBytes - 1, 'c') + "\n" + std::string(kExactFile)},
        {"the first line after a byte-order mark, without a line end after the last",
         "\xEF\xBB\xBF"
         "12" +
             std::string(MaxControlLineBytes - 5, ' ') + ",44\r10,56\r14,50\r10,44\r" + "14" +
             std::string(MaxControlLineBytes - 5, ' ') + ",56"},
    };
    for (const LayoutCase& c : cases) {
        const ControlScoresReading reading = Parse(c.content);
        ASSERT_TRUE(reading.scores.has_value()) << c.name << ": " << reading.problem->message;
        EXPECT_EQ(*reading.scores, kExact) << c.name;
    }
}

TEST(ParseControlScores, LongerLineIsRefusedWhereItStands) {
    const std::string tooLong =
        "the line is longer than 1048576 bytes (1 MiB), more than the program takes.";
    // Each refused line is one byte over the limit. A comment is refused as well, and before a
    // fault on a later line; a fault on an earlier line wins because the reading stops there. A
    // byte-order mark on any line but the first counts toward that line's length.
    const RefusedFileCase cases[] = {
        {"a score line", "12,44\n10," + std::string(MaxControlLineBytes - 4, ' ') + "56\n", 2, 0,
         "controls.csv, line 2: " + tooLong},
        {"a comment before a later fault",
         "12,44\n#" + std::string(MaxControlLineBytes, 'c') + "\n10,x\n", 2, 0,
         "controls.csv, line 2: " + tooLong},
        {"after a fault", "12,44\n10,x\n#" + std::string(MaxControlLineBytes, 'c') + "\n", 2, 2,
         "controls.csv, line 2, column 2: \"x\" is not a number."},
        {"the last line, without a line end",
         std::string(kExactFile) + std::string(MaxControlLineBytes + 1, '1'), 6, 0,
         "controls.csv, line 6: " + tooLong},
        {"a byte-order mark away from the start counts",
         "\n\xEF\xBB\xBF" + std::string(MaxControlLineBytes - 2, '#') + "\n", 2, 0,
         "controls.csv, line 2: " + tooLong},
    };
    // These cases run only at the default held count.
    for (const RefusedFileCase& c : cases) {
        const ControlScoresReading reading = Parse(c.content);
        ASSERT_TRUE(reading.problem.has_value()) << c.name;
        EXPECT_EQ(reading.problem->line, c.line) << c.name;
        EXPECT_EQ(reading.problem->column, c.column) << c.name;
        EXPECT_EQ(reading.problem->message, c.message) << c.name;
    }
}

// Bytes given a few at a time: one text, and on a second reading another one, as a file that
// changes between the two readings gives them.
class ScriptedSource final : public ScoreByteSource {
  public:
    // The bytes of the first reading, and of every reading when second is empty.
    std::string first;
    std::optional<std::string> second;  // the bytes of every later reading; none: `first`
    // Reported by Rewindable; Rewind itself succeeds unless rewindError is set.
    bool rewindable = true;
    int rewindError = 0;  // the system error of Rewind, when not 0
    int readError = 0;    // of reading, once `failAfter` bytes have been given
    // Counted from the start of the current reading; with readError set and failAfter 0, the first
    // read already fails.
    std::size_t failAfter = 0;
    bool endlessZeros = false;  // whether zero bytes follow the text forever, as /dev/zero

    // Each call gives at most 7 bytes, so lines and cells reach the reader split across calls. The
    // error check comes before any bytes are given, and returning 0 with no error marks the end of
    // the text. With endlessZeros the end is never reached, and each call past the text gives zero
    // bytes.
    std::size_t Read(char* buffer, std::size_t size, int& error) override {
        // Reading 0 is the first; every later reading takes second when it is set.
        const std::string& text = readings_ == 0 || !second ? first : *second;
        if (readError != 0 && given_ >= failAfter) {
            error = readError;
            return 0;
        }
        std::size_t n = std::min<std::size_t>(size, 7);
        if (given_ < text.size()) {
            n = std::min(n, text.size() - given_);
            std::copy_n(text.data() + given_, n, buffer);
        } else if (endlessZeros) {
            std::fill_n(buffer, n, '\0');
        } else {
            return 0;
        }
        given_ += n;
        return n;
    }
    bool Rewindable() const override { return rewindable; }
    // A failed rewind leaves the reading count and position as they were; a successful one starts
    // a new reading from byte 0.
    bool Rewind(int& error) override {
        if (rewindError != 0) {
            error = rewindError;
            return false;
        }
        ++readings_;
        given_ = 0;
        return true;
    }

  private:
    // The number of successful rewinds; 0 during the first reading.
    std::size_t readings_ = 0;
    // Bytes given so far in the current reading; Rewind resets it.
    std::size_t given_ = 0;
};

// With 2 held and 5 controls in the file, the source is rewound and read again. The second reading
// may lay the scores out differently, as the semicolon case with a blank line and no last line end
// shows, but any other difference is reported as a change without a line: a control more or fewer,
// a changed score, a fault, or a line that is too long.
TEST(ReadControlScores, SecondReadingMustFindTheScoresOfTheFirst) {
    const std::string changed =
        "controls.csv: the file changed while it was read: a sample this large is read twice, "
        "and the second reading did not find the scores of the first.";
    // An empty message means the reading must succeed with kExact.
    struct Case {
        const char* name;
        std::optional<std::string> second;
        int rewindError;
        std::string message;  // empty: the statistics of kExact
    };
    const Case cases[] = {
        {"the same bytes", std::nullopt, 0, ""},
        {"other bytes, the same scores", "x;y\n12;44\n10;56\n\n14;50\n10;44\n14;56", 0, ""},
        {"a control more", std::string(kExactFile) + "12,50\n", 0, changed},
        {"a control less", "12,44\n10,56\n14,50\n10,44\n", 0, changed},
        {"a score changed", "12,44\n10,56\n14,50\n10,44\n14,57\n", 0, changed},
        {"a fault", "12,44\n10,56\n14,x\n10,44\n14,56\n", 0, changed},
        {"a line too long", "12,44\n" + std::string(MaxControlLineBytes + 1, '#') + "\n", 0,
         changed},
        {"no going back", std::nullopt, EIO, "controls.csv: I/O error 1005."},
    };
    for (const Case& c : cases) {
        ScriptedSource source;
        source.first = std::string(kExactFile);
        source.second = c.second;
        source.rewindError = c.rewindError;
        const ControlScoresReading reading = ReadControlScores(source, "controls.csv", 2);
        if (c.message.empty()) {
            ASSERT_TRUE(reading.scores.has_value()) << c.name << ": " << reading.problem->message;
            EXPECT_EQ(*reading.scores, kExact) << c.name;
        } else {
            ASSERT_TRUE(reading.problem.has_value()) << c.name;
            EXPECT_EQ(reading.problem->message, c.message) << c.name;
        }
    }
}

TEST(ReadControlScores, SourceThatCannotBeReadAgainHoldsAtMostTheHeldControls) {
    ScriptedSource held;
    held.first = std::string(kExactFile);
    held.rewindable = false;
    const ControlScoresReading reading = ReadControlScores(held, "pipe", 5);
    ASSERT_TRUE(reading.scores.has_value()) << reading.problem->message;
    EXPECT_EQ(*reading.scores, kExact);

    ScriptedSource more;
    more.first = "# scores\n" + std::string(kExactFile);
    more.rewindable = false;
    const ControlScoresReading refused = ReadControlScores(more, "pipe", 4);
    ASSERT_TRUE(refused.problem.has_value());
    EXPECT_EQ(refused.problem->line, 6u);
    EXPECT_EQ(refused.problem->message,
              "pipe, line 6: the file holds more than 4 controls; a sample that large is read "
              "twice, and this file cannot be read again (it is a pipe or a device, not a "
              "regular file). Save the scores in a file first.");
}

TEST(ReadControlScores, EndlessOrFailingSourceEndsTheReading) {
    ScriptedSource zeros;
    zeros.endlessZeros = true;
    ControlScoresReading reading = ReadControlScores(zeros, "/dev/zero");
    ASSERT_TRUE(reading.problem.has_value());
    EXPECT_EQ(reading.problem->message,
              "/dev/zero, line 1: the line is longer than 1048576 bytes (1 MiB), more than the "
              "program takes.");

    ScriptedSource failing;
    failing.first = std::string(kExactFile);
    failing.readError = EIO;
    failing.failAfter = 14;
    reading = ReadControlScores(failing, "controls.csv");
    ASSERT_TRUE(reading.problem.has_value());
    EXPECT_EQ(reading.problem->message, "controls.csv: I/O error 1005.");
}

// The path overload uses the default held count.
TEST(ReadControlScores, ReadsTheFile) {
    TempDir dir;
    WriteFileBytes(dir / "controls.csv", std::string(kExactFile));
    const ControlScoresReading reading = ReadControlScores(dir / "controls.csv");
    ASSERT_TRUE(reading.scores.has_value());
    EXPECT_EQ(*reading.scores, kExact);
}

// A regular file can be rewound, so it is read twice when fewer controls are held; the comment
// line must not upset the second reading.
TEST(ReadControlScores, LargeFileIsReadTwice) {
    TempDir dir;
    WriteFileBytes(dir / "controls.csv", "# five controls\n" + std::string(kExactFile));
    for (const std::size_t held : kHeldCounts) {
        const ControlScoresReading reading = ReadControlScores(dir / "controls.csv", held);
        ASSERT_TRUE(reading.scores.has_value()) << held << ": " << reading.problem->message;
        EXPECT_EQ(*reading.scores, kExact) << held;
    }
}

TEST(ReadControlScores, PipeIsReadOnce) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows makes no FIFO in a folder (mkfifo); a source that cannot be read "
                    "again is covered by SourceThatCannotBeReadAgainHoldsAtMostTheHeldControls";
#else
    TempDir dir;
    const fs::path pipe = dir / "controls.fifo";
    // Opening a FIFO blocks until both a reader and a writer have opened it, so the writer runs on
    // its own thread while this thread reads.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::size_t held : {std::size_t{5}, std::size_t{4}}) {
        // The refusal comes at the last line, once the writer has given every byte.
        std::thread writer([&pipe] { WriteFileBytes(pipe, std::string(kExactFile)); });
        const ControlScoresReading reading = ReadControlScores(pipe, held);
        writer.join();
        if (held == 5) {
            ASSERT_TRUE(reading.scores.has_value()) << reading.problem->message;
            EXPECT_EQ(*reading.scores, kExact);
        } else {
            ASSERT_TRUE(reading.problem.has_value());
            EXPECT_EQ(reading.problem->message,
                      pipe.string() +
                          ", line 5: the file holds more than 4 controls; a sample that large "
                          "is read twice, and this file cannot be read again (it is a pipe or a "
                          "device, not a regular file). Save the scores in a file first.");
        }
    }
#endif
}

// A missing file, a folder and a path through a regular file each give a problem that names the
// path and the failure, with no line or column.
TEST(ReadControlScores, FileThatCannotBeReadIsNamed) {
    TempDir dir;
    WriteFileBytes(dir / "plain.csv", std::string(kExactFile));
    fs::create_directory(dir / "folder.csv");
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "missing.csv", "File not found"},
        {dir / "folder.csv", "File access denied"},
        {dir / "plain.csv" / "controls.csv", "Invalid filename"},
    };
    for (const auto& [path, text] : cases) {
        const ControlScoresReading reading = ReadControlScores(path);
        EXPECT_FALSE(reading.scores.has_value()) << path;
        ASSERT_TRUE(reading.problem.has_value()) << path;
        EXPECT_EQ(reading.problem->file, path.string());
        EXPECT_EQ(reading.problem->line, 0u);
        EXPECT_EQ(reading.problem->column, 0u);
        EXPECT_EQ(reading.problem->message, path.string() + ": " + text + ".");
    }
}

// Faults found while parsing a file begin with its full path as given, not with its file name
// alone.
TEST(ReadControlScores, FaultsInTheFileNameItsPath) {
    TempDir dir;
    const fs::path path = dir / "controls.csv";
    WriteFileBytes(path, "x,y\n12,44\n10,56\n");
    const ControlScoresReading reading = ReadControlScores(path);
    ASSERT_TRUE(reading.problem.has_value());
    EXPECT_EQ(reading.problem->message,
              path.string() +
                  ": the file holds the scores of 2 controls; at least 3 controls are needed.");
}

}  // namespace
}  // namespace talvane
