// The R package's calls into Talvane's core. Every input reaches the core as talvane-cli's
// would: a summary statistic or a case's score as the text a user would type (the shortest
// decimal text that reads back to the R double), read by the worksheet's reader with its
// checks; raw scores as the lines of a file of raw scores. Every result leaves as the core's
// named fields (requests/result_fields.h), with the report's lines. A refusal or a failed
// analysis raises an R error with the program's message; no C++ exception reaches R.

#include <Rcpp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "analysis/deficit_tests.h"
#include "analysis/difference_tests.h"
#include "analysis/further_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/power_simulation.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "analysis/usable_cpus.h"
#include "distrib/uniform_random.h"
#include "files/batch_file.h"
#include "files/control_scores.h"
#include "files/csv_text.h"
#include "files/file_messages.h"
#include "files/json_text.h"
#include "files/score_table.h"
#include "files/summary_file.h"
#include "plotdata/plot_data.h"
#include "requests/batch_rows.h"
#include "requests/named_request.h"
#include "requests/power_request.h"
#include "requests/profile_report.h"
#include "requests/profile_request.h"
#include "requests/result_fields.h"
#include "validation/messages.h"
#include "validation/numeric_field.h"
#include "validation/refusal.h"
#include "validation/texts.h"

namespace talvane::r {
namespace {

// A refusal or a failed analysis, with the message the program gives.
class ProgramError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A refused entry's warning, each '\r' as a line break, as talvane-cli prints it.
[[noreturn]] void Refuse(const Refusal& refusal) {
    std::string message;
    for (const char c : refusal.message)
        message += c == '\r' ? '\n' : c;
    throw ProgramError(message);
}

// The text of a number for the worksheet's reader: the shortest fixed-point text that reads
// back to it (what a user would type for it), NA as an empty entry, and a value that is not a
// number as R writes it, which the reader refuses.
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

// An entry's text: a string as it is (NA as an empty entry), a number as NumberText gives it.
std::string EntryText(SEXP value) {
    if (TYPEOF(value) == STRSXP) {
        const SEXP s = STRING_ELT(value, 0);
        return s == NA_STRING ? std::string() : std::string(CHAR(s));
    }
    return NumberText(Rf_asReal(value));
}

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

// How the report and the messages name raw scores given in R.
constexpr const char* kScoresName = "the controls' scores";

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

struct Request {
    AnalysisInputs inputs;
    std::int32_t n = 0;
    std::vector<InputEntry> inputLines;
    std::optional<ControlScores> controls;
    ReportExtras extras;
};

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

// The lines of a file of raw scores holding `columns`, one control a line.
std::string ScoresFile(const std::vector<Rcpp::NumericVector>& columns) {
    std::string content;
    for (R_xlen_t i = 0; i < columns[0].size(); ++i) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            content += (c == 0 ? "" : ",") + ScoreText(columns[c][i]);
        content += '\n';
    }
    return content;
}

// A file of raw scores on named columns holding `columns` (a named list of numeric vectors):
// the names' line, then one control a line.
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

// The summary statistics of named variables from a summary file's text, with the sample's size
// `n` read and checked as the worksheet's entry is.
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

Request ReadRequest(const Rcpp::List& entries, SEXP controlsX, SEXP controlsY) {
    if (Rf_isNull(controlsX))
        return RequestFromEntries(entries);
    return RequestFromScores(Rcpp::NumericVector(controlsX), Rcpp::NumericVector(controlsY),
                             entries[6], entries[7]);
}

// One test's inputs for a test for a deficit: the mean, the standard deviation and n (from the
// entries, or the raw scores of one column), and the case's score.
struct SingleRequest {
    SingleTestInputs inputs;
    std::int32_t n = 0;
};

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

Rcpp::CharacterVector Lines(const std::vector<std::string>& lines) {
    return Rcpp::wrap(lines);
}

// The result list: the fields, the exact texts of their extended values, and report lines.
Rcpp::List Result(const Fields& fields, const std::vector<std::string>& report,
                  Rcpp::List blocks = Rcpp::List()) {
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

// The numbers of the analysis's plot (plotdata/plot_data.h), for plot().
Rcpp::List PlotList(const PlotData& p) {
    const auto marker = [](const PlotMarker& m) {
        return Rcpp::List::create(Rcpp::Named("at") = m.at, Rcpp::Named("label") = m.label);
    };
    Rcpp::NumericVector z(p.curve.size()), density(p.curve.size());
    for (std::size_t i = 0; i < p.curve.size(); ++i) {
        z[i] = p.curve[i].z;
        density[i] = p.curve[i].density;
    }
    Rcpp::NumericVector counts(p.counts.size());
    for (std::size_t i = 0; i < p.counts.size(); ++i)
        counts[i] = static_cast<double>(p.counts[i]);
    Rcpp::List limits;
    for (const PlotMarker& m : p.limits)
        limits.push_back(marker(m));
    Rcpp::List out;
    out.push_back(p.title, "title");
    out.push_back(p.inputsLine, "inputs_line");
    out.push_back(z, "z");
    out.push_back(density, "density");
    out.push_back(marker(p.caseLine), "case_line");
    out.push_back(p.tailBelow, "tail_below");
    out.push_back(p.tailPercent, "tail_percent");
    out.push_back(p.tailLabel, "tail_label");
    out.push_back(p.bandLow ? *p.bandLow : NA_REAL, "band_low");
    out.push_back(p.bandHigh ? *p.bandHigh : NA_REAL, "band_high");
    out.push_back(p.effectSizeName + " " + p.bandLabel, "band_label");
    out.push_back(p.zAxisLabel, "z_axis_label");
    out.push_back(p.binWidth, "bin_width");
    out.push_back(counts, "counts");
    out.push_back(marker(p.pointEstimate), "point_estimate");
    out.push_back(limits, "limits");
    out.push_back(p.percentAxisLabel, "percent_axis_label");
    return out;
}

// A progress callback for work shared out to threads (analysis/run_each.h), called on the
// thread that runs R: it raises `stop` when R has been interrupted, so that no further piece
// starts. The caller raises the interrupt in R once every thread has ended.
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

// Runs `body`, turning the program's refusals and failures into R errors with its message.
template <typename Body>
Rcpp::List Guarded(Body body) {
    std::string message;
    try {
        return body();
    } catch (const ProgramError& e) {
        message = e.what();
    } catch (const NonFiniteNumberError& e) {
        message = std::string("internal error: ") + e.what();
    } catch (const std::exception& e) {
        message = ErrorBoxText(e.what());
    }
    Rcpp::stop(message);
}

}  // namespace
}  // namespace talvane::r

