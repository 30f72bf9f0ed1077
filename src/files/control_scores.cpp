#include "files/control_scores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include "files/delimited_text.h"
#include "files/file_error.h"
#include "files/file_messages.h"

namespace talvane {

namespace {

// ---------------------------------------------------------------------------------------------
// The texts of the refusals, all of them here. Each function gives what is wrong; Problem puts
// the file, the line and the column in front.

std::string NotANumberText(std::string_view cell) {
    return QuotedText(cell) + " is not a number.";
}

std::string DecimalCommaText(std::string_view cell, std::string_view withPoint) {
    return QuotedText(cell) +
           " has a decimal comma; the decimal separator must be a point: " + QuotedText(withPoint) +
           ".";
}

std::string TooLargeText(std::string_view cell) {
    return QuotedText(cell) + " is too large for the program to hold.";
}

std::string TooCloseToZeroText(std::string_view cell) {
    return QuotedText(cell) + " is too close to 0 for the program to hold.";
}

std::string MissingScoreText() {
    return "the score is missing.";
}

std::string ColumnCountText(std::size_t count) {
    return "the line has " + CountedText(count, "column", "columns") +
           "; it must have two, the score on Test X and then the score on Test Y.";
}

std::string HeaderColumnCountText(std::size_t count) {
    return "the first line names " + CountedText(count, "column", "columns") +
           "; it must name two, the column of Test X and then that of Test Y.";
}

std::string MixedFirstLineText(std::string_view name) {
    return QuotedText(name) +
           " is not a number, but the line also holds a number; the first line must hold "
           "either the names of the two columns or two scores.";
}

std::string ForeignSeparatorText(char found, Separator separator, std::size_t separatorLine) {
    const char* const foundName = found == ';' ? "a semicolon" : "a tab";
    const char* separatorName = "blanks";
    switch (separator) {
        case Separator::Comma:
            separatorName = "commas";
            break;
        case Separator::Semicolon:
            separatorName = "semicolons";
            break;
        case Separator::Tab:
            separatorName = "tabs";
            break;
        case Separator::Blanks:
            break;
    }
    return std::string("the line holds ") + foundName +
           ", but the file's values are separated by " + separatorName + ", as on line " +
           std::to_string(separatorLine) + "; use one kind of separator throughout the file.";
}

std::string TooManyControlsText() {
    return "the file holds more than " + std::to_string(MaxControlCount) +
           " controls, more than the program can take.";
}

std::string TooFewControlsText(std::size_t count) {
    const std::string held =
        count == 0 ? "no scores" : "the scores of " + CountedText(count, "control", "controls");
    return "the file holds " + held + "; at least " + std::to_string(MinControlCount) +
           " controls are needed.";
}

std::string SameScoreText(std::string_view test) {
    const std::string name(test);
    return "every control has the same score on " + name + ", so the scores on " + name +
           " have no spread (a standard deviation of 0); at least two controls must differ on "
           "each test.";
}

std::string SdTooLargeText(std::string_view test) {
    return "the standard deviation of the scores on " + std::string(test) +
           " is too large for the program to hold.";
}

std::string SdTooSmallText(std::string_view test) {
    return "the scores on " + std::string(test) +
           " differ so little that their standard deviation is too small for the program to "
           "hold.";
}

std::string StraightLineText(bool negative) {
    return std::string(
               "the controls' scores on Test X and Test Y lie exactly on a straight line "
               "(a correlation of ") +
           (negative ? "-1" : "1") +
           "), so the controls' differences between the two tests have no spread about that "
           "line to judge a patient's difference against; no difference can be evaluated with "
           "these controls.";
}

std::string FileErrorMessageText(int code) {
    return FileErrorText(code) + ".";
}

ScoreFileProblem Problem(std::string_view file, std::size_t line, std::size_t column,
                         const std::string& text) {
    return {std::string(file), line, column, LocatedMessage(file, line, column, text)};
}

// ---------------------------------------------------------------------------------------------
// Numbers.

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view LeadingDigits(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return text.substr(from, end - from);
}

// The parts of a text of the form [sign] digits [. digits] [(e|E) [sign] digits], with at
// least one digit before or after the point.
struct NumberForm {
    std::string_view integerDigits;
    std::string_view fractionDigits;
    bool negativeExponent = false;
    std::string_view exponentDigits;
};

std::optional<NumberForm> ReadNumberForm(std::string_view text) {
    NumberForm form;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    form.integerDigits = LeadingDigits(text, pos);
    pos += form.integerDigits.size();
    if (pos < text.size() && text[pos] == '.') {
        form.fractionDigits = LeadingDigits(text, ++pos);
        pos += form.fractionDigits.size();
    }
    if (form.integerDigits.empty() && form.fractionDigits.empty())
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            form.negativeExponent = text[pos++] == '-';
        form.exponentDigits = LeadingDigits(text, pos);
        if (form.exponentDigits.empty())
            return std::nullopt;
        pos += form.exponentDigits.size();
    }
    if (pos != text.size())
        return std::nullopt;
    return form;
}

// Whether a number outside the range of a double lies beyond the largest one rather than
// too close to 0: whether the power of ten of its first significant digit is 0 or more.
bool BeyondLargest(const NumberForm& form) {
    long long position = 0;  // that power of ten, plus 1, before the exponent
    const std::size_t integerLead = form.integerDigits.find_first_not_of('0');
    if (integerLead != std::string_view::npos) {
        position = static_cast<long long>(form.integerDigits.size() - integerLead);
    } else {
        const std::size_t fractionLead = form.fractionDigits.find_first_not_of('0');
        if (fractionLead == std::string_view::npos)
            return false;  // a zero, which is never out of range
        position = -static_cast<long long>(fractionLead);
    }
    long long exponent = 0;
    for (char c : form.exponentDigits)
        exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    return position + (form.negativeExponent ? -exponent : exponent) > 0;
}

// The cell with its comma as a point, when the comma stands between two digits and the text
// then reads as a number: "12,5" for 12.5, as spreadsheets write it in some languages.
std::optional<std::string> WithDecimalPoint(std::string_view cell) {
    const std::size_t comma = cell.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == cell.size() ||
        cell.find(',', comma + 1) != std::string_view::npos || !IsDigit(cell[comma - 1]) ||
        !IsDigit(cell[comma + 1]))
        return std::nullopt;
    std::string withPoint(cell);
    withPoint[comma] = '.';
    if (!ReadNumberForm(withPoint))
        return std::nullopt;
    return withPoint;
}

