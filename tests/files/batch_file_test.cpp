/*
 * Tests BatchFileReader, which turns a comma-separated batch file into a header of column names
 * and rows of named cells, opened from text in memory with FromText or from a path with Open.
 * Either way the result is a variant: the problem that makes the file unusable, or a reader.
 * ReadAll drains a reader into a Reading by calling Next until it yields nothing, then takes
 * EndProblem. ReadText passes a piece size, so the reader can be fed a few bytes at a time and
 * rows must be parsed the same across read boundaries. Row and FaultyRow build expected rows whose
 * problems name "batch.csv", the name ReadText gives.
 */
#include "files/batch_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "support/temp_dir.h"

namespace talvane {

// Lets gtest print a problem readably when an expectation on it fails; it sits in namespace
// talvane beside the type so argument-dependent lookup finds it.
void PrintTo(const BatchFileProblem& problem, std::ostream* out) {
    *out << "{line " << problem.line << ", column " << problem.column << ", " << problem.message
         << "}";
}

// Prints a row as its start line, its cells and kept cells by name, and its error message only
// when the row is faulty.
void PrintTo(const BatchRow& row, std::ostream* out) {
    *out << "{line " << row.line << ", cells {";
    for (const auto& [name, cell] : row.cells)
        *out << name << ": \"" << cell << "\" ";
    *out << "}, kept {";
    for (const auto& [name, cell] : row.kept)
        *out << name << ": \"" << cell << "\" ";
    *out << "}";
    if (row.error)
        *out << ", error " << row.error->message;
    *out << "}";
}

namespace {

using testing::TempDir;
using testing::WriteFileBytes;

namespace fs = std::filesystem;

using Cells = std::map<std::string, std::string, std::less<>>;
using Kept = std::vector<std::pair<std::string, std::string>>;

// All a reader gives: the problem that made the file unusable at the start, or its columns,
// rows and the problem at the end.
struct Reading {
    // Set only when opening failed; then every other field keeps its default.
    std::optional<BatchFileProblem> problem;
    std::vector<std::string> columns;
    // Copied from HasControls, true when the header names the control columns.
    bool hasControls = false;
    // Rows in the order Next handed them out, faulty rows included.
    std::vector<BatchRow> rows;
    // What EndProblem reports once Next has run out, such as a file with no data rows.
    std::optional<BatchFileProblem> endProblem;
};

// Takes the variant by value, so the reader lives here for the whole drain.
Reading ReadAll(std::variant<BatchFileReader, BatchFileProblem> opened) {
    Reading reading;
    // An unusable file has no reader, so only the problem is recorded.
    if (auto* problem = std::get_if<BatchFileProblem>(&opened)) {
        reading.problem = *problem;
        return reading;
    }
    BatchFileReader& reader = std::get<BatchFileReader>(opened);
    reading.columns = reader.Columns();
    reading.hasControls = reader.HasControls();
    // Next yields rows until it returns nullopt, which marks the end of the file.
    while (std::optional<BatchRow> row = reader.Next())
        reading.rows.push_back(*std::move(row));
    reading.endProblem = reader.EndProblem();
    // The end stays the end.
    EXPECT_FALSE(reader.Next().has_value());
    // A second call to EndProblem must report the same problem as the first.
    EXPECT_EQ(reader.EndProblem(), reading.endProblem);
    return reading;
}

// The name "batch.csv" is given so every message starts with it; pieceBytes is how many bytes the
// reader is fed at a time, and BatchReadBytes is the reader's normal size.
Reading ReadText(std::string text, const std::vector<std::string>& keep = {},
                 std::size_t pieceBytes = BatchReadBytes) {
    return ReadAll(BatchFileReader::FromText(std::move(text), "batch.csv", keep, pieceBytes));
}

// Expected good row: line is where its record starts, and the error stays empty.
BatchRow Row(std::size_t line, Cells cells, Kept kept = {}) {
    return BatchRow{line, std::move(cells), std::move(kept), std::nullopt};
}

// The first argument is the line where the record starts; line and column locate the problem,
// which can lie on a later line of the same record; faulty rows carry no cells and nothing kept.
BatchRow FaultyRow(std::size_t row, std::size_t line, std::size_t column, std::string message) {
    return BatchRow{row, {}, {}, BatchFileProblem{"batch.csv", line, column, std::move(message)}};
}

// Every rule of the format at once: a byte-order mark, blank lines, blanks around names and
// cells, quoted names and cells with commas, doubled quotes and a line break in them, a
// missing last line end; and columns to keep named in another order, one of them twice.
std::string SampleText(std::string_view lineEnd) {
    const std::string end(lineEnd);
    return "\xEF\xBB\xBF id , group ,case_x,case_y,\"note\"" + end +  //
           "P01,stroke,95,40," + end +                                //
           end +                                                      //
           "  \t " + end +                                            //
           "P02 , \"left, frontal\" ,88, 46 ,\"said \"\"fine\"\"" + end + "then left\"" + end +
           "\"P03\",TBI,102,31,\"  spaced  \"";
}

// The note of P02 holds the file's own line end bytes, so the expected text depends on lineEnd.
// Kept cells follow the header's column order (group, then note), not the order in kSampleKeep,
// and the twice-named note appears once. P01's trailing comma gives an empty note; P03's quoted
// note keeps its blanks.
std::vector<BatchRow> SampleRows(std::string_view lineEnd) {
    return {
        Row(2,
            {{"id", "P01"}, {"group", "stroke"}, {"case_x", "95"}, {"case_y", "40"}, {"note", ""}},
            {{"group", "stroke"}, {"note", ""}}),
        Row(5,
            {{"id", "P02"},
             {"group", "left, frontal"},
             {"case_x", "88"},
             {"case_y", "46"},
             {"note", "said \"fine\"" + std::string(lineEnd) + "then left"}},
            {{"group", "left, frontal"},
             {"note", "said \"fine\"" + std::string(lineEnd) + "then left"}}),
        Row(7,
            {{"id", "P03"},
             {"group", "TBI"},
             {"case_x", "102"},
             {"case_y", "31"},
             {"note", "  spaced  "}},
            {{"group", "TBI"}, {"note", "  spaced  "}}),
    };
}

// Named in another order than the header, and "note" twice.
const std::vector<std::string> kSampleKeep = {"note", "group", "note"};

TEST(BatchFileReader, ReadsRowsOfNamedCellsWhateverTheLineEndsAndPieces) {
    // Pieces of 1 to 4 bytes split the byte-order mark, the CR LFs and the doubled quotes.
    for (std::string_view lineEnd : {"\n", "\r\n", "\r"}) {
        // Pieces of 1 to 4 bytes, 7 bytes and the normal size, for each of LF, CR LF and CR alone.
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4},
                                  std::size_t{7}, BatchReadBytes}) {
            // Line end length 1 stands for both LF and CR; the message tells which piece size
            // failed.
            SCOPED_TRACE("line end " + std::to_string(lineEnd.size()) + " bytes, pieces of " +
                         std::to_string(piece));
            // Same rows are expected for every line end and piece size.
            const Reading reading = ReadText(SampleText(lineEnd), kSampleKeep, piece);
            ASSERT_FALSE(reading.problem.has_value()) << reading.problem->message;
            EXPECT_EQ(reading.columns,
                      (std::vector<std::string>{"id", "group", "case_x", "case_y", "note"}));
            EXPECT_FALSE(reading.hasControls);
            EXPECT_EQ(reading.rows, SampleRows(lineEnd));
            EXPECT_FALSE(reading.endProblem.has_value());
        }
    }
}