using namespace talvane;
using namespace talvane::r;

// The Bayesian difference test of one case (with the further tests asked for), from eight
// entries or from raw scores on X and Y with the case's two entries; with `plot`, the numbers
// of its plot too (which keep every draw and average the curve over them: plot() asks for
// them, running the same analysis again, rather than every analysis).
// [[Rcpp::export(.difference_analysis)]]
Rcpp::List DifferenceAnalysis(Rcpp::List entries, SEXP controlsX, SEXP controlsY,
                              std::string test, std::string prior, bool priorNamed,
                              std::string limits, bool effectSize, bool deficits,
                              bool frequentist, bool dissociation, std::string dissociationTests,
                              std::string worseX, std::string worseY, bool plot) {
    return Guarded([&]() {
        Request request = ReadRequest(entries, controlsX, controlsY);
        const Prior chosenPrior = PriorOf(prior);
        if (chosenPrior == Prior::Calibrated && request.n < 4)
            throw ProgramError(CalibratedPriorSampleMessage);
        const TestKind kind = KindOf(test);
        AnalysisTrace trace;
        trace.keepDraws = plot;
        trace.keepStatistics = plot;
        const AnalysisResult result =
            RunAnalysis(request.inputs, request.n, kind, &trace, 0, chosenPrior);

        FurtherTestsRequest further;
        further.deficits = deficits;
        further.frequentist = frequentist;
        further.dissociation = dissociation;
        further.dissociationTests = FamilyOf(dissociationTests);
        further.directionX = DirectionOf(worseX);
        further.directionY = DirectionOf(worseY);
        FurtherTestsResult furtherResult;
        if (further.Any())
            furtherResult = RunFurtherTests(request.inputs, request.n, kind, result, further);

        request.extras.effectSize = effectSize;
        if (priorNamed)
            request.extras.prior = chosenPrior;
        if (further.Any())
            request.extras.closingLines = FurtherTestsReport(furtherResult, further, '.');
        std::vector<std::string> report;
        AppendReport(report, result, kind, LimitsOf(limits), ProgramTitle, NotesCaption, {},
                     request.inputLines, '.', request.extras);

        Fields fields = AnalysisResultFields(result, trace.drawSum, StartSeed1, StartSeed2);
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        if (request.controls)
            fields.push_back({"controls", ControlsValue(*request.controls)});
        if (priorNamed)
            fields.push_back({"prior", PriorValue(chosenPrior)});
        for (Field& field : FurtherTestsFields(furtherResult, further))
            fields.push_back(std::move(field));
        Rcpp::List blocks;
        if (dissociation)
            blocks.push_back(Lines(DissociationReport(*furtherResult.dissociation,
                                                      *furtherResult.dissociationP, '.')),
                             "dissociation");
        Rcpp::List out = Result(fields, report, blocks);
        if (plot)
            out.push_back(PlotList(MakePlotData(result, trace.statistics, trace.draws, kind,
                                                LimitsOf(limits), request.inputLines, '.')),
                          "plot");
        return out;
    });
}