// The refusal of a cell that is no score; empty for a score.
std::optional<ScoreFileProblem> CellProblem(std::string_view file, std::size_t line,
                                            std::size_t column, std::string_view cell,
                                            ScoreCellKind kind) {
    switch (kind) {
        case ScoreCellKind::Score:
            return std::nullopt;
        case ScoreCellKind::Missing:
            return Problem(file, line, column, MissingScoreText());
        case ScoreCellKind::NotANumber:
            return Problem(file, line, column, NotANumberText(cell));
        case ScoreCellKind::DecimalComma:
            return Problem(file, line, column, DecimalCommaText(cell, *WithDecimalPoint(cell)));
        case ScoreCellKind::TooLarge:
            return Problem(file, line, column, TooLargeText(cell));
        case ScoreCellKind::TooCloseToZero:
            return Problem(file, line, column, TooCloseToZeroText(cell));
    }
    return Problem(file, line, column, NotANumberText(cell));
}

// ---------------------------------------------------------------------------------------------
// The statistics.

ControlScoresReading Refused(ScoreFileProblem problem) {
    return {std::nullopt, std::move(problem)};
}

// The standard deviation of scores whose sum of squares about their mean is `sumOfSquares`,
// or the refusal when it is 0 or does not fit a double.
std::optional<ScoreFileProblem> CheckSpread(std::string_view file, std::string_view test,
                                            const std::vector<double>& scores,
                                            long double sumOfSquares, double& sd) {
    // Equal scores are caught as such: their mean, rounded, need not equal them, which would
    // leave a tiny spread that is none.
    const bool allEqual = std::all_of(scores.begin(), scores.end(),
                                      [&scores](double score) { return score == scores.front(); });
    if (allEqual)
        return Problem(file, 0, 0, SameScoreText(test));
    const long double n = static_cast<long double>(scores.size());
    sd = static_cast<double>(std::sqrt(sumOfSquares / (n - 1)));
    if (std::isinf(sd))
        return Problem(file, 0, 0, SdTooLargeText(test));
    if (sd == 0)
        return Problem(file, 0, 0, SdTooSmallText(test));
    return std::nullopt;
}

