/*
 * Turns the option texts of a named-variable analysis into a ready NamedControlsAnalysis or a
 * refusal worded for the user. ReadNamedAnalysis and ReadNamedDeficit look up each name in the
 * summary and read each covariate's NAME=VALUE. They then hand the covariates to the Prepare
 * functions, turning an AnalysisError into the problem, and only afterwards read the case's
 * scores. A refused case score is therefore reported apart, as caseRefusal with its 1-based input
 * number. The Columns variants first turn a failed score-table reading into a refusal that names
 * the option asking for the unknown column; otherwise they pass the table's summary, with its
 * least and most scores, as the source.
 */
#include "requests/named_request.h"

#include <algorithm>

#include "analysis/posterior_simulation.h"
#include "files/control_scores.h"
#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane {

// Returns the text before the first '=', as "age" from "age=40"; a text without '=' is returned
// whole.
std::string GivenName(const std::string& given) {
    return given.substr(0, given.find('='));
}

// Returns the text after the first '=', so "age=40" gives "40" and "a=b=c" gives "b=c"; without
// '=', npos + 1 wraps to 0 and the whole text is returned.
std::string GivenValue(const std::string& given) {
    return given.substr(given.find('=') + 1);
}

// Checks in a fixed order: the two tests against each other, then each covariate against the
// tests, then the covariates against each other. The first conflict found is the one reported.
std::optional<std::string> NamesConflict(const NamedRequest& request) {
    if (request.x == request.y)
        return "--x and --y name the same variable, " + request.x;
    std::vector<std::string> earlier;
    for (const std::string& given : request.covariates) {
        const std::string name = GivenName(given);
        if (name == request.x || name == request.y)
            return "--covariate " + given + ": " + name +
                   " is a test of the analysis, not a "
                   "covariate";
        // `earlier` holds the names seen so far, so "--covariate age=40 --covariate age=41" is
        // refused at the second.
        if (std::find(earlier.begin(), earlier.end(), name) != earlier.end())
            return "--covariate " + given + ": " + name + " is a covariate already";
        earlier.push_back(name);
    }
    return std::nullopt;
}

// Returns the refusal for the first option that has no conditioned form, checked in the order
// shown.
std::optional<std::string> ConditioningProblem(TestKind test, const FurtherTestsRequest& further) {
    if (test == TestKind::Unstandardized)
        return "the unstandardized test has no form conditioned on covariates: leave out "
               "--unstandardized or the covariates";
    if (further.frequentist)
        return "the frequentist difference tests have no form conditioned on covariates: leave "
               "out --frequentist or the covariates";
    if (further.dissociation && further.dissociationTests == TestFamily::Frequentist)
        return "the dissociation summary by frequentist tests needs a frequentist difference "
               "test, which has no form conditioned on covariates: use the Bayesian tests";
    return std::nullopt;
}

RequestedColumns ColumnsOf(const NamedRequest& request) {
    // `names` and `options` stay parallel: names[i] was requested by options[i], which
    // ScoreTableRefusal relies on to name the option.
    RequestedColumns columns{{request.x, request.y}, {"--x", "--y"}};
    for (const std::string& given : request.covariates) {
        columns.names.push_back(GivenName(given));
        columns.options.emplace_back("--covariate");
    }
    return columns;
}

OptionNumberReading ReadOptionNumber(std::string_view option, const std::string& given,
                                     const std::string& text) {
    // Only a cell read as a score is accepted; any other kind is refused, quoting both the option
    // and the text as given.
    const ScoreCell value = ReadScoreCell(text);
    if (value.kind == ScoreCellKind::Score)
        return {value.value, {}};
    return {std::nullopt, std::string(option) + " " + given + ": \"" + text +
                              "\" is not a number (digits with a decimal point, an optional "
                              "sign and exponent)"};
}