// One data row under the header "case_x,case_y", with the two cells it must yield.
struct CellsCase {
    const char* name;
    std::string row;
    std::string caseX;
    std::string caseY;
};

TEST(BatchFileReader, SplitsCellsByTheQuotingRules) {
    // Blanks and tabs are trimmed only outside quotes; a byte-order mark is stripped only at the
    // very start of the file; other bytes, an embedded NUL included, pass into cells unchanged;
    // and only the ASCII double quote quotes.
    const CellsCase cases[] = {
        {"plain", "1,2", "1", "2"},
        {"blanks and tabs around unquoted cells", " \t1 \t, 2 ", "1", "2"},
        {"blanks inside unquoted cells", "1 2,3 \t 4", "1 2", "3 \t 4"},
        {"empty cells", ",", "", ""},
        {"blank cells", " \t , ", "", ""},
        {"blanks inside quotes", "\" 1 \",\"\t2\"", " 1 ", "\t2"},
        {"blanks outside quotes", "  \"1\"  ,\t\"2\"\t", "1", "2"},
        {"doubled quotes", "\"a\"\"b\"\"\",\"\"\"\"", "a\"b\"", "\""},
        {"empty quoted cells", "\"\",\"\"", "", ""},
        {"comma inside quotes", "\"1,5\",2", "1,5", "2"},
        {"line breaks inside quotes", "\"a\nb\r\nc\rd\",2", "a\nb\r\nc\rd", "2"},
        {"byte-order mark after the start",
         "\xEF\xBB\xBF"
         "1,2",
         "\xEF\xBB\xBF"
         "1",
         "2"},
        {"other bytes", std::string("1\0x,\xFF\x01", 6), std::string("1\0x", 3), "\xFF\x01"},
        {"typographic quotes are text",
         "\xE2\x80\x9C"
         "1\xE2\x80\x9D,2",
         "\xE2\x80\x9C"
         "1\xE2\x80\x9D",
         "2"},
    };
    for (const CellsCase& c : cases) {
        const Reading reading = ReadText("case_x,case_y\n" + c.row + "\n");
        ASSERT_FALSE(reading.problem.has_value()) << c.name;
        EXPECT_EQ(reading.rows,
                  std::vector<BatchRow>{Row(2, {{"case_x", c.caseX}, {"case_y", c.caseY}})})
            << c.name;
    }
}

