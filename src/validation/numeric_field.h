#pragma once
// Reading an input's number, with the warning the user sees when the text is not one.

#include <string_view>

namespace talvane {

// Set by ReadNumericField when it rejects a text; cleared by it before reading any text that
// is not empty. Meaningful only until the next call.
extern bool InputError;

// The number in `text`, the text of the input whose label's caption is `label`. An empty text
// sets InputError and shows "Data have not been entered in this field."; a text the reader
// refuses sets InputError and shows "Enter numeric data only.". The value returned with a set
// InputError means nothing. A text of blanks only reads as 0.
double ReadNumericField(std::string_view text, std::string_view label);

}  // namespace talvane