CaseScoresReading ReadCaseScores(const std::string& x, const std::string& y) {
    CaseScoresReading reading;
    // InputLabels 6 and 7 are the case's X and Y. On a refusal, `input` becomes i + 1, the 1-based
    // input number (7 or 8), and Y is not read once X is refused.
    for (int i = 6; i < 8; ++i) {
        const FieldReading field = ReadNumericField(i == 6 ? x : y, InputLabels[i]);
        if (!field.accepted()) {
            reading.refusal = field.refusal;
            reading.input = i + 1;
            return reading;
        }
        (i == 6 ? reading.x : reading.y) = field.value;
    }
    return reading;
}

std::string ScoreTableRefusal(const ScoreTableReading& reading, std::span<const std::string> names,
                              std::span<const std::string> options, std::string_view fileName) {
    // An unknown column is reported by the option that asked for it; any other failure must carry
    // `problem`, whose message is returned as it stands.
    if (reading.unknownColumn) {
        // The column's position in `names` is also its position in `options`.
        const auto at = static_cast<std::size_t>(
            std::find(names.begin(), names.end(), *reading.unknownColumn) - names.begin());
        return options[at] + " " + *reading.unknownColumn + ": the controls file " +
               std::string(fileName) + " has no column of that name";
    }
    return reading.problem->message;
}

namespace {

// Builds a reading with only the problem set, leaving the analysis empty.
NamedAnalysisReading Problem(std::string message) {
    NamedAnalysisReading reading;
    reading.problem = std::move(message);
    return reading;
}

}  // namespace

NamedAnalysisReading ReadNamedAnalysis(const ControlSummary& controls, std::string_view describe,
                                       const NamedRequest& request, Prior prior,
                                       const NamedControlsSource& source) {
    std::optional<std::string> missing;
    // On an unknown name, the lambda records the refusal in `missing` and returns nothing, so each
    // caller can return Problem(*missing).
    const auto variable = [&](const char* option,
                              const std::string& name) -> std::optional<std::size_t> {
        const int index = controls.IndexOf(name);
        if (index < 0) {
            missing = std::string(option) + " " + name + ": " + std::string(describe) +
                      " has no variable of that name";
            return std::nullopt;
        }
        return static_cast<std::size_t>(index);
    };
    const std::optional<std::size_t> x = variable("--x", request.x);
    // Y is looked up only once X is found, so `missing` always holds the refusal of the first
    // absent test.
    const std::optional<std::size_t> y = x ? variable("--y", request.y) : std::nullopt;
    if (!x || !y)
        return Problem(*missing);
    std::vector<Covariate> covariates;
    for (const std::string& given : request.covariates) {
        const std::optional<std::size_t> index = variable("--covariate", GivenName(given));
        // A covariate's name is looked up before its value is read, so an unknown name is refused
        // even if its value is also bad.
        if (!index)
            return Problem(*missing);
        const OptionNumberReading value = ReadOptionNumber("--covariate", given, GivenValue(given));
        if (!value.value)
            return Problem(value.problem);
        covariates.push_back({*index, *value.value});
    }

    NamedAnalysisReading reading;
    // The analysis is prepared before the case's scores are read, so refusals of the sample or the
    // covariates come first.
    try {
        reading.analysis =
            PrepareNamedControlsAnalysis(controls, *x, *y, covariates, prior, source);
    } catch (const AnalysisError& e) {
        return Problem(e.what());
    }
    const CaseScoresReading scores = ReadCaseScores(request.caseX, request.caseY);
    if (scores.refusal) {
        // A refused case score gives a reading without an analysis, carrying only caseRefusal and
        // caseInput.
        NamedAnalysisReading refused;
        refused.caseRefusal = scores.refusal;
        refused.caseInput = scores.input;
        return refused;
    }
    NamedControlsAnalysis& analysis = *reading.analysis;
    analysis.inputs.CaseX = scores.x;
    analysis.inputs.CaseY = scores.y;
    // The input lines keep the case's scores as the text given, not as the parsed numbers.
    analysis.inputLines.push_back({request.caseX, std::string(InputLabels[6])});
    analysis.inputLines.push_back({request.caseY, std::string(InputLabels[7])});
    return reading;
}