// Column 0 means the problem names no column, as with a wrong count of cells for the whole row.
struct FaultyRowCase {
    const char* name;
    std::string record;
    std::size_t line;
    std::size_t column;
    std::string message;
    std::size_t nextLine;  // the line of the good row after the faulty one and a blank line
};

TEST(BatchFileReader, FaultyRowsSayWhereAndWhyAndTheRowsAfterThemAreRead) {
    const std::string quoteInCell =
        "a quote stands inside a cell that does not start with one; a cell that holds quotes "
        "must be enclosed in quotes, and each quote inside it doubled.";
    const std::string afterQuote =
        "the cell goes on after its closing quote; a quote inside a quoted cell must be "
        "doubled.";
    // A quote fault is reported over a wrong count of cells, and the leftmost quote fault over
    // later ones: in "P1,1,\"2\"x,3" the four cells are not reported, the fault in column 3 is. A
    // separator after the last cell makes an empty fourth cell.
    const FaultyRowCase cases[] = {
        {"two cells", "P1,1", 2, 0,
         "batch.csv, line 2: the row has 2 cells, but the header names 3 columns.", 4},
        {"one cell", "P1", 2, 0,
         "batch.csv, line 2: the row has 1 cell, but the header names 3 columns.", 4},
        {"four cells", "P1,1,2,3", 2, 0,
         "batch.csv, line 2: the row has 4 cells, but the header names 3 columns.", 4},
        {"separator after the last cell", "P1,1,2,", 2, 0,
         "batch.csv, line 2: the row has 4 cells, but the header names 3 columns.", 4},
        {"quote inside an unquoted cell", "P1,1\"0,2", 2, 2,
         "batch.csv, line 2, column 2: " + quoteInCell, 4},
        {"text after the closing quote", "P1,\"10\"0,2", 2, 2,
         "batch.csv, line 2, column 2: " + afterQuote, 4},
        {"text after blanks after the closing quote", "\"P1\" x,1,2", 2, 1,
         "batch.csv, line 2, column 1: " + afterQuote, 4},
        {"fault on the second line of a row", "\"P1\nsecond line\",1\"0,2", 3, 2,
         "batch.csv, line 3, column 2: " + quoteInCell, 5},
        {"the first fault stands", "P1,1\"0,\"2\"x,3", 2, 2,
         "batch.csv, line 2, column 2: " + quoteInCell, 4},
        {"a fault before too many cells", "P1,1,\"2\"x,3", 2, 3,
         "batch.csv, line 2, column 3: " + afterQuote, 4},
    };
    for (const FaultyRowCase& c : cases) {
        const Reading reading = ReadText("id,case_x,case_y\n" + c.record + "\r\n\nP9,1,2\n");
        ASSERT_FALSE(reading.problem.has_value()) << c.name;
        EXPECT_EQ(reading.rows,
                  (std::vector<BatchRow>{
                      FaultyRow(2, c.line, c.column, c.message),
                      Row(c.nextLine, {{"id", "P9"}, {"case_x", "1"}, {"case_y", "2"}})}))
            << c.name;
        EXPECT_FALSE(reading.endProblem.has_value()) << c.name;
    }
}

