#pragma once
// A control sample given by its raw scores: a text file with one control a line, the score on
// Test X and then the score on Test Y, read into the summary statistics the analysis takes; or,
// for the tests of one score, a file of one column, the score on Test X alone.
//
// The file:
// - Values are separated by commas, semicolons, tabs or blanks (runs of spaces), one kind a
//   file, taken from the first line that is neither blank nor a comment (DetectSeparator in
//   files/delimited_text.h). Spaces and tabs around a value are allowed ("12, 13"), only
//   spaces in a tab-separated file; a tab is no blank in a file separated by blanks.
// - That first line may name the two columns (the one column) instead of holding scores: it is
//   taken for such a header when none of its cells reads as a number. A first line with a name
//   and a number is refused.
// - Blank lines and lines whose first character other than a blank is '#' are skipped. A
//   UTF-8 byte-order mark at the start is skipped, and lines may end in LF, CR LF or CR.
// - A value is an optional "+" or "-", digits with an optional decimal point among them (a
//   digit is needed before or after the point), and an optional exponent: "e" or "E", an
//   optional sign and digits. It is converted to the nearest double, every digit counted.
//   Nothing else is a number: no blank inside, no "inf", "nan" or hexadecimal, no decimal
//   comma, and no value beyond the range of a double.
//
// From the scores come n, the means, the standard deviations (divisor n - 1) and the
// correlation, computed in extended precision by two passes (the means, then the sums of
// squares and products about them) and each stored as a double.
//
// Limits: the file is read a piece at a time and only the current line is held, so its size
// is not limited, but no line may be longer than MaxControlLineBytes. The scores of up to
// HeldControlCount controls are kept in memory for the second pass; a larger sample is read
// a second time instead, which needs a regular file (not a pipe), and whose second reading
// must find as many scores with the same sums (a file changed in between is refused).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/read_inputs.h"

namespace talvane {

// The fewest and most controls a file may hold.
inline constexpr std::int32_t MinControlCount = 3;
inline constexpr std::int32_t MaxControlCount = std::numeric_limits<std::int32_t>::max();

// The longest line a file may hold, without its line end: 1 MiB.
inline constexpr std::size_t MaxControlLineBytes = std::size_t{1} << 20;

// The most controls whose scores are kept in memory between the two passes (16 MiB of them).
inline constexpr std::size_t HeldControlCount = std::size_t{1} << 20;

// Why a file of scores was refused.
struct ScoreFileProblem {
    std::string file;        // the file's name, as the message shows it
    std::size_t line = 0;    // counted from 1; 0 for the file as a whole
    std::size_t column = 0;  // counted from 1; 0 for the line as a whole
    // The whole text for the user: the file, the line and the column where they apply, then
    // what is wrong: `controls.csv, line 7, column 2: "12a" is not a number.`
    std::string message;

    bool operator==(const ScoreFileProblem&) const = default;
};

// Which scores each line of a file holds.
enum class ScoreColumns {
    XAndY,  // the score on Test X, then the score on Test Y
    XOnly,  // the score on Test X alone
};

// The control sample's summary statistics. From a file of one column MeanY, SdY and
// Correlation are 0.
struct ControlScores {
    std::int32_t SampleSize = 0;
    double MeanX = 0;
    double SdX = 0;
    double MeanY = 0;
    double SdY = 0;
    double Correlation = 0;

    bool operator==(const ControlScores&) const = default;
};

// Exactly one of the two holds a value.
struct ControlScoresReading {
    std::optional<ControlScores> scores;
    std::optional<ScoreFileProblem> problem;
};

// How the text of one cell, without blanks around it, reads as a score.
enum class ScoreCellKind {
    Score,           // a number of the form above, within the range of a double
    Missing,         // an empty cell
    NotANumber,      // any other text
    DecimalComma,    // a number but for a comma between two digits where the point belongs
    TooLarge,        // a number beyond the largest double
    TooCloseToZero,  // a number other than 0 that rounds to 0
};

struct ScoreCell {
    ScoreCellKind kind = ScoreCellKind::NotANumber;
    double value = 0;  // the score, when it is one
};

// The score in `cell`, or what keeps it from being one.
ScoreCell ReadScoreCell(std::string_view cell);

// Why `cell` is not a score, as the refusal of a file says it after the file, line and column
// ("\"12a\" is not a number."); empty for a score.
std::optional<std::string> ScoreCellProblemText(std::string_view cell);

// Where the bytes of a file of scores come from.
class ScoreByteSource {
  public:
    virtual ~ScoreByteSource() = default;
    // Up to `size` further bytes into `buffer`: how many, 0 at the end. A failure gives 0 and
    // the system error in `error`.
    virtual std::size_t Read(char* buffer, std::size_t size, int& error) = 0;
    // Whether the bytes can be read again from the first: a regular file can, a pipe cannot.
    virtual bool Rewindable() const = 0;
    // Back to the first byte; false, with the system error in `error`, when that fails.
    virtual bool Rewind(int& error) = 0;
};

// Reads the scores from `source`, each line holding `columns`; `fileName` names the file in
// messages. The first fault in the file, in line order, is the one reported; the checks of the
// whole sample (its size, the spread of each test, the correlation) follow once every line is
// read. The scores of up to `heldControls` controls are kept for the second pass; with more,
// the source is read again.
ControlScoresReading ReadControlScores(ScoreByteSource& source, std::string_view fileName,
                                       std::size_t heldControls = HeldControlCount,
                                       ScoreColumns columns = ScoreColumns::XAndY);

// The same for `content`, the whole file.
ControlScoresReading ParseControlScores(std::string_view content, std::string_view fileName,
                                        std::size_t heldControls = HeldControlCount,
                                        ScoreColumns columns = ScoreColumns::XAndY);

// Reads the file at `path` and parses it, named in messages as `path` is written. A file
// that cannot be read (a folder among them) is reported with the program's file-error text
// (files/file_error.h): "controls.csv: File not found."
ControlScoresReading ReadControlScores(const std::filesystem::path& path,
                                       std::size_t heldControls = HeldControlCount,
                                       ScoreColumns columns = ScoreColumns::XAndY);

// The analysis's inputs from the sample's statistics, the case's scores 0 until they are read.
AnalysisInputs ControlScoresInputs(const ControlScores& controls);

// How a report lists a sample's statistics from raw scores: the six control inputs' label
// captions with the statistics' texts in six significant digits, n as the whole number.
std::vector<InputEntry> ControlScoresInputLines(const ControlScores& controls);

// The report's line naming where those statistics came from: " Controls: <source> (n = 20)".
std::string ControlScoresLine(std::string_view source, std::int32_t sampleSize);

}  // namespace talvane
