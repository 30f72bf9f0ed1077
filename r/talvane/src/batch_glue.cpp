// Many cases at once, which R/batch.R calls.

#include <Rcpp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/covariates.h"
#include "analysis/read_inputs.h"
#include "analysis/usable_cpus.h"
#include "files/batch_file.h"
#include "files/control_scores.h"
#include "files/csv_text.h"
#include "files/json_text.h"
#include "files/score_table.h"
#include "requests/batch_rows.h"
#include "requests/named_request.h"
#include "requests/result_fields.h"
#include "validation/texts.h"

#include "glue_common.h"

namespace talvane::r {
namespace {

// The batch's cases as the text of a batch file: the columns' names, then each case's cells,
// numbers as the entries' texts (EntryText), strings as they are, NA as an empty cell.
std::string CasesFile(const Rcpp::List& cases) {
    const Rcpp::CharacterVector names = cases.names();
    std::vector<std::string> header;
    for (R_xlen_t c = 0; c < cases.size(); ++c)
        header.emplace_back(names[c]);
    std::string text = CsvLine(header);
    const R_xlen_t rows = cases.size() == 0 ? 0 : Rf_xlength(cases[0]);
    for (R_xlen_t i = 0; i < rows; ++i) {
        std::vector<std::string> cells;
        for (R_xlen_t c = 0; c < cases.size(); ++c) {
            const SEXP column = cases[c];
            if (TYPEOF(column) == STRSXP) {
                const SEXP s = STRING_ELT(column, i);
                cells.emplace_back(s == NA_STRING ? "" : CHAR(s));
            } else {
                const double value = TYPEOF(column) == INTSXP
                                         ? (INTEGER(column)[i] == NA_INTEGER
                                                ? NA_REAL
                                                : static_cast<double>(INTEGER(column)[i]))
                                         : REAL(column)[i];
                cells.push_back(NumberText(value));
            }
        }
        text += CsvLine(cells);
    }
    return text;
}

// A column of the batch's output in R: numbers (extended values rounded to doubles, their exact
// texts recorded in `texts`), truth values or strings, by the kind of its cells; null as NA.
// A column of nothing but nulls is of strings when it holds the row's error or dissociation,
// of truth values when it holds the covariates' range, else of numbers.
SEXP OutputColumn(const std::vector<std::vector<FieldValue>>& cells, std::size_t c,
                  const std::string& name, std::optional<Rcpp::CharacterVector>& texts) {
    using Kind = FieldValue::Kind;
    Kind kind = Kind::Null;
    for (const auto& row : cells) {
        if (row[c].kind != Kind::Null) {
            kind = row[c].kind;
            break;
        }
    }
    if (kind == Kind::Null)
        kind = name == "error" || name == "dissociation"  ? Kind::String
               : name == "covariate_outside_range"        ? Kind::Bool
                                                          : Kind::Double;
    const std::size_t count = cells.size();
    if (kind == Kind::Bool) {
        Rcpp::LogicalVector v(count);
        for (std::size_t i = 0; i < count; ++i)
            v[i] = cells[i][c].kind == Kind::Null ? NA_LOGICAL : cells[i][c].boolean;
        return v;
    }
    if (kind == Kind::String) {
        Rcpp::CharacterVector v(count);
        for (std::size_t i = 0; i < count; ++i)
            v[i] = cells[i][c].kind == Kind::Null ? Rcpp::String(NA_STRING)
                                                  : Rcpp::String(cells[i][c].text);
        return v;
    }
    Rcpp::NumericVector v(count);
    if (kind == Kind::Extended)
        texts = Rcpp::CharacterVector(count);
    for (std::size_t i = 0; i < count; ++i) {
        const FieldValue& cell = cells[i][c];
        switch (cell.kind) {
            case Kind::Double:
                v[i] = cell.real;
                break;
            case Kind::Extended:
                v[i] = static_cast<double>(cell.extended);
                break;
            case Kind::Integer:
                v[i] = static_cast<double>(cell.integer);
                break;
            default:
                v[i] = NA_REAL;
        }
        if (texts)
            (*texts)[i] = cell.kind == Kind::Extended ? Rcpp::String(ExtendedText(cell.extended))
                                                      : Rcpp::String(NA_STRING);
    }
    return v;
}

// The shared controls of named variables for the batch's covariate columns: from raw scores
// (`columns`, a named list: the tests X and Y, then the covariates) or from a summary file's
// text with its sample size.
void NamedBatchControls(BatchSettings& settings, SEXP columns, SEXP summary, SEXP n) {
    std::vector<std::string> wanted;
    for (const std::string& column : settings.covariateColumns)
        wanted.push_back(column.substr(BatchCovariatePrefix.size()));
    std::string source;
    if (!Rf_isNull(columns)) {
        const Rcpp::List list(columns);
        const std::vector<std::string> read = Rcpp::as<std::vector<std::string>>(list.names());
        const ScoreTableReading table = ParseScoreTable(NamedScoresFile(list), kScoresName, read);
        if (!table.table)
            throw ProgramError(ScoreTableRefusal(
                table, read, std::vector<std::string>(read.size(), "covariates"), kScoresName));
        settings.named = table.table->summary;
        settings.least = table.table->least;
        settings.most = table.table->most;
        source = std::string(kScoresName) + " has no column of that name";
    } else {
        settings.named = SummaryOf(summary, n);
        source = "the summary statistics has no variable of that name";
    }
    settings.controlsName = Rf_isNull(columns) ? "the summary statistics" : kScoresName;
    const ControlSummary& named = *settings.named;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const int index = named.IndexOf(wanted[i]);
        // As talvane-cli batch names a batch file's column: the cases are its "cases".
        const std::string column = "cases: " + settings.covariateColumns[i] + ": ";
        if (index < 0)
            throw ProgramError(column + source);
        if (index < 2)
            throw ProgramError(column + wanted[i] + " is a test of the analysis, not a covariate");
        settings.covariateVariables.push_back(static_cast<std::size_t>(index));
    }
}

}  // namespace
}  // namespace talvane::r