TEST(BatchFileReader, QuoteNeverClosedTakesTheRestOfTheFile) {
    // The quote opened in P2 is never closed, so P3 becomes part of that cell instead of a row; P2
    // is the last row and the file ends without an end problem.
    const Reading reading = ReadText("id,case_x,case_y\nP1,1,2\nP2,\"3,4\nP3,5,6\n");
    EXPECT_EQ(reading.rows,
              (std::vector<BatchRow>{
                  Row(2, {{"id", "P1"}, {"case_x", "1"}, {"case_y", "2"}}),
                  FaultyRow(3, 3, 2,
                            "batch.csv, line 3, column 2: the quote that opens the cell is never "
                            "closed, so the cell runs to the end of the file.")}));
    EXPECT_FALSE(reading.endProblem.has_value());
}

// One record under the header "id,case_x,case_y", followed by a line end and a good row P9.
struct LongRowCase {
    const char* name;
    std::string record;
    std::string message;   // empty for a row that is taken
    std::size_t nextLine;  // 0 when no row follows
};

TEST(BatchFileReader, RowsLongerThanTheLimitAreFaulty) {
    const std::size_t limit = MaxBatchRecordBytes;
    // The limit named in the message is the value the test expects MaxBatchRecordBytes to have.
    const std::string tooLong =
        "batch.csv, line 2: the row is longer than 1048576 bytes (1 MiB), more than the program "
        "takes.";
    const std::string unclosed =
        ", column 2: the quote that opens the cell is never closed, so the cell runs to the end "
        "of the file.";
    // 4 bytes, then limit / 2 times "x" and a line break, then 3 bytes: limit + 7 bytes in all,
    // spread over limit / 2 + 1 lines.
    std::string manyLines = "P1,\"";
    for (std::size_t i = 0; i < limit / 2; ++i)
        manyLines += "x\n";
    manyLines += "\",2";

    // "P1,1," is 5 bytes, so 5 plus limit - 5 bytes is exactly the limit and is taken, while limit
    // - 4 is one byte beyond. A quote opened within the limit and never closed reports the
    // unclosed quote; one opened beyond the limit reports the length; in both the quote still
    // swallows P9, so no row follows. A quote fault before the limit is reported over the length,
    // and P9 is still read.
    const LongRowCase cases[] = {
        {"at the limit", "P1,1," + std::string(limit - 5, 'x'), "", 3},
        {"blanks before the row do not count", " \t P1,1," + std::string(limit - 5, 'x'), "", 3},
        {"one byte beyond", "P1,1," + std::string(limit - 4, 'x'), tooLong, 3},
        {"line breaks inside quotes count", manyLines, tooLong, 2 + limit / 2 + 1},
        {"quote never closed, opened before the limit", "P1,\"1" + std::string(limit, 'x'),
         "batch.csv, line 2" + unclosed, 0},
        {"quote never closed, opened after the limit", "P1,1" + std::string(limit, 'x') + ",\"2",
         tooLong, 0},
        {"fault before the limit", "P1,1\"" + std::string(limit, 'x') + ",2",
         "batch.csv, line 2, column 2: a quote stands inside a cell that does not start with "
         "one; a cell that holds quotes must be enclosed in quotes, and each quote inside it "
         "doubled.",
         3},
    };
    for (const LongRowCase& c : cases) {
        const Reading reading = ReadText("id,case_x,case_y\n" + c.record + "\nP9,1,2\n");
        ASSERT_FALSE(reading.problem.has_value()) << c.name;
        ASSERT_FALSE(reading.rows.empty()) << c.name;
        const BatchRow& row = reading.rows.front();
        EXPECT_EQ(row.line, 2u) << c.name;
        if (c.message.empty()) {
            EXPECT_FALSE(row.error.has_value()) << c.name;
            // The third cell of the taken row keeps all limit - 5 bytes.
            EXPECT_EQ(row.cells.at("case_y").size(), limit - 5) << c.name;
        } else {
            ASSERT_TRUE(row.error.has_value()) << c.name;
            EXPECT_EQ(row.error->message, c.message) << c.name;
            // A row turned down for its length or a fault carries no cells.
            EXPECT_TRUE(row.cells.empty()) << c.name;
        }
        if (c.nextLine == 0) {
            EXPECT_EQ(reading.rows.size(), 1u) << c.name;
        } else {
            ASSERT_EQ(reading.rows.size(), 2u) << c.name;
            EXPECT_EQ(reading.rows[1],
                      Row(c.nextLine, {{"id", "P9"}, {"case_x", "1"}, {"case_y", "2"}}))
                << c.name;
        }
    }
}

