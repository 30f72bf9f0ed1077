#pragma once
// What `talvane --version` and `talvane-cli --version` print: the program's name and version,
// the copyright line and the licence, as command-line programs commonly print them.

#include <string>
#include <string_view>

namespace talvane {

inline constexpr std::string_view CopyrightLine = "Copyright (c) 2026 The Talvane developers";
inline constexpr std::string_view LicenceName = "MIT";

// The program's version, from the build (the project's one version).
std::string_view ProgramVersion();

// The lines of `program --version`, each ended by a line break.
std::string VersionText(std::string_view program);

}  // namespace talvane