using namespace talvane;
using namespace talvane::r;

// talvane-cli batch over a data frame: `cases` (a list of equal columns named as a batch
// file's, strings or numbers) read as a batch file of those cells, with the columns `keep`
// carried through; shared controls from the six summary entries (`summary`, NULL when not
// given), raw scores on X and Y, or, for covariate columns, named raw scores (`named`) or a
// summary file's text with n. Every row runs on one of `jobs` threads (0: every usable CPU);
// R's interrupt is looked at between rows and stops the batch. Gives the output's columns
// (a named list) with the exact texts of the extended values' columns.
// [[Rcpp::export(.batch)]]
Rcpp::List Batch(Rcpp::List cases, std::vector<std::string> keep, SEXP summary, SEXP controlsX,
                 SEXP controlsY, SEXP named, SEXP summaryText, SEXP n, std::string test,
                 std::string limits, std::string prior, bool deficits, bool frequentist,
                 bool dissociation, std::string dissociationTests, std::string worseX,
                 std::string worseY, int jobs) {
    return Guarded([&]() {
        auto opened = BatchFileReader::FromText(CasesFile(cases), "cases", keep);
        if (std::holds_alternative<BatchFileProblem>(opened))
            throw ProgramError(std::get<BatchFileProblem>(opened).message);
        BatchFileReader& reader = std::get<BatchFileReader>(opened);
        std::vector<BatchRow> rows;
        while (std::optional<BatchRow> row = reader.Next())
            rows.push_back(std::move(*row));
        if (reader.EndProblem())
            throw ProgramError(reader.EndProblem()->message);

        BatchSettings settings;
        settings.columns = reader.Columns();
        settings.hasControlColumns = reader.HasControls();
        settings.covariateColumns = reader.CovariateColumns();
        settings.testKind = KindOf(test);
        settings.limitsKind = LimitsOf(limits);
        settings.prior = PriorOf(prior);
        settings.further.deficits = deficits;
        settings.further.frequentist = frequentist;
        settings.further.dissociation = dissociation;
        settings.further.dissociationTests = FamilyOf(dissociationTests);
        settings.further.directionX = DirectionOf(worseX);
        settings.further.directionY = DirectionOf(worseY);
        if (!settings.covariateColumns.empty()) {
            NamedBatchControls(settings, named, summaryText, n);
        } else if (!Rf_isNull(controlsX)) {
            const ControlScoresReading reading = ParseControlScores(
                ScoresFile({Rcpp::NumericVector(controlsX), Rcpp::NumericVector(controlsY)}),
                kScoresName);
            if (!reading.scores)
                throw ProgramError(reading.problem->message);
            settings.controls = reading.scores;
            settings.controlsName = kScoresName;
        } else if (!Rf_isNull(summary)) {
            // The shared statistics are checked once, as talvane-cli batch checks its options.
            const Rcpp::List entries(summary);
            std::array<InputEntry, 8> read;
            std::array<std::string, 6> texts;
            for (int i = 0; i < 6; ++i) {
                texts[i] = EntryText(entries[i]);
                read[i] = {texts[i], std::string(InputLabels[i])};
            }
            read[6] = {"0", std::string(InputLabels[6])};
            read[7] = {"0", std::string(InputLabels[7])};
            const InputsReading reading = ReadAnalysisInputs(read, 8);
            if (!reading.accepted())
                Refuse(*reading.refusal);
            settings.summaryTexts = texts;
        }

        // R's interrupt is looked at on this thread between its rows: an interrupt stops the
        // other threads' rows too, and is raised in R once every thread has ended.
        std::atomic<bool> stop{false};
        const int threads = jobs > 0 ? jobs : UsableCpuCount();
        const auto cells = RunBatchRows(rows, settings, threads, &stop, InterruptWatch(stop));
        if (!cells)
            throw Rcpp::internal::InterruptedException();

        std::vector<std::string> kept;
        for (const std::string& column : settings.columns) {
            if (std::find(keep.begin(), keep.end(), column) != keep.end())
                kept.push_back(column);
        }
        const std::vector<std::string> columns = BatchOutputColumns(settings, kept);
        Rcpp::List out(columns.size());
        Rcpp::List extended;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            std::optional<Rcpp::CharacterVector> texts;
            out[c] = OutputColumn(*cells, c, columns[c], texts);
            if (texts)
                extended.push_back(*texts, columns[c]);
        }
        out.attr("names") = Rcpp::wrap(columns);
        return Rcpp::List::create(Rcpp::Named("columns") = out,
                                  Rcpp::Named("extended") = extended);
    });
}
