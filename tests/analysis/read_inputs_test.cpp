/*
 * Checks ReadAnalysisInputs, which turns eight worksheet entries (each a typed text with its
 * label) into AnalysisInputs plus a whole sample size n. On a bad entry it instead stops at the
 * first one, giving its 1-based position in rejected and a refusal message. Entries builds the
 * entry array from eight texts paired with InputLabels in order, and kGood is a worksheet that
 * passes, so most tests copy it and replace one text. Two table-driven suites cover the first
 * refusal at each position, and how the input count limits which entries are read and checked.
 */
#include "analysis/read_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validation/texts.h"

namespace talvane {
namespace {

// Pairs text i with label i from InputLabels, so array position sets which field an entry fills:
// index 0 is the mean on X, 4 the correlation, 5 the sample size and 7 the case score on Y, as the
// first test confirms.
std::array<InputEntry, 8> Entries(const std::array<const char*, 8>& texts) {
    std::array<InputEntry, 8> entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = {texts[i], std::string(InputLabels[i])};
    }
    return entries;
}

// Means 100 and 50, SDs 15 and 10, correlation 0.6, n 30, case scores 95 and 40; every entry
// passes, so each test only needs to vary one position.
const std::array<const char*, 8> kGood = {"100", "15", "50", "10", "0.6", "30", "95", "40"};

class ReadAnalysisInputsTest : public ::testing::Test {};

TEST_F(ReadAnalysisInputsTest, AcceptsAWorksheetOfGoodEntries) {
    // An input count of 8 makes every entry read and checked.
    const InputsReading reading = ReadAnalysisInputs(Entries(kGood), 8);
    ASSERT_TRUE(reading.accepted());
    EXPECT_EQ(reading.inputs.MeanX, 100);
    EXPECT_EQ(reading.inputs.SdX, 15);
    EXPECT_EQ(reading.inputs.MeanY, 50);
    EXPECT_EQ(reading.inputs.SdY, 10);
    EXPECT_EQ(reading.inputs.Correlation, 0.6);
    EXPECT_EQ(reading.inputs.SampleSize, 30);
    EXPECT_EQ(reading.inputs.CaseX, 95);
    EXPECT_EQ(reading.inputs.CaseY, 40);
    // n is the sample size as a 32-bit integer, 30 here, read from the same text as SampleSize.
    EXPECT_EQ(reading.n, 30);
    EXPECT_FALSE(reading.refusal);
}

TEST_F(ReadAnalysisInputsTest, KeepsTheReadersValueBitForBit) {
    // The reader gives 0x1.eb851eb851eb9p-4 for "0.12", one bit above the correctly rounded
    // 0.12; the analysis must see the reader's value, not a fresh conversion.
    auto texts = kGood;
    // Index 0 is the mean on X and index 4 the correlation; both are compared with hex float
    // literals below, so the check is exact and needs no decimal conversion by the compiler.
    texts[0] = "0.12";
    texts[4] = "0.49";
    const InputsReading reading = ReadAnalysisInputs(Entries(texts), 8);
    ASSERT_TRUE(reading.accepted());
    EXPECT_EQ(reading.inputs.MeanX, 0x1.eb851eb851eb9p-4);
    EXPECT_EQ(reading.inputs.Correlation, 0x1.f5c28f5c28f5dp-2);
}

TEST_F(ReadAnalysisInputsTest, SampleSizeBecomesAWholeNumber) {
    // Each text must be accepted as a sample size: a small integer, a six-digit one, a decimal
    // with a zero fraction and a text with blanks in it; n must equal SampleSize cast to int in
    // every case.
    for (const char* size : {"3", "999999", "25.000", " 1 2"}) {
        auto texts = kGood;
        texts[5] = size;
        const InputsReading reading = ReadAnalysisInputs(Entries(texts), 8);
        ASSERT_TRUE(reading.accepted()) << size;
        EXPECT_EQ(reading.n, static_cast<std::int32_t>(reading.inputs.SampleSize)) << size;
    }
    // The loop only ties n to SampleSize; this pins the value itself for the six-digit size.
    auto texts = kGood;
    texts[5] = "999999";
    EXPECT_EQ(ReadAnalysisInputs(Entries(texts), 8).n, 999999);
}

// One table row: the eight texts, the 1-based position expected in reading.rejected, and the exact
// refusal message, whose parts are separated by carriage returns.
struct RejectionCase {
    const char* name;
    std::array<const char*, 8> texts;
    int rejected;
    std::string message;
};

// Lets gtest name each parameter by its case name in its output instead of printing the struct's
// bytes.
void PrintTo(const RejectionCase& c, std::ostream* out) {
    *out << c.name;
}

class FirstRejection : public ReadAnalysisInputsTest,
                       public ::testing::WithParamInterface<RejectionCase> {};

// Only the first bad entry is reported: the later ones are never read, so each case gives
// the first one's refusal even when later entries are bad or empty too.
TEST_P(FirstRejection, StopsThereWithItsRefusal) {
    const RejectionCase& c = GetParam();
    const InputsReading reading = ReadAnalysisInputs(Entries(c.texts), 8);
    EXPECT_EQ(reading.rejected, c.rejected);
    EXPECT_FALSE(reading.accepted());
    ASSERT_TRUE(reading.refusal);
    EXPECT_EQ(reading.refusal->message, c.message);
    // No refusal in the table asks for a beep, whatever kind of error it reports.
    EXPECT_FALSE(reading.refusal->beep);
}

// Three message forms appear. An empty field shows its label with nothing after it, a non-number
// shows the text as typed (" -40" keeps its blank), and a value out of range is shown with three
// decimals, so "0" becomes 0.000 and "10.5" becomes 10.500. Later entries such as the correlation
// "2" in row 4 would also be refused, but they are never reached.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstRejection,
    ::testing::Values(
        RejectionCase{"empty first entry",
                      {"", "x", "", "", "", "", "", ""},
                      1,
                      "INPUT ERROR\r\r(  Mean of the control or normative sample on Test X:  )"
                      "\r\rData have not been entered in this field."},
        RejectionCase{"standard deviation of zero",
                      {"100", "0", "", "", "", "", "", ""},
                      2,
                      "INPUT ERROR\r(  Standard deviation for the normative sample on Test X:  "
                      "0.000  )\rStandard deviations must have a positive value."},
        RejectionCase{"letters in the second mean",
                      {"100", "15", "5O", "", "", "", "", ""},
                      3,
                      "INPUT ERROR\r(  Mean of the control or normative sample on Test Y:  5O  )"
                      "\r\rEnter numeric data only."},
        RejectionCase{"negative second standard deviation",
                      {"100", "15", "50", "-3", "2", "", "", ""},
                      4,
                      "INPUT ERROR\r(  Standard deviation for the normative sample on Test Y:  "
                      "-3.000  )\rStandard deviations must have a positive value."},
        RejectionCase{"correlation of one",
                      {"100", "15", "50", "10", "1", "2", "", ""},
                      5,
                      "INPUT ERROR\r(  Correlation between Tests X and Y in normative sample:  "
                      "1.000  )\rThe correlation must lie between  -1.0 and 1.0. "},
        RejectionCase{"fractional sample size",
                      {"100", "15", "50", "10", "0.6", "10.5", "", ""},
                      6,
                      "INPUT ERROR\r(  Sample size of the normative sample:  10.500  )\r"
                      "The value for sample size must be an integer greater than 2."},
        RejectionCase{"empty case score on X",
                      {"100", "15", "50", "10", "0.6", "30", "", ""},
                      7,
                      "INPUT ERROR\r\r(  Individual's test score on Test X:  )"
                      "\r\rData have not been entered in this field."},
        RejectionCase{"sign after a blank in the case score on Y",
                      {"100", "15", "50", "10", "0.6", "30", "95", " -40"},
                      8,
                      "INPUT ERROR\r(  Individual's test score on Test Y:   -40  )"
                      "\r\rEnter numeric data only."}));