// The t test for a single case ("frequentist") or the Bayesian test for a deficit ("bayesian")
// on one test, from the entries mean, sd, n and case (1, 2, 6 and 7 of the eight) or from raw
// scores with the case's entry.
// [[Rcpp::export(.deficit_test)]]
Rcpp::List DeficitTest(Rcpp::List entries, SEXP controls, std::string family,
                       std::string worse) {
    return Guarded([&]() {
        const SingleRequest request = ReadSingleRequest(entries, controls);
        const DeficitDirection direction = DirectionOf(worse);
        Fields fields = {{"worse", FieldValue::OfString(WorseName(direction))}};
        std::vector<std::string> report;
        if (family == "frequentist") {
            const FrequentistDeficitResult r =
                FrequentistDeficitTest(request.inputs, request.n, direction, "X");
            for (Field& field : FrequentistDeficitFields(r))
                fields.push_back(std::move(field));
            report = FrequentistDeficitReport(r, "X", "Z-CC", '.');
        } else {
            const BayesianDeficitResult r =
                BayesianDeficitTest(request.inputs, request.n, direction, "X");
            for (Field& field : BayesianDeficitFields(r))
                fields.push_back(std::move(field));
            report = BayesianDeficitReport(r, "X", "Z-CC", '.');
        }
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        return Result(fields, report);
    });
}

// The revised standardized ("revised") or the unstandardized ("unstandardized") difference
// test, from the eight entries or from raw scores.
// [[Rcpp::export(.frequentist_difference)]]
Rcpp::List FrequentistDifference(Rcpp::List entries, SEXP controlsX, SEXP controlsY,
                                 std::string which) {
    return Guarded([&]() {
        const Request request = ReadRequest(entries, controlsX, controlsY);
        Fields fields;
        std::vector<std::string> report;
        if (which == "revised") {
            const RevisedStandardizedDifferenceResult r =
                RevisedStandardizedDifferenceTest(request.inputs, request.n);
            fields = RevisedStandardizedFields(r);
            report = RevisedStandardizedReport(r, '.');
        } else {
            const UnstandardizedDifferenceResult u =
                UnstandardizedDifferenceTest(request.inputs, request.n);
            fields = UnstandardizedDifferenceFields(u);
            report = UnstandardizedDifferenceReport(u, '.');
        }
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        if (request.controls)
            fields.push_back({"controls", ControlsValue(*request.controls)});
        return Result(fields, report);
    });
}

