/*
 * Reads the eight worksheet entries in order, driven by kRules, a table that pairs each entry with
 * the AnalysisInputs member it fills and the range check it needs. IsRead decides from inputCount
 * which entries are read at all. The first refusal, whether from parsing or from a range check,
 * returns a fresh InputsReading that holds only the entry's number and the refusal, so values
 * accepted before it are not passed on.
 */
#include "analysis/read_inputs.h"

#include <cmath>

#include "validation/numeric_field.h"
#include "validation/range_checks.h"

namespace talvane {
namespace {

enum class RangeCheck { None, StandardDeviation, Correlation, SampleSize };

struct EntryRule {
    double AnalysisInputs::*field;
    RangeCheck check;
};

// In worksheet order.
constexpr std::array<EntryRule, 8> kRules = {{
    {&AnalysisInputs::MeanX, RangeCheck::None},
    {&AnalysisInputs::SdX, RangeCheck::StandardDeviation},
    {&AnalysisInputs::MeanY, RangeCheck::None},
    {&AnalysisInputs::SdY, RangeCheck::StandardDeviation},
    {&AnalysisInputs::Correlation, RangeCheck::Correlation},
    {&AnalysisInputs::SampleSize, RangeCheck::SampleSize},
    {&AnalysisInputs::CaseX, RangeCheck::None},
    {&AnalysisInputs::CaseY, RangeCheck::None},
}};

// One-based entry number, which matches kRules[5], the sample-size rule.
constexpr int kSampleSizeEntry = 6;

// For example, inputCount 6 reads entries 1 to 6, inputCount 7 reads 1 to 7, and inputCount 3
// still reads entry 6.
bool IsRead(int entry, int inputCount) {
    if (entry == kSampleSizeEntry)
        return true;
    if (entry == 8)
        return inputCount == 8;
    return inputCount >= entry;
}

std::optional<Refusal> RunCheck(RangeCheck check, const std::string& label, double value) {
    switch (check) {
        case RangeCheck::StandardDeviation:
            return CheckStandardDeviation(label, value);
        case RangeCheck::Correlation:
            return CheckCorrelation(label, value);
        case RangeCheck::SampleSize:
            return CheckSampleSize(label, value);
        case RangeCheck::None:
            break;
    }
    return std::nullopt;
}

}  // namespace

InputsReading ReadAnalysisInputs(const std::array<InputEntry, 8>& entries, int inputCount) {
    InputsReading reading;
    for (int entry = 1; entry <= 8; ++entry) {
        if (!IsRead(entry, inputCount))
            continue;
        const InputEntry& source = entries[entry - 1];
        const EntryRule& rule = kRules[entry - 1];

        const FieldReading field = ReadNumericField(source.text, source.label);
        // The range check runs only when the text parsed, so a refused parse is never
        // range-checked on a meaningless value.
        std::optional<Refusal> refusal = field.refusal;
        if (!refusal)
            refusal = RunCheck(rule.check, source.label, field.value);
        if (refusal) {
            InputsReading rejection;
            rejection.rejected = entry;
            rejection.refusal = std::move(refusal);
            return rejection;
        }
        const double value = field.value;
        // Stores the value through the rule's pointer to member; entries that are not read leave
        // their member at its default.
        reading.inputs.*rule.field = value;
        if (entry == kSampleSizeEntry) {
            // CheckSampleSize admits only whole numbers from 3 to 2^31 - 1, so this is exact.
            reading.n = static_cast<std::int32_t>(std::trunc(value));
        }
    }
    return reading;
}

}  // namespace talvane
