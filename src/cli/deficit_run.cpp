#include "cli/deficit_run.h"

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/deficit_tests.h"
#include "analysis/dissociation.h"
#include "analysis/further_tests.h"
#include "analysis/read_inputs.h"
#include "cli/analysis_request.h"
#include "cli/cli_run.h"
#include "cli/json_output.h"
#include "cli/summary_sample_size.h"
#include "extended/extended_real.h"
#include "files/control_scores.h"
#include "files/control_value_text.h"
#include "files/score_table.h"
#include "files/summary_file.h"
#include "requests/named_controls.h"
#include "requests/named_request.h"
#include "requests/result_fields.h"
#include "validation/input_line.h"
#include "validation/messages.h"
#include "validation/number_format.h"
#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane::cli {

namespace {

using V = FieldValue;

// What the tests run on, and how the report and the JSON list it.
struct DeficitRequest {
    // The controls' mean and SD (at the case's covariate values, with covariates) and the
    // case's score.
    SingleTestInputs inputs;
    // n, or n − m with m covariates; and n or 1/h, how well the controls pin their mean down.
    std::int32_t n = 0;
    ExtendedReal precision = 0;
    // The sample's own mean, SD and size, and the case's score, as the JSON's inputs give them.
    double sampleMean = 0;
    double sampleSd = 0;
    std::int32_t sampleSize = 0;
    // The input lines of the report: the mean, the SD, n and the case's score.
    std::vector<InputEntry> inputLines;
    // The line naming the controls' file, and the covariates' lines.
    std::optional<std::string> controlsLine;
    std::vector<std::string> conditionLines;
    // The JSON inputs' file and variable, as given.
    Fields source;
    std::vector<ConditionedOn> conditionedOn;
    std::optional<bool> outsideRange;
};

// The case's score read as the worksheet reads its input 7, into `request`; false, after
// printing why, when it is refused.
bool ReadCaseScore(const std::string& text, DeficitRequest& request, std::ostream& err) {
    const FieldReading score = ReadNumericField(text, InputLabels[6]);
    if (!score.accepted()) {
        PrintRefusal(err, *score.refusal);
        return false;
    }
    request.inputs.Case = score.value;
    request.inputLines.push_back({text, std::string(InputLabels[6])});
    return true;
}

// The mean, the SD and n from their options, as the worksheet reads its inputs 1, 2 and 6.
std::optional<DeficitRequest> RequestFromOptions(const Options& options, std::ostream& err) {
    std::array<InputEntry, 8> entries;
    for (const int i : {0, 1, 5})
        entries[i] = {*options.inputs[i], std::string(InputLabels[i])};
    const InputsReading reading = ReadAnalysisInputs(entries, 2);
    if (!reading.accepted()) {
        PrintRefusal(err, *reading.refusal);
        return std::nullopt;
    }
    DeficitRequest request;
    request.inputs = TestXInputs(reading.inputs);
    request.n = reading.n;
    request.precision = static_cast<ExtendedReal>(reading.n);
    request.sampleMean = reading.inputs.MeanX;
    request.sampleSd = reading.inputs.SdX;
    request.sampleSize = reading.n;
    for (const int i : {0, 1, 5})
        request.inputLines.push_back(entries[i]);
    if (!ReadCaseScore(*options.inputs[6], request, err))
        return std::nullopt;
    return request;
}

// The statistics of a file of one column of raw scores.
std::optional<DeficitRequest> RequestFromControlsFile(const Options& options,
                                                      std::ostream& err) {
    const ControlScoresReading reading =
        ReadControlScores(*options.controlsFile, HeldControlCount, ScoreColumns::XOnly);
    if (!reading.scores) {
        err << "talvane-cli: " << reading.problem->message << "\n";
        return std::nullopt;
    }
    const ControlScores& c = *reading.scores;
    DeficitRequest request;
    request.inputs.Mean = c.MeanX;
    request.inputs.Sd = c.SdX;
    request.n = c.SampleSize;
    request.precision = static_cast<ExtendedReal>(c.SampleSize);
    request.sampleMean = c.MeanX;
    request.sampleSd = c.SdX;
    request.sampleSize = c.SampleSize;
    request.inputLines = {{FormatGeneral6(c.MeanX), std::string(InputLabels[0])},
                          {FormatGeneral6(c.SdX), std::string(InputLabels[1])},
                          {std::to_string(c.SampleSize), std::string(InputLabels[5])}};
    request.controlsLine = ControlScoresLine(*options.controlsFile, c.SampleSize);
    request.source = {{"controls", V::OfString(*options.controlsFile)}};
    if (!ReadCaseScore(*options.inputs[6], request, err))
        return std::nullopt;
    return request;
}

// The controls of a named variable, at the case's covariate values when there are any, as
// the core read them; `controls` is the sample the variable comes from.
std::optional<DeficitRequest> RequestFromNamed(const NamedAnalysisReading& reading,
                                               const ControlSummary& controls,
                                               const Options& options, Fields source,
                                               std::ostream& err) {
    const NamedControlsAnalysis* analysis = PreparedOrRefused(reading, err);
    if (!analysis)
        return std::nullopt;
    const NamedControlsAnalysis& prepared = *analysis;
    const ControlVariable& x =
        controls.variables[static_cast<std::size_t>(controls.IndexOf(*options.xName))];
    DeficitRequest request;
    request.inputs = TestXInputs(prepared.inputs);
    request.n = prepared.n;
    request.precision = prepared.precision;
    request.sampleMean = x.mean;
    request.sampleSd = x.sd;
    request.sampleSize = controls.n;
    request.inputLines = prepared.inputLines;
    request.controlsLine = prepared.extras.controlsLine;
    request.conditionLines = prepared.extras.conditionLines;
    request.source = std::move(source);
    request.source.push_back({"x", V::OfString(*options.xName)});
    request.conditionedOn = prepared.conditionedOn;
    request.outsideRange = prepared.outsideRange;
    return request;
}

NamedDeficitRequest NamedRequestOf(const Options& options) {
    return {*options.xName, options.covariates, *options.inputs[6]};
}

// The variable and covariates from a summary file.
std::optional<DeficitRequest> RequestFromSummaryFile(const Options& options, std::ostream& err) {
    const std::optional<std::int32_t> size = SummarySampleSize(*options.inputs[5], 3, err);
    if (!size)
        return std::nullopt;
    const SummaryFileReading reading = ReadSummaryFile(*options.summaryFile, *size);
    if (!reading.summary) {
        err << "talvane-cli: " << reading.problem->message << "\n";
        return std::nullopt;
    }
    return RequestFromNamed(
        ReadNamedDeficit(*reading.summary, "the summary file " + *options.summaryFile,
                         NamedRequestOf(options), {*options.summaryFile, {}, {}}),
        *reading.summary, options, {{"summary", V::OfString(*options.summaryFile)}}, err);
}

// The variable and covariates from the named columns of a file of raw scores.
std::optional<DeficitRequest> RequestFromNamedColumns(const Options& options, std::ostream& err) {
    const NamedDeficitRequest named = NamedRequestOf(options);
    const ScoreTableReading reading = ReadScoreTable(*options.controlsFile, ColumnsOf(named).names);
    const NamedAnalysisReading analysis =
        ReadNamedColumnsDeficit(reading, *options.controlsFile, named);
    if (!reading.table)
        return RequestFromNamed(analysis, {}, options, {}, err);
    return RequestFromNamed(analysis, reading.table->summary, options,
                            {{"controls", V::OfString(*options.controlsFile)}}, err);
}

std::optional<DeficitRequest> ReadDeficitRequest(const Options& options, std::ostream& err) {
    return options.summaryFile                     ? RequestFromSummaryFile(options, err)
           : options.controlsFile && options.xName ? RequestFromNamedColumns(options, err)
           : options.controlsFile                  ? RequestFromControlsFile(options, err)
                                                   : RequestFromOptions(options, err);
}

std::string Percent(ExtendedReal value) {
    return FormatFixed(value, 1, 3, '.') + "%";
}

// The report: the title, the inputs, both tests' blocks as --deficits gives them for Test X,
// and the percentile rank of the case's score with its intervals.
std::vector<std::string> DeficitReport(const DeficitRequest& request,
                                       const FrequentistDeficitResult& frequentist,
                                       const BayesianDeficitResult& bayesian,
                                       DeficitDirection direction) {
    std::vector<std::string> lines = {
        "", " Tests for a deficit: the case's score on one test against a control sample", "",
        " INPUTS:"};
    if (request.controlsLine)
        lines.push_back(*request.controlsLine);
    lines.insert(lines.end(), request.conditionLines.begin(), request.conditionLines.end());
    for (const InputEntry& input : request.inputLines)
        lines.push_back(FormatInputLine(input.label, input.text));
    lines.push_back(direction == DeficitDirection::HigherIsWorse
                        ? " Higher scores are worse on Test X."
                        : " Lower scores are worse on Test X.");
    lines.push_back("");
    lines.push_back(" OUTPUTS:");
    const bool conditioned = !request.conditionedOn.empty();
    const std::string zName = conditioned ? "Z-CCC" : "Z-CC";
    for (std::string& line : FrequentistDeficitReport(frequentist, "X", zName, '.'))
        lines.push_back(std::move(line));
    for (std::string& line : BayesianDeficitReport(bayesian, "X", zName, '.'))
        lines.push_back(std::move(line));

    lines.push_back("");
    if (conditioned) {
        lines.push_back(" Percentile rank of the case's score (the percentage of the control "
                        "population below it),");
        lines.push_back(" among the controls at the case's covariate values:");
    } else {
        lines.push_back(" Percentile rank of the case's score (the percentage of the control "
                        "population below it):");
    }
    lines.push_back(
        "   " + Percent(frequentist.PercentBelow) +
        (frequentist.IntervalNote.empty()
             ? ", 95% interval " + Percent(frequentist.PercentBelowLower) + " to " +
                   Percent(frequentist.PercentBelowUpper) + " (the t test for a single case)"
             : " (the t test for a single case; its interval cannot be computed, as above)"));
    lines.push_back("   " + Percent(bayesian.PercentBelow) + ", 95% credible interval " +
                    Percent(bayesian.PercentBelowLower) + " to " +
                    Percent(bayesian.PercentBelowUpper) + " (the Bayesian test for a deficit)");
    std::vector<std::string> note;
    AddParagraph("The intervals reflect the size of the normative sample (n = " +
                     std::to_string(request.sampleSize) +
                     "): the population's percentage below the score is known only as well as "
                     "a sample of that size pins it down, and a smaller sample gives a wider "
                     "interval.",
                 note);
    lines.insert(lines.end(), note.begin(), note.end());
    return lines;
}

// An interval's limit, null when the interval could not be computed.
V Limit(double value, const std::string& note) {
    return note.empty() ? V::OfDouble(value) : V::OfNull();
}

std::string DeficitJson(const DeficitRequest& request, const FrequentistDeficitResult& frequentist,
                        const BayesianDeficitResult& bayesian, DeficitDirection direction,
                        const std::vector<std::string>& lines) {
    Fields inputs = request.source;
    inputs.push_back({"mean_x", V::OfDouble(request.sampleMean)});
    inputs.push_back({"sd_x", V::OfDouble(request.sampleSd)});
    inputs.push_back({"n", V::OfInteger(request.sampleSize)});
    inputs.push_back({"case_x", V::OfDouble(request.inputs.Case)});
    const std::string& note = frequentist.IntervalNote;
    Fields fields = {
        {"inputs", V::OfObject(std::move(inputs))},
        {"worse", V::OfString(WorseName(direction))},
        {"frequentist", V::OfObject(FrequentistDeficitFields(frequentist))},
        {"bayesian", V::OfObject(BayesianDeficitFields(bayesian))},
        {"percentile_rank",
         V::OfObject({{"frequentist",
                       V::OfObject({{"percent", V::OfDouble(frequentist.PercentBelow)},
                                    {"lower", Limit(frequentist.PercentBelowLower, note)},
                                    {"upper", Limit(frequentist.PercentBelowUpper, note)}})},
                      {"bayesian",
                       V::OfObject({{"percent", V::OfExtended(bayesian.PercentBelow)},
                                    {"lower", V::OfDouble(bayesian.PercentBelowLower)},
                                    {"upper", V::OfDouble(bayesian.PercentBelowUpper)}})}})},
        {"version", V::OfString(TALVANE_VERSION)}};
    if (!request.conditionedOn.empty()) {
        fields.push_back({"conditioned_on", ConditionedOnValue(request.conditionedOn)});
        fields.push_back({"covariate_outside_range", request.outsideRange
                                                         ? V::OfBool(*request.outsideRange)
                                                         : V::OfNull()});
    }
    std::vector<FieldValue> report;
    for (const std::string& line : lines)
        report.push_back(V::OfString(line));

    std::string json = "{\n";
    for (const auto& [name, text] : FieldTexts(fields))
        json += "  " + JsonString(name) + ": " + text + ",\n";
    json += "  \"report\": [";
    for (std::size_t i = 0; i < lines.size(); ++i)
        json += (i == 0 ? "\n    " : ",\n    ") + JsonString(lines[i]);
    return json + "\n  ]\n}\n";
}

}  // namespace

