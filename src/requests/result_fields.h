#pragma once
// The named fields of an analysis's results, as every output carries them: talvane-cli's JSON
// (and, from the same names, the batch's) and the R package's result objects. Each value keeps
// its type (an extended value stays extended), so that each output writes it its own way; the
// JSON text of a field is FieldJson's.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/further_tests.h"
#include "analysis/profile.h"
#include "extended/extended_real.h"
#include "files/control_scores.h"
#include "requests/named_controls.h"

namespace talvane {

struct Field;

// A field's value: null, a truth value, a whole number, a double, an extended value, a string,
// an array of values or an object of fields.
struct FieldValue {
    enum class Kind { Null, Bool, Integer, Double, Extended, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    double real = 0;
    ExtendedReal extended = 0;
    std::string text;
    std::vector<FieldValue> items;  // an array's
    std::vector<Field> fields;      // an object's

    static FieldValue OfNull();
    static FieldValue OfBool(bool value);
    static FieldValue OfInteger(std::int64_t value);
    static FieldValue OfDouble(double value);
    static FieldValue OfExtended(ExtendedReal value);
    static FieldValue OfString(std::string value);
    static FieldValue OfArray(std::vector<FieldValue> values);
    static FieldValue OfStrings(const std::vector<std::string>& values);
    static FieldValue OfObject(std::vector<Field> fields);
};

struct Field {
    std::string name;
    FieldValue value;
};

using Fields = std::vector<Field>;

// The JSON text of a value on one line: doubles with 17 significant digits and extended values
// with 21 (DoubleText, ExtendedText; a value that is not finite raises NonFiniteNumberError),
// an array as [a, b], an object as {"name": value, "other": value}.
std::string FieldJson(const FieldValue& value);

// Each field's name with its JSON text, in order.
std::vector<std::pair<std::string, std::string>> FieldTexts(const Fields& fields);

// The results of the Bayesian difference test: z_score_x to z_dcc_upper_one_sided, draw_sum,
// iterations and seeds.
Fields AnalysisResultFields(const AnalysisResult& result, ExtendedReal drawSum,
                            std::int32_t seed1, std::int32_t seed2);

// The control sample's statistics from raw scores: the JSON's "controls" object.
FieldValue ControlsValue(const ControlScores& controls);

// The prior's name: "standard" or "calibrated".
FieldValue PriorValue(Prior prior);

// The covariates an analysis was conditioned on: the JSON's conditioned_on array.
FieldValue ConditionedOnValue(const std::vector<ConditionedOn>& covariates);

// One test's tests for a deficit, and the frequentist difference tests, as the further tests'
// objects hold them: an interval that could not be computed is null, with interval_note after.
Fields FrequentistDeficitFields(const FrequentistDeficitResult& result);
Fields BayesianDeficitFields(const BayesianDeficitResult& result);
Fields RevisedStandardizedFields(const RevisedStandardizedDifferenceResult& result);
Fields UnstandardizedDifferenceFields(const UnstandardizedDifferenceResult& result);
// The dissociation summary by the tests of `family`.
Fields DissociationFields(const DissociationSummary& summary, const DissociationPValues& p,
                          TestFamily family);

// "lower" or "higher": which scores are worse.
std::string WorseName(DeficitDirection direction);

// The further tests that `request` asked for: "deficits" (x and y, each with "worse",
// "frequentist" and "bayesian"), "frequentist" ("revised_standardized" and "unstandardized")
// and "dissociation".
Fields FurtherTestsFields(const FurtherTestsResult& result, const FurtherTestsRequest& request);

// The abnormality of a profile on `tests` (their names, in the order of its z scores): the
// JSON's "profile" object. The median estimate and its interval are null when they could not
// be computed, with interval_note after them.
FieldValue ProfileValue(const ProfileResult& result, std::span<const std::string> tests);

}  // namespace talvane
