#pragma once
// What the worksheet's inputs let through while the user types.

#include <string>
#include <string_view>

namespace talvane {

// Backspace, tab, Enter, "-", "." and the digits come back unchanged. Any other character
// sounds the beep, shows "INPUT ERROR\r\rEnter numeric data only." and comes back as '\0',
// which swallows the key.
char FilterNumericKey(char key);

// For a text longer than six characters: sounds the beep, shows "Maximum length of input is 6
// characters." and returns the first six characters. An empty text comes back at once,
// without beep or message.
std::string LimitFieldLength(std::string_view text);

}  // namespace talvane
