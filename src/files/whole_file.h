#pragma once
// The whole of a small file, read into memory at once, for the readers that parse it whole.

#include <cstddef>
#include <filesystem>
#include <string>

namespace talvane {

struct WholeFile {
    std::string content;
    // The system error that stopped the reading (EISDIR for a folder), 0 when there was none.
    int error = 0;
    // The file holds more than the bytes allowed; `content` is then incomplete.
    bool tooLarge = false;
};

// The bytes of the file at `path`, when there are no more than `maxBytes`.
WholeFile ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace talvane
