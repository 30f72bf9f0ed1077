#pragma once
// What the user is told when an entry is refused. The checks return it as a value; the
// worksheet shows it (the beep first when asked, then a warning box) and the command line
// prints it.

#include <string>

namespace talvane {

struct Refusal {
    std::string entry;    // the refused entry as given ("" for an empty one)
    std::string message;  // the warning's exact text; each '\r' breaks the line
    bool beep = false;    // the beep sounds before the warning

    bool operator==(const Refusal&) const = default;
};

}  // namespace talvane
