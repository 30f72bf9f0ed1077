/*
 * Reads a batch file as a stream of records. A ByteSource (an open file or a string handed out in
 * pieces) fills State's buffer. State::Take drops a leading byte-order mark and passes every other
 * byte to RecordScanner, which turns the bytes into Records of cells and keeps at most one Fault
 * per record. Start runs ReadHeader before any reader exists: it checks the first record and fixes
 * the columns, and each later call to Next turns one record into a BatchRow. Problems are built
 * from the text helpers below and placed by Problem.
 */
#include "files/batch_file.h"

#include <algorithm>
#include <cerrno>

#include "files/file_error.h"
#include "files/file_messages.h"
#include "files/system_files.h"

namespace talvane {

namespace {

// The UTF-8 byte-order mark, matched one byte at a time by State::Take.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ---------------------------------------------------------------------------------------------
// The texts of the refusals, all of them here. Each function gives what is wrong; Problem puts
// the file, the line and the column in front.

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string_view>& names) {
    // For {"a", "b", "c"}: i = 1 adds ", " and i = 2, the last, adds " and ", giving "a, b and c".
    // An empty list gives "".
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

std::string QuoteInUnquotedCellText() {
    return "a quote stands inside a cell that does not start with one; a cell that holds quotes "
           "must be enclosed in quotes, and each quote inside it doubled.";
}

std::string TextAfterClosingQuoteText() {
    return "the cell goes on after its closing quote; a quote inside a quoted cell must be "
           "doubled.";
}

std::string UnclosedQuoteText() {
    return "the quote that opens the cell is never closed, so the cell runs to the end of the "
           "file.";
}

// The limit is written out from MaxBatchRecordBytes, so the number in the text follows the
// constant.
std::string TooLongText(bool header) {
    return std::string(header ? "the header" : "the row") + " is longer than " +
           std::to_string(MaxBatchRecordBytes) + " bytes (1 MiB), more than the program takes.";
}

std::string CellCountText(std::size_t cells, std::size_t columns) {
    return "the row has " + CountedText(cells, "cell", "cells") + ", but the header names " +
           CountedText(columns, "column", "columns") + ".";
}

std::string NoHeaderText(bool blankLines) {
    return std::string(blankLines ? "the file holds only blank lines" : "the file is empty") +
           "; it must start with a line naming the columns.";
}

std::string NamelessColumnText() {
    return "the column has no name; the header must name every column.";
}

std::string NamelessCovariateText() {
    return "the covariate column names no covariate: its name must be \"covariate:\" followed "
           "by the covariate's name.";
}

std::string TooManyCovariatesText() {
    return "the header names more than " + std::to_string(BatchMostCovariates) +
           " covariate columns, more than the program takes.";
}

std::string UnknownColumnText(std::string_view name, const std::vector<std::string>& keepNames,
                              std::optional<std::string_view> otherCase) {
    // When the name only differs in case from a known name, the message points to that name
    // instead of listing every choice.
    if (otherCase)
        return QuotedText(name) +
               " is not a column name; names are matched exactly, with their case: " +
               QuotedText(*otherCase) + ".";
    // Otherwise every column the program reads is listed, and the names to keep only when there
    // are any.
    std::string text = QuotedText(name) + " is neither a column the program reads (" +
                       Listed({BatchColumns.begin(), BatchColumns.end()}) + ") nor one to keep";
    if (!keepNames.empty())
        text += " (" + Listed({keepNames.begin(), keepNames.end()}) + ")";
    return text + ".";
}

std::string RepeatedColumnText(std::string_view name, std::size_t firstColumn) {
    return QuotedText(name) + " already names column " + std::to_string(firstColumn) +
           "; each column is named once.";
}

std::string MissingScoreColumnText(std::string_view name) {
    return "the header names no column \"" + std::string(name) +
           "\"; every batch needs the case's scores, case_x and case_y.";
}

std::string PartialControlsText(const std::vector<std::string_view>& present,
                                const std::vector<std::string_view>& absent) {
    return "the header names " + Listed(present) + " but not " + Listed(absent) +
           "; the control columns come all six or none.";
}

std::string KnownKeepText(std::string_view name) {
    return QuotedText(name) + " cannot be a column to keep: the analyses read that column.";
}

std::string AbsentKeepText(std::string_view name) {
    return "the header names no column " + QuotedText(name) + ", which is to be kept.";
}

std::string NoDataRowText() {
    return "the file holds no row after its header; at least one is needed.";
}

std::string FileErrorMessageText(int systemError) {
    return FileErrorText(FileErrorCodeFromErrno(systemError)) + ".";
}

// The line and column are kept as fields and also written into the message by LocatedMessage; 0
// leaves that part out.
BatchFileProblem Problem(std::string_view file, std::size_t line, std::size_t column,
                         const std::string& text) {
    return {std::string(file), line, column, LocatedMessage(file, line, column, text)};
}

// ---------------------------------------------------------------------------------------------
// Where the bytes come from.

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to `size` further bytes into `buffer`: how many, 0 at the end. A failure gives 0 and
    // the system error in `error`.
    virtual std::size_t Read(char* buffer, std::size_t size, int& error) = 0;
};

class FileSource final : public ByteSource {
  public:
    explicit FileSource(int fd) : fd_(fd) {}
    // The descriptor is closed exactly once, when the source is destroyed; copying is deleted so
    // no second owner can close it again.
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Retries a read that a signal interrupted, so EINTR never shows up as a failure. `error` is
    // only written on a real failure; NextRecord relies on it staying 0 otherwise.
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

