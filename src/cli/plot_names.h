#pragma once
// The file names of a batch's plots: one per row, after the row's id.

#include <cstddef>
#include <string>
#include <unordered_set>

namespace talvane::cli {

// The id made safe as a file name, without its extension: letters, digits, '-', '_' and '.'
// are kept, and so are the bytes of an id that is valid UTF-8 beyond ASCII; every other byte
// becomes '_'. Leading and trailing dots become '_' (no hidden files, no "." or ".."), and the
// name is cut to at most 100 bytes, never inside a UTF-8 character. An empty id gives an empty name.
std::string SanitizedFileName(const std::string& id);

// Gives each row, in the order they are asked for, a name no earlier row has: the row's id
// sanitised, or "row-N" (N the row's line in the batch file) when the id is empty or its name
// is already taken. Names are compared with ASCII letters folded to one case, as file systems
// that ignore case would see them.
class PlotFileNamer {
  public:
    // The name, with `extension` (".png") added.
    std::string Next(const std::string& id, std::size_t line, const std::string& extension);

  private:
    std::unordered_set<std::string> taken_;
};

}  // namespace talvane::cli