// inputCount goes straight to ReadAnalysisInputs; expected lists the fields in declaration order:
// MeanX, SdX, MeanY, SdY, Correlation, SampleSize, CaseX, CaseY.
struct CountCase {
    int inputCount;
    std::array<const char*, 8> texts;
    AnalysisInputs expected;
};

void PrintTo(const CountCase& c, std::ostream* out) {
    *out << "InputCount " << c.inputCount;
}

class EntriesRead : public ReadAnalysisInputsTest,
                    public ::testing::WithParamInterface<CountCase> {};

// Entries beyond the count are neither read nor checked (here they would all be refused) and
// keep 0; the sample size is read whatever the count, and entry 8 only for a count of exactly 8.
TEST_P(EntriesRead, DependOnTheInputCount) {
    const CountCase& c = GetParam();
    const InputsReading reading = ReadAnalysisInputs(Entries(c.texts), c.inputCount);
    ASSERT_TRUE(reading.accepted());
    EXPECT_FALSE(reading.refusal);
    EXPECT_EQ(reading.inputs.MeanX, c.expected.MeanX);
    EXPECT_EQ(reading.inputs.SdX, c.expected.SdX);
    EXPECT_EQ(reading.inputs.MeanY, c.expected.MeanY);
    EXPECT_EQ(reading.inputs.SdY, c.expected.SdY);
    EXPECT_EQ(reading.inputs.Correlation, c.expected.Correlation);
    EXPECT_EQ(reading.inputs.SampleSize, c.expected.SampleSize);
    EXPECT_EQ(reading.inputs.CaseX, c.expected.CaseX);
    EXPECT_EQ(reading.inputs.CaseY, c.expected.CaseY);
    EXPECT_EQ(reading.n, static_cast<std::int32_t>(c.expected.SampleSize));
}

