/*
 * Filters single keystrokes and limits an input's length. Each function returns the key or text to
 * keep, with an optional beeping Refusal, and shows nothing itself.
 */
#include "validation/key_entry.h"

namespace talvane {

KeyFiltering FilterNumericKey(char key) {
    switch (key) {
        case '\b':
        case '\t':
        case '\r':
        case '-':
        case '.':
            return {key, std::nullopt};
        default:
            if (key >= '0' && key <= '9')
                return {key, std::nullopt};
    }
    // The refusal's entry is the refused character as a one-character string, and the key handed
    // back is '\0' so that it is swallowed.
    return {'\0', Refusal{std::string(1, key), "INPUT ERROR\r\rEnter numeric data only.", true}};
}

LengthLimiting LimitFieldLength(std::string_view text) {
    if (text.empty())
        return {};
    return {std::string(text.substr(0, 6)),
            Refusal{std::string(text), "Maximum length of input is 6 characters.", true}};
}

}  // namespace talvane