  private:
    int fd_;
};

class TextSource final : public ByteSource {
  public:
    // pieceBytes is raised to at least 1, because a Read giving 0 before the end of the text would
    // look like the end of the file.
    TextSource(std::string text, std::size_t pieceBytes)
        : text_(std::move(text)), pieceBytes_(std::max<std::size_t>(pieceBytes, 1)) {}

    std::size_t Read(char* buffer, std::size_t size, int&) override {
        // Once the text is used up the remaining size is 0, so Read gives 0, which is the end.
        // This source never sets `error`.
        const std::size_t n = std::min({size, pieceBytes_, text_.size() - position_});
        std::copy_n(text_.data() + position_, n, buffer);
        position_ += n;
        return n;
    }

  private:
    std::string text_;
    std::size_t pieceBytes_;
    std::size_t position_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Records.

enum class FaultKind { QuoteInUnquotedCell, TextAfterClosingQuote, UnclosedQuote, TooLong };

// column is the 1-based cell being read when the fault arose, and 0 for TooLong, which concerns
// the whole record.
struct Fault {
    FaultKind kind = FaultKind::TooLong;
    std::size_t line = 0;
    std::size_t column = 0;
};

struct Record {
    std::size_t line = 0;
    std::vector<std::string> cells;  // the first cells, up to the scanner's cell limit
    std::size_t cellCount = 0;       // all of them
    std::optional<Fault> fault;      // the first in the record; with it, no cells are kept
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits bytes, taken one at a time, into records of cells.
class RecordScanner {
  public:
    // Records keep their first `limit` cells and only count the others.
    void SetCellLimit(std::size_t limit) { cellLimit_ = limit; }

