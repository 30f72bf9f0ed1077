#pragma once
// The texts of control values on their way into the file and back into the inputs.

#include <string>
#include <string_view>

namespace talvane {

// The value as "%1.6g" prints it: at most six significant digits, rounded half away from
// zero after reducing the value to 18 significant digits; trailing zeros and a trailing
// point dropped; fixed notation for 0 and for rounded magnitudes from 0.0001 to below
// 1000000, otherwise exponent notation with a sign and at least two digits ("1e-05").
// Zero prints as "0", without a minus sign.
std::string FormatGeneral6(double value);

// The text an input shows for a value read from the control data file: the "%1.6g" text,
// unless that text needs an exponent or more than six characters, which the input could not
// take back. Then the shortest fixed-point text of at most six characters that reads as
// the same value, the zero before the point left out (".00001", "-.1234"); the "%1.6g" text
// stays when there is none.
std::string ControlValueDisplayText(double value);

// The text written to the file for an input's text. A text that reads back as one token to
// the value it stands for is written as it is. Any other text that the worksheet accepts is
// written so that it does: blanks removed ("1 000" -> "1000"), a text without a digit as
// "0" ("-", "-."), and one too long for a single token as the shortest text of its value.
std::string ControlValueFileText(std::string_view inputText);

}  // namespace talvane
