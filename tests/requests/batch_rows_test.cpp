// The batch's rows as the core runs them: the cells' kinds (which the R package turns into
// columns of numbers, truth values and strings), the rows' order for any number of threads, a
// stop, and a result that no output can hold.

#include "requests/batch_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "files/json_text.h"

namespace talvane {
namespace {

using Kind = FieldValue::Kind;

// The rows of `text`, a batch file's bytes.
std::vector<BatchRow> RowsOf(const std::string& text) {
    auto opened = BatchFileReader::FromText(text, "cases", {"group"});
    std::vector<BatchRow> rows;
    BatchFileReader& reader = std::get<BatchFileReader>(opened);
    while (std::optional<BatchRow> row = reader.Next())
        rows.push_back(std::move(*row));
    return rows;
}

// Shared summary statistics: means 100 and 50, SDs 15 and 10, r 0.6, n 30.
BatchSettings SharedSummary(const std::vector<std::string>& columns) {
    BatchSettings settings;
    settings.columns = columns;
    settings.summaryTexts = std::array<std::string, 6>{"100", "15", "50", "10", "0.6", "30"};
    return settings;
}

const std::string kCases =
    "id,group,case_x,case_y,limits\n"
    "a,left,70,52,\n"
    "b,right,95,40,one-sided-lower\n"
    "c,left,9x,40,\n"
    "d,,110,30,one-sided-upper\n";

const std::vector<std::string> kCaseColumns = {"id", "group", "case_x", "case_y", "limits"};

TEST(BatchRows, ColumnsAndCellKinds) {
    BatchSettings settings = SharedSummary(kCaseColumns);
    settings.further.deficits = true;
    const std::vector<std::string> columns = BatchOutputColumns(settings, {"group"});
    ASSERT_GE(columns.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(columns.begin(), columns.begin() + 14),
              (std::vector<std::string>{"id", "group", "case_x", "case_y", "limits", "z_score_x",
                                        "z_score_y", "p_value", "point_estimate", "lower_limit",
                                        "upper_limit", "z_dcc", "z_dcc_lower", "z_dcc_upper"}));
    EXPECT_EQ(columns[14], "x_t");
    EXPECT_EQ(columns.back(), "error");

    const std::vector<BatchRow> rows = RowsOf(kCases);
    const auto column = [&columns](const std::string& name) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                        columns.begin());
    };
    // Each row's cells under the columns, of the kinds each column holds: two-sided limits on
    // both sides, a one-sided kind's other side null, a refused row's results all null.
    struct Expected {
        std::size_t row;
        Kind lower, upper, pValue, xT;
        bool failed;
    };
    const Expected table[] = {
        {0, Kind::Double, Kind::Double, Kind::Extended, Kind::Double, false},
        {1, Kind::Double, Kind::Null, Kind::Extended, Kind::Double, false},
        {2, Kind::Null, Kind::Null, Kind::Null, Kind::Null, true},
        {3, Kind::Null, Kind::Double, Kind::Extended, Kind::Double, false},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE("row " + std::to_string(e.row));
        const BatchRow& row = rows[e.row];
        const std::vector<FieldValue> cells =
            BatchRowCells(row, settings, RunBatchRow(row, settings, &RunConditionedAnalysis));
        ASSERT_EQ(cells.size(), columns.size());
        EXPECT_EQ(cells[column("id")].kind, Kind::String);
        EXPECT_EQ(cells[column("group")].text, row.kept.at(0).second);
        EXPECT_EQ(cells[column("lower_limit")].kind, e.lower);
        EXPECT_EQ(cells[column("upper_limit")].kind, e.upper);
        EXPECT_EQ(cells[column("p_value")].kind, e.pValue);
        EXPECT_EQ(cells[column("point_estimate")].kind, e.pValue);
        EXPECT_EQ(cells[column("x_t")].kind, e.xT);
        EXPECT_EQ(cells.back().kind, e.failed ? Kind::String : Kind::Null);
    }
    const std::vector<FieldValue> refused =
        BatchRowCells(rows[2], settings, RunBatchRow(rows[2], settings, &RunConditionedAnalysis));
    // The worksheet's warning, its line breaks made blanks.
    EXPECT_EQ(refused.back().text,
              "INPUT ERROR (  Individual's test score on Test X:  9x  ) Enter numeric data only.");
}

