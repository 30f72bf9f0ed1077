/*
 * Finds a Windows program's folder by scanning its path once, remembering backslashes until the
 * first ".exe" in any case.
 */
#include "files/program_directory.h"

namespace talvane {
namespace {

bool IsExeSuffixAt(const std::string& path, std::size_t pos) {
    if (path.size() - pos < 4)
        return false;
    const auto is = [&](std::size_t i, char lower, char upper) {
        return path[pos + i] == lower || path[pos + i] == upper;
    };
    return is(0, '.', '.') && is(1, 'e', 'E') && is(2, 'x', 'X') && is(3, 'e', 'E');
}

}  // namespace

std::string ProgramDirectory(const std::string& executablePath) {
    // Positions are 0-based here; the folder is everything before the last backslash met.
    std::size_t lastBackslash = 0;
    for (std::size_t p = 0; p + 1 < executablePath.size(); ++p) {
        if (executablePath[p] == '\\') {
            lastBackslash = p;
        } else if (IsExeSuffixAt(executablePath, p)) {
            return executablePath.substr(0, lastBackslash);
        }
    }
    return {};
}

}  // namespace talvane