// The Bayesian standardized difference test (with the tests for a deficit when asked) for the
// controls at the case's covariate values, as talvane-cli --x --y --covariate NAME=VALUE
// reads it: from the raw scores of named columns (`columns`: the two tests, then the
// covariates, as a named list) or from a summary file's text (`summary`, with `n`). The case's
// covariate values are given as talvane-cli's NAME=VALUE, each value's text as an entry's.
// [[Rcpp::export(.covariate_analysis)]]
Rcpp::List CovariateAnalysis(SEXP caseX, SEXP caseY, std::vector<std::string> covariateNames,
                             Rcpp::List covariateValues, SEXP columns, SEXP summary, SEXP n, std::string xName,
                             std::string yName, std::string prior, bool priorNamed,
                             std::string limits, bool deficits, std::string worseX,
                             std::string worseY, bool plot) {
    return Guarded([&]() {
        std::vector<std::string> covariates;
        for (std::size_t i = 0; i < covariateNames.size(); ++i)
            covariates.push_back(covariateNames[i] + "=" + EntryText(covariateValues[i]));
        const NamedRequest named{xName, yName, covariates, EntryText(caseX), EntryText(caseY)};
        if (const std::optional<std::string> conflict = NamesConflict(named))
            throw ProgramError(*conflict);
        const Prior chosenPrior = PriorOf(prior);
        NamedAnalysisReading reading;
        std::optional<ControlScores> controls;
        std::vector<double> least, most;
        if (!Rf_isNull(columns)) {
            const ScoreTableReading table = ParseScoreTable(
                NamedScoresFile(Rcpp::List(columns)), kScoresName, ColumnsOf(named).names);
            reading = ReadNamedColumnsAnalysis(table, kScoresName, named, chosenPrior);
            if (table.table) {
                const ControlSummary& s = table.table->summary;
                controls = ControlScores{s.n,
                                         s.variables[0].mean,
                                         s.variables[0].sd,
                                         s.variables[1].mean,
                                         s.variables[1].sd,
                                         s.correlations[0][1]};
            }
        } else {
            reading = ReadNamedAnalysis(SummaryOf(summary, n), "the summary statistics", named,
                                        chosenPrior,
                                        {"the summary statistics", {}, {}});
        }
        if (reading.problem)
            throw ProgramError(*reading.problem);
        if (reading.caseRefusal)
            Refuse(*reading.caseRefusal);
        NamedControlsAnalysis prepared = *reading.analysis;
        if (chosenPrior == Prior::Calibrated && prepared.n < 4)
            throw ProgramError(CalibratedPriorSampleMessage);

        const TestKind kind = TestKind::Standardized;
        AnalysisTrace trace;
        trace.keepDraws = plot;
        trace.keepStatistics = plot;
        const AnalysisResult result = RunConditionedAnalysis(
            prepared.inputs, prepared.n, prepared.precision, kind, &trace, 0, chosenPrior);
        FurtherTestsRequest further;
        further.deficits = deficits;
        further.directionX = DirectionOf(worseX);
        further.directionY = DirectionOf(worseY);
        further.conditioned = !prepared.conditionedOn.empty();
        FurtherTestsResult furtherResult;
        if (further.Any())
            furtherResult = RunFurtherTests(prepared.inputs, prepared.n, prepared.precision, kind,
                                            result, further);
        prepared.extras.effectSize = true;
        if (priorNamed)
            prepared.extras.prior = chosenPrior;
        if (further.Any())
            prepared.extras.closingLines = FurtherTestsReport(furtherResult, further, '.');
        std::vector<std::string> report;
        AppendReport(report, result, kind, LimitsOf(limits), ProgramTitle, NotesCaption, {},
                     prepared.inputLines, '.', prepared.extras);

        Fields fields = AnalysisResultFields(result, trace.drawSum, StartSeed1, StartSeed2);
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        if (controls)
            fields.push_back({"controls", ControlsValue(*controls)});
        if (priorNamed)
            fields.push_back({"prior", PriorValue(chosenPrior)});
        if (!prepared.conditionedOn.empty()) {
            fields.push_back({"conditioned_on", ConditionedOnValue(prepared.conditionedOn)});
            fields.push_back({"covariate_outside_range",
                              prepared.outsideRange ? FieldValue::OfBool(*prepared.outsideRange)
                                                    : FieldValue::OfNull()});
        }
        for (Field& field : FurtherTestsFields(furtherResult, further))
            fields.push_back(std::move(field));

        // The Bayesian tests for a deficit's blocks, as --deficits prints them.
        Rcpp::List blocks;
        if (deficits) {
            const std::string zName = further.conditioned ? "Z-CCC" : "Z-CC";
            blocks.push_back(Lines(BayesianDeficitReport(*furtherResult.bayesianX, "X", zName,
                                                         '.')),
                             "bayesian_x");
            blocks.push_back(Lines(BayesianDeficitReport(*furtherResult.bayesianY, "Y", zName,
                                                         '.')),
                             "bayesian_y");
        }
        Rcpp::List out = Result(fields, report, blocks);
        if (plot) {
            PlotData data = MakePlotData(result, trace.statistics, trace.draws, kind,
                                         LimitsOf(limits), prepared.inputLines, '.');
            NameCovariates(data, prepared.covariateNames);
            out.push_back(PlotList(data), "plot");
        }
        return out;
    });
}

