#pragma once
// The texts of the program's error boxes, which the windows show and the command line prints.

#include <string>

namespace talvane {

// The message with a full stop appended when it is not empty and its last character sorts
// after the full stop, as the standard error box shows it.
std::string ErrorBoxText(const std::string& message);

// The application title: the executable's file name up to its first point, every letter
// after the first in lower case ("TALVANE.EXE" gives "Talvane", "prog.bin" gives "prog").
std::string ApplicationTitle(const std::string& executableName);
// This program's title, "Talvane": the executable's name is in lower case on Linux, so the
// program's own name stands for it.
std::string ApplicationTitle();

}  // namespace talvane