// Line and column of the expected problem, 0 where the message names no position.
struct UnusableCase {
    const char* name;
    std::string text;
    std::vector<std::string> keep;
    std::size_t line;
    std::size_t column;
    std::string message;
};

TEST(BatchFileReader, HeaderProblemsMakeTheFileUnusable) {
    // The columns the reader knows, quoted in every message about an unknown name; the columns to
    // keep follow in parentheses when there are any.
    const std::string known =
        " is neither a column the program reads (id, case_x, case_y, mean_x, sd_x, mean_y, sd_y, "
        "correlation, n, test and limits) nor one to keep";
    const UnusableCase cases[] = {
        {"empty",
         "",
         {},
         0,
         0,
         "batch.csv: the file is empty; it must start with a line naming the columns."},
        {"only a byte-order mark",
         "\xEF\xBB\xBF",
         {},
         0,
         0,
         "batch.csv: the file is empty; it must start with a line naming the columns."},
        {"only blank lines",
         "\n \t\r\n\r",
         {},
         0,
         0,
         "batch.csv: the file holds only blank lines; it must start with a line naming the "
         "columns."},
        {"no case_x",
         "id,case_y\n1,2\n",
         {},
         1,
         0,
         "batch.csv, line 1: the header names no column \"case_x\"; every batch needs the "
         "case's scores, case_x and case_y."},
        {"no case_y, after blank lines",
         "\n\ncase_x\n1\n",
         {},
         3,
         0,
         "batch.csv, line 3: the header names no column \"case_y\"; every batch needs the "
         "case's scores, case_x and case_y."},
        {"unknown column",
         "id,case_x,case_y,cse_y\n1,2,3,4\n",
         {},
         1,
         4,
         "batch.csv, line 1, column 4: \"cse_y\"" + known + "."},
        {"start of a byte-order mark",
         "\xEF\xBB"
         "case_x,case_y\n",
         {},
         1,
         1,
         "batch.csv, line 1, column 1: \"??case_x\"" + known + "."},
        {"unknown column with columns to keep",
         "case_x,case_y,grp\n",
         {"group", "age"},
         1,
         3,
         "batch.csv, line 1, column 3: \"grp\"" + known + " (group and age)."},
        {"quoted name keeps its blanks",
         "case_x,case_y,\" n\"\n",
         {},
         1,
         3,
         "batch.csv, line 1, column 3: \" n\"" + known + "."},
        {"column name in other case",
         "Case_X,case_y\n",
         {},
         1,
         1,
         "batch.csv, line 1, column 1: \"Case_X\" is not a column name; names are matched "
         "exactly, with their case: \"case_x\"."},
        {"column to keep in other case",
         "case_x,case_y,group\n",
         {"Group"},
         1,
         3,
         "batch.csv, line 1, column 3: \"group\" is not a column name; names are matched "
         "exactly, with their case: \"Group\"."},
        {"column without a name",
         "case_x, ,case_y\n",
         {},
         1,
         2,
         "batch.csv, line 1, column 2: the column has no name; the header must name every "
         "column."},
        {"separator after the last name",
         "case_x,case_y,\n",
         {},
         1,
         3,
         "batch.csv, line 1, column 3: the column has no name; the header must name every "
         "column."},
        {"the first fault by column",
         "case_x,,cse_y\n",
         {},
         1,
         2,
         "batch.csv, line 1, column 2: the column has no name; the header must name every "
         "column."},
        {"a very wide header",
         "case_x,case_y" + std::string(100000, ','),
         {},
         1,
         3,
         "batch.csv, line 1, column 3: the column has no name; the header must name every "
         "column."},
        {"column named twice",
         "case_x,case_y,case_x\n",
         {},
         1,
         3,
         "batch.csv, line 1, column 3: \"case_x\" already names column 1; each column is named "
         "once."},
        {"column to keep named twice",
         "group,case_x,case_y,group\n",
         {"group"},
         1,
         4,
         "batch.csv, line 1, column 4: \"group\" already names column 1; each column is named "
         "once."},
        {"every name and one more",
         "id,case_x,case_y,mean_x,sd_x,mean_y,sd_y,correlation,n,test,limits,group,id\n",
         {"group"},
         1,
         13,
         "batch.csv, line 1, column 13: \"id\" already names column 1; each column is named "
         "once."},
        {"three control columns",
         "case_x,case_y,mean_x,sd_x,n\n",
         {},
         1,
         0,
         "batch.csv, line 1: the header names mean_x, sd_x and n but not mean_y, sd_y and "
         "correlation; the control columns come all six or none."},
        {"one control column",
         "correlation,case_x,case_y\n",
         {},
         1,
         0,
         "batch.csv, line 1: the header names correlation but not mean_x, sd_x, mean_y, sd_y "
         "and n; the control columns come all six or none."},
        {"column to keep that the analyses read",
         "case_x,case_y,group\n1,2,a\n",
         {"group", "n"},
         0,
         0,
         "batch.csv: \"n\" cannot be a column to keep: the analyses read that column."},
        {"column to keep missing",
         "group,case_x,case_y\n",
         {"group", "age"},
         1,
         0,
         "batch.csv, line 1: the header names no column \"age\", which is to be kept."},
        {"quote fault in the header",
         "case_x,case_y,\"gr\"oup\n",
         {"group"},
         1,
         3,
         "batch.csv, line 1, column 3: the cell goes on after its closing quote; a quote inside "
         "a quoted cell must be doubled."},
        {"quote never closed in the header",
         "\ncase_x,\"case_y\n1,2\n",
         {},
         2,
         2,
         "batch.csv, line 2, column 2: the quote that opens the cell is never closed, so the "
         "cell runs to the end of the file."},
        {"header too long",
         "case_x,case_y," + std::string(MaxBatchRecordBytes, 'x') + "\n1,2\n",
         {},
         1,
         0,
         "batch.csv, line 1: the header is longer than 1048576 bytes (1 MiB), more than the "
         "program takes."},
    };
    // Each case is read with one-byte pieces and with the normal size, so a header fault never
    // depends on where the reads break.
    for (const UnusableCase& c : cases) {
        for (std::size_t piece : {std::size_t{1}, BatchReadBytes}) {
            const Reading reading = ReadText(c.text, c.keep, piece);
            ASSERT_TRUE(reading.problem.has_value()) << c.name;
            EXPECT_EQ(*reading.problem,
                      (BatchFileProblem{"batch.csv", c.line, c.column, c.message}))
                << c.name << ", pieces of " << piece;
        }
    }
}

