#include "files/control_scores.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include "extended/extended_real.h"
#include "files/control_value_text.h"
#include "files/delimited_text.h"
#include "files/file_error.h"
#include "files/file_messages.h"
#include "files/system_files.h"
#include "validation/texts.h"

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

std::string ColumnCountText(std::size_t count, ScoreColumns columns) {
    return "the line has " + CountedText(count, "column", "columns") +
           (columns == ScoreColumns::XOnly
                ? "; it must have one, the score on Test X."
                : "; it must have two, the score on Test X and then the score on Test Y.");
}

std::string HeaderColumnCountText(std::size_t count, ScoreColumns columns) {
    return "the first line names " + CountedText(count, "column", "columns") +
           (columns == ScoreColumns::XOnly
                ? "; it must name one, the column of Test X."
                : "; it must name two, the column of Test X and then that of Test Y.");
}

// A first line of one column cannot hold a name beside a number: only a file of two has this.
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

std::string LineTooLongText() {
    return "the line is longer than " + std::to_string(MaxControlLineBytes) +
           " bytes (1 MiB), more than the program takes.";
}

std::string NotRewindableText(std::size_t heldControls) {
    return "the file holds more than " + std::to_string(heldControls) +
           " controls; a sample that large is read twice, and this file cannot be read again "
           "(it is a pipe or a device, not a regular file). Save the scores in a file first.";
}

