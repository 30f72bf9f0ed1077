#include "cli/further_tests_output.h"

#include "cli/json_output.h"

namespace talvane::cli {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// An object's JSON text on one line, without a line break.
std::string Object(const Fields& fields) {
    std::string line = JsonObjectLine(fields);
    line.pop_back();
    return line;
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

// An interval's limit: null when the interval could not be computed (`note` says why).
std::string Limit(double value, const std::string& note) {
    return note.empty() ? DoubleText(value) : "null";
}

// The same for a CSV cell: empty.
std::string LimitCell(double value, const std::string& note) {
    return note.empty() ? DoubleText(value) : "";
}

// After the intervals, the note saying why they are null, when they are.
void AddIntervalNote(Fields& fields, const std::string& note) {
    if (!note.empty())
        fields.emplace_back("interval_note", JsonString(note));
}

Fields FrequentistDeficitFields(const FrequentistDeficitResult& r) {
    const std::string& note = r.IntervalNote;
    Fields fields = {{"t", DoubleText(r.T)},
                     {"df", std::to_string(r.DegreesOfFreedom)},
                     {"p_one_tailed", DoubleText(r.POneTailed)},
                     {"p_two_tailed", DoubleText(r.PTwoTailed)},
                     {"percent_below", DoubleText(r.PercentBelow)},
                     {"percent_below_lower", Limit(r.PercentBelowLower, note)},
                     {"percent_below_upper", Limit(r.PercentBelowUpper, note)},
                     {"z_cc", DoubleText(r.ZCc)},
                     {"z_cc_lower", Limit(r.ZCcLower, note)},
                     {"z_cc_upper", Limit(r.ZCcUpper, note)}};
    AddIntervalNote(fields, note);
    return fields;
}

Fields BayesianDeficitFields(const BayesianDeficitResult& r) {
    return {{"p_one_tailed", ExtendedText(r.POneTailed)},
            {"percent_below", ExtendedText(r.PercentBelow)},
            {"percent_below_lower", DoubleText(r.PercentBelowLower)},
            {"percent_below_upper", DoubleText(r.PercentBelowUpper)},
            {"percent_below_lower_one_sided", DoubleText(r.PercentBelowLowerOneSided)},
            {"percent_below_upper_one_sided", DoubleText(r.PercentBelowUpperOneSided)},
            {"z_cc", DoubleText(r.ZCc)},
            {"z_cc_lower", DoubleText(r.ZCcLower)},
            {"z_cc_upper", DoubleText(r.ZCcUpper)},
            {"z_cc_lower_one_sided", DoubleText(r.ZCcLowerOneSided)},
            {"z_cc_upper_one_sided", DoubleText(r.ZCcUpperOneSided)}};
}

std::string Direction(DeficitDirection direction) {
    return JsonString(direction == DeficitDirection::HigherIsWorse ? "higher" : "lower");
}

std::string FamilyName(TestFamily family) {
    return family == TestFamily::Frequentist ? "frequentist" : "bayesian";
}

}  // namespace

Fields FurtherTestsJson(const FurtherTestsResult& result, const FurtherTestsRequest& request) {
    Fields fields;
    if (request.deficits) {
        const auto test = [&](const FrequentistDeficitResult& f, const BayesianDeficitResult& b,
                              DeficitDirection direction) {
            return Object({{"worse", Direction(direction)},
                           {"frequentist", Object(FrequentistDeficitFields(f))},
                           {"bayesian", Object(BayesianDeficitFields(b))}});
        };
        fields.emplace_back(
            "deficits",
            Object({{"x", test(*result.frequentistX, *result.bayesianX, request.directionX)},
                    {"y", test(*result.frequentistY, *result.bayesianY, request.directionY)}}));
    }
    if (request.frequentist) {
        const RevisedStandardizedDifferenceResult& r = *result.revised;
        const UnstandardizedDifferenceResult& u = *result.unstandardized;
        const std::string& note = u.IntervalNote;
        Fields unstandardized = {{"t", DoubleText(u.T)},
                                 {"df", std::to_string(u.DegreesOfFreedom)},
                                 {"p_two_tailed", DoubleText(u.PTwoTailed)},
                                 {"percent_below", DoubleText(u.PercentBelow)},
                                 {"percent_below_lower", Limit(u.PercentBelowLower, note)},
                                 {"percent_below_upper", Limit(u.PercentBelowUpper, note)},
                                 {"z_dcc", DoubleText(u.ZDcc)},
                                 {"z_dcc_lower", Limit(u.ZDccLower, note)},
                                 {"z_dcc_upper", Limit(u.ZDccUpper, note)}};
        AddIntervalNote(unstandardized, note);
        fields.emplace_back(
            "frequentist",
            Object({{"revised_standardized",
                     Object({{"statistic", DoubleText(r.Statistic)},
                             {"df", std::to_string(r.DegreesOfFreedom)},
                             {"p_two_tailed", DoubleText(r.PTwoTailed)},
                             {"percent_more_extreme", DoubleText(r.PercentMoreExtreme)}})},
                    {"unstandardized", Object(unstandardized)}}));
    }
    if (request.dissociation) {
        const DissociationSummary& s = *result.dissociation;
        const DissociationPValues& p = *result.dissociationP;
        std::string lines = "[";
        for (std::size_t i = 0; i < s.Lines.size(); ++i)
            lines += (i == 0 ? "" : ", ") + JsonString(s.Lines[i]);
        lines += "]";
        fields.emplace_back(
            "dissociation",
            Object({{"tests", JsonString(FamilyName(request.dissociationTests))},
                    {"pattern", JsonString(std::string(DissociationPatternCode(s.Pattern)))},
                    {"deficit_x", Bool(s.DeficitX)},
                    {"deficit_y", Bool(s.DeficitY)},
                    {"difference_significant", Bool(s.DifferenceSignificant)},
                    {"p_deficit_x", ExtendedText(p.DeficitX)},
                    {"p_deficit_y", ExtendedText(p.DeficitY)},
                    {"p_difference", ExtendedText(p.Difference)},
                    {"summary", lines}}));
    }
    return fields;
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