ControlScoresReading Summarize(std::string_view file, const std::vector<double>& x,
                               const std::vector<double>& y) {
    const long double n = static_cast<long double>(x.size());
    long double sumX = 0;
    long double sumY = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sumX += x[i];
        sumY += y[i];
    }
    const long double meanX = sumX / n;
    const long double meanY = sumY / n;

    long double sxx = 0;
    long double syy = 0;
    long double sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const long double dx = x[i] - meanX;
        const long double dy = y[i] - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }

    ControlScores scores;
    scores.SampleSize = static_cast<std::int32_t>(x.size());
    scores.MeanX = static_cast<double>(meanX);
    scores.MeanY = static_cast<double>(meanY);
    if (auto problem = CheckSpread(file, "Test X", x, sxx, scores.SdX))
        return Refused(std::move(*problem));
    if (auto problem = CheckSpread(file, "Test Y", y, syy, scores.SdY))
        return Refused(std::move(*problem));

    // Both sums of squares are positive here, and their product is far inside the range of
    // the extended type.
    scores.Correlation = static_cast<double>(sxy / std::sqrt(sxx * syy));
    const long double r = scores.Correlation;
    if (!(1.0L - r * r > 0))
        return Refused(Problem(file, 0, 0, StraightLineText(r < 0)));
    return {scores, std::nullopt};
}

// The whole file at `path`, or the system error that stopped its reading.
int ReadWholeFile(const std::filesystem::path& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            content.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return error;
}

}  // namespace

ScoreCell ReadScoreCell(std::string_view cell) {
    if (cell.empty())
        return {ScoreCellKind::Missing};
    const std::optional<NumberForm> form = ReadNumberForm(cell);
    if (!form)
        return {WithDecimalPoint(cell) ? ScoreCellKind::DecimalComma : ScoreCellKind::NotANumber};

    // from_chars reads the same form, bar a "+", correctly rounded from every digit and
    // whatever the locale says about decimal points.
    const std::string_view text = cell.front() == '+' ? cell.substr(1) : cell;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range)
        return {BeyondLargest(*form) ? ScoreCellKind::TooLarge : ScoreCellKind::TooCloseToZero};
    if (ec != std::errc() || end != text.data() + text.size())
        return {ScoreCellKind::NotANumber};
    return {ScoreCellKind::Score, value};
}

ControlScoresReading ParseControlScores(std::string_view content, std::string_view fileName) {
    std::vector<double> x;
    std::vector<double> y;
    std::optional<Separator> separator;
    std::size_t separatorLine = 0;

    for (const TextLine& line : SplitLines(content)) {
        if (IsBlankLine(line.text) || IsCommentLine(line.text))
            continue;

        const bool firstLine = !separator;
        if (firstLine) {
            separator = DetectSeparator(line.text);
            separatorLine = line.number;
        } else if (std::optional<char> foreign = ForeignSeparator(line.text, *separator)) {
            return Refused(Problem(fileName, line.number, 0,
                                   ForeignSeparatorText(*foreign, *separator, separatorLine)));
        }
        const std::vector<std::string_view> cells = SplitCells(line.text, *separator);

        if (firstLine) {
            // The header, when no cell reads as a number; an empty cell reads as neither.
            std::optional<std::size_t> nameColumn;
            bool holdsNumber = false;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const ScoreCellKind kind = ReadScoreCell(cells[c]).kind;
                if (kind == ScoreCellKind::NotANumber && !nameColumn)
                    nameColumn = c;
                holdsNumber = holdsNumber ||
                              (kind != ScoreCellKind::NotANumber && kind != ScoreCellKind::Missing);
            }
            if (!holdsNumber) {
                if (cells.size() != 2)
                    return Refused(
                        Problem(fileName, line.number, 0, HeaderColumnCountText(cells.size())));
                continue;
            }
            if (nameColumn)
                return Refused(Problem(fileName, line.number, *nameColumn + 1,
                                       MixedFirstLineText(cells[*nameColumn])));
        }

        if (cells.size() != 2)
            return Refused(Problem(fileName, line.number, 0, ColumnCountText(cells.size())));
        double scores[2] = {0, 0};
        for (std::size_t c = 0; c < 2; ++c) {
            const ScoreCell reading = ReadScoreCell(cells[c]);
            if (auto problem = CellProblem(fileName, line.number, c + 1, cells[c], reading.kind))
                return Refused(std::move(*problem));
            scores[c] = reading.value;
        }
        if (x.size() == static_cast<std::size_t>(MaxControlCount))
            return Refused(Problem(fileName, line.number, 0, TooManyControlsText()));
        x.push_back(scores[0]);
        y.push_back(scores[1]);
    }

    if (x.size() < static_cast<std::size_t>(MinControlCount))
        return Refused(Problem(fileName, 0, 0, TooFewControlsText(x.size())));
    return Summarize(fileName, x, y);
}

ControlScoresReading ReadControlScores(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::string content;
    if (const int error = ReadWholeFile(path, content); error != 0)
        return Refused(Problem(name, 0, 0, FileErrorMessageText(FileErrorCodeFromErrno(error))));
    return ParseControlScores(content, name);
}

}  // namespace talvane