std::string ChangedText() {
    return "the file changed while it was read: a sample this large is read twice, and the "
           "second reading did not find the scores of the first.";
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

// What keeps a cell of the given kind from being a score; empty for a score.
std::optional<std::string> CellKindText(std::string_view cell, ScoreCellKind kind) {
    switch (kind) {
        case ScoreCellKind::Score:
            return std::nullopt;
        case ScoreCellKind::Missing:
            return MissingScoreText();
        case ScoreCellKind::NotANumber:
            break;
        case ScoreCellKind::DecimalComma:
            return DecimalCommaText(cell, *WithDecimalPoint(cell));
        case ScoreCellKind::TooLarge:
            return TooLargeText(cell);
        case ScoreCellKind::TooCloseToZero:
            return TooCloseToZeroText(cell);
    }
    return NotANumberText(cell);
}

// The refusal of a cell that is no score; empty for a score.
std::optional<ScoreFileProblem> CellProblem(std::string_view file, std::size_t line,
                                            std::size_t column, std::string_view cell,
                                            ScoreCellKind kind) {
    if (std::optional<std::string> text = CellKindText(cell, kind))
        return Problem(file, line, column, *text);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Lines.

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How many bytes are read at a time.
constexpr std::size_t kReadBytes = 64 * 1024;

// Splits the bytes of a source into lines as SplitLines (files/delimited_text.h) splits a
// whole text, holding only the current line.
class LineReader {
  public:
    enum class Step { Line, End, TooLong, ReadFailed };

    explicit LineReader(ScoreByteSource& source) : source_(source), buffer_(kReadBytes) {}

    // The next line, which Number() and Text() then give; TooLong when the line passes
    // MaxControlLineBytes (Number() is its number), ReadFailed with Error() the system error.
    Step Next() {
        if (atEnd_)
            return Step::End;
        line_.clear();
        ++number_;
        for (;;) {
            if (position_ == end_) {
                position_ = 0;
                end_ = source_.Read(buffer_.data(), buffer_.size(), error_);
                if (error_ != 0) {
                    atEnd_ = true;
                    return Step::ReadFailed;
                }
                if (end_ == 0) {
                    // Text after the last line end is one more line; nothing after it adds none.
                    atEnd_ = true;
                    if (line_.empty())
                        return Step::End;
                    DropMark();
                    return Step::Line;
                }
            }
            if (afterCr_) {  // the LF of a CR LF, whose CR has ended the line before
                afterCr_ = false;
                if (buffer_[position_] == '\n') {
                    ++position_;
                    continue;
                }
            }
            const char* const begin = buffer_.data() + position_;
            const char* const stop = std::find_if(begin, begin + (end_ - position_),
                                                  [](char c) { return c == '\n' || c == '\r'; });
            line_.append(begin, stop);
            position_ += static_cast<std::size_t>(stop - begin);
            if (line_.size() > MaxControlLineBytes + MarkBytes()) {
                atEnd_ = true;
                return Step::TooLong;
            }
            if (position_ < end_) {
                afterCr_ = buffer_[position_++] == '\r';
                DropMark();
                return Step::Line;
            }
        }
    }

    std::size_t Number() const { return number_; }
    std::string_view Text() const { return line_; }
    int Error() const { return error_; }

  private:
    // The byte-order mark at the start of the first line, which belongs to no line.
    std::size_t MarkBytes() const {
        return number_ == 1 && std::string_view(line_).starts_with(kByteOrderMark)
                   ? kByteOrderMark.size()
                   : 0;
    }

    void DropMark() { line_.erase(0, MarkBytes()); }

    ScoreByteSource& source_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool afterCr_ = false;
    int error_ = 0;
    std::size_t number_ = 0;
    std::string line_;
};

// The scores of one line, as both passes read them.
class LineParser {
  public:
    LineParser(std::string_view file, ScoreColumns columns) : file_(file), columns_(columns) {}

    // The refusal of the line `text`, numbered `number`, if any; otherwise `scored` tells
    // whether it held scores (a blank line, a comment or the header holds none), and `scores`
    // takes them.
    std::optional<ScoreFileProblem> Take(std::size_t number, std::string_view text, bool& scored,
                                         double (&scores)[2]) {
        scored = false;
        if (IsBlankLine(text) || IsCommentLine(text))
            return std::nullopt;

        const bool firstLine = !separator_;
        if (firstLine) {
            separator_ = DetectSeparator(text);
            separatorLine_ = number;
        } else if (std::optional<char> foreign = ForeignSeparator(text, *separator_)) {
            return Problem(file_, number, 0,
                           ForeignSeparatorText(*foreign, *separator_, separatorLine_));
        }
        const std::vector<std::string_view> cells = SplitCells(text, *separator_);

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
                if (cells.size() != Width())
                    return Problem(file_, number, 0, HeaderColumnCountText(cells.size(), columns_));
                return std::nullopt;
            }
            if (nameColumn && columns_ == ScoreColumns::XOnly)
                return Problem(file_, number, 0, ColumnCountText(cells.size(), columns_));
            if (nameColumn)
                return Problem(file_, number, *nameColumn + 1,
                               MixedFirstLineText(cells[*nameColumn]));
        }

        if (cells.size() != Width())
            return Problem(file_, number, 0, ColumnCountText(cells.size(), columns_));
        for (std::size_t c = 0; c < Width(); ++c) {
            const ScoreCell reading = ReadScoreCell(cells[c]);
            if (auto problem = CellProblem(file_, number, c + 1, cells[c], reading.kind))
                return problem;
            scores[c] = reading.value;
        }
        scored = true;
        return std::nullopt;
    }

  private:
    // The cells of a line; a file of one column leaves the score on Test Y at 0.
    std::size_t Width() const { return columns_ == ScoreColumns::XOnly ? 1 : 2; }

    std::string_view file_;
    ScoreColumns columns_;
    std::optional<Separator> separator_;
    std::size_t separatorLine_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The statistics.

ControlScoresReading Refused(ScoreFileProblem problem) {
    return {std::nullopt, std::move(problem)};
}

// What the first pass gathers from the scores.
struct FirstPass {
    std::size_t count = 0;
    ExtendedReal sumX = 0;
    ExtendedReal sumY = 0;
    double firstX = 0;
    double firstY = 0;
    bool sameX = true;  // whether every score on X equals the first
    bool sameY = true;
    std::vector<double> x;  // the scores, while there are no more than the held controls
    std::vector<double> y;
    bool held = true;
};

// The sums of squares and products about the means.
struct SecondPass {
    ExtendedReal sxx = 0;
    ExtendedReal syy = 0;
    ExtendedReal sxy = 0;

    void Add(double x, double y, ExtendedReal meanX, ExtendedReal meanY) {
        const ExtendedReal dx = x - meanX;
        const ExtendedReal dy = y - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
};

// The standard deviation from the sum of squares about the mean, or the refusal when the
// scores are all the same or it does not fit a double.
std::optional<ScoreFileProblem> CheckSpread(std::string_view file, std::string_view test,
                                            bool allEqual, std::size_t count,
                                            ExtendedReal sumOfSquares, double& sd) {
    // Equal scores are caught as such: their mean, rounded, need not equal them, which would
    // leave a tiny spread that is none.
    if (allEqual)
        return Problem(file, 0, 0, SameScoreText(test));
    const ExtendedReal n = static_cast<ExtendedReal>(count);
    sd = static_cast<double>(Sqrt(sumOfSquares / (n - 1)));
    if (std::isinf(sd))
        return Problem(file, 0, 0, SdTooLargeText(test));
    if (sd == 0)
        return Problem(file, 0, 0, SdTooSmallText(test));
    return std::nullopt;
}

ControlScoresReading Summarize(std::string_view file, const FirstPass& first, ExtendedReal meanX,
                               ExtendedReal meanY, const SecondPass& second,
                               ScoreColumns columns) {
    ControlScores scores;
    scores.SampleSize = static_cast<std::int32_t>(first.count);
    scores.MeanX = static_cast<double>(meanX);
    if (auto problem =
            CheckSpread(file, "Test X", first.sameX, first.count, second.sxx, scores.SdX))
        return Refused(std::move(*problem));
    if (columns == ScoreColumns::XOnly)
        return {scores, std::nullopt};
    scores.MeanY = static_cast<double>(meanY);
    if (auto problem =
            CheckSpread(file, "Test Y", first.sameY, first.count, second.syy, scores.SdY))
        return Refused(std::move(*problem));

    // Both sums of squares are positive here, and their product is far inside the range of
    // the extended type.
    scores.Correlation = static_cast<double>(second.sxy / Sqrt(second.sxx * second.syy));
    const ExtendedReal r = scores.Correlation;
    if (!(1.0_ext - r * r > 0))
        return Refused(Problem(file, 0, 0, StraightLineText(r < 0)));
    return {scores, std::nullopt};
}

// The second pass over the source read again from its start, which must give the scores of
// the first: as many, with the same sums.
std::optional<ScoreFileProblem> ReadAgain(ScoreByteSource& source, std::string_view file,
                                          ScoreColumns columns, const FirstPass& first,
                                          ExtendedReal meanX, ExtendedReal meanY,
                                          SecondPass& second) {
    int error = 0;
    if (!source.Rewind(error))
        return Problem(file, 0, 0, FileErrorMessageText(FileErrorCodeFromErrno(error)));
    LineReader lines(source);
    LineParser parser(file, columns);
    std::size_t count = 0;
    ExtendedReal sumX = 0;
    ExtendedReal sumY = 0;
    for (;;) {
        const LineReader::Step step = lines.Next();
        if (step == LineReader::Step::End)
            break;
        if (step == LineReader::Step::ReadFailed)
            return Problem(file, 0, 0, FileErrorMessageText(FileErrorCodeFromErrno(lines.Error())));
        bool scored = false;
        double scores[2] = {0, 0};
        if (step == LineReader::Step::TooLong ||
            parser.Take(lines.Number(), lines.Text(), scored, scores))
            return Problem(file, 0, 0, ChangedText());
        if (!scored)
            continue;
        if (++count > first.count)
            return Problem(file, 0, 0, ChangedText());
        sumX += scores[0];
        sumY += scores[1];
        second.Add(scores[0], scores[1], meanX, meanY);
    }
    if (count != first.count || sumX != first.sumX || sumY != first.sumY)
        return Problem(file, 0, 0, ChangedText());
    return std::nullopt;
}

// A source of the bytes of a text in memory.
class TextSource final : public ScoreByteSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}

    std::size_t Read(char* buffer, std::size_t size, int&) override {
        const std::size_t n = std::min(size, text_.size() - position_);
        std::copy_n(text_.data() + position_, n, buffer);
        position_ += n;
        return n;
    }
    bool Rewindable() const override { return true; }
    bool Rewind(int&) override {
        position_ = 0;
        return true;
    }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// A source of the bytes of an open file, which it closes.
class FileSource final : public ScoreByteSource {
  public:
    FileSource(int fd, bool regular) : fd_(fd), regular_(regular) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t Read(char* buffer, std::size_t size, int& error) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR) {
                error = errno;
                return 0;
            }
        }
    }
    bool Rewindable() const override { return regular_; }
    bool Rewind(int& error) override {
        if (::lseek(fd_, 0, SEEK_SET) == 0)
            return true;
        error = errno;
        return false;
    }

  private:
    int fd_;
    bool regular_;
};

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

