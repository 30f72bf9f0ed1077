#pragma once
// The R package's calls into Talvane's core. Every input reaches the core as talvane-cli's
// would: a summary statistic or a case's score as the text a user would type (the shortest
// decimal text that reads back to the R double), read by the worksheet's reader with its
// checks; raw scores as the lines of a file of raw scores. Every result leaves as the core's
// named fields (requests/result_fields.h), with the report's lines. A refusal or a failed
// analysis raises an R error with the program's message; no C++ exception reaches R.
//
// What the glue's sources share: the program's errors, the texts R's values reach the core's
// readers as, the reading of an analysis's inputs, the result list, and the guard every call
// into the core runs in.

#include <Rcpp.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/covariates.h"
#include "analysis/deficit_tests.h"
#include "analysis/dissociation.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "files/control_scores.h"
#include "files/json_text.h"
#include "requests/result_fields.h"
#include "validation/messages.h"
#include "validation/refusal.h"

namespace talvane::r {

// A refusal or a failed analysis, with the message the program gives.
class ProgramError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A refused entry's warning, each '\r' as a line break, as talvane-cli prints it.
[[noreturn]] void Refuse(const Refusal& refusal);

// The text of a number for the worksheet's reader: the shortest fixed-point text that reads
// back to it (what a user would type for it), NA as an empty entry, and a value that is not a
// number as R writes it, which the reader refuses.
std::string NumberText(double v);

// An entry's text: a string as it is (NA as an empty entry), a number as NumberText gives it.
std::string EntryText(SEXP value);

// How the report and the messages name raw scores given in R.
constexpr const char* kScoresName = "the controls' scores";

// The choices' names as the R functions pass them.
TestKind KindOf(const std::string& name);
Prior PriorOf(const std::string& name);
LimitsKind LimitsOf(const std::string& name);
DeficitDirection DirectionOf(const std::string& name);
TestFamily FamilyOf(const std::string& name);

// ---------------------------------------------------------------------------------------------
// The inputs.

// The lines of a file of raw scores holding `columns`, one control a line.
std::string ScoresFile(const std::vector<Rcpp::NumericVector>& columns);

// A file of raw scores on named columns holding `columns` (a named list of numeric vectors):
// the names' line, then one control a line.
std::string NamedScoresFile(const Rcpp::List& columns);

// The summary statistics of named variables from a summary file's text, with the sample's size
// `n` read and checked as the worksheet's entry is.
ControlSummary SummaryOf(SEXP summary, SEXP n);

struct Request {
    AnalysisInputs inputs;
    std::int32_t n = 0;
    std::vector<InputEntry> inputLines;
    std::optional<ControlScores> controls;
    ReportExtras extras;
};

// The inputs of an analysis of two tests: the eight entries (mean_x, sd_x, mean_y, sd_y, r, n,
// case_x, case_y) read as the worksheet reads them or, when `controlsX` is not NULL, the
// controls' raw scores on X and Y read as talvane-cli --controls reads a file of them, with the
// case's entries (the seventh and the eighth).
Request ReadRequest(const Rcpp::List& entries, SEXP controlsX, SEXP controlsY);

// One test's inputs for a test for a deficit: the mean, the standard deviation and n (from the
// entries, or the raw scores of one column), and the case's score.
struct SingleRequest {
    SingleTestInputs inputs;
    std::int32_t n = 0;
};

// The inputs of a test for a deficit: the entries mean, sd and n (1, 2 and 6 of the eight) or,
// when `controls` is not NULL, the raw scores of one column; and the case's entry (the seventh).
SingleRequest ReadSingleRequest(const Rcpp::List& entries, SEXP controls);

// ---------------------------------------------------------------------------------------------
// The results.

// A report's lines as a character vector.
Rcpp::CharacterVector Lines(const std::vector<std::string>& lines);

// The result list: the fields, the exact texts of their extended values, and report lines.
Rcpp::List Result(const Fields& fields, const std::vector<std::string>& report,
                  Rcpp::List blocks = Rcpp::List());

// A progress callback for work shared out to threads (analysis/run_each.h), called on the
// thread that runs R: it raises `stop` when R has been interrupted, so that no further piece
// starts. The caller raises the interrupt in R once every thread has ended.
std::function<void(std::int64_t)> InterruptWatch(std::atomic<bool>& stop);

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

}  // namespace talvane::r