// The header alone, with or without a line end and trailing blank lines, opens fine but yields no
// rows and a problem at the end.
TEST(BatchFileReader, FileWithoutDataRowsIsUnusableAtItsEnd) {
    for (std::string text : {"case_x,case_y", "case_x,case_y\n", "case_x,case_y\r\n \t\n\n"}) {
        const Reading reading = ReadText(text);
        ASSERT_FALSE(reading.problem.has_value()) << text;
        EXPECT_TRUE(reading.rows.empty()) << text;
        EXPECT_EQ(
            reading.endProblem,
            (BatchFileProblem{"batch.csv", 0, 0,
                              "batch.csv: the file holds no row after its header; at least one is "
                              "needed."}))
            << text;
    }
    // A faulty row is a row.
    const Reading reading = ReadText("case_x,case_y\n1\n");
    // The row with one cell is faulty, yet it counts as a data row, so no end problem is raised.
    EXPECT_EQ(reading.rows.size(), 1u);
    EXPECT_FALSE(reading.endProblem.has_value());
}

TEST(BatchFileReader, ControlColumnsComeAllSixOrNone) {
    // The control columns may stand in any order among the others; columns come back in header
    // order, and every cell is named whatever its position.
    const Reading withControls = ReadText(
        "n,correlation,sd_y,mean_y,sd_x,mean_x,limits,test,case_y,case_x,id\n"
        "30,0.6,10,50,15,100,two-sided,unstandardized,40,95,P1\n");
    ASSERT_FALSE(withControls.problem.has_value());
    EXPECT_TRUE(withControls.hasControls);
    EXPECT_EQ(withControls.columns,
              (std::vector<std::string>{"n", "correlation", "sd_y", "mean_y", "sd_x", "mean_x",
                                        "limits", "test", "case_y", "case_x", "id"}));
    EXPECT_EQ(withControls.rows, std::vector<BatchRow>{Row(2, {{"n", "30"},
                                                               {"correlation", "0.6"},
                                                               {"sd_y", "10"},
                                                               {"mean_y", "50"},
                                                               {"sd_x", "15"},
                                                               {"mean_x", "100"},
                                                               {"limits", "two-sided"},
                                                               {"test", "unstandardized"},
                                                               {"case_y", "40"},
                                                               {"case_x", "95"},
                                                               {"id", "P1"}})});

    const Reading withoutControls = ReadText("case_x,case_y\n95,40\n");
    ASSERT_FALSE(withoutControls.problem.has_value());
    EXPECT_FALSE(withoutControls.hasControls);
}

