/*
 * Counts the notes' length in UTF-16 code units from UTF-8 lines, plus one for each break between
 * two lines.
 */
#include "validation/notes_length.h"

namespace talvane {

std::size_t NotesCharacters(const std::vector<std::string>& lines) {
    std::size_t count = lines.empty() ? 0 : lines.size() - 1;
    for (const std::string& line : lines) {
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            // A four-byte character counts 2 from its lead byte and 0 for each of its three
            // continuation bytes. A two-byte character such as "é" counts 1.
            count += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
        }
    }
    return count;
}

}  // namespace talvane