    // Takes the next byte; true when it ends a record, which Current() then holds.
    bool Take(char c) {
        // Inside quotes this LF belongs to the cell, so it is counted and kept and CR LF stays
        // byte for byte. line_ was already advanced at the CR, so the pair counts as one line.
        if (c == '\n' && afterCr_) {  // the LF of a CR LF, which has ended its line already
            afterCr_ = false;
            if (where_ == Where::Quoted) {
                CountByte();
                Keep(c);
            }
            return false;
        }
        afterCr_ = c == '\r';
        const bool lineEnd = c == '\n' || c == '\r';

        // Between records, line ends and blanks are skipped, but each line end still advances the
        // line count.
        if (where_ == Where::Between) {
            if (lineEnd)
                ++line_;
            if (lineEnd || IsBlank(c))
                return false;
            // The first byte that is neither blank nor a line end opens a record. The switch then
            // handles it as CellStart, because StartRecord sets that state.
            StartRecord();
        }
        // A line end inside quotes counts; the one that ends the record is no part of it.
        if (!lineEnd || where_ == Where::Quoted)
            CountByte();

        switch (where_) {
            case Where::Between:  // left above
            // Blanks before a cell are dropped. An opening quote records its line and its byte
            // offset, which Finish uses to decide between UnclosedQuote and TooLong.
            case Where::CellStart:
                if (IsBlank(c))
                    return false;
                if (c == '"') {
                    where_ = Where::Quoted;
                    quoteLine_ = line_;
                    quoteOffset_ = recordBytes_;
                    return false;
                }
                // A comma or line end here ends an empty cell below; any other byte begins an
                // unquoted cell and is kept.
                if (c != ',' && !lineEnd)
                    where_ = Where::Unquoted;
                break;
            case Where::Unquoted:
                // AddFault drops the cells kept so far, so this quote and everything after it in
                // the record is only counted.
                if (c == '"')
                    AddFault(FaultKind::QuoteInUnquotedCell, line_);
                break;
            // Commas and line ends inside quotes are kept as cell text. A line end here advances
            // line_, because the record goes on past it.
            case Where::Quoted:
                if (c == '"') {
                    // The quote either closes the cell or is the first of a doubled pair; the next
                    // byte decides which.
                    where_ = Where::QuoteInQuoted;
                    return false;
                }
                Keep(c);
                if (lineEnd)
                    ++line_;
                return false;
            case Where::QuoteInQuoted:
                // A doubled quote keeps one quote and stays inside the cell.
                if (c == '"') {
                    Keep(c);
                    where_ = Where::Quoted;
                    return false;
                }
                // Any other byte means the previous quote closed the cell, so this byte is handled
                // as one that follows a quoted cell.
                [[fallthrough]];
            case Where::AfterQuoted:
                // Blanks after the closing quote are dropped, not kept.
                if (IsBlank(c)) {
                    where_ = Where::AfterQuoted;
                    return false;
                }
                // Text after the closing quote is a fault. Switching to Unquoted makes the rest of
                // the cell read like plain text until the next comma or line end.
                if (c != ',' && !lineEnd) {
                    AddFault(FaultKind::TextAfterClosingQuote, line_);
                    where_ = Where::Unquoted;
                }
                break;
        }

        // Here the cell is unquoted, or a quoted one has ended.
        if (c == ',') {
            EndCell();
            where_ = Where::CellStart;
            return false;
        }
        // Returns true so the caller reads Current() before the next Take. The next non-blank byte
        // calls StartRecord, which resets the record.
        if (lineEnd) {
            EndCell();
            where_ = Where::Between;
            ++line_;
            return true;
        }
        Keep(c);
        return false;
    }

    // At the end of the bytes: true when a record was under way, which has now ended.
    bool Finish() {
        // Between means the bytes ended at a line end or in blank lines, so no record is under
        // way.
        if (where_ == Where::Between)
            return false;
        if (where_ == Where::Quoted) {
            // No fault can follow the open quote but the record's length, which the quote
            // explains when it came first.
            if (!record_.fault ||
                (record_.fault->kind == FaultKind::TooLong && quoteOffset_ <= MaxBatchRecordBytes))
                record_.fault = Fault{FaultKind::UnclosedQuote, quoteLine_, record_.cellCount + 1};
        }
        // The last cell counts even when the file ends without a line end. line_ is not advanced,
        // since no line end was read.
        EndCell();
        where_ = Where::Between;
        return true;
    }

    Record& Current() { return record_; }

  private:
    enum class Where { Between, CellStart, Unquoted, Quoted, QuoteInQuoted, AfterQuoted };

    // The record's line is the line of its first non-blank byte, since the skipped lines were
    // counted before this call.
    void StartRecord() {
        record_ = Record{};
        record_.line = line_;
        cell_.clear();
        recordBytes_ = 0;
        where_ = Where::CellStart;
    }

    void CountByte() {
        // The fault is raised exactly once, at the first byte over the limit: 1048576 bytes pass,
        // and the 1048577th is TooLong.
        if (++recordBytes_ == MaxBatchRecordBytes + 1)
            AddFault(FaultKind::TooLong, record_.line);
    }

    // Cells past the limit, and every cell after a fault, are only counted, so Record::cellCount
    // can exceed cells.size().
    bool Keeping() const { return !record_.fault && record_.cells.size() < cellLimit_; }

    void Keep(char c) {
        if (Keeping())
            cell_.push_back(c);
    }

    // Only an unquoted cell loses its trailing blanks; its leading ones were skipped at CellStart.
    // A quoted cell ends in QuoteInQuoted or AfterQuoted and keeps its blanks.
    void EndCell() {
        if (where_ == Where::Unquoted) {
            while (!cell_.empty() && IsBlank(cell_.back()))
                cell_.pop_back();
        }
        if (Keeping())
            record_.cells.push_back(std::move(cell_));
        // Clearing after the move leaves cell_ empty and ready for the next cell, whichever way
        // the move left it.
        cell_.clear();
        ++record_.cellCount;
    }

