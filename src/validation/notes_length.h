#pragma once
// How long the notes are, counted as the worksheet's notes box counts them.

#include <cstddef>
#include <string>
#include <vector>

namespace talvane {

// The characters of the notes' lines (UTF-8) as the notes box counts them: UTF-16 code units,
// so a character beyond U+FFFF counts two, and each line break between two lines one. Every
// byte but those that continue a character counts one, or two when it starts a four-byte
// character.
std::size_t NotesCharacters(const std::vector<std::string>& lines);

}  // namespace talvane