TEST(BatchRows, CellTexts) {
    const struct {
        FieldValue cell;
        const char* text;
    } table[] = {
        {FieldValue::OfNull(), ""},
        {FieldValue::OfBool(true), "true"},
        {FieldValue::OfBool(false), "false"},
        {FieldValue::OfDouble(0.1), "0.10000000000000001"},
        {FieldValue::OfExtended(ExtendedReal(1) / 3), "0.333333333333333333342"},
        {FieldValue::OfString("a, b"), "a, b"},  // quoting is the CSV line's
    };
    for (const auto& c : table)
        EXPECT_EQ(BatchCellText(c.cell), c.text);
    EXPECT_THROW((void)BatchCellText(FieldValue::OfDouble(std::nan(""))), NonFiniteNumberError);
}

// Every row's cells, whatever the number of threads, stand where the row does.
TEST(BatchRows, SameCellsInTheRowsOrderForAnyNumberOfThreads) {
    const BatchSettings settings = SharedSummary(kCaseColumns);
    const std::vector<BatchRow> rows = RowsOf(kCases);
    const auto texts = [](const std::vector<std::vector<FieldValue>>& cells) {
        std::vector<std::vector<std::string>> out;
        for (const auto& row : cells) {
            out.emplace_back();
            for (const FieldValue& cell : row)
                out.back().push_back(BatchCellText(cell));
        }
        return out;
    };
    std::vector<std::vector<FieldValue>> one_by_one;
    for (const BatchRow& row : rows)
        one_by_one.push_back(
            BatchRowCells(row, settings, RunBatchRow(row, settings, &RunConditionedAnalysis)));
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        std::int64_t lastProgress = 0;
        const auto cells = RunBatchRows(rows, settings, jobs, nullptr,
                                        [&lastProgress](std::int64_t done) {
                                            EXPECT_GT(done, lastProgress);
                                            lastProgress = done;
                                        });
        ASSERT_TRUE(cells.has_value());
        EXPECT_EQ(texts(*cells), texts(one_by_one));
        EXPECT_GE(lastProgress, 1);
    }
}

TEST(BatchRows, AStopEndsTheRunWithNothing) {
    const BatchSettings settings = SharedSummary(kCaseColumns);
    const std::vector<BatchRow> rows = RowsOf(kCases);
    std::atomic<bool> stop{true};
    EXPECT_FALSE(RunBatchRows(rows, settings, 2, &stop).has_value());
    // Raised from the progress, as the R package raises it on an interrupt: no later row starts.
    stop = false;
    std::int64_t seen = 0;
    EXPECT_FALSE(RunBatchRows(rows, settings, 1, &stop, [&](std::int64_t done) {
                     seen = done;
                     stop = true;
                 }).has_value());
    EXPECT_EQ(seen, 1);
}

AnalysisResult NotFinite(const AnalysisInputs& inputs, std::int32_t n, ExtendedReal precision,
                         TestKind kind, AnalysisTrace* trace, int threads, Prior prior) {
    AnalysisResult result = RunConditionedAnalysis(inputs, n, precision, kind, trace, threads, prior);
    result.ZDcc = std::numeric_limits<double>::quiet_NaN();
    return result;
}

// A result no output can hold makes the row a failed one: its results null, its error said.
TEST(BatchRows, AResultThatIsNotFiniteFailsTheRow) {
    const BatchSettings settings = SharedSummary(kCaseColumns);
    const BatchRow row = RowsOf(kCases).at(0);
    const std::vector<FieldValue> cells =
        BatchRowCells(row, settings, RunBatchRow(row, settings, &NotFinite));
    const std::vector<std::string> columns = BatchOutputColumns(settings, {"group"});
    ASSERT_EQ(cells.size(), columns.size());
    for (std::size_t i = 5; i + 1 < cells.size(); ++i)
        EXPECT_EQ(cells[i].kind, Kind::Null) << columns[i];
    EXPECT_EQ(cells.back().text,
              "internal error: a result is not a finite number (nan), which the output cannot "
              "hold");
}

}  // namespace
}  // namespace talvane
