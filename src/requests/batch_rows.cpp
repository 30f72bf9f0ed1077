/*
 * Turns each row of a batch into an analysis request, runs it, and lays out its output cells under
 * the columns `BatchOutputColumns` builds. `ReadBatchRow` takes the controls from one of four
 * sources, in this order of precedence: the row's own six control cells, shared named variables
 * (`ReadNamedRow`), shared raw-score controls, or shared summary texts. `RunBatchRow` reads the
 * row, runs the analysis and then the further tests, and records any refusal or exception as the
 * run's error instead of throwing. `Cells` must push values in exactly the order
 * `BatchOutputColumns` names them. `RunBatchRows` runs the rows in parallel, and each row writes
 * only its own slot.
 */
#include "requests/batch_rows.h"

#include <exception>
#include <iterator>
#include <utility>

#include "analysis/dissociation.h"
#include "analysis/read_inputs.h"
#include "analysis/run_each.h"
#include "analysis/summarize_draws.h"
#include "files/json_text.h"
#include "validation/messages.h"
#include "validation/texts.h"

namespace talvane {

namespace {

// The columns the output echoes from the input, in this order, when the batch has them.
constexpr std::string_view kEchoed[] = {"case_x", "case_y",      "mean_x", "sd_x", "mean_y",
                                        "sd_y",   "correlation", "n",      "test", "limits"};
// The result columns, with error last. `BatchOutputColumns` inserts the covariate-range and
// further-test columns just before "error". A row without results pads only the first nine of
// these columns with nulls, because `Cells` appends the error cell itself.
constexpr std::string_view kResultColumns[] = {
    "z_score_x",   "z_score_y", "p_value",     "point_estimate", "lower_limit",
    "upper_limit", "z_dcc",     "z_dcc_lower", "z_dcc_upper",    "error"};

// A refusal's text on one line: its line breaks become blanks.
std::string OneLine(const std::string& text) {
    // Consecutive breaks collapse to one blank, so "a\r\nb" becomes "a b": the '\r' adds the
    // blank, and the '\n' sees it already there. A break at the very start adds nothing, because
    // the line is still empty.
    std::string line;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

// The case's scores of the row into `request`, as the worksheet reads them; why not, or nothing.
std::optional<std::string> ReadCaseCells(const BatchRow& row, BatchRowRequest& request) {
    // Positions 6 and 7 of InputLabels are the labels of case_x and case_y, the same positions
    // `ReadBatchRow` uses for entries 6 and 7. The first refused cell ends the loop, so case_y is
    // not read when case_x is refused.
    for (int i = 6; i < 8; ++i) {
        const std::string text = RowCell(row, i == 6 ? "case_x" : "case_y");
        const FieldReading field = ReadNumericField(text, InputLabels[i]);
        if (!field.accepted())
            return OneLine(field.refusal->message);
        (i == 6 ? request.inputs.CaseX : request.inputs.CaseY) = field.value;
        // Appended after whatever control lines the caller has already put in inputLines, so the
        // report lists the controls first and the case second.
        request.inputLines.push_back({text, std::string(InputLabels[i])});
    }
    return std::nullopt;
}

// The row's request against the shared controls of named variables, at the row's covariate
// values.
std::variant<BatchRowRequest, std::string> ReadNamedRow(const BatchRow& row,
                                                        const BatchSettings& settings,
                                                        BatchRowRequest request) {
    // Covariates are paired by index with covariateVariables, which must be as long as
    // covariateColumns and in the same order. An empty cell gets its own refusal; any other
    // non-score cell is refused with ScoreCellProblemText's description.
    std::vector<Covariate> covariates;
    for (std::size_t i = 0; i < settings.covariateColumns.size(); ++i) {
        const std::string& column = settings.covariateColumns[i];
        const std::string text = RowCell(row, column);
        const ScoreCell value = ReadScoreCell(text);
        if (value.kind == ScoreCellKind::Missing)
            return "the row gives no value in " + column;
        if (value.kind != ScoreCellKind::Score)
            return column + ": " + *ScoreCellProblemText(text);
        covariates.push_back({settings.covariateVariables[i], value.value});
    }
    // Checked after reading the cells, so a bad covariate cell is reported before the test kind
    // is.
    if (!covariates.empty() && request.testKind == TestKind::Unstandardized)
        return std::string(
            "the unstandardized test has no form conditioned on covariates: the row's test must "
            "be standardized");
    NamedControlsAnalysis prepared;
    // Only AnalysisError becomes the refusal here. Any other std::exception passes up to the try
    // in `ReadBatchRow`, which turns it into ErrorBoxText.
    try {
        prepared = PrepareNamedControlsAnalysis(
            *settings.named, settings.x, settings.y, covariates,
            settings.prior.value_or(Prior::Standard),
            {settings.controlsName, settings.least, settings.most});
    } catch (const AnalysisError& e) {
        return std::string(e.what());
    }
    // Takes every input from the prepared analysis; `ReadCaseCells` then overwrites only CaseX and
    // CaseY and appends the case's lines after the prepared ones.
    request.inputs = prepared.inputs;
    request.n = prepared.n;
    request.precision = prepared.precision;
    request.inputLines = prepared.inputLines;
    if (std::optional<std::string> refused = ReadCaseCells(row, request))
        return *refused;
    request.extras.controlsLine = prepared.extras.controlsLine;
    request.extras.conditionLines = prepared.extras.conditionLines;
    // conditionedOn and outsideRange are copied only when the analysis was conditioned. Otherwise
    // outsideRange stays empty, and the covariate-range cell is null.
    if (!prepared.conditionedOn.empty()) {
        request.conditioned = true;
        request.conditionedOn = prepared.conditionedOn;
        request.outsideRange = prepared.outsideRange;
    }
    // The raw-score statistics are only filled when there are at least two variables and ranges
    // (least) were given. They hold n, the means and SDs of tests x and y, and their correlation.
    if (settings.named->variables.size() > 1 && !settings.least.empty()) {
        const ControlSummary& s = *settings.named;
        request.controls = ControlScores{s.n,
                                         s.variables[settings.x].mean,
                                         s.variables[settings.x].sd,
                                         s.variables[settings.y].mean,
                                         s.variables[settings.y].sd,
                                         s.correlations[settings.x][settings.y]};
    }
    return request;
}

// The limits of the chosen kind, as the output's two limit columns show them: a one-sided
// kind leaves the other column null. The effect size's ends follow the percentage's: the
// same end, or the other one when the percentage is folded.
struct ChosenLimits {
    // Members that `Chosen` does not assign keep their default value, which the output shows as
    // null.
    FieldValue lower, upper, zLower, zUpper;
};

// Two-sided fills all four cells. A one-sided kind fills one percentage limit and one effect-size
// limit. For OneSidedLower, lower holds LowerLimitOneSided, upper stays null, and
// `OneSidedEffectSizeEnd` picks whether zLower or zUpper gets the value.
ChosenLimits Chosen(const AnalysisResult& r, LimitsKind kind) {
    ChosenLimits chosen;
    switch (kind) {
        case LimitsKind::TwoSided:
            chosen = {FieldValue::OfDouble(r.LowerLimit), FieldValue::OfDouble(r.UpperLimit),
                      FieldValue::OfDouble(r.ZDccLower), FieldValue::OfDouble(r.ZDccUpper)};
            break;
        case LimitsKind::OneSidedLower:
        case LimitsKind::OneSidedUpper: {
            if (kind == LimitsKind::OneSidedLower)
                chosen.lower = FieldValue::OfDouble(r.LowerLimitOneSided);
            else
                chosen.upper = FieldValue::OfDouble(r.UpperLimitOneSided);
            const EffectSizeEnd end = OneSidedEffectSizeEnd(r, kind);
            (end.upper ? chosen.zUpper : chosen.zLower) = FieldValue::OfDouble(end.value);
            break;
        }
    }
    return chosen;
}

// An interval's limit: null when the interval could not be computed (`note` says why).
FieldValue LimitCell(double value, const std::string& note) {
    // Any non-empty note discards the value, so a computed-looking number never appears beside an
    // explanation of failure.
    return note.empty() ? FieldValue::OfDouble(value) : FieldValue::OfNull();
}

// The row's cells with the run's results when it has them, and `error`.
std::vector<FieldValue> Cells(const BatchRow& row, const BatchSettings& settings,
                              const BatchRowRun& run, const std::string& error, bool results) {
    // The order here must match `BatchOutputColumns`. The kept cells are taken in row.kept's
    // order, which must be the order of the `kept` names given there. The echoed columns follow
    // kEchoed's order, not the header's.
    std::vector<FieldValue> cells = {FieldValue::OfString(RowCell(row, "id"))};
    for (const auto& kept : row.kept)
        cells.push_back(FieldValue::OfString(kept.second));
    for (const std::string_view column : kEchoed) {
        for (const std::string& present : settings.columns) {
            if (present == column)
                cells.push_back(FieldValue::OfString(RowCell(row, column)));
        }
    }
    for (const std::string& column : settings.covariateColumns)
        cells.push_back(FieldValue::OfString(RowCell(row, column)));
    // A row whose further tests failed still has run.result, so it gets both its results and an
    // error. run.request is always set when run.result is, so it is dereferenced without a check.
    if (results && run.result) {
        const AnalysisResult& r = *run.result;
        const ChosenLimits chosen = Chosen(r, run.request->limitsKind);
        for (FieldValue value :
             {FieldValue::OfDouble(r.ZScoreX), FieldValue::OfDouble(r.ZScoreY),
              FieldValue::OfExtended(r.PValue), FieldValue::OfExtended(r.PointEstimate),
              chosen.lower, chosen.upper, FieldValue::OfDouble(r.ZDcc), chosen.zLower,
              chosen.zUpper})
            cells.push_back(std::move(value));
    } else {
        // Nine nulls for z_score_x through z_dcc_upper; the error column is appended below.
        cells.resize(cells.size() + std::size(kResultColumns) - 1);
    }
    if (!settings.covariateColumns.empty()) {
        // The column exists whenever the batch has covariate columns. It is null for a failed row,
        // and also when outsideRange could not be judged, which happens with summary statistics.
        const bool judged = results && run.result && run.request && run.request->outsideRange;
        cells.push_back(judged ? FieldValue::OfBool(*run.request->outsideRange)
                               : FieldValue::OfNull());
    }
    FurtherTestsRequest furtherRequest = settings.further;
    // Mirrors the conditioned flag that `RunBatchRow` passed to RunFurtherTests, so the cells are
    // built from the same request the tests ran under.
    furtherRequest.conditioned = run.request && run.request->conditioned;
    if (results && run.further) {
        for (FieldValue& cell : FurtherTestsCells(*run.further, furtherRequest))
            cells.push_back(std::move(cell));
    } else {
        // Pads with as many nulls as there are further-test columns, so a row without further
        // results stays aligned with the header.
        cells.resize(cells.size() + FurtherTestsColumns(settings.further).size());
    }
    cells.push_back(error.empty() ? FieldValue::OfNull() : FieldValue::OfString(error));
    return cells;
}

}  // namespace

// An absent column and an empty cell both give "", so callers cannot tell them apart. An empty
// test or limits cell therefore falls back to the batch default.
std::string RowCell(const BatchRow& row, std::string_view column) {
    const auto cell = row.cells.find(column);
    return cell == row.cells.end() ? std::string() : cell->second;
}

std::variant<BatchRowRequest, std::string> ReadBatchRow(const BatchRow& row,
                                                        const BatchSettings& settings) {
    // A problem found while reading the file refuses the row before any of its cells are looked
    // at.
    if (row.error)
        return row.error->message;
    BatchRowRequest request;

    // The match is exact and case-sensitive, so "Standardized" is refused.
    const std::string test = RowCell(row, "test");
    if (test.empty())
        request.testKind = settings.testKind;
    else if (test == "standardized")
        request.testKind = TestKind::Standardized;
    else if (test == "unstandardized")
        request.testKind = TestKind::Unstandardized;
    else
        return "unknown test \"" + test + "\": standardized or unstandardized";

    const std::string limits = RowCell(row, "limits");
    if (limits.empty())
        request.limitsKind = settings.limitsKind;
    else if (limits == "two-sided")
        request.limitsKind = LimitsKind::TwoSided;
    else if (limits == "one-sided-lower")
        request.limitsKind = LimitsKind::OneSidedLower;
    else if (limits == "one-sided-upper")
        request.limitsKind = LimitsKind::OneSidedUpper;
    else
        return "unknown limits \"" + limits + "\": two-sided, one-sided-lower or one-sided-upper";

    // Counts the non-empty control cells. When the batch has no control columns, the count stays 0
    // and the shared controls are used. For example, 3 filled cells out of 6 are refused below,
    // while 0 or 6 are accepted.
    int filled = 0;
    std::array<std::string, 6> rowControls;
    if (settings.hasControlColumns) {
        for (std::size_t i = 0; i < BatchControlColumns.size(); ++i) {
            rowControls[i] = RowCell(row, BatchControlColumns[i]);
            filled += rowControls[i].empty() ? 0 : 1;
        }
    }
    if (filled != 0 && filled != 6)
        return std::string("the row gives some of its six control statistics but not all");

    // Catches any std::exception from the readers and preparers below, including those
    // `ReadNamedRow` lets through, and returns it as an ErrorBoxText refusal.
    try {
        // Shared controls apply only when the row gives none of its own. Named variables take
        // precedence over raw-score controls when both are set.
        if (filled == 0 && settings.named)
            return ReadNamedRow(row, settings, std::move(request));
        if (filled == 0 && settings.controls) {
            const ControlScores& c = *settings.controls;
            request.controls = c;
            request.n = c.SampleSize;
            request.inputs = ControlScoresInputs(c);
            request.inputLines = ControlScoresInputLines(c);
            if (std::optional<std::string> refused = ReadCaseCells(row, request))
                return *refused;
            request.extras.controlsLine = ControlScoresLine(settings.controlsName, c.SampleSize);
            // Set after the case cells are read; with raw-score controls, the precision is simply
            // n.
            request.precision = static_cast<ExtendedReal>(request.n);
            return request;
        }
        // A row's own six cells take precedence over the batch's summary texts.
        std::array<std::string, 6> controlTexts;
        if (filled == 6)
            controlTexts = rowControls;
        else if (settings.summaryTexts)
            controlTexts = *settings.summaryTexts;
        else
            return std::string(
                "the row gives no control statistics, and none were given for the batch");

        // Entries 0 to 5 are the six control texts, in BatchControlColumns order, and entries 6
        // and 7 are the case. `ReadAnalysisInputs` checks all eight together instead of
        // `ReadCaseCells` reading the case separately.
        std::array<InputEntry, 8> entries;
        for (int i = 0; i < 6; ++i)
            entries[i] = {controlTexts[i], std::string(InputLabels[i])};
        entries[6] = {RowCell(row, "case_x"), std::string(InputLabels[6])};
        entries[7] = {RowCell(row, "case_y"), std::string(InputLabels[7])};
        const InputsReading reading = ReadAnalysisInputs(entries, 8);
        if (!reading.accepted())
            return OneLine(reading.refusal->message);
        request.inputs = reading.inputs;
        request.n = reading.n;
        request.precision = static_cast<ExtendedReal>(reading.n);
        request.inputLines.assign(entries.begin(), entries.end());
        return request;
    } catch (const std::exception& e) {
        return ErrorBoxText(e.what());
    }
}

// On a refusal, the run keeps only its error. When the analysis throws, the run has a request and
// an error but no result, and no further tests are tried.
BatchRowRun RunBatchRow(const BatchRow& row, const BatchSettings& settings,
                        AnalysisFunction analysis, bool keepTrace) {
    BatchRowRun run;
    // One flag drives both parts of the trace, so either both the draws and the statistics are
    // kept or neither is.
    run.trace.keepDraws = run.trace.keepStatistics = keepTrace;
    std::variant<BatchRowRequest, std::string> read = ReadBatchRow(row, settings);
    if (std::holds_alternative<std::string>(read)) {
        run.error = std::get<std::string>(read);
        return run;
    }
    run.request = std::get<BatchRowRequest>(std::move(read));
    const BatchRowRequest& request = *run.request;
    try {
        // Each analysis on one thread: the batch runs its rows at once instead.
        run.result = analysis(request.inputs, request.n, request.precision, request.testKind,
                              &run.trace, 1, settings.prior.value_or(Prior::Standard));
    } catch (const std::exception& e) {
        run.error = ErrorBoxText(e.what());
        return run;
    }
    // The further tests' failure is the row's error; the difference test's results stay.
    if (settings.further.Any()) {
        try {
            FurtherTestsRequest furtherRequest = settings.further;
            furtherRequest.conditioned = request.conditioned;
            run.further = RunFurtherTests(request.inputs, request.n, request.precision,
                                          request.testKind, *run.result, furtherRequest);
        } catch (const std::exception& e) {
            run.error = ErrorBoxText(e.what());
        }
    }
    return run;
}

// Must name columns in the order `Cells` fills them. For example, with one covariate and the
// deficits asked for, z_dcc_upper is followed by covariate_outside_range, then x_t …
// y_bayes_z_cc_upper, then error.
std::vector<std::string> BatchOutputColumns(const BatchSettings& settings,
                                            const std::vector<std::string>& kept) {
    std::vector<std::string> columns = {"id"};
    columns.insert(columns.end(), kept.begin(), kept.end());
    for (const std::string_view column : kEchoed) {
        for (const std::string& present : settings.columns) {
            if (present == column)
                columns.emplace_back(column);
        }
    }
    columns.insert(columns.end(), settings.covariateColumns.begin(),
                   settings.covariateColumns.end());
    for (const std::string_view column : kResultColumns) {
        // The further tests' columns come before the error column, after the covariates'
        // range.
        if (column == "error") {
            if (!settings.covariateColumns.empty())
                columns.emplace_back("covariate_outside_range");
            for (std::string& further : FurtherTestsColumns(settings.further))
                columns.push_back(std::move(further));
        }
        columns.emplace_back(column);
    }
    return columns;
}

std::vector<FieldValue> BatchRowCells(const BatchRow& row, const BatchSettings& settings,
                                      const BatchRowRun& run) {
    // Each cell is formatted only to see whether it can be written; the texts are discarded. If
    // any cell throws, the row is rebuilt without results. The run's own error, such as a further
    // test's failure, is then replaced by the internal one.
    std::vector<FieldValue> cells = Cells(row, settings, run, run.error, true);
    try {
        for (const FieldValue& cell : cells)
            (void)BatchCellText(cell);
    } catch (const std::exception& e) {
        // A result the output cannot hold (a number that is not finite): the row is a failed
        // one, without its results.
        cells = Cells(row, settings, run, std::string("internal error: ") + e.what(), false);
    }
    return cells;
}

// BatchRowCells relies on this function throwing for a value that cannot be written; Null and
// String cells never reach FieldJson.
std::string BatchCellText(const FieldValue& cell) {
    // A number or a truth value is written as the JSON writes it; a string as it is, unquoted.
    if (cell.kind == FieldValue::Kind::Null)
        return "";
    if (cell.kind == FieldValue::Kind::String)
        return cell.text;
    return FieldJson(cell);
}

// Deficits give 14 columns per test, x first and then y, for 28 in all. The frequentist tests give
// 8 columns and the dissociation 1. Each count must match what `FurtherTestsCells` pushes for the
// same request.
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

std::vector<FieldValue> FurtherTestsCells(const FurtherTestsResult& result,
                                          const FurtherTestsRequest& request) {
    std::vector<FieldValue> cells;
    // Expects the results that the request asks for to be present: each flag's results are
    // dereferenced without a check.
    if (request.deficits) {
        const auto test = [&cells](const FrequentistDeficitResult& f,
                                   const BayesianDeficitResult& b) {
            // Only the frequentist interval limits are nulled by the note. The Bayesian limits are
            // always written as numbers.
            const std::string& note = f.IntervalNote;
            for (FieldValue cell :
                 {FieldValue::OfDouble(f.T), FieldValue::OfDouble(f.POneTailed),
                  FieldValue::OfDouble(f.PercentBelow), LimitCell(f.PercentBelowLower, note),
                  LimitCell(f.PercentBelowUpper, note), FieldValue::OfDouble(f.ZCc),
                  LimitCell(f.ZCcLower, note), LimitCell(f.ZCcUpper, note)})
                cells.push_back(std::move(cell));
            // The Bayesian p value and percentage are extended values. The 8 frequentist cells,
            // these 2 and the 4 Bayesian limits make the 14 per test.
            cells.push_back(FieldValue::OfExtended(b.POneTailed));
            cells.push_back(FieldValue::OfExtended(b.PercentBelow));
            for (const double value :
                 {b.PercentBelowLower, b.PercentBelowUpper, b.ZCcLower, b.ZCcUpper})
                cells.push_back(FieldValue::OfDouble(value));
        };
        test(*result.frequentistX, *result.bayesianX);
        test(*result.frequentistY, *result.bayesianY);
    }
    if (request.frequentist) {
        const RevisedStandardizedDifferenceResult& r = *result.revised;
        const UnstandardizedDifferenceResult& u = *result.unstandardized;
        for (const double value :
             {r.Statistic, r.PTwoTailed, r.PercentMoreExtreme, u.T, u.PTwoTailed, u.PercentBelow})
            cells.push_back(FieldValue::OfDouble(value));
        // The six plain values and these two limits make the 8 frequentist columns.
        cells.push_back(LimitCell(u.PercentBelowLower, u.IntervalNote));
        cells.push_back(LimitCell(u.PercentBelowUpper, u.IntervalNote));
    }
    if (request.dissociation)
        cells.push_back(
            FieldValue::OfString(std::string(DissociationPatternCode(result.dissociation->Pattern))));
    return cells;
}

std::optional<std::vector<std::vector<FieldValue>>> RunBatchRows(
    const std::vector<BatchRow>& rows, const BatchSettings& settings, int jobs,
    const std::atomic<bool>* stop, const std::function<void(std::int64_t)>& progress) {
    // Sized up front, so each task assigns only its own index. This needs no locking and keeps the
    // rows' order whatever `jobs` is.
    std::vector<std::vector<FieldValue>> cells(rows.size());
    const bool whole =
        RunEach(static_cast<std::int64_t>(rows.size()), jobs, stop, progress, [&](std::int64_t i) {
            const BatchRow& row = rows[static_cast<std::size_t>(i)];
            cells[static_cast<std::size_t>(i)] =
                BatchRowCells(row, settings, RunBatchRow(row, settings, &RunConditionedAnalysis));
        });
    // `RunEach` reports the run as incomplete when it was stopped; the partly filled cells are
    // dropped.
    if (!whole)
        return std::nullopt;
    return cells;
}

}  // namespace talvane
