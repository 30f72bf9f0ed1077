// The batch file reader, fed the input as the file's bytes. Columns named "group" are kept when
// the input holds that word.
//
// Properties:
// - Its row count matches the input's data lines, or it gives an error (the file unusable, or
//   a faulty row). The data lines are counted here independently and simply: a quote toggles
//   being inside quotes; outside them, a line end (LF, CR LF, CR) ends a record when the
//   record holds anything but blanks (spaces, tabs); the first record is the header.
// - Rows number their lines in increasing order, within the file's lines.
// - The reading does not depend on how the bytes arrive: pieces of 1 to 7 bytes give exactly
//   what one piece gives.
// - A file read without an error round-trips: its header and cells, written again with every
//   cell quoted (each quote doubled), read back to the same cells.

#include <string>
#include <variant>
#include <vector>

#include "files/batch_file.h"
#include "fuzz_support.h"

namespace {

using namespace talvane;
using fuzz::Check;
using fuzz::Shown;

struct Reading {
    std::optional<BatchFileProblem> problem;
    std::vector<std::string> columns;
    bool hasControls = false;
    std::vector<BatchRow> rows;
    std::optional<BatchFileProblem> endProblem;

    bool operator==(const Reading&) const = default;
};

Reading ReadAll(const std::string& text, const std::vector<std::string>& keep,
                std::size_t pieceBytes) {
    Reading reading;
    auto opened = BatchFileReader::FromText(text, "batch.csv", keep, pieceBytes);
    if (auto* problem = std::get_if<BatchFileProblem>(&opened)) {
        reading.problem = *problem;
        return reading;
    }
    BatchFileReader& reader = std::get<BatchFileReader>(opened);
    reading.columns = reader.Columns();
    reading.hasControls = reader.HasControls();
    while (std::optional<BatchRow> row = reader.Next())
        reading.rows.push_back(*std::move(row));
    reading.endProblem = reader.EndProblem();
    Check(!reader.Next().has_value(), "a row after the end");
    return reading;
}

struct Counts {
    std::size_t records = 0;  // header included
    std::size_t lines = 0;
};

Counts CountRecords(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Counts counts;
    bool quoted = false;
    bool content = false;  // the record holds something but blanks
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lineEnd = c == '\n' || c == '\r';
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (lineEnd)
            ++counts.lines;
        if (c == '"')
            quoted = !quoted;
        if (lineEnd && !quoted) {
            counts.records += content ? 1 : 0;
            content = false;
        } else if (c != ' ' && c != '\t') {
            content = true;
        }
    }
    counts.records += content ? 1 : 0;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        ++counts.lines;
    return counts;
}

std::string Quoted(const std::string& cell) {
    std::string text = "\"";
    for (const char c : cell) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

std::string Line(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i == 0 ? "" : ",") + Quoted(cells[i]);
    return line + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::Bytes(data, size));
    std::vector<std::string> keep;
    if (text.find("group") != std::string::npos)
        keep.push_back("group");

    const Reading reading = ReadAll(text, keep, BatchReadBytes);
    const std::size_t piece = 1 + size % 7;
    Check(ReadAll(text, keep, piece) == reading,
          "pieces of " + std::to_string(piece) + " bytes read otherwise");

    if (reading.problem)
        return 0;
    const Counts counts = CountRecords(text);
    std::size_t previousLine = 0;
    bool faulty = reading.endProblem.has_value();
    for (const BatchRow& row : reading.rows) {
        Check(row.line > previousLine && row.line <= counts.lines,
              "row at line " + std::to_string(row.line) + " after line " +
                  std::to_string(previousLine) + " of " + std::to_string(counts.lines));
        previousLine = row.line;
        faulty = faulty || row.error.has_value();
        if (!row.error) {
            Check(row.cells.size() == reading.columns.size(), "a row without every column");
        }
    }
    if (faulty)
        return 0;
    Check(reading.rows.size() + 1 == counts.records,
          std::to_string(reading.rows.size()) + " rows, but " + std::to_string(counts.records) +
              " records counted with the header");

    std::string again = Line(reading.columns);
    for (const BatchRow& row : reading.rows) {
        std::vector<std::string> cells;
        for (const std::string& column : reading.columns)
            cells.push_back(row.cells.at(column));
        again += Line(cells);
    }
    const Reading back = ReadAll(again, keep, BatchReadBytes);
    Check(!back.problem && !back.endProblem && back.columns == reading.columns &&
              back.rows.size() == reading.rows.size(),
          "the file written again with quoted cells reads otherwise: " + Shown(again));
    for (std::size_t i = 0; i < back.rows.size(); ++i) {
        Check(back.rows[i].cells == reading.rows[i].cells && back.rows[i].kept == reading.rows[i].kept &&
                  !back.rows[i].error,
              "row " + std::to_string(i + 1) + " written again reads otherwise");
    }
    return 0;
}
