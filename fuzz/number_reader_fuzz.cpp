// The worksheet's number reader and the range checks of the eight inputs, fed eight texts (the
// input split at NUL or LF; missing ones are empty).
//
// Properties:
// - ReadAnalysisInputs accepts exactly when every text reads and passes its range check, and
//   then holds the values the reader gives; an accepted sample size is whole, from 3 to
//   2^31 - 1, and `n` is it. A refusal names the first refused entry and its label.
// - A text the reader accepts, with no blank and at most 64 characters, written by the control
//   data file's writer, reads back from the file as the very token written, and the file's
//   converter gives that token the value it gives the text itself (the text "-", which it
//   takes for no number, is written as 0). The worksheet's reader and the file's converter
//   are not compared with each other: they may differ in the last bit by design.

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "analysis/read_inputs.h"
#include "files/control_token_reader.h"
#include "files/control_value_text.h"
#include "fuzz_support.h"
#include "validation/number_reader.h"
#include "validation/numeric_field.h"
#include "validation/range_checks.h"
#include "validation/texts.h"

namespace {

using namespace talvane;
using fuzz::Check;
using fuzz::Shown;

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The value a text gives the worksheet, when it reads; nothing for an overflow.
struct Read {
    bool overflow = false;
    FieldReading field;
};

Read ReadField(const std::string& text, std::string_view label) {
    Read read;
    try {
        read.field = ReadNumericField(text, label);
    } catch (const std::overflow_error& e) {
        Check(std::string(e.what()) == "Floating point overflow",
              "unexpected overflow message " + std::string(e.what()));
        read.overflow = true;
    }
    return read;
}

std::optional<Refusal> RangeCheck(int entry, std::string_view label, double value) {
    switch (entry) {
        case 2:
        case 4:
            return CheckStandardDeviation(label, value);
        case 5:
            return CheckCorrelation(label, value);
        case 6:
            return CheckSampleSize(label, value);
        default:
            return std::nullopt;
    }
}

// The file's tokens of `content`, as its reader hands them out.
std::vector<std::string> Tokens(const std::string& content) {
    std::size_t next = 0;
    ControlTokenReader reader([&content, &next]() -> int {
        return next < content.size() ? static_cast<unsigned char>(content[next++]) : -1;
    });
    std::vector<std::string> tokens;
    for (std::string token = reader.ReadToken(); !token.empty(); token = reader.ReadToken())
        tokens.push_back(token);
    return tokens;
}

void CheckFileRoundTrip(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= 32)
            return;
    }
    if (text.size() > MaxControlTokenLength)
        return;
    const std::string written = ControlValueFileText(text);
    // The file holds each written text followed by one space.
    const std::vector<std::string> tokens = Tokens(written + " ");
    Check(tokens.size() == 1 && tokens.front() == written,
          "the written text " + Shown(written) + " of " + Shown(text) +
              " does not read back as one token");
    const std::optional<double> back = ConvertControlToken(tokens.front());
    Check(back.has_value(), "the file's converter refuses the written text " + Shown(written) +
                                " of " + Shown(text));
    const std::optional<double> original = ConvertControlToken(text);
    if (original) {
        Check(SameBits(*back, *original), "the written text " + Shown(written) + " of " +
                                              Shown(text) + " converts to another value");
    } else {
        // The reader takes texts without a digit ("-") that the converter does not.
        Check(text.find_first_of("0123456789") == std::string::npos,
              "the converter refuses " + Shown(text) + ", which has digits");
        Check(*back == 0.0, "the text " + Shown(text) + " is written as " + Shown(written));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts = fuzz::SplitTexts(fuzz::Bytes(data, size));
    texts.resize(8);

    std::array<InputEntry, 8> entries;
    for (std::size_t i = 0; i < 8; ++i)
        entries[i] = {texts[i], std::string(InputLabels[i])};

    // Each entry on its own: the reader, then the range check.
    std::array<Read, 8> reads;
    std::array<std::optional<Refusal>, 8> refusals;
    int firstOverflow = 0;
    int firstRefused = 0;
    for (int entry = 1; entry <= 8; ++entry) {
        const std::string& text = texts[entry - 1];
        Read& read = reads[entry - 1];
        read = ReadField(text, InputLabels[entry - 1]);
        if (read.overflow) {
            if (firstOverflow == 0 && firstRefused == 0)
                firstOverflow = entry;
            continue;
        }
        const double value = read.field.value;
        Check(std::isfinite(value), "the reader gives " + Shown(text) + " a value not finite");
        if (!read.field.accepted()) {
            refusals[entry - 1] = read.field.refusal;
        } else {
            CheckFileRoundTrip(text);
            refusals[entry - 1] = RangeCheck(entry, InputLabels[entry - 1], value);
        }
        if (refusals[entry - 1] && firstRefused == 0 && firstOverflow == 0)
            firstRefused = entry;
    }

    InputsReading reading;
    try {
        reading = ReadAnalysisInputs(entries, 8);
    } catch (const std::overflow_error&) {
        Check(firstOverflow != 0, "ReadAnalysisInputs overflows though no entry does alone");
        return 0;
    }
    Check(firstOverflow == 0, "ReadAnalysisInputs does not overflow on entry " +
                                  std::to_string(firstOverflow));
    Check(reading.rejected == firstRefused,
          "ReadAnalysisInputs rejects entry " + std::to_string(reading.rejected) +
              " where the entries alone give " + std::to_string(firstRefused));
    if (!reading.accepted()) {
        Check(reading.refusal && *reading.refusal == *refusals[firstRefused - 1],
              "the refusal of entry " + std::to_string(firstRefused) + " differs");
        Check(reading.refusal->message.find(InputLabels[firstRefused - 1]) != std::string::npos,
              "the refusal does not name its entry");
        return 0;
    }
    const double values[8] = {reading.inputs.MeanX, reading.inputs.SdX,
                              reading.inputs.MeanY, reading.inputs.SdY,
                              reading.inputs.Correlation, reading.inputs.SampleSize,
                              reading.inputs.CaseX, reading.inputs.CaseY};
    for (int i = 0; i < 8; ++i) {
        Check(SameBits(values[i], reads[i].field.value),
              "entry " + std::to_string(i + 1) + " holds another value than the reader gives " +
                  Shown(texts[i]));
    }
    Check(reading.inputs.SdX > 0 && reading.inputs.SdY > 0, "a standard deviation not above 0");
    Check(reading.inputs.Correlation > -1 && reading.inputs.Correlation < 1,
          "a correlation outside (-1, 1)");
    Check(reading.n >= 3 && static_cast<double>(reading.n) == reading.inputs.SampleSize,
          "the sample size " + Shown(texts[5]) + " gives n = " + std::to_string(reading.n));
    return 0;
}