    // The first fault of a record stands; the cells kept so far are dropped.
    void AddFault(FaultKind kind, std::size_t line) {
        if (record_.fault)
            return;
        // Swapping with empty containers frees their memory, so an overlong record holds none of
        // its bytes while the rest of it is read.
        record_.fault = Fault{kind, line, kind == FaultKind::TooLong ? 0 : record_.cellCount + 1};
        std::vector<std::string>().swap(record_.cells);
        std::string().swap(cell_);
    }

    Where where_ = Where::Between;
    bool afterCr_ = false;
    std::size_t line_ = 1;
    std::size_t cellLimit_ = 0;
    Record record_;
    std::string cell_;
    std::size_t recordBytes_ = 0;
    std::size_t quoteLine_ = 0;
    std::size_t quoteOffset_ = 0;  // the record's bytes up to the open quote
};

// TooLong leaves the switch so its text can say whether it was the header or a row.
std::string FaultText(FaultKind kind, bool header) {
    switch (kind) {
        case FaultKind::QuoteInUnquotedCell:
            return QuoteInUnquotedCellText();
        case FaultKind::TextAfterClosingQuote:
            return TextAfterClosingQuoteText();
        case FaultKind::UnclosedQuote:
            return UnclosedQuoteText();
        case FaultKind::TooLong:
            break;
    }
    return TooLongText(header);
}

bool IsBatchColumn(std::string_view name) {
    return std::find(BatchColumns.begin(), BatchColumns.end(), name) != BatchColumns.end();
}

// Only ASCII letters are folded, so names that differ in any other byte never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reader.

struct BatchFileReader::State {
    enum class Step { Record, End, ReadFailed };

    State(std::string fileName, const std::vector<std::string>& keep,
          std::unique_ptr<ByteSource> bytes)
        : file(std::move(fileName)), source(std::move(bytes)) {
        // Keeps the first copy of each name, in the order given, so a name given twice counts
        // once.
        for (const std::string& name : keep) {
            if (std::find(keepNames.begin(), keepNames.end(), name) == keepNames.end())
                keepNames.push_back(name);
        }
    }

    std::string file;
    std::unique_ptr<ByteSource> source;
    // position and end mark the unread part of the buffer; NextRecord refills it when position
    // reaches end.
    std::vector<char> buffer = std::vector<char>(BatchReadBytes);
    std::size_t position = 0;
    std::size_t end = 0;
    bool atEnd = false;
    int readError = 0;
    std::size_t bytesTaken = 0;
    bool markChecked = false;     // whether the start was looked at for a byte-order mark
    std::size_t markMatched = 0;  // the mark's bytes found there so far
    RecordScanner scanner;

    std::vector<std::string> keepNames;  // each once, in the order given
    std::vector<std::string> columns;
    std::vector<bool> keptColumns;  // for each column, whether it is one to keep
    bool hasControls = false;
    std::vector<std::string> covariateColumns;  // "covariate:NAME", in header order
    std::size_t rows = 0;
    std::optional<BatchFileProblem> endProblem;

    bool TakeByte(char c) {
        ++bytesTaken;
        return scanner.Take(c);
    }

    // The start of the file is no byte-order mark: the bytes taken for one are text. (No
    // record ends at them.)
    void EndMarkCheck() {
        markChecked = true;
        // For example, a file that starts with the first two mark bytes and then "x" replays those
        // two bytes and then takes "x".
        for (std::size_t i = 0; i < markMatched; ++i)
            TakeByte(kByteOrderMark[i]);
    }

    // Takes the file's next byte; true when it ends a record.
    bool Take(char c) {
        if (!markChecked) {
            // When all three mark bytes match, markChecked becomes true and the mark is dropped
            // without reaching the scanner.
            if (c == kByteOrderMark[markMatched]) {
                markChecked = ++markMatched == kByteOrderMark.size();
                return false;
            }
            EndMarkCheck();
        }
        return TakeByte(c);
    }

    // A failed read ends the input for good and drops the record under way. At the end of the
    // bytes, a partly matched mark is replayed and Finish may give one last record. Once atEnd is
    // set, every later call gives End.
    Step NextRecord() {
        while (!atEnd) {
            if (position == end) {
                position = 0;
                end = source->Read(buffer.data(), buffer.size(), readError);
                if (readError != 0) {
                    atEnd = true;
                    return Step::ReadFailed;
                }
                if (end == 0) {
                    atEnd = true;
                    // A file shorter than the mark, such as a single 0xEF byte, still has its
                    // bytes scanned.
                    if (!markChecked)
                        EndMarkCheck();
                    return scanner.Finish() ? Step::Record : Step::End;
                }
            }
            if (Take(buffer[position++]))
                return Step::Record;
        }
        return Step::End;
    }