// The abnormality of the case's profile on the tests `tests`, as talvane-cli profile reads it:
// from the raw scores of named columns (`columns`, a named list) or from a summary file's text
// (`summary`, with `n`). The case's scores are given as talvane-cli's --case NAME=VALUE, each
// value's text as an entry's.
// [[Rcpp::export(.profile_test)]]
Rcpp::List ProfileTest(std::vector<std::string> tests, Rcpp::List scores, SEXP columns,
                       SEXP summary, SEXP n) {
    return Guarded([&]() {
        if (const std::optional<std::string> problem = ProfileTestsProblem(tests))
            throw ProgramError(*problem);
        std::vector<std::string> cases;
        for (std::size_t i = 0; i < tests.size(); ++i)
            cases.push_back(tests[i] + "=" + EntryText(scores[i]));
        ControlSummary controls;
        std::string source;
        if (!Rf_isNull(columns)) {
            const ScoreTableReading table =
                ParseScoreTable(NamedScoresFile(Rcpp::List(columns)), kScoresName, tests);
            if (!table.table)
                throw ProgramError(ScoreTableRefusal(
                    table, tests, std::vector<std::string>(tests.size(), "--tests"), kScoresName));
            controls = table.table->summary;
            source = kScoresName;
        } else {
            controls = SummaryOf(summary, n);
            source = "the summary statistics";
        }
        const ProfileReading reading = ReadProfile(controls, "the summary statistics", tests, cases);
        if (!reading.result)
            throw ProgramError(*reading.problem);
        std::vector<std::string> report;
        AppendProfileReport(report, *reading.result, source, tests, reading.scores);
        Fields fields = ProfileValue(*reading.result, tests).fields;
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        return Result(fields, report);
    });
}

