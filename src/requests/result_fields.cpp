/*
 * Describes analysis results as a small tree of typed values and turns that tree into JSON text.
 * Each of FieldValue's factory functions sets the kind and the one member that kind reads.
 * FieldJson switches on the kind, recursing through arrays and objects, and FieldTexts pairs each
 * field's name with its JSON for JsonObjectLine. The remaining functions map each result type to
 * its named fields, writing interval limits as null and adding an interval_note when the result's
 * note is not empty; FurtherTestsFields includes only the sections the request asks for.
 */
#include "requests/result_fields.h"

#include <sstream>

#include "files/json_text.h"

namespace talvane {

FieldValue FieldValue::OfNull() {
    return {};
}

// The factory sets the kind together with its one payload member; FieldJson reads only the member
// that matches the kind, so the others stay at their defaults.
FieldValue FieldValue::OfBool(bool value) {
    FieldValue v;
    v.kind = Kind::Bool;
    v.boolean = value;
    return v;
}

FieldValue FieldValue::OfInteger(std::int64_t value) {
    FieldValue v;
    v.kind = Kind::Integer;
    v.integer = value;
    return v;
}

FieldValue FieldValue::OfDouble(double value) {
    FieldValue v;
    v.kind = Kind::Double;
    v.real = value;
    return v;
}

FieldValue FieldValue::OfExtended(ExtendedReal value) {
    FieldValue v;
    v.kind = Kind::Extended;
    v.extended = value;
    return v;
}

FieldValue FieldValue::OfString(std::string value) {
    FieldValue v;
    v.kind = Kind::String;
    v.text = std::move(value);
    return v;
}

FieldValue FieldValue::OfArray(std::vector<FieldValue> values) {
    FieldValue v;
    v.kind = Kind::Array;
    v.items = std::move(values);
    return v;
}

// Wraps each string as a String value, so the array is written as JSON strings in the given order;
// an empty list gives [].
FieldValue FieldValue::OfStrings(const std::vector<std::string>& values) {
    std::vector<FieldValue> items;
    for (const std::string& value : values)
        items.push_back(OfString(value));
    return OfArray(std::move(items));
}

FieldValue FieldValue::OfObject(std::vector<Field> fields) {
    FieldValue v;
    v.kind = Kind::Object;
    v.fields = std::move(fields);
    return v;
}

// Scalars go through the json_text.h formatters; arrays and objects recurse, so a nested value is
// written depth first in its stored order.
std::string FieldJson(const FieldValue& value) {
    switch (value.kind) {
        case FieldValue::Kind::Null:
            return "null";
        case FieldValue::Kind::Bool:
            return value.boolean ? "true" : "false";
        case FieldValue::Kind::Integer:
            return std::to_string(value.integer);
        case FieldValue::Kind::Double:
            return DoubleText(value.real);
        case FieldValue::Kind::Extended:
            return ExtendedText(value.extended);
        case FieldValue::Kind::String:
            return JsonString(value.text);
        case FieldValue::Kind::Array: {
            // Items are separated by a comma and a space, with nothing before the first: three
            // integers give [1, 2, 3], and an empty array gives [].
            std::string json = "[";
            for (std::size_t i = 0; i < value.items.size(); ++i)
                json += (i == 0 ? "" : ", ") + FieldJson(value.items[i]);
            return json + "]";
        }
        case FieldValue::Kind::Object: {
            // Reuses the object-line writer for nested objects; the last character of its text is
            // dropped as the line break, so the object can sit inside another value.
            std::string json = JsonObjectLine(FieldTexts(value.fields));
            json.pop_back();  // the object's line break
            return json;
        }
    }
    // Reached only for a kind outside the enumeration, since every listed case returns.
    return "null";
}

// The order of the fields is kept, so JSON keys come out exactly as each builder lists them;
// reserving makes one allocation for the pairs.
std::vector<std::pair<std::string, std::string>> FieldTexts(const Fields& fields) {
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(fields.size());
    for (const Field& field : fields)
        texts.emplace_back(field.name, FieldJson(field.value));
    return texts;
}

namespace {

using V = FieldValue;

// An interval's limit: null when the interval could not be computed (`note` says why).
V Limit(double value, const std::string& note) {
    // Any non-empty note nulls the limit whatever the number holds, so a reader sees null instead
    // of that number.
    return note.empty() ? V::OfDouble(value) : V::OfNull();
}

// After the intervals, the note saying why they are null, when they are.
void AddIntervalNote(Fields& fields, const std::string& note) {
    // Each caller adds the note last, after the limits it explains, and nothing is added when the
    // note is empty.
    if (!note.empty())
        fields.push_back({"interval_note", V::OfString(note)});
}

std::string FamilyName(TestFamily family) {
    return family == TestFamily::Frequentist ? "frequentist" : "bayesian";
}

}  // namespace

// Names the shared analysis result's fields in a fixed order; the point estimate, p value and draw
// sum keep extended precision, and iterations is the constant IterationCount, not a parameter.
Fields AnalysisResultFields(const AnalysisResult& r, ExtendedReal drawSum, std::int32_t seed1,
                            std::int32_t seed2) {
    return {{"z_score_x", V::OfDouble(r.ZScoreX)},
            {"z_score_y", V::OfDouble(r.ZScoreY)},
            {"point_estimate", V::OfExtended(r.PointEstimate)},
            {"p_value", V::OfExtended(r.PValue)},
            {"folded", V::OfBool(r.Folded)},
            {"lower_limit", V::OfDouble(r.LowerLimit)},
            {"upper_limit", V::OfDouble(r.UpperLimit)},
            {"lower_limit_one_sided", V::OfDouble(r.LowerLimitOneSided)},
            {"upper_limit_one_sided", V::OfDouble(r.UpperLimitOneSided)},
            {"z_dcc", V::OfDouble(r.ZDcc)},
            {"z_dcc_lower", V::OfDouble(r.ZDccLower)},
            {"z_dcc_upper", V::OfDouble(r.ZDccUpper)},
            {"z_dcc_lower_one_sided", V::OfDouble(r.ZDccLowerOneSided)},
            {"z_dcc_upper_one_sided", V::OfDouble(r.ZDccUpperOneSided)},
            {"draw_sum", V::OfExtended(drawSum)},
            {"iterations", V::OfInteger(IterationCount)},
            {"seeds", V::OfArray({V::OfInteger(seed1), V::OfInteger(seed2)})}};
}

// The sample size is the only integer here; the means, sds and correlation are written as doubles.
FieldValue ControlsValue(const ControlScores& c) {
    return V::OfObject({{"n", V::OfInteger(c.SampleSize)},
                        {"mean_x", V::OfDouble(c.MeanX)},
                        {"sd_x", V::OfDouble(c.SdX)},
                        {"mean_y", V::OfDouble(c.MeanY)},
                        {"sd_y", V::OfDouble(c.SdY)},
                        {"correlation", V::OfDouble(c.Correlation)}});
}

// Uses the Prior's stream output as its name, so the JSON text is whatever operator<< writes for
// that prior.
FieldValue PriorValue(Prior prior) {
    std::ostringstream name;
    name << prior;
    return V::OfString(name.str());
}

// Each covariate becomes an object with its name, the case's value, the mean and the sd; with no
// covariates the value is an empty array.
FieldValue ConditionedOnValue(const std::vector<ConditionedOn>& covariates) {
    std::vector<FieldValue> items;
    for (const ConditionedOn& covariate : covariates)
        items.push_back(V::OfObject({{"name", V::OfString(covariate.name)},
                                     {"case", V::OfDouble(covariate.caseValue)},
                                     {"mean", V::OfDouble(covariate.mean)},
                                     {"sd", V::OfDouble(covariate.sd)}}));
    return V::OfArray(std::move(items));
}

Fields FrequentistDeficitFields(const FrequentistDeficitResult& r) {
    // The one note decides all four limits: when it is set, both the percent-below and the z_cc
    // intervals are null and the note follows them.
    const std::string& note = r.IntervalNote;
    Fields fields = {{"t", V::OfDouble(r.T)},
                     {"df", V::OfInteger(r.DegreesOfFreedom)},
                     {"p_one_tailed", V::OfDouble(r.POneTailed)},
                     {"p_two_tailed", V::OfDouble(r.PTwoTailed)},
                     {"percent_below", V::OfDouble(r.PercentBelow)},
                     {"percent_below_lower", Limit(r.PercentBelowLower, note)},
                     {"percent_below_upper", Limit(r.PercentBelowUpper, note)},
                     {"z_cc", V::OfDouble(r.ZCc)},
                     {"z_cc_lower", Limit(r.ZCcLower, note)},
                     {"z_cc_upper", Limit(r.ZCcUpper, note)}};
    AddIntervalNote(fields, note);
    return fields;
}

// No note is read here, so every limit, one-sided ones included, is written as a number.
Fields BayesianDeficitFields(const BayesianDeficitResult& r) {
    return {{"p_one_tailed", V::OfExtended(r.POneTailed)},
            {"percent_below", V::OfExtended(r.PercentBelow)},
            {"percent_below_lower", V::OfDouble(r.PercentBelowLower)},
            {"percent_below_upper", V::OfDouble(r.PercentBelowUpper)},
            {"percent_below_lower_one_sided", V::OfDouble(r.PercentBelowLowerOneSided)},
            {"percent_below_upper_one_sided", V::OfDouble(r.PercentBelowUpperOneSided)},
            {"z_cc", V::OfDouble(r.ZCc)},
            {"z_cc_lower", V::OfDouble(r.ZCcLower)},
            {"z_cc_upper", V::OfDouble(r.ZCcUpper)},
            {"z_cc_lower_one_sided", V::OfDouble(r.ZCcLowerOneSided)},
            {"z_cc_upper_one_sided", V::OfDouble(r.ZCcUpperOneSided)}};
}

Fields RevisedStandardizedFields(const RevisedStandardizedDifferenceResult& r) {
    return {{"statistic", V::OfDouble(r.Statistic)},
            {"df", V::OfInteger(r.DegreesOfFreedom)},
            {"p_two_tailed", V::OfDouble(r.PTwoTailed)},
            {"percent_more_extreme", V::OfDouble(r.PercentMoreExtreme)}};
}

Fields UnstandardizedDifferenceFields(const UnstandardizedDifferenceResult& u) {
    const std::string& note = u.IntervalNote;
    Fields fields = {{"t", V::OfDouble(u.T)},
                     {"df", V::OfInteger(u.DegreesOfFreedom)},
                     {"p_two_tailed", V::OfDouble(u.PTwoTailed)},
                     {"percent_below", V::OfDouble(u.PercentBelow)},
                     {"percent_below_lower", Limit(u.PercentBelowLower, note)},
                     {"percent_below_upper", Limit(u.PercentBelowUpper, note)},
                     {"z_dcc", V::OfDouble(u.ZDcc)},
                     {"z_dcc_lower", Limit(u.ZDccLower, note)},
                     {"z_dcc_upper", Limit(u.ZDccUpper, note)}};
    AddIntervalNote(fields, note);
    return fields;
}

Fields DissociationFields(const DissociationSummary& s, const DissociationPValues& p,
                          TestFamily family) {
    // The family is written as frequentist or bayesian; any family other than Frequentist counts
    // as bayesian.
    return {{"tests", V::OfString(FamilyName(family))},
            {"pattern", V::OfString(std::string(DissociationPatternCode(s.Pattern)))},
            {"deficit_x", V::OfBool(s.DeficitX)},
            {"deficit_y", V::OfBool(s.DeficitY)},
            {"difference_significant", V::OfBool(s.DifferenceSignificant)},
            {"p_deficit_x", V::OfExtended(p.DeficitX)},
            {"p_deficit_y", V::OfExtended(p.DeficitY)},
            {"p_difference", V::OfExtended(p.Difference)},
            {"summary", V::OfStrings(s.Lines)}};
}

std::string WorseName(DeficitDirection direction) {
    return direction == DeficitDirection::HigherIsWorse ? "higher" : "lower";
}

Fields FurtherTestsFields(const FurtherTestsResult& result, const FurtherTestsRequest& request) {
    Fields fields;
    // Each requested section dereferences its optional results, so the result must hold them
    // whenever the matching request flag is set.
    if (request.deficits) {
        // The lambda puts one test's direction and both families' results together, so x and y are
        // built alike.
        const auto test = [](const FrequentistDeficitResult& f, const BayesianDeficitResult& b,
                             DeficitDirection direction) {
            return V::OfObject({{"worse", V::OfString(WorseName(direction))},
                                {"frequentist", V::OfObject(FrequentistDeficitFields(f))},
                                {"bayesian", V::OfObject(BayesianDeficitFields(b))}});
        };
        fields.push_back(
            {"deficits",
             V::OfObject({{"x", test(*result.frequentistX, *result.bayesianX, request.directionX)},
                          {"y", test(*result.frequentistY, *result.bayesianY,
                                     request.directionY)}})});
    }
    if (request.frequentist) {
        fields.push_back(
            {"frequentist",
             V::OfObject(
                 {{"revised_standardized", V::OfObject(RevisedStandardizedFields(*result.revised))},
                  {"unstandardized",
                   V::OfObject(UnstandardizedDifferenceFields(*result.unstandardized))}})});
    }
    if (request.dissociation) {
        fields.push_back({"dissociation",
                          V::OfObject(DissociationFields(*result.dissociation,
                                                         *result.dissociationP,
                                                         request.dissociationTests))});
    }
    return fields;
}

// The z scores are keyed by test name in the order of `tests`, so `r.z` needs at least as many
// entries as `tests`.
FieldValue ProfileValue(const ProfileResult& r, std::span<const std::string> tests) {
    Fields zs;
    for (std::size_t i = 0; i < tests.size(); ++i)
        zs.push_back({tests[i], V::OfDouble(r.z[i])});
    // The median and limits become percentages, 0.25 giving 25, and all three become null when the
    // result's interval note is set.
    const auto estimate = [&r](const ProfileEstimate& e) {
        return Limit(100.0 * e.proportion, r.intervalNote);
    };
    Fields fields = {{"tests", V::OfInteger(r.tests)},
                     {"n", V::OfInteger(r.n)},
                     {"z", V::OfObject(std::move(zs))},
                     {"mahalanobis_squared", V::OfDouble(r.distance)},
                     {"hotelling_t2", V::OfDouble(r.hotellingT2)},
                     {"hotelling_f", V::OfDouble(r.hotellingF)},
                     {"hotelling_percent", V::OfDouble(100.0 * r.hotellingP)},
                     {"chi_square", V::OfDouble(r.chiSquare)},
                     {"chi_square_percent", V::OfDouble(100.0 * r.chiSquareP)},
                     {"f0", V::OfDouble(r.f0)},
                     {"median_percent", estimate(r.median)},
                     {"median_at_bound", V::OfBool(r.median.atBound)},
                     {"lower_percent", estimate(r.lower)},
                     {"upper_percent", estimate(r.upper)}};
    AddIntervalNote(fields, r.intervalNote);
    return V::OfObject(std::move(fields));
}

}  // namespace talvane
