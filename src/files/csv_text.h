#pragma once
// Cells of a CSV file as RFC 4180 writes them.

#include <string>
#include <string_view>
#include <vector>

namespace talvane {

// The cell as it is: quoted, with each quote doubled, when it holds a comma, a quote, a CR or
// a LF, or begins or ends with a blank (which readers would drop).
std::string CsvCell(std::string_view text);

// The cells separated by commas, ended by CR LF.
std::string CsvLine(const std::vector<std::string>& cells);

}  // namespace talvane
