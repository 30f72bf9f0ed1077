/*
 * Writes comma-separated text, quoting a cell only where a reader would otherwise split it at a
 * comma or line end, misread a quote, or drop its edge blanks.
 */
#include "files/csv_text.h"

namespace talvane {

std::string CsvCell(std::string_view text) {
    const bool blankAtEdge = !text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                                               text.back() == ' ' || text.back() == '\t');
    // A cell with none of these characters and no space or tab at either end goes out unchanged;
    // an empty cell stays empty.
    if (!blankAtEdge && text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += ',';
        line += CsvCell(cells[i]);
    }
    return line + "\r\n";
}

}  // namespace talvane