// A count of 9 reads the same entries as 7, leaving the "x" in entry 8 unread and CaseY at 0. With
// count 2, the SdY text "0" and correlation "5" would be refused but are skipped. With count 0,
// only the sample size 4 is taken.
INSTANTIATE_TEST_SUITE_P(
    Table, EntriesRead,
    ::testing::Values(
        CountCase{
            7, {"100", "15", "50", "10", "0.6", "30", "95", ""}, {100, 15, 50, 10, 0.6, 30, 95, 0}},
        CountCase{9,
                  {"100", "15", "50", "10", "0.6", "30", "95", "x"},
                  {100, 15, 50, 10, 0.6, 30, 95, 0}},
        CountCase{
            6, {"100", "15", "50", "10", "0.6", "30", "", "x"}, {100, 15, 50, 10, 0.6, 30, 0, 0}},
        CountCase{2, {"100", "15", "", "0", "5", "12", "", ""}, {100, 15, 0, 0, 0, 12, 0, 0}},
        CountCase{0, {"", "0", "", "0", "5", "4", "", ""}, {0, 0, 0, 0, 0, 4, 0, 0}}));

TEST_F(ReadAnalysisInputsTest, SampleSizeIsCheckedEvenWithNoOtherInputs) {
    // Count 0 skips the other seven entries, yet the sample size "2" is still checked and refused
    // at position 6, since a size must be greater than 2.
    const InputsReading reading = ReadAnalysisInputs(Entries({"", "", "", "", "", "2", "", ""}), 0);
    EXPECT_EQ(reading.rejected, 6);
    ASSERT_TRUE(reading.refusal);
}

TEST_F(ReadAnalysisInputsTest, SampleSizeBeyondThirtyTwoBitsIsRefused) {
    auto texts = kGood;
    // 3000000000 is above the largest 32-bit int, 2147483647, so it cannot become n; it gets the
    // same integer message as a fractional size.
    texts[5] = "3000000000";
    const InputsReading reading = ReadAnalysisInputs(Entries(texts), 8);
    EXPECT_EQ(reading.rejected, 6);
    ASSERT_TRUE(reading.refusal);
    EXPECT_EQ(reading.refusal->message,
              "INPUT ERROR\r(  Sample size of the normative sample:  3000000000.000  )\r"
              "The value for sample size must be an integer greater than 2.");
}

}  // namespace
}  // namespace talvane
