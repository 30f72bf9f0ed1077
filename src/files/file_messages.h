#pragma once
// The pieces of the messages that refuse a text file (raw scores, batches): where the fault is,
// and a cell or name quoted so that any bytes show safely.

#include <cstddef>
#include <string>
#include <string_view>

namespace talvane {

// "file, line L, column C: text", leaving out a line or column of 0.
std::string LocatedMessage(std::string_view file, std::size_t line, std::size_t column,
                           std::string_view text);

// The text in double quotes as a message shows it: a tab as a blank, any other control
// character or byte that is no part of a UTF-8 character as "?", and a long text cut after
// 32 characters, with "..." after them.
std::string QuotedText(std::string_view text);

// "1 cell", "2 cells".
std::string CountedText(std::size_t count, std::string_view one, std::string_view many);

}  // namespace talvane