    std::optional<BatchFileProblem> ReadHeader() {
        // A header that names more columns than there may be has a fault among its first
        // BatchColumns.size() + keepNames.size() + BatchMostCovariates + 1 cells, and those are
        // kept.
        scanner.SetCellLimit(BatchColumns.size() + keepNames.size() + BatchMostCovariates + 1);
        switch (NextRecord()) {
            case Step::ReadFailed:
                return Problem(file, 0, 0, FileErrorMessageText(readError));
            case Step::End:
                // Mark bytes are not counted in bytesTaken, so a file holding only the mark is
                // reported as empty; blank lines do count.
                return Problem(file, 0, 0, NoHeaderText(bytesTaken > 0));
            case Step::Record:
                break;
        }
        const Record& header = scanner.Current();
        if (header.fault)
            return Problem(file, header.fault->line, header.fault->column,
                           FaultText(header.fault->kind, true));

        // The checks run in order for each name: empty name, covariate without a name, unknown
        // name, too many covariates, repeated name. The first failure refuses the file at that
        // cell's 1-based column. A name to keep passes the unknown-name check, and is never
        // counted as a covariate even if it starts with the prefix.
        for (std::size_t i = 0; i < header.cells.size(); ++i) {
            const std::string& name = header.cells[i];
            const bool keep =
                std::find(keepNames.begin(), keepNames.end(), name) != keepNames.end();
            if (name.empty())
                return Problem(file, header.line, i + 1, NamelessColumnText());
            const bool covariate = name.starts_with(BatchCovariatePrefix);
            if (covariate && name.size() == BatchCovariatePrefix.size())
                return Problem(file, header.line, i + 1, NamelessCovariateText());
            if (!keep && !covariate && !IsBatchColumn(name))
                return Problem(file, header.line, i + 1,
                               UnknownColumnText(name, keepNames, OtherCase(name)));
            if (covariate && !keep) {
                // With 19 covariates already listed, this would be the 20th.
                if (covariateColumns.size() == BatchMostCovariates)
                    return Problem(file, header.line, i + 1, TooManyCovariatesText());
                covariateColumns.push_back(name);
            }
            const auto first = std::find(columns.begin(), columns.end(), name);
            // The message gives the 1-based column where the name first stood.
            if (first != columns.end())
                return Problem(file, header.line, i + 1,
                               RepeatedColumnText(name, first - columns.begin() + 1));
            columns.push_back(name);
            keptColumns.push_back(keep);
        }

        const auto named = [this](std::string_view name) {
            return std::find(columns.begin(), columns.end(), name) != columns.end();
        };
        for (std::string_view score : {"case_x", "case_y"}) {
            if (!named(score))
                return Problem(file, header.line, 0, MissingScoreColumnText(score));
        }
        std::vector<std::string_view> present;
        std::vector<std::string_view> absent;
        // Each control name goes to present or absent, so a header with some but not all six can
        // be reported with both lists.
        for (std::string_view control : BatchControlColumns)
            (named(control) ? present : absent).push_back(control);
        if (!present.empty() && !absent.empty())
            return Problem(file, header.line, 0, PartialControlsText(present, absent));
        hasControls = absent.empty();
        for (const std::string& keep : keepNames) {
            if (!named(keep))
                return Problem(file, header.line, 0, AbsentKeepText(keep));
        }

        // Data rows keep exactly as many cells as the header has columns. Extra cells are only
        // counted, which is enough for CellCountText.
        scanner.SetCellLimit(columns.size());
        return std::nullopt;
    }