int RunDeficit(const Options& options, std::ostream& out, std::ostream& err) {
    // A refused input is followed by the help line, as refused options are.
    std::optional<DeficitRequest> request;
    try {
        request = ReadDeficitRequest(options, err);
    } catch (const std::exception& e) {
        // A number too long for a double ends the reading with an overflow.
        err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
    }
    if (!request) {
        err << HelpLine(Command::Deficit);
        return 2;
    }

    const DeficitDirection direction = options.further.directionX;
    FrequentistDeficitResult frequentist;
    BayesianDeficitResult bayesian;
    try {
        frequentist = FrequentistDeficitTest(request->inputs, request->n,
                                             static_cast<double>(request->precision), direction,
                                             "X");
        bayesian =
            BayesianDeficitTest(request->inputs, request->n, request->precision, direction, "X");
    } catch (const std::exception& e) {
        err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
        return 1;
    }
    // The whole output is made before any of it is written: a number that is not finite is an
    // internal error, and nothing is written.
    std::string text;
    try {
        const std::vector<std::string> lines =
            DeficitReport(*request, frequentist, bayesian, direction);
        if (options.json) {
            text = DeficitJson(*request, frequentist, bayesian, direction, lines);
        } else {
            for (const std::string& line : lines)
                text += line + '\n';
        }
    } catch (const std::exception& e) {
        err << "talvane-cli: internal error: " << e.what() << "; nothing was written\n";
        return 1;
    }
    out << text;
    return 0;
}

}  // namespace talvane::cli
