#include "cli/further_tests_output.h"

#include "cli/json_output.h"
#include "files/result_fields.h"

namespace talvane::cli {

namespace {

// An interval's limit in a CSV cell: empty when the interval could not be computed (`note`
// says why).
std::string LimitCell(double value, const std::string& note) {
    return note.empty() ? DoubleText(value) : "";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> FurtherTestsJson(
    const FurtherTestsResult& result, const FurtherTestsRequest& request) {
    return FieldTexts(FurtherTestsFields(result, request));
}

std::vector<std::string> FurtherTestsColumns(const FurtherTestsRequest& request) {
    std::vector<std::string> columns;
    if (request.deficits) {
        for (const char* test : {"x", "y"}) {
            for (const char* name :
                 {"t", "p_one_tailed", "percent_below", "percent_below_lower",
                  "percent_below_upper", "z_cc", "z_cc_lower", "z_cc_upper", "bayes_p_one_tailed",
                  "bayes_percent_below", "bayes_percent_below_lower", "bayes_percent_below_upper",
                  "bayes_z_cc_lower", "bayes_z_cc_upper"})
                columns.push_back(std::string(test) + "_" + name);
        }
    }
    if (request.frequentist) {
        for (const char* name :
             {"rsdt_statistic", "rsdt_p", "rsdt_percent_more_extreme", "udt_t", "udt_p",
              "udt_percent_below", "udt_percent_below_lower", "udt_percent_below_upper"})
            columns.emplace_back(name);
    }
    if (request.dissociation)
        columns.emplace_back("dissociation");
    return columns;
}

std::vector<std::string> FurtherTestsCells(const FurtherTestsResult& result,
                                           const FurtherTestsRequest& request) {
    std::vector<std::string> cells;
    if (request.deficits) {
        const auto test = [&cells](const FrequentistDeficitResult& f,
                                   const BayesianDeficitResult& b) {
            const std::string& note = f.IntervalNote;
            for (const std::string& cell :
                 {DoubleText(f.T), DoubleText(f.POneTailed), DoubleText(f.PercentBelow),
                  LimitCell(f.PercentBelowLower, note), LimitCell(f.PercentBelowUpper, note),
                  DoubleText(f.ZCc), LimitCell(f.ZCcLower, note), LimitCell(f.ZCcUpper, note)})
                cells.push_back(cell);
            cells.push_back(ExtendedText(b.POneTailed));
            cells.push_back(ExtendedText(b.PercentBelow));
            for (const double value :
                 {b.PercentBelowLower, b.PercentBelowUpper, b.ZCcLower, b.ZCcUpper})
                cells.push_back(DoubleText(value));
        };
        test(*result.frequentistX, *result.bayesianX);
        test(*result.frequentistY, *result.bayesianY);
    }
    if (request.frequentist) {
        const RevisedStandardizedDifferenceResult& r = *result.revised;
        const UnstandardizedDifferenceResult& u = *result.unstandardized;
        for (const double value :
             {r.Statistic, r.PTwoTailed, r.PercentMoreExtreme, u.T, u.PTwoTailed, u.PercentBelow})
            cells.push_back(DoubleText(value));
        cells.push_back(LimitCell(u.PercentBelowLower, u.IntervalNote));
        cells.push_back(LimitCell(u.PercentBelowUpper, u.IntervalNote));
    }
    if (request.dissociation)
        cells.emplace_back(DissociationPatternCode(result.dissociation->Pattern));
    return cells;
}

}  // namespace talvane::cli
