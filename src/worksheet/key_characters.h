#pragma once
// The characters a key press types, as one-byte character codes.

#include <string>

class QKeyEvent;

namespace talvane {

// The character codes that `event` types, one byte each: a character above code 255 stands as
// "?", as in a conversion to a one-byte code page. Empty for a key that types nothing: the
// navigation and editing keys (Delete included), and keys held with Alt or Meta but without
// Control. Control with a letter (and without Alt) types the letter's control character:
// Control+V gives code 22, whether the platform attaches that code, the letter or nothing.
std::string KeyCharacters(const QKeyEvent& event);

}  // namespace talvane
