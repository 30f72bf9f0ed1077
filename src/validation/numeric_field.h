#pragma once
// Reading an input's number, with the warning the user is to see when the text is not one.

#include <optional>
#include <string_view>

#include "validation/refusal.h"

namespace talvane {

struct FieldReading {
    double value = 0;  // means nothing when the text was refused
    std::optional<Refusal> refusal;

    bool accepted() const { return !refusal; }
};

// The number in `text`, the text of the input whose label's caption is `label`. An empty text
// is refused with "Data have not been entered in this field."; a text the reader refuses,
// with "Enter numeric data only.". A text of blanks only reads as 0. Throws
// std::overflow_error for a number too long for a double (see ReadNumber).
FieldReading ReadNumericField(std::string_view text, std::string_view label);

}  // namespace talvane