NamedAnalysisReading ReadNamedColumnsAnalysis(const ScoreTableReading& reading,
                                              std::string_view fileName,
                                              const NamedRequest& request, Prior prior) {
    if (!reading.table) {
        const RequestedColumns columns = ColumnsOf(request);
        return Problem(ScoreTableRefusal(reading, columns.names, columns.options, fileName));
    }
    const ScoreTable& table = *reading.table;
    // The table's least and most scores go into the source, so the covariates' ranges are checked
    // for raw scores.
    return ReadNamedAnalysis(table.summary, "the controls file " + std::string(fileName), request,
                             prior, {std::string(fileName), table.least, table.most});
}

}  // namespace talvane

namespace talvane {

RequestedColumns ColumnsOf(const NamedDeficitRequest& request) {
    // Same parallel lists as the two-test form, with --x as the only test.
    RequestedColumns columns{{request.x}, {"--x"}};
    for (const std::string& given : request.covariates) {
        columns.names.push_back(GivenName(given));
        columns.options.emplace_back("--covariate");
    }
    return columns;
}

NamedAnalysisReading ReadNamedDeficit(const ControlSummary& controls, std::string_view describe,
                                      const NamedDeficitRequest& request,
                                      const NamedControlsSource& source) {
    const auto unknown = [&describe](const char* option, const std::string& name) {
        return Problem(std::string(option) + " " + name + ": " + std::string(describe) +
                       " has no variable of that name");
    };
    const int x = controls.IndexOf(request.x);
    if (x < 0)
        return unknown("--x", request.x);
    std::vector<Covariate> covariates;
    std::vector<std::string> earlier;
    // The conflict checks run inline and before the name lookup: first a covariate naming the
    // test, then a repeated covariate name.
    for (const std::string& given : request.covariates) {
        const std::string name = GivenName(given);
        if (name == request.x)
            return Problem("--covariate " + given + ": " + name + " is the test, not a covariate");
        if (std::find(earlier.begin(), earlier.end(), name) != earlier.end())
            return Problem("--covariate " + given + ": " + name + " is a covariate already");
        earlier.push_back(name);
        const int index = controls.IndexOf(name);
        if (index < 0)
            return unknown("--covariate", name);
        const OptionNumberReading value = ReadOptionNumber("--covariate", given, GivenValue(given));
        if (!value.value)
            return Problem(value.problem);
        covariates.push_back({static_cast<std::size_t>(index), *value.value});
    }

    NamedAnalysisReading reading;
    try {
        reading.analysis = PrepareNamedDeficitControls(controls, static_cast<std::size_t>(x),
                                                       covariates, source);
    } catch (const AnalysisError& e) {
        return Problem(e.what());
    }
    // The case's score is read only after the controls are accepted, as in ReadNamedAnalysis.
    const FieldReading score = ReadNumericField(request.caseX, InputLabels[6]);
    if (!score.accepted()) {
        NamedAnalysisReading refused;
        refused.caseRefusal = score.refusal;
        // 7 is the 1-based input number of the case's X score (InputLabels[6]).
        refused.caseInput = 7;
        return refused;
    }
    reading.analysis->inputs.CaseX = score.value;
    reading.analysis->inputLines.push_back({request.caseX, std::string(InputLabels[6])});
    return reading;
}

NamedAnalysisReading ReadNamedColumnsDeficit(const ScoreTableReading& reading,
                                             std::string_view fileName,
                                             const NamedDeficitRequest& request) {
    if (!reading.table) {
        const RequestedColumns columns = ColumnsOf(request);
        return Problem(ScoreTableRefusal(reading, columns.names, columns.options, fileName));
    }
    const ScoreTable& table = *reading.table;
    // Describes the sample as "the controls file NAME" in refusals, and passes the table's ranges
    // for the range checks.
    return ReadNamedDeficit(table.summary, "the controls file " + std::string(fileName), request,
                            {std::string(fileName), table.least, table.most});
}

}  // namespace talvane
