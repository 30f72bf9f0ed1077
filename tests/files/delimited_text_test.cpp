/*
 * Checks the splitting of delimited text files. SplitLines cuts the content into numbered lines,
 * and IsBlankLine and IsCommentLine classify each one. DetectSeparator chooses a Separator from a
 * line, SplitCells cuts a line into cells with it, and ForeignSeparator finds a character of
 * another separator kind in a line. Each test runs a table of cases in a loop. LinesOf copies each
 * TextLine's number and text into owned strings so the results compare with EXPECT_EQ.
 */
#include "files/delimited_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvane {
namespace {

using Lines = std::vector<std::pair<std::size_t, std::string>>;

Lines LinesOf(std::string_view content) {
    Lines lines;
    for (const TextLine& line : SplitLines(content))
        lines.emplace_back(line.number, std::string(line.text));
    return lines;
}

struct LinesCase {
    const char* name;
    std::string content;
    Lines lines;
};

TEST(SplitLines, EndsLinesAtLfCrLfAndLoneCr) {
    // Line numbers start at 1 and count empty lines. CR LF is one line end while a lone CR or a
    // lone LF is one each, so both "\r\r\n" and "\n\r" end two lines. A final line end adds no
    // empty line, and a byte-order mark is dropped only at the very start of the content.
    const LinesCase cases[] = {
        {"empty", "", {}},
        {"no line end", "1,2", {{1, "1,2"}}},
        {"LF", "1,2\n3,4\n", {{1, "1,2"}, {2, "3,4"}}},
        {"CR LF", "1,2\r\n3,4\r\n", {{1, "1,2"}, {2, "3,4"}}},
        {"lone CR", "1,2\r3,4", {{1, "1,2"}, {2, "3,4"}}},
        {"empty lines count", "\n1,2\r\n\r\n3,4", {{1, ""}, {2, "1,2"}, {3, ""}, {4, "3,4"}}},
        {"CR before CR LF", "1,2\r\r\n3,4", {{1, "1,2"}, {2, ""}, {3, "3,4"}}},
        {"LF CR is two line ends", "1,2\n\r3,4", {{1, "1,2"}, {2, ""}, {3, "3,4"}}},
        {"byte-order mark", "\xEF\xBB\xBFx,y\n1,2", {{1, "x,y"}, {2, "1,2"}}},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}},
        {"byte-order mark later is text",
         "x,y\n\xEF\xBB\xBF"
         "1,2",
         {{1, "x,y"},
          {2,
           "\xEF\xBB\xBF"
           "1,2"}}},
        {"bytes of every kind kept", std::string("1\0,\t2\n", 6), {{1, std::string("1\0,\t2", 5)}}},
    };
    for (const LinesCase& c : cases) {
        EXPECT_EQ(LinesOf(c.content), c.lines) << c.name;
    }
}

struct LineKindCase {
    const char* line;
    bool blank;
    bool comment;
};

TEST(LineKinds, BlankAndCommentLines) {
    // Only spaces and tabs make a line blank; a vertical tab or a non-ASCII byte pair does not. A
    // comment line has '#' as its first character after blanks, so a '#' later in the line leaves
    // it a data line.
    const LineKindCase cases[] = {
        {"", true, false},      {" \t ", true, false},      {"#", false, true},
        {"# x,y", false, true}, {" \t# note", false, true}, {"1,2 # note", false, false},
        {"x#", false, false},   {"\v", false, false},       {"\xC2\xA0", false, false},
    };
    for (const LineKindCase& c : cases) {
        EXPECT_EQ(IsBlankLine(c.line), c.blank) << '"' << c.line << '"';
        EXPECT_EQ(IsCommentLine(c.line), c.comment) << '"' << c.line << '"';
    }
}

struct DetectCase {
    const char* line;
    Separator separator;
};

TEST(DetectSeparator, SemicolonThenTabThenCommaThenBlanks) {
    // A semicolon wins over a tab, and a tab over a comma, because a comma may be the decimal
    // point when another separator is present, as in "12,5;13,1". A line with none of them splits
    // at blanks, even when it holds a single number.
    const DetectCase cases[] = {
        {"1,2", Separator::Comma},       {"1, 2", Separator::Comma},
        {"1;2", Separator::Semicolon},   {"12,5;13,1", Separator::Semicolon},
        {"1\t2", Separator::Tab},        {"12,5\t13,1", Separator::Tab},
        {"1;\t2", Separator::Semicolon}, {"1 2", Separator::Blanks},
        {"12", Separator::Blanks},       {"Test X  Test Y", Separator::Blanks},
    };
    for (const DetectCase& c : cases) {
        EXPECT_EQ(DetectSeparator(c.line), c.separator) << c.line;
    }
}

struct CellsCase {
    Separator separator;
    const char* line;
    std::vector<std::string> cells;
};

TEST(SplitCells, SplitsAndRemovesBlanksAroundCells) {
    // Blanks around each cell are trimmed but kept inside it. Empty cells, trailing ones included,
    // are kept for every separator except Blanks, where a run of blanks counts as one and an
    // all-blank line gives no cells. An empty line split at commas still gives one empty cell.
    const CellsCase cases[] = {
        {Separator::Comma, "12,13", {"12", "13"}},
        {Separator::Comma, " 12 ,\t13\t", {"12", "13"}},
        {Separator::Comma, "12,,13", {"12", "", "13"}},
        {Separator::Comma, "12,13,", {"12", "13", ""}},
        {Separator::Comma, "1 2,3", {"1 2", "3"}},
        {Separator::Comma, "", {""}},
        {Separator::Semicolon, "12,5 ; 13,1", {"12,5", "13,1"}},
        {Separator::Tab, "12\t13", {"12", "13"}},
        {Separator::Tab, " 12 \t 13 ", {"12", "13"}},
        {Separator::Tab, "12\t\t13", {"12", "", "13"}},
        {Separator::Tab, "12,13\t14", {"12,13", "14"}},
        {Separator::Blanks, "12 13", {"12", "13"}},
        {Separator::Blanks, "   12     13  ", {"12", "13"}},
        {Separator::Blanks, "12,5 13,1 x", {"12,5", "13,1", "x"}},
        {Separator::Blanks, "   ", {}},
    };
    for (const CellsCase& c : cases) {
        std::vector<std::string> cells;
        for (std::string_view cell : SplitCells(c.line, c.separator))
            cells.emplace_back(cell);
        EXPECT_EQ(cells, c.cells) << '"' << c.line << '"';
    }
}

struct ForeignCase {
    Separator separator;
    const char* line;
    std::optional<char> foreign;
};

TEST(ForeignSeparator, FindsSeparatorsOfAnotherKind) {
    // In these cases a comma never counts as foreign, since it may be a decimal comma. A tab is
    // foreign only to Blanks, and a semicolon is foreign to every other kind.
    const ForeignCase cases[] = {
        {Separator::Comma, "12;13", ';'},
        {Separator::Comma, "12,\t13", std::nullopt},
        {Separator::Tab, "12;13", ';'},
        {Separator::Tab, "12,5\t13", std::nullopt},
        {Separator::Blanks, "12\t13", '\t'},
        {Separator::Blanks, "12 13;", ';'},
        {Separator::Blanks, "12,5 13", std::nullopt},
        {Separator::Semicolon, "1\t;2,5", std::nullopt},
    };
    for (const ForeignCase& c : cases) {
        EXPECT_EQ(ForeignSeparator(c.line, c.separator), c.foreign) << '"' << c.line << '"';
    }
}

}  // namespace
}  // namespace talvane
