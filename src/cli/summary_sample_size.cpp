/*
 * Turns the sample-size text into an int32 of at least `least`, or prints one refusal and returns
 * nothing.
 */
#include "cli/summary_sample_size.h"

#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane::cli {

std::optional<std::int32_t> SummarySampleSize(const std::string& text, std::int32_t least,
                                              std::ostream& err) {
    const FieldReading field = ReadNumericField(text, InputLabels[5]);
    const double value = field.accepted() ? field.value : 0;
    // `!(value >= least)` also refuses NaN, the cap is the int32 maximum, and the int64 round trip
    // refuses fractions (3.5 becomes 3, which differs). With least 3 the message reads "greater
    // than 2".
    if (!field.accepted() || !(value >= least) || value > 2147483647.0 ||
        value != static_cast<double>(static_cast<std::int64_t>(value))) {
        err << "talvane-cli: --n " << text << ": the size of the control sample must be a whole "
            << "number greater than " << least - 1 << "\n";
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace talvane::cli
