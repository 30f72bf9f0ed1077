#pragma once
// Lines and cells of a delimited text file: values separated by commas, semicolons, tabs or
// blanks, one kind of separator a file. Everything works on the bytes held in memory: the
// lines and cells are views into them, and nothing past their end is read.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace talvane {

enum class Separator {
    Comma,
    Semicolon,
    Tab,
    Blanks,  // runs of spaces
};

struct TextLine {
    std::size_t number = 0;  // counted from 1
    std::string_view text;   // without its line end
};

// The lines of `content`. A UTF-8 byte-order mark at its start is left out. A line ends at
// LF, CR LF or a lone CR; text after the last line end is one more line, while nothing after
// it adds none.
std::vector<TextLine> SplitLines(std::string_view content);

// A line of nothing but spaces and tabs, or of nothing at all.
bool IsBlankLine(std::string_view line);

// A line whose first character other than a space or tab is '#'.
bool IsCommentLine(std::string_view line);

// The separator of a file whose first line of names or values is `line`: the semicolon when
// the line holds one, else the tab when it holds one, else the comma when it holds one, else
// blanks. Semicolons and tabs are looked for before commas because the spreadsheets that
// export with them may write decimal commas inside the values.
Separator DetectSeparator(std::string_view line);

// The cells of `line`, each without the blanks around it. With commas, semicolons or tabs,
// every separator ends a cell, so a line has one cell more than it has separators and a cell
// may be empty ("1,,2" has three cells, the second empty); the blanks removed around a cell
// are spaces and tabs, or only spaces when the tab separates. With blanks, each run of spaces
// separates two cells, the spaces at either end of the line belong to none, and no cell is
// empty; a blank line has no cells.
std::vector<std::string_view> SplitCells(std::string_view line, Separator separator);

// The first character of `line` that separates values in files of another kind and belongs
// to no value or blank in this one: a semicolon outside semicolon files, and a tab in a file
// separated by blanks. Empty when there is none. (A comma may be a decimal comma inside a
// value, and is left to the reader of the value.)
std::optional<char> ForeignSeparator(std::string_view line, Separator separator);

}  // namespace talvane
