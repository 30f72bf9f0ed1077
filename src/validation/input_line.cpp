/*
 * Builds one line of the INPUTS section from an input's label and typed text. The label is trimmed
 * of outer blanks and control characters, cut at its last colon, and followed by "= " and the
 * text.
 */
#include "validation/input_line.h"

namespace talvane {
namespace {

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

std::string FormatInputLine(std::string_view label, std::string_view text) {
    std::string_view trimmed = label;
    while (!trimmed.empty() && IsBlankOrControl(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsBlankOrControl(trimmed.back()))
        trimmed.remove_suffix(1);

    // rfind takes the last colon, so a colon earlier in the caption stays in the name. Example: "
    // Sample size: " trims to "Sample size:", whose colon sits at 11, and with text "40" this
    // gives " Sample size= 40".
    const std::size_t colon = trimmed.rfind(':');
    if (colon == std::string_view::npos) {
        return " Unnamed input X = " + std::string(label) + std::string(text);
    }
    return " " + std::string(trimmed.substr(0, colon)) + "= " + std::string(text);
}

}  // namespace talvane
