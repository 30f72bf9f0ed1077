#pragma once
// A line of the report's INPUTS section.

#include <string>
#include <string_view>

namespace talvane {

// " " + the label without its outer blanks and control characters, up to its last colon,
// + "= " + the input's text as typed. A label without a colon gives
// " Unnamed input X = " + the label as given + the text.
std::string FormatInputLine(std::string_view label, std::string_view text);

}  // namespace talvane