    // The column name or name to keep that `name` spells with other case, if any.
    std::optional<std::string_view> OtherCase(std::string_view name) const {
        // Known columns are checked before the names to keep, so a name that matches both in other
        // case is shown as the known column.
        for (std::string_view known : BatchColumns) {
            if (SameIgnoringCase(known, name))
                return known;
        }
        for (const std::string& keep : keepNames) {
            if (SameIgnoringCase(keep, name))
                return keep;
        }
        return std::nullopt;
    }
};

namespace {

// Runs before any file is opened, so a name to keep that is also a known column is refused even
// for a file that does not exist.
std::optional<BatchFileProblem> KnownKeepProblem(std::string_view file,
                                                 const std::vector<std::string>& keepNames) {
    for (const std::string& name : keepNames) {
        if (IsBatchColumn(name))
            return Problem(file, 0, 0, KnownKeepText(name));
    }
    return std::nullopt;
}

}  // namespace

BatchFileReader::BatchFileReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
BatchFileReader::BatchFileReader(BatchFileReader&&) noexcept = default;
BatchFileReader& BatchFileReader::operator=(BatchFileReader&&) noexcept = default;
BatchFileReader::~BatchFileReader() = default;

std::variant<BatchFileReader, BatchFileProblem> BatchFileReader::Start(
    std::unique_ptr<State> state) {
    // The header is read before a reader exists, so every reader that is handed out already knows
    // its columns.
    if (std::optional<BatchFileProblem> problem = state->ReadHeader())
        return *std::move(problem);
    return BatchFileReader(std::move(state));
}

std::variant<BatchFileReader, BatchFileProblem> BatchFileReader::Open(
    const std::filesystem::path& path, const std::vector<std::string>& keepNames) {
    const std::string name = path.string();
    if (std::optional<BatchFileProblem> problem = KnownKeepProblem(name, keepNames))
        return *std::move(problem);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Problem(name, 0, 0, FileErrorMessageText(errno));
    // The source owns the descriptor from here on, so each later return closes it.
    auto source = std::make_unique<FileSource>(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Problem(name, 0, 0, FileErrorMessageText(errno));
    // A directory can be opened read-only, so fstat is used to refuse it with the text for EISDIR.
    if (S_ISDIR(info.st_mode))
        return Problem(name, 0, 0, FileErrorMessageText(EISDIR));
    return Start(std::make_unique<State>(name, keepNames, std::move(source)));
}

std::variant<BatchFileReader, BatchFileProblem> BatchFileReader::FromText(
    std::string text, std::string fileName, const std::vector<std::string>& keepNames,
    std::size_t pieceBytes) {
    if (std::optional<BatchFileProblem> problem = KnownKeepProblem(fileName, keepNames))
        return *std::move(problem);
    auto source = std::make_unique<TextSource>(std::move(text), pieceBytes);
    return Start(std::make_unique<State>(std::move(fileName), keepNames, std::move(source)));
}

const std::vector<std::string>& BatchFileReader::Columns() const {
    return state_->columns;
}

bool BatchFileReader::HasControls() const {
    return state_->hasControls;
}

const std::vector<std::string>& BatchFileReader::CovariateColumns() const {
    return state_->covariateColumns;
}

// Every record counts as a row, a faulty one too, so a file whose only rows are faulty still has
// no NoDataRowText problem.
std::optional<BatchRow> BatchFileReader::Next() {
    State& state = *state_;
    switch (state.NextRecord()) {
        case State::Step::ReadFailed:
            // NextRecord has already set atEnd, so the next call gives End. The check at the End
            // case then keeps this problem from being replaced.
            state.endProblem = Problem(state.file, 0, 0, FileErrorMessageText(state.readError));
            return std::nullopt;
        case State::Step::End:
            if (state.rows == 0 && !state.endProblem)
                state.endProblem = Problem(state.file, 0, 0, NoDataRowText());
            return std::nullopt;
        case State::Step::Record:
            break;
    }
    ++state.rows;

    Record& record = state.scanner.Current();
    BatchRow row;
    row.line = record.line;
    if (record.fault) {
        row.error = Problem(state.file, record.fault->line, record.fault->column,
                            FaultText(record.fault->kind, false));
    } else if (record.cellCount != state.columns.size()) {
        row.error = Problem(state.file, record.line, 0,
                            CellCountText(record.cellCount, state.columns.size()));
    } else {
        // With no fault and cellCount equal to the number of columns, the scanner kept every cell,
        // so record.cells[i] exists for each column. The cell is copied into kept before it is
        // moved into cells.
        for (std::size_t i = 0; i < state.columns.size(); ++i) {
            if (state.keptColumns[i])
                row.kept.emplace_back(state.columns[i], record.cells[i]);
            row.cells.emplace(state.columns[i], std::move(record.cells[i]));
        }
    }
    return row;
}

const std::optional<BatchFileProblem>& BatchFileReader::EndProblem() const {
    return state_->endProblem;
}

}  // namespace talvane
