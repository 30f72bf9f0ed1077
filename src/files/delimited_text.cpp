/*
 * Splits delimited text into numbered lines and cells. SplitLines numbers each line from 1,
 * IsBlankLine and IsCommentLine mark lines to skip, DetectSeparator picks the separator from one
 * line, and SplitCells and ForeignSeparator read each line with it. Lines and cells are views into
 * the given content, which must outlive them.
 */
#include "files/delimited_text.h"

namespace talvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

char SeparatorCharacter(Separator separator) {
    switch (separator) {
        case Separator::Comma:
            return ',';
        case Separator::Semicolon:
            return ';';
        case Separator::Tab:
            return '\t';
        case Separator::Blanks:
            break;
    }
    return ' ';
}

// `text` without the characters around it for which `isBlank` holds.
template <typename IsBlank>
std::string_view Trimmed(std::string_view text, IsBlank isBlank) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::vector<TextLine> SplitLines(std::string_view content) {
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());

    std::vector<TextLine> lines;
    std::size_t start = 0;
    std::size_t number = 1;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.push_back({number++, content.substr(start, i - start)});
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end is kept; a final line end adds no empty line.
    if (start < content.size())
        lines.push_back({number, content.substr(start)});
    return lines;
}

bool IsBlankLine(std::string_view line) {
    for (char c : line) {
        if (!IsSpaceOrTab(c))
            return false;
    }
    return true;
}

bool IsCommentLine(std::string_view line) {
    for (char c : line) {
        if (!IsSpaceOrTab(c))
            return c == '#';
    }
    return false;
}

Separator DetectSeparator(std::string_view line) {
    // The order decides mixed lines: "1,5;2,5" is split at semicolons, leaving commas inside its
    // cells.
    if (line.find(';') != std::string_view::npos)
        return Separator::Semicolon;
    if (line.find('\t') != std::string_view::npos)
        return Separator::Tab;
    if (line.find(',') != std::string_view::npos)
        return Separator::Comma;
    return Separator::Blanks;
}

std::vector<std::string_view> SplitCells(std::string_view line, Separator separator) {
    std::vector<std::string_view> cells;
    if (separator == Separator::Blanks) {
        std::size_t i = 0;
        while (i < line.size()) {
            // Only spaces split here, so a tab stays inside a cell, and "  12   13 " gives just
            // "12" and "13".
            while (i < line.size() && line[i] == ' ')
                ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ')
                ++i;
            if (i > start)
                cells.push_back(line.substr(start, i - start));
        }
        return cells;
    }

    const char separatorCharacter = SeparatorCharacter(separator);
    auto isBlank = [separator](char c) {
        return c == ' ' || (c == '\t' && separator != Separator::Tab);
    };
    std::size_t start = 0;
    for (;;) {
        // Every separator starts a cell, so "1,,2" gives an empty middle cell and a trailing
        // separator an empty last one.
        const std::size_t end = line.find(separatorCharacter, start);
        if (end == std::string_view::npos) {
            cells.push_back(Trimmed(line.substr(start), isBlank));
            return cells;
        }
        cells.push_back(Trimmed(line.substr(start, end - start), isBlank));
        start = end + 1;
    }
}

std::optional<char> ForeignSeparator(std::string_view line, Separator separator) {
    // A semicolon is reported in any file not separated by semicolons, a tab only in one separated
    // by blanks; a comma never.
    for (char c : line) {
        if (c == ';' && separator != Separator::Semicolon)
            return c;
        if (c == '\t' && separator == Separator::Blanks)
            return c;
    }
    return std::nullopt;
}

}  // namespace talvane
