#include "glue_common.h"

#include <array>
#include <charconv>
#include <cmath>

#include "files/file_messages.h"
#include "files/score_table.h"
#include "files/summary_file.h"
#include "requests/named_request.h"
#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane::r {

[[noreturn]] void Refuse(const Refusal& refusal) {
    std::string message;
    for (const char c : refusal.message)
        message += c == '\r' ? '\n' : c;
    throw ProgramError(message);
}

std::string NumberText(double v) {
    if (ISNA(v))
        return "";
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Inf" : "-Inf";
    char buffer[512];
    const auto result =
        std::to_chars(std::begin(buffer), std::end(buffer), v, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string EntryText(SEXP value) {
    if (TYPEOF(value) == STRSXP) {
        const SEXP s = STRING_ELT(value, 0);
        return s == NA_STRING ? std::string() : std::string(CHAR(s));
    }
    return NumberText(Rf_asReal(value));
}

namespace {

// A raw score as a file of raw scores holds it: the shortest text that reads back to it, which
// the file's reader converts exactly; NA as an empty cell; NaN and infinities as R writes them.
std::string ScoreText(double v) {
    if (ISNA(v))
        return "";
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Inf" : "-Inf";
    return RoundTripText(v, 17);
}

}  // namespace

TestKind KindOf(const std::string& name) {
    return name == "unstandardized" ? TestKind::Unstandardized : TestKind::Standardized;
}

Prior PriorOf(const std::string& name) {
    return name == "calibrated" ? Prior::Calibrated : Prior::Standard;
}

LimitsKind LimitsOf(const std::string& name) {
    if (name == "one-sided-lower")
        return LimitsKind::OneSidedLower;
    if (name == "one-sided-upper")
        return LimitsKind::OneSidedUpper;
    return LimitsKind::TwoSided;
}

DeficitDirection DirectionOf(const std::string& name) {
    return name == "higher" ? DeficitDirection::HigherIsWorse : DeficitDirection::LowerIsWorse;
}

TestFamily FamilyOf(const std::string& name) {
    return name == "frequentist" ? TestFamily::Frequentist : TestFamily::Bayesian;
}

// ---------------------------------------------------------------------------------------------
// The inputs.

std::string ScoresFile(const std::vector<Rcpp::NumericVector>& columns) {
    std::string content;
    for (R_xlen_t i = 0; i < columns[0].size(); ++i) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            content += (c == 0 ? "" : ",") + ScoreText(columns[c][i]);
        content += '\n';
    }
    return content;
}

std::string NamedScoresFile(const Rcpp::List& columns) {
    const Rcpp::CharacterVector names = columns.names();
    std::vector<Rcpp::NumericVector> values;
    std::string content;
    for (R_xlen_t c = 0; c < columns.size(); ++c) {
        content += (c == 0 ? "" : ",") + std::string(names[c]);
        values.emplace_back(columns[c]);
    }
    return content + "\n" + ScoresFile(values);
}

ControlSummary SummaryOf(SEXP summary, SEXP n) {
    std::array<InputEntry, 8> read;
    for (int i = 0; i < 8; ++i)
        read[i] = {i == 5 ? EntryText(n) : std::string(), std::string(InputLabels[i])};
    const InputsReading size = ReadAnalysisInputs(read, 0);
    if (!size.accepted())
        Refuse(*size.refusal);
    SummaryFileReading file =
        ParseSummaryFile(Rcpp::as<std::string>(summary), "the summary statistics", size.n);
    if (!file.summary)
        throw ProgramError(file.problem->message);
    return std::move(*file.summary);
}

namespace {

// The eight entries (mean_x, sd_x, mean_y, sd_y, r, n, case_x, case_y) read as the worksheet
// reads them.
Request RequestFromEntries(const Rcpp::List& entries) {
    std::array<InputEntry, 8> read;
    for (int i = 0; i < 8; ++i)
        read[i] = {EntryText(entries[i]), std::string(InputLabels[i])};
    const InputsReading reading = ReadAnalysisInputs(read, 8);
    if (!reading.accepted())
        Refuse(*reading.refusal);
    Request request;
    request.inputs = reading.inputs;
    request.n = reading.n;
    request.inputLines.assign(read.begin(), read.end());
    return request;
}

// The controls' statistics from their raw scores on X and Y, read as talvane-cli --controls
// reads a file of them (each control a line), with the case's scores read as the worksheet
// reads them.
Request RequestFromScores(const Rcpp::NumericVector& x, const Rcpp::NumericVector& y,
                          SEXP caseX, SEXP caseY) {
    const ControlScoresReading reading = ParseControlScores(ScoresFile({x, y}), kScoresName);
    if (!reading.scores)
        throw ProgramError(reading.problem->message);
    const ControlScores& c = *reading.scores;
    Request request;
    request.controls = c;
    request.n = c.SampleSize;
    request.inputs = ControlScoresInputs(c);
    request.inputLines = ControlScoresInputLines(c);
    const std::string textX = EntryText(caseX), textY = EntryText(caseY);
    const CaseScoresReading scores = ReadCaseScores(textX, textY);
    if (scores.refusal)
        Refuse(*scores.refusal);
    request.inputs.CaseX = scores.x;
    request.inputs.CaseY = scores.y;
    request.inputLines.push_back({textX, std::string(InputLabels[6])});
    request.inputLines.push_back({textY, std::string(InputLabels[7])});
    request.extras.controlsLine = ControlScoresLine(kScoresName, c.SampleSize);
    return request;
}

}  // namespace

Request ReadRequest(const Rcpp::List& entries, SEXP controlsX, SEXP controlsY) {
    if (Rf_isNull(controlsX))
        return RequestFromEntries(entries);
    return RequestFromScores(Rcpp::NumericVector(controlsX), Rcpp::NumericVector(controlsY),
                             entries[6], entries[7]);
}

SingleRequest ReadSingleRequest(const Rcpp::List& entries, SEXP controls) {
    SingleRequest request;
    if (Rf_isNull(controls)) {
        std::array<InputEntry, 8> read;
        for (int i = 0; i < 8; ++i)
            read[i] = {i < 2 || i == 5 ? EntryText(entries[i]) : std::string(),
                       std::string(InputLabels[i])};
        // The mean, the standard deviation and n, with their checks.
        const InputsReading reading = ReadAnalysisInputs(read, 2);
        if (!reading.accepted())
            Refuse(*reading.refusal);
        request.inputs.Mean = reading.inputs.MeanX;
        request.inputs.Sd = reading.inputs.SdX;
        request.n = reading.n;
    } else {
        // A table of named columns needs a separator in its first line: the scores' column
        // beside an empty one that is not read.
        const std::vector<std::string> names = {"x"};
        std::string content = "x,-\n";
        for (const double score : Rcpp::NumericVector(controls))
            content += ScoreText(score) + ",\n";
        const ScoreTableReading reading = ParseScoreTable(content, kScoresName, names);
        if (!reading.table) {
            if (!reading.problem)
                throw ProgramError("no scores");
            // The table's lines are the scores' own one down, below the header given above: a
            // message names the control's line as a file of raw scores would.
            const ScoreFileProblem& p = *reading.problem;
            if (p.line < 2)
                throw ProgramError(p.message);
            const std::size_t place = LocatedMessage(p.file, p.line, p.column, "").size();
            throw ProgramError(
                LocatedMessage(p.file, p.line - 1, p.column, p.message.substr(place)));
        }
        const ControlSummary& s = reading.table->summary;
        request.inputs.Mean = s.variables[0].mean;
        request.inputs.Sd = s.variables[0].sd;
        request.n = s.n;
    }
    const FieldReading score = ReadNumericField(EntryText(entries[6]), InputLabels[6]);
    if (!score.accepted())
        Refuse(*score.refusal);
    request.inputs.Case = score.value;
    return request;
}

// ---------------------------------------------------------------------------------------------
// The results.

namespace {

// A field's value in R: numbers as doubles (whole numbers as integers), extended values as the
// nearest double with their exact text recorded under their path in `extended`, null as NA,
// arrays of strings or numbers as vectors, objects as named lists.
SEXP ToR(const FieldValue& value, const std::string& path,
         std::vector<std::pair<std::string, std::string>>& extended) {
    switch (value.kind) {
        case FieldValue::Kind::Null:
            return Rcpp::LogicalVector::create(NA_LOGICAL);
        case FieldValue::Kind::Bool:
            return Rcpp::wrap(value.boolean);
        case FieldValue::Kind::Integer:
            return Rcpp::wrap(static_cast<int>(value.integer));
        case FieldValue::Kind::Double:
            return Rcpp::wrap(value.real);
        case FieldValue::Kind::Extended:
            extended.emplace_back(path, ExtendedText(value.extended));
            return Rcpp::wrap(static_cast<double>(value.extended));
        case FieldValue::Kind::String:
            return Rcpp::wrap(value.text);
        case FieldValue::Kind::Array: {
            bool strings = true, integers = true;
            for (const FieldValue& item : value.items) {
                strings = strings && item.kind == FieldValue::Kind::String;
                integers = integers && item.kind == FieldValue::Kind::Integer;
            }
            if (strings) {
                Rcpp::CharacterVector v(value.items.size());
                for (std::size_t i = 0; i < value.items.size(); ++i)
                    v[i] = value.items[i].text;
                return v;
            }
            if (integers) {
                Rcpp::IntegerVector v(value.items.size());
                for (std::size_t i = 0; i < value.items.size(); ++i)
                    v[i] = static_cast<int>(value.items[i].integer);
                return v;
            }
            Rcpp::List list(value.items.size());
            for (std::size_t i = 0; i < value.items.size(); ++i)
                list[i] = ToR(value.items[i], path + "." + std::to_string(i + 1), extended);
            return list;
        }
        case FieldValue::Kind::Object: {
            Rcpp::List list(value.fields.size());
            Rcpp::CharacterVector names(value.fields.size());
            for (std::size_t i = 0; i < value.fields.size(); ++i) {
                const Field& field = value.fields[i];
                names[i] = field.name;
                list[i] = ToR(field.value, path.empty() ? field.name : path + "." + field.name,
                              extended);
            }
            list.attr("names") = names;
            return list;
        }
    }
    return R_NilValue;
}

}  // namespace

Rcpp::CharacterVector Lines(const std::vector<std::string>& lines) {
    return Rcpp::wrap(lines);
}

Rcpp::List Result(const Fields& fields, const std::vector<std::string>& report,
                  Rcpp::List blocks) {
    std::vector<std::pair<std::string, std::string>> extended;
    // Every value is checked as the JSON writer checks it: a result that is not finite is an
    // internal error, never an NA.
    for (const Field& field : fields)
        (void)FieldJson(field.value);
    const SEXP values = ToR(FieldValue::OfObject(fields), "", extended);
    Rcpp::CharacterVector texts(extended.size());
    Rcpp::CharacterVector paths(extended.size());
    for (std::size_t i = 0; i < extended.size(); ++i) {
        paths[i] = extended[i].first;
        texts[i] = extended[i].second;
    }
    texts.attr("names") = paths;
    return Rcpp::List::create(Rcpp::Named("fields") = values, Rcpp::Named("extended") = texts,
                              Rcpp::Named("report") = Lines(report),
                              Rcpp::Named("blocks") = blocks);
}

std::function<void(std::int64_t)> InterruptWatch(std::atomic<bool>& stop) {
    return [&stop](std::int64_t) {
        if (stop.load())
            return;
        try {
            Rcpp::checkUserInterrupt();
        } catch (const Rcpp::internal::InterruptedException&) {
            stop.store(true);
        }
    };
}

}  // namespace talvane::r
