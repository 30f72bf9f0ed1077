#pragma once
// The folder of a program's executable, from its full Windows-style path.

#include <string>

namespace talvane {

// The part of `executablePath` before the last backslash that precedes the first ".exe"
// (any case); empty when the path holds no ".exe" or no backslash before it. The first
// ".exe" ends the search even inside a folder name: "C:\x.EXE.d\prog.exe" gives "C:".
std::string ProgramDirectory(const std::string& executablePath);

}  // namespace talvane
