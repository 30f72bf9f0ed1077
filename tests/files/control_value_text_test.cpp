/*
 * Checks how control values are turned back into text. FormatGeneral6 prints a double as "%1.6g"
 * would. ControlValueDisplayText chooses the text shown for a value that ConvertControlToken read.
 * ControlValueFileText turns typed text into a token the reader accepts. The round trips through
 * ConvertControlToken tie all of these texts to the reader's grammar and to its 64-character token
 * limit.
 */
#include "files/control_value_text.h"

#include <gtest/gtest.h>

#include <string>

#include "files/control_token_reader.h"

namespace talvane {
namespace {

struct FormatCase {
    double value;
    const char* text;
};

TEST(FormatGeneral6, PrintsLikePercentOnePointSixG) {
    // Six significant digits are kept. The exponent form is used once the exponent reaches 6 or
    // drops below -4, so 999999.5 rounds to 1e+06 and 0.00001 becomes 1e-05. Trailing zeros and a
    // trailing point are dropped, and negative zero prints as "0".
    const FormatCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {100.0, "100"},
        {12.5, "12.5"},
        {0.6, "0.6"},
        {-0.5, "-0.5"},
        {123456.0, "123456"},
        {999999.0, "999999"},
        {999999.4, "999999"},
        {999999.5, "1e+06"},
        {1234567.0, "1.23457e+06"},
        {3.14159265, "3.14159"},
        {0.12345, "0.12345"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.00005, "5e-05"},
        {2.5e-5, "2.5e-05"},
        {-1e-7, "-1e-07"},
        {1e100, "1e+100"},
        {1e-300, "1e-300"},
        {120000.0, "120000"},
        {1.5, "1.5"},
        // An exact tie at the sixth digit rounds away from zero.
        {1234565.0, "1.23457e+06"},
        {-1234565.0, "-1.23457e+06"},
        {0.5, "0.5"},
        {9.9999949, "9.99999"},
        {9.9999951, "10"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatGeneral6(c.value), c.text) << c.value;
    }
}

struct DisplayCase {
    const char* fileText;
    const char* shown;
};

TEST(ControlValueDisplayText, ShowsWhatTheInputCanTakeBack) {
    // The "%1.6g" text is shown unless it has an exponent or more than six characters. In that
    // case a form of at most six characters without the leading zero, such as .00001, is used if
    // it reads back as the same double. Otherwise the "%1.6g" text stays, as for -.00001, whose
    // short form needs seven characters.
    const DisplayCase cases[] = {
        {"12.50", "12.5"},
        {"007", "7"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {".", "0"},
        {"100", "100"},
        {"-0", "0"},
        {"1.5e3", "1500"},
        // "%1.6g" would give an exponent or seven characters here.
        {".00001", ".00001"},
        {".00005", ".00005"},
        {".12345", ".12345"},
        {"-.1234", "-.1234"},
        {"-.00001", "-1e-05"},
        {"1e-5", ".00001"},
        // No text of six characters reads as the same value.
        {"1234567", "1.23457e+06"},
        {"1e-07", "1e-07"},
        {"-.12345", "-0.12345"},
        {"-100000", "-100000"},
        {".000123", "0.000123"},
        {"123.456", "123.456"},
        {".123456", "0.123456"},
    };
    for (const DisplayCase& c : cases) {
        // Each case starts from the value the reader gets out of the file's text, not from a
        // literal.
        std::optional<double> value = ConvertControlToken(c.fileText);
        ASSERT_TRUE(value.has_value()) << c.fileText;
        EXPECT_EQ(ControlValueDisplayText(*value), c.shown) << c.fileText;
    }
}

TEST(ControlValueDisplayText, ShortenedTextReadsAsTheSameValue) {
    // Each of these texts is one the display shortens, and the check is that the shortened text
    // fits in six characters and converts back to exactly the same double.
    const char* const texts[] = {".00001", ".12345", "-.1234", ".00999", ".99999", "-.0001"};
    for (const char* text : texts) {
        double value = *ConvertControlToken(text);
        std::string shown = ControlValueDisplayText(value);
        EXPECT_LE(shown.size(), 6u) << text;
        EXPECT_EQ(ConvertControlToken(shown), value) << text << " shown as " << shown;
    }
}

struct FileTextCase {
    const char* typed;
    const char* written;
};

TEST(ControlValueFileText, WritesOrdinaryTextsAsTyped) {
    // Texts the reader already accepts, including the lone point and "-0", are written with their
    // spelling unchanged.
    const char* const texts[] = {"100", "0.6", "12.50", "007", ".5", "-.5",
                                 ".",   "-.",  "-0",    "5.",  "0"};
    for (const char* text : texts) {
        EXPECT_EQ(ControlValueFileText(text), text);
    }
}

TEST(ControlValueFileText, MendsTextsTheReaderWouldNotTakeBack) {
    // Blanks are removed wherever they stand, and a text that is then empty or only a sign becomes
    // "0". Each result is also checked to convert.
    const FileTextCase cases[] = {
        {"-", "0"},    {"+", "0"},        {"", "0"},       {"   ", "0"},
        {"- ", "0"},   {"1 000", "1000"}, {"7 ", "7"},     {" 7", "7"},
        {"- 5", "-5"}, {"1 . 5", "1.5"},  {"-. 5", "-.5"}, {"12 ", "12"},
    };
    for (const FileTextCase& c : cases) {
        std::string written = ControlValueFileText(c.typed);
        EXPECT_EQ(written, c.written) << '"' << c.typed << '"';
        EXPECT_TRUE(ConvertControlToken(written).has_value()) << '"' << c.typed << '"';
    }
}

TEST(ControlValueFileText, WritesOverlongTextAsOneToken) {
    // Seventy characters would split into two tokens past the 64-character limit, so they are
    // written in exponent form, and the 74-character fraction likewise becomes 2.5e-71. Exactly 64
    // characters still fit in one token and stay as typed.
    const std::string digits = "1" + std::string(69, '0');
    EXPECT_EQ(ControlValueFileText(digits), "1e+69");
    const std::string fraction = "0." + std::string(70, '0') + "25";
    EXPECT_EQ(ControlValueFileText(fraction), "2.5e-71");
    EXPECT_EQ(ControlValueFileText(std::string(64, '9')), std::string(64, '9'));
}

}  // namespace
}  // namespace talvane
