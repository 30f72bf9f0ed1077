// The raw control-score reader, fed the input as the file's content, read as a file of two
// columns (X and Y) and as one of one column (X alone).
//
// Properties, for both:
// - It gives either the statistics or a problem, never both or neither.
// - A problem names the file, and a line and column that exist: the line is one of the file's
//   lines (0 for the file as a whole, and then no column), and its message starts with
//   "controls.csv" and the place it names.
// - Accepted statistics are usable: n from 3 up, counted from the lines that are neither blank
//   nor comments (one less when the first of them is a header), finite means, standard
//   deviations above 0 and finite, a correlation strictly between -1 and 1; from one column,
//   Test Y's mean and standard deviation and the correlation 0.
// - Keeping fewer scores in memory for the second pass, so that the content is read twice,
//   gives exactly what keeping them all gives.
// - The file read from disk gives what its content gives.

#include <cmath>
#include <fstream>
#include <string>

#include "files/control_scores.h"
#include "fuzz_support.h"

namespace {

using namespace talvane;
using fuzz::Check;
using fuzz::Shown;

const fuzz::ScratchFolder& Folder() {
    static const fuzz::ScratchFolder folder;
    return folder;
}

// The file's lines, and those that are neither blank nor comments, counted here without the
// reader's own line splitting: a line ends at LF, CR LF or CR, and a byte-order mark at the
// start is no part of the first line.
struct LineCounts {
    std::size_t lines = 0;
    std::size_t withContent = 0;
};

LineCounts CountLines(std::string_view content) {
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    LineCounts counts;
    std::string line;
    const auto endLine = [&counts, &line] {
        ++counts.lines;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != '#')
            ++counts.withContent;
        line.clear();
    };
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            continue;  // the LF ends the line
        if (c == '\r' || c == '\n')
            endLine();
        else
            line += c;
    }
    if (!content.empty() && content.back() != '\n' && content.back() != '\r')
        endLine();
    return counts;
}

bool Same(const ControlScoresReading& a, const ControlScoresReading& b) {
    return a.scores == b.scores && a.problem == b.problem;
}

// The properties above for the content read with `columns`.
void CheckReading(const std::string& content, ScoreColumns columns) {
    const ControlScoresReading reading =
        ParseControlScores(content, "controls.csv", HeldControlCount, columns);
    Check(reading.scores.has_value() != reading.problem.has_value(),
          "statistics and a problem, or neither");
    const LineCounts counts = CountLines(content);

    if (reading.problem) {
        const ScoreFileProblem& problem = *reading.problem;
        Check(problem.file == "controls.csv", "the problem names " + Shown(problem.file));
        Check(problem.line <= counts.lines,
              "the problem names line " + std::to_string(problem.line) + " of " +
                  std::to_string(counts.lines));
        Check(problem.line != 0 || problem.column == 0, "a column without a line");
        std::string place = "controls.csv";
        if (problem.line != 0)
            place += ", line " + std::to_string(problem.line);
        if (problem.column != 0)
            place += ", column " + std::to_string(problem.column);
        Check(problem.message.rfind(place + ": ", 0) == 0,
              "the message " + Shown(problem.message) + " does not start with " + Shown(place));
    } else {
        const ControlScores& s = *reading.scores;
        const auto n = static_cast<std::size_t>(s.SampleSize);
        Check(s.SampleSize >= 3, "n = " + std::to_string(s.SampleSize));
        Check(n == counts.withContent || n + 1 == counts.withContent,
              "n = " + std::to_string(n) + " from " + std::to_string(counts.withContent) +
                  " lines with content");
        Check(std::isfinite(s.MeanX) && std::isfinite(s.MeanY), "a mean not finite");
        Check(std::isfinite(s.SdX) && s.SdX > 0, "a standard deviation not finite and above 0");
        if (columns == ScoreColumns::XOnly) {
            Check(s.MeanY == 0 && s.SdY == 0 && s.Correlation == 0,
                  "Test Y's statistics from one column");
        } else {
            Check(std::isfinite(s.SdY) && s.SdY > 0,
                  "a standard deviation not finite and above 0");
            Check(s.Correlation > -1 && s.Correlation < 1, "a correlation outside (-1, 1)");
        }
    }

    const std::size_t held = content.size() % 4;
    Check(Same(ParseControlScores(content, "controls.csv", held, columns), reading),
          "holding " + std::to_string(held) + " controls reads otherwise");

    // Through a file now and then: the file costs a write and a read.
    if (content.size() % 16 == 0) {
        const std::filesystem::path path = Folder().path() / "controls.csv";
        {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(content.data(), static_cast<std::streamsize>(content.size()));
        }
        const ControlScoresReading fromFile = ReadControlScores(path, HeldControlCount, columns);
        ControlScoresReading expected =
            ParseControlScores(content, path.string(), HeldControlCount, columns);
        Check(Same(fromFile, expected), "the file reads otherwise than its content");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(fuzz::Bytes(data, size));
    CheckReading(content, ScoreColumns::XAndY);
    CheckReading(content, ScoreColumns::XOnly);
    return 0;
}