std::optional<std::string> ScoreCellProblemText(std::string_view cell) {
    return CellKindText(cell, ReadScoreCell(cell).kind);
}

ControlScoresReading ReadControlScores(ScoreByteSource& source, std::string_view fileName,
                                       std::size_t heldControls, ScoreColumns columns) {
    FirstPass first;
    LineReader lines(source);
    LineParser parser(fileName, columns);
    for (;;) {
        const LineReader::Step step = lines.Next();
        if (step == LineReader::Step::End)
            break;
        if (step == LineReader::Step::ReadFailed)
            return Refused(Problem(fileName, 0, 0,
                                   FileErrorMessageText(FileErrorCodeFromErrno(lines.Error()))));
        if (step == LineReader::Step::TooLong)
            return Refused(Problem(fileName, lines.Number(), 0, LineTooLongText()));
        bool scored = false;
        double scores[2] = {0, 0};
        if (auto problem = parser.Take(lines.Number(), lines.Text(), scored, scores))
            return Refused(std::move(*problem));
        if (!scored)
            continue;
        if (first.count == static_cast<std::size_t>(MaxControlCount))
            return Refused(Problem(fileName, lines.Number(), 0, TooManyControlsText()));
        if (first.held && first.count == heldControls) {
            if (!source.Rewindable())
                return Refused(
                    Problem(fileName, lines.Number(), 0, NotRewindableText(heldControls)));
            first.held = false;
            std::vector<double>().swap(first.x);
            std::vector<double>().swap(first.y);
        }
        if (first.count == 0) {
            first.firstX = scores[0];
            first.firstY = scores[1];
        }
        first.sameX = first.sameX && scores[0] == first.firstX;
        first.sameY = first.sameY && scores[1] == first.firstY;
        first.sumX += scores[0];
        first.sumY += scores[1];
        if (first.held) {
            first.x.push_back(scores[0]);
            first.y.push_back(scores[1]);
        }
        ++first.count;
    }

    if (first.count < static_cast<std::size_t>(MinControlCount))
        return Refused(Problem(fileName, 0, 0, TooFewControlsText(first.count)));

    const ExtendedReal n = static_cast<ExtendedReal>(first.count);
    const ExtendedReal meanX = first.sumX / n;
    const ExtendedReal meanY = first.sumY / n;
    SecondPass second;
    if (first.held) {
        for (std::size_t i = 0; i < first.count; ++i)
            second.Add(first.x[i], first.y[i], meanX, meanY);
    } else if (auto problem =
                   ReadAgain(source, fileName, columns, first, meanX, meanY, second)) {
        return Refused(std::move(*problem));
    }
    return Summarize(fileName, first, meanX, meanY, second, columns);
}

