// How many low scores are normal in a battery of tests, which R/battery.R calls.

#include <Rcpp.h>

#include <atomic>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/posterior_simulation.h"
#include "analysis/usable_cpus.h"
#include "requests/battery_request.h"

#include "glue_common.h"

using namespace talvane;
using namespace talvane::r;

namespace {

// An option's text, when the R function was given it.
std::optional<std::string> OptionText(const Rcpp::List& options, const char* name) {
    const SEXP value = options[name];
    if (Rf_isNull(value))
        return std::nullopt;
    return EntryText(value);
}

std::vector<std::string> Names(const Rcpp::CharacterVector& names) {
    std::vector<std::string> out;
    for (R_xlen_t i = 0; i < names.size(); ++i)
        out.emplace_back(names[i]);
    return out;
}

// A number of the JSON output's fields before the rates, as the JSON writes it: its text is the
// double's round-trip text, read back to the same double; null as NA.
double JsonNumber(const BatteryPlan& plan, const std::string& name) {
    for (const auto& [field, text] : plan.jsonFields) {
        if (field != name)
            continue;
        if (text == "null")
            return NA_REAL;
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            throw ProgramError("internal error: the field " + name + " is not a number: " + text);
        return value;
    }
    throw ProgramError("internal error: no field " + name);
}

// The report's lines: the table's text split at its line ends.
std::vector<std::string> ReportLines(const std::string& table) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = table.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(table.substr(from, end - from));
    return lines;
}

// A string field of the JSON output before the rates, without its quotes.
std::string JsonWord(const BatteryPlan& plan, const std::string& name) {
    for (const auto& [field, text] : plan.jsonFields) {
        if (field == name && text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return text.substr(1, text.size() - 2);
    }
    throw ProgramError("internal error: no field " + name);
}

}  // namespace

// The base rates of low scores in a battery, as talvane-cli battery plans, computes and writes
// them: `summary` the summary file's path (NULL without one), `tests` and `higherIsWorse` the
// tests named, `options` the texts of --tests-count, --mean-correlation, the cutoff's options,
// --case-low, --iterations and --seed (each NULL when not given), `cases` the case's scores named
// by test (--case NAME=VALUE each). A Monte Carlo runs on `jobs` threads (0: every usable CPU)
// and stops between blocks of draws when R is interrupted. The fields are the JSON output's
// (`battery`'s), with the same doubles; its nulls are NULL for names and the case, NA for
// numbers.
// [[Rcpp::export(.battery)]]
Rcpp::List BatteryRates(SEXP summary, Rcpp::CharacterVector tests, Rcpp::List options,
                        Rcpp::CharacterVector higherIsWorse, Rcpp::List cases, int jobs) {
    return Guarded([&]() {
        BatteryRequest request;
        if (!Rf_isNull(summary))
            request.summaryFile = EntryText(summary);
        request.tests = Names(tests);
        request.testsCount = OptionText(options, "tests_count");
        request.meanCorrelation = OptionText(options, "mean_correlation");
        request.cutoffPercentile = OptionText(options, "cutoff_percentile");
        request.cutoffZ = OptionText(options, "cutoff_z");
        request.cutoffScore = OptionText(options, "cutoff_score");
        request.scaleMean = OptionText(options, "scale_mean");
        request.scaleSd = OptionText(options, "scale_sd");
        request.higherIsWorse = Names(higherIsWorse);
        if (cases.size() > 0) {
            const Rcpp::CharacterVector names = cases.names();
            for (R_xlen_t i = 0; i < cases.size(); ++i)
                request.cases.push_back(std::string(names[i]) + "=" + EntryText(cases[i]));
        }
        request.caseLow = OptionText(options, "case_low");
        if (const auto iterations = OptionText(options, "iterations")) {
            request.iterations = *iterations;
            request.iterationsGiven = true;
        }
        if (const auto seed = OptionText(options, "seed")) {
            request.seed = *seed;
            request.seedGiven = true;
        }

        const BatteryPlanReading reading = PlanBattery(request);
        if (!reading.plan)
            throw ProgramError(*reading.problem);
        const BatteryPlan& plan = *reading.plan;

        // R's interrupt is looked at on this thread between its blocks of draws: an interrupt
        // stops the other threads' blocks too, and is raised in R once every thread has ended.
        std::atomic<bool> stop{false};
        std::optional<LowScoreRates> rates;
        try {
            rates = ComputeBattery(plan, jobs > 0 ? jobs : UsableCpuCount(), &stop,
                                   InterruptWatch(stop));
        } catch (const AnalysisError& e) {
            throw ProgramError(e.what());
        }
        if (!rates)
            throw Rcpp::internal::InterruptedException();
        const std::vector<std::string> report = ReportLines(BatteryOutput(plan, *rates, false));

        const bool simulated = rates->method == LowScoreMethod::MonteCarlo;
        const std::size_t count = rates->atLeast.size();
        Rcpp::IntegerVector lowScores(count);
        Rcpp::NumericVector percent(count), standardError(count);
        for (std::size_t j = 0; j < count; ++j) {
            lowScores[j] = static_cast<int>(j);
            percent[j] = 100 * rates->atLeast[j];
            standardError[j] = simulated ? 100 * rates->standardErrors[j] : NA_REAL;
        }
        Rcpp::List rateColumns = Rcpp::List::create(Rcpp::Named("low_scores") = lowScores,
                                                    Rcpp::Named("percent_at_least") = percent,
                                                    Rcpp::Named("standard_error") = standardError);
        SEXP caseFields = R_NilValue;
        Rcpp::List caseList;
        if (plan.caseLow) {
            const auto j = static_cast<std::size_t>(*plan.caseLow);
            caseList = Rcpp::List::create(
                Rcpp::Named("low_scores") = *plan.caseLow,
                Rcpp::Named("low_tests") = plan.caseScoresGiven
                                               ? static_cast<SEXP>(Lines(plan.caseLowTests))
                                               : R_NilValue,
                Rcpp::Named("percent_at_least") = percent[j],
                Rcpp::Named("standard_error") = standardError[j]);
            caseFields = caseList;
        }

        Rcpp::List result;
        result.push_back(plan.names.empty() ? R_NilValue : static_cast<SEXP>(Lines(plan.names)),
                         "tests");
        result.push_back(Rcpp::IntegerVector::create(plan.tests), "tests_count");
        result.push_back(JsonNumber(plan, "mean_correlation"), "mean_correlation");
        result.push_back(plan.cutoffZ, "cutoff_z");
        result.push_back(JsonNumber(plan, "cutoff_percentile"), "cutoff_percentile");
        result.push_back(JsonNumber(plan, "cutoff_score"), "cutoff_score");
        result.push_back(JsonNumber(plan, "scale_mean"), "scale_mean");
        result.push_back(JsonNumber(plan, "scale_sd"), "scale_sd");
        result.push_back(100 * plan.tailProportion, "percent_low_each_test");
        result.push_back(Lines(plan.higherIsWorse), "higher_is_worse");
        result.push_back(JsonWord(plan, "method"), "method");
        result.push_back(Rcpp::IntegerVector::create(
                             simulated ? static_cast<int>(plan.simulation.draws) : NA_INTEGER),
                         "draws");
        result.push_back(Rcpp::IntegerVector::create(
                             simulated ? static_cast<int>(plan.simulation.seed) : NA_INTEGER),
                         "seed");
        result.push_back(rateColumns, "rates");
        result.push_back(caseFields, "case");
        result.push_back(Lines(report), "report");
        return result;
    });
}