TEST(BatchFileReaderOpen, ReadsTheFileAsItsText) {
    TempDir dir;
    // Past the size of one read, so that rows straddle the reads.
    std::string text = SampleText("\r\n") + "\r\n";
    std::vector<BatchRow> rows = SampleRows("\r\n");
    // Each added record takes two lines, since its quoted group holds a CR LF, so line grows by 2
    // per row: once here and once at the end of the loop body. Rows are added until the text spans
    // at least three reads.
    for (std::size_t line = 8; text.size() < 3 * BatchReadBytes; ++line) {
        const std::string id = "P" + std::to_string(line);
        text += id + ",\"a\r\nb\",1,2,\"x\"\"y\"\r\n";
        rows.push_back(Row(
            line,
            {{"id", id}, {"group", "a\r\nb"}, {"case_x", "1"}, {"case_y", "2"}, {"note", "x\"y"}},
            {{"group", "a\r\nb"}, {"note", "x\"y"}}));
        ++line;
    }
    // Written as raw bytes, so the CR LFs reach the reader unchanged.
    WriteFileBytes(dir / "batch.csv", text);
    // Open takes a path and the columns to keep; the problem's file name is then that path.
    const Reading reading = ReadAll(BatchFileReader::Open(dir / "batch.csv", kSampleKeep));
    ASSERT_FALSE(reading.problem.has_value()) << reading.problem->message;
    EXPECT_EQ(reading.rows, rows);
    EXPECT_FALSE(reading.endProblem.has_value());
}

