#pragma once
// What the worksheet's inputs let through while the user types.

#include <optional>
#include <string>
#include <string_view>

#include "validation/refusal.h"

namespace talvane {

struct KeyFiltering {
    char key = '\0';  // the key to pass on; '\0' swallows it
    std::optional<Refusal> refusal;
};

// Backspace, tab, Enter, "-", "." and the digits come back unchanged. Any other character
// comes back as '\0', with a refusal that sounds the beep and shows
// "INPUT ERROR\r\rEnter numeric data only.".
KeyFiltering FilterNumericKey(char key);

struct LengthLimiting {
    std::string text;  // the text to keep
    std::optional<Refusal> refusal;
};

// For a text longer than six characters: the first six characters, with a refusal that sounds
// the beep and shows "Maximum length of input is 6 characters.". An empty text comes back at
// once, without a refusal.
LengthLimiting LimitFieldLength(std::string_view text);

}  // namespace talvane