// The power of talvane-cli power's test `test` at each control sample size, as talvane-cli
// power plans, computes and writes it: `entries` are the eight inputs in worksheet order (NULL
// for one not given), `sizes` --n's text (FIRST:LAST:STEP) or each of several increasing
// sizes, read as --n, `choices` the texts of --alpha, --target-power (NULL when not
// given), --step, --studies, --iterations and --seed, with which of the last three were given.
// A simulated test runs its studies on `jobs` threads (0: every usable CPU) and stops between
// studies when R is interrupted.
// [[Rcpp::export(.power_curve)]]
Rcpp::List PowerStudy(std::string test, Rcpp::List entries, Rcpp::List sizes,
                      Rcpp::List choices, bool twoTailed, bool higherIsWorse, bool studiesGiven,
                      bool iterationsGiven, bool seedGiven, int jobs) {
    return Guarded([&]() {
        PowerRequest request;
        request.choices.test = test;
        request.choices.alpha = EntryText(choices["alpha"]);
        if (!Rf_isNull(choices["target_power"]))
            request.choices.targetPower = EntryText(choices["target_power"]);
        request.choices.step = EntryText(choices["step"]);
        request.choices.studies = EntryText(choices["studies"]);
        request.choices.iterations = EntryText(choices["iterations"]);
        request.choices.seed = EntryText(choices["seed"]);
        request.choices.twoTailed = twoTailed;
        request.choices.higherIsWorse = higherIsWorse;
        request.studiesGiven = studiesGiven;
        request.iterationsGiven = iterationsGiven;
        request.seedGiven = seedGiven;
        for (std::size_t i = 0; i < 8; ++i) {
            if (!Rf_isNull(entries[i]))
                request.inputs[i] = EntryText(entries[i]);
        }
        // Several sizes are planned one by one, each refused as talvane-cli refuses it as --n,
        // and the first size's plan is kept with them all.
        std::optional<PowerPlan> plan;
        for (R_xlen_t i = 0; i < sizes.size(); ++i) {
            request.inputs[5] = EntryText(sizes[i]);
            PowerPlanReading reading = PlanPower(request);
            if (reading.inputRefusal)
                Refuse(*reading.inputRefusal);
            if (reading.problem)
                throw ProgramError(*reading.problem);
            if (!plan)
                plan = std::move(*reading.plan);
            else
                plan->sizes.push_back(reading.plan->sizes.front());
        }

        std::vector<PowerPoint> points;
        if (plan->test->closedForm) {
            try {
                points = ClosedFormPoints(*plan);
            } catch (const AnalysisError& e) {
                throw ProgramError(e.what());
            }
        } else {
            // R's interrupt is looked at on this thread between its studies: an interrupt stops
            // the other threads' studies too, and is raised in R once every thread has ended.
            std::atomic<bool> stop{false};
            const auto progress = InterruptWatch(stop);
            const int threads = jobs > 0 ? jobs : UsableCpuCount();
            for (std::size_t i = 0; i < plan->sizes.size(); ++i) {
                const PowerSimulation s = SimulationAt(*plan, i);
                const PowerSimulator simulator(s);
                const std::optional<PowerCounts> counts =
                    SimulatePower(simulator, plan->studies, threads, 0, 1, &stop, progress);
                if (!counts)
                    throw Rcpp::internal::InterruptedException();
                points.push_back(SimulatedPoint(s.n, *counts));
            }
        }
        const std::string table = PowerOutput(*plan, points, PowerFormat::Table);
        std::vector<std::string> report;
        std::size_t from = 0;
        for (std::size_t end; (end = table.find('\n', from)) != std::string::npos; from = end + 1)
            report.push_back(table.substr(from, end - from));

        const std::size_t count = points.size();
        Rcpp::IntegerVector n(count), studies(count), significant(count), failed(count);
        Rcpp::NumericVector power(count), standardError(count), lower(count), upper(count);
        for (std::size_t i = 0; i < count; ++i) {
            const PowerPoint& p = points[i];
            n[i] = p.n;
            power[i] = p.power;
            studies[i] = static_cast<int>(p.counts.studies);
            significant[i] = static_cast<int>(p.counts.significant);
            failed[i] = static_cast<int>(p.counts.failed);
            standardError[i] = p.estimate.standardError;
            lower[i] = p.estimate.lower;
            upper[i] = p.estimate.upper;
        }
        const bool simulated = !plan->test->closedForm;
        Rcpp::List columns = Rcpp::List::create(Rcpp::Named("n") = n,
                                                Rcpp::Named("power") = power);
        if (simulated) {
            columns.push_back(studies, "studies");
            columns.push_back(significant, "significant");
            columns.push_back(failed, "failed");
            columns.push_back(standardError, "standard_error");
            columns.push_back(lower, "lower");
            columns.push_back(upper, "upper");
        }
        return Rcpp::List::create(Rcpp::Named("test") = std::string(plan->test->name),
                                  Rcpp::Named("title") = PowerCurveOf(*plan, points).title,
                                  Rcpp::Named("simulated") = simulated,
                                  Rcpp::Named("points") = columns,
                                  Rcpp::Named("report") = Lines(report));
    });
}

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