TEST(BatchFileReaderOpen, ReadsTheExampleBatch) {
    // Reads batch.csv in the folder named by TALVANE_EXAMPLES_DIR, with group kept, and expects
    // six good rows of four cells each.
    const fs::path example = fs::path(TALVANE_EXAMPLES_DIR) / "batch.csv";
    const Reading reading = ReadAll(BatchFileReader::Open(example, {"group"}));
    ASSERT_FALSE(reading.problem.has_value()) << reading.problem->message;
    EXPECT_EQ(reading.columns, (std::vector<std::string>{"id", "group", "case_x", "case_y"}));
    EXPECT_FALSE(reading.hasControls);
    ASSERT_EQ(reading.rows.size(), 6u);
    for (const BatchRow& row : reading.rows) {
        EXPECT_FALSE(row.error.has_value()) << row.line;
        EXPECT_EQ(row.cells.size(), 4u) << row.line;
    }
}

TEST(BatchFileReaderOpen, FileThatCannotBeReadIsNamed) {
    TempDir dir;
    WriteFileBytes(dir / "plain.csv", "case_x,case_y\n1,2\n");
    fs::create_directory(dir / "folder.csv");
    // A missing file, a folder under a file's name, and a path that runs through a plain file as
    // if it were a folder.
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "missing.csv", "File not found"},
        {dir / "folder.csv", "File access denied"},
        {dir / "plain.csv" / "batch.csv", "Invalid filename"},
    };
    for (const auto& [path, text] : cases) {
        const Reading reading = ReadAll(BatchFileReader::Open(path, {}));
        ASSERT_TRUE(reading.problem.has_value()) << path;
        // The problem names the path as given, has no line or column, and reads the path, a colon
        // and the reason.
        EXPECT_EQ(*reading.problem,
                  (BatchFileProblem{path.string(), 0, 0, path.string() + ": " + text + "."}));
    }
}

TEST(BatchFileReaderOpen, HandsOutEachRowBeforeTheRestOfTheFileIsThere) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows makes no FIFO in a folder (mkfifo), through which the rows could "
                    "come one at a time";
#else
    TempDir dir;
    const fs::path fifo = dir / "batch.csv";
    // A FIFO lets the writer hold back the last row until the reader has taken the first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    std::promise<void> firstRowTaken;
    std::atomic<bool> restWritten = false;
    // Writer thread: it writes the header and the first row, waits until the first row is taken or
    // five seconds pass, then writes the last row and closes the FIFO, which ends the file.
    std::thread writer([&fifo, &firstRowTaken, &restWritten] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        const auto put = [fd](std::string_view bytes) {
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        };
        put("case_x,case_y\n1,2\n");
        // A reader that waits for the end of the file before its first row gets the rest
        // after a while, so that the test ends.
        firstRowTaken.get_future().wait_for(std::chrono::seconds(5));
        // Set before the last row is written, so the reader can tell whether its first row came
        // before the rest.
        restWritten = true;
        put("3,4\n");
        ::close(fd);
    });

    std::variant<BatchFileReader, BatchFileProblem> opened = BatchFileReader::Open(fifo, {});
    std::optional<BatchRow> first;
    bool firstBeforeRest = false;
    std::vector<BatchRow> rest;
    if (auto* reader = std::get_if<BatchFileReader>(&opened)) {
        first = reader->Next();
        // True only when Next returned the first row while the writer still held the rest back.
        firstBeforeRest = !restWritten;
        // Releases the writer; until then it waits and the reader gets no more bytes.
        firstRowTaken.set_value();
        while (std::optional<BatchRow> row = reader->Next())
            rest.push_back(*std::move(row));
    } else {
        // Released on this path too, so the writer's wait ends without its five seconds.
        firstRowTaken.set_value();
    }
    // Joined before any ASSERT, since an ASSERT returns from the test and a joinable std::thread
    // that is destroyed ends the program.
    writer.join();

    ASSERT_TRUE(std::holds_alternative<BatchFileReader>(opened));
    EXPECT_EQ(first, Row(2, {{"case_x", "1"}, {"case_y", "2"}}));
    EXPECT_TRUE(firstBeforeRest);
    EXPECT_EQ(rest, std::vector<BatchRow>{Row(3, {{"case_x", "3"}, {"case_y", "4"}})});
#endif
}

}  // namespace
}  // namespace talvane