ControlScoresReading ParseControlScores(std::string_view content, std::string_view fileName,
                                        std::size_t heldControls, ScoreColumns columns) {
    TextSource source(content);
    return ReadControlScores(source, fileName, heldControls, columns);
}

ControlScoresReading ReadControlScores(const std::filesystem::path& path,
                                       std::size_t heldControls, ScoreColumns columns) {
    const std::string name = path.string();
    const auto refused = [&name](int error) {
        return Refused(Problem(name, 0, 0, FileErrorMessageText(FileErrorCodeFromErrno(error))));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refused(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(error);
    }
    FileSource source(fd, S_ISREG(info.st_mode));
    if (S_ISDIR(info.st_mode))
        return refused(EISDIR);
    return ReadControlScores(source, name, heldControls, columns);
}

AnalysisInputs ControlScoresInputs(const ControlScores& c) {
    return {c.MeanX, c.SdX, c.MeanY, c.SdY, c.Correlation, static_cast<double>(c.SampleSize), 0,
            0};
}

std::vector<InputEntry> ControlScoresInputLines(const ControlScores& c) {
    const double statistics[5] = {c.MeanX, c.SdX, c.MeanY, c.SdY, c.Correlation};
    std::vector<InputEntry> lines;
    for (int i = 0; i < 6; ++i) {
        const std::string shown =
            i == 5 ? std::to_string(c.SampleSize) : FormatGeneral6(statistics[i]);
        lines.push_back({shown, std::string(InputLabels[i])});
    }
    return lines;
}

std::string ControlScoresLine(std::string_view source, std::int32_t sampleSize) {
    return " Controls: " + std::string(source) + " (n = " + std::to_string(sampleSize) + ")";
}

}  // namespace talvane
