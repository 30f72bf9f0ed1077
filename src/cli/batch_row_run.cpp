#include "cli/batch_row_run.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/report.h"
#include "cli/cli_run.h"
#include "cli/further_tests_output.h"
#include "cli/json_output.h"
#include "distrib/uniform_random.h"
#include "files/csv_text.h"
#include "files/file_error.h"
#include "plotdata/plot_data.h"
#include "requests/named_controls.h"
#include "validation/messages.h"
#include "validation/texts.h"

namespace talvane::cli {

namespace {

// Draws the row's plot into the plots folder; why it could not be, or nothing.
std::optional<std::string> WriteRowPlot(const BatchRowRun& run, const BatchSetup& setup,
                                        const std::string& plotFile) {
    try {
        const PlotData plot =
            MakePlotData(*run.result, run.trace.statistics, run.trace.draws,
                         run.request->testKind, run.request->limitsKind, run.request->inputLines,
                         '.');
        WritePlot((setup.plotsFolder / plotFile).string(), *setup.plots, plot);
        return std::nullopt;
    } catch (const FileError& e) {
        return "plot " + plotFile + ": " + ErrorBoxText(e.what());
    } catch (const std::exception& e) {
        return "plot " + plotFile + ": " + e.what();
    }
}

// The row's JSON line: its results when there are any, and its error.
std::string RowJson(const BatchRow& row, const BatchSetup& setup, const BatchRowRun& run,
                    bool results, const std::string& error) {
    JsonFrame frame;
    frame.before = {{"row", std::to_string(row.line)}, {"id", JsonString(RowCell(row, "id"))}};
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& [name, text] : row.kept)
        kept.emplace_back(name, JsonString(text));
    const std::string keptObject =
        kept.empty() ? "{}" : JsonObjectLine(kept).substr(0, JsonObjectLine(kept).size() - 1);
    if (!results || !run.result) {
        return JsonObjectLine({frame.before[0],
                               frame.before[1],
                               {"error", JsonString(error)},
                               {"keep", keptObject}});
    }
    const BatchRowRequest& request = *run.request;
    FurtherTestsRequest furtherRequest = setup.further;
    furtherRequest.conditioned = request.conditioned;
    std::vector<std::string> lines;
    ReportExtras extras = request.extras;
    extras.prior = setup.prior;
    if (run.further)
        extras.closingLines = FurtherTestsReport(*run.further, furtherRequest, '.');
    AppendReport(lines, *run.result, request.testKind, request.limitsKind, ProgramTitle,
                 NotesCaption, {}, request.inputLines, '.', extras);
    frame.after = {{"error", error.empty() ? "null" : JsonString(error)}, {"keep", keptObject}};
    JsonReport json{*run.result, run.trace.drawSum, StartSeed1, StartSeed2, lines,
                    request.controls, {}};
    json.extraFields = setup.extraJsonFields;
    if (request.conditioned) {
        json.extraFields.emplace_back("conditioned_on", ConditionedOnJson(request.conditionedOn));
        json.extraFields.emplace_back(
            "covariate_outside_range",
            !request.outsideRange ? "null" : *request.outsideRange ? "true" : "false");
    }
    if (run.further) {
        for (auto& field : FurtherTestsJson(*run.further, furtherRequest))
            json.extraFields.push_back(std::move(field));
    }
    return ToJson(json, true, frame);
}

// Runs the row's analysis (and further tests and plot, when asked) and writes its line.
RowOutput RunRow(const BatchRow& row, const BatchSetup& setup, const std::string& plotFile) {
    BatchRowRun run = RunBatchRow(row, setup, CliAnalysis(), setup.plots.has_value());
    // A plot that cannot be written is the row's error; its results are still given.
    if (run.result && setup.plots && run.error.empty()) {
        if (std::optional<std::string> plotError = WriteRowPlot(run, setup, plotFile))
            run.error = std::move(*plotError);
    }
    RowOutput output;
    output.failed = !run.result || !run.error.empty();
    if (!setup.jsonLines) {
        const std::vector<FieldValue> cells = BatchRowCells(row, setup, run);
        std::vector<std::string> texts;
        for (const FieldValue& cell : cells)
            texts.push_back(BatchCellText(cell));
        output.text = CsvLine(texts);
        // Its error column holds the internal error of a result the output cannot hold.
        output.failed = cells.back().kind != FieldValue::Kind::Null;
        return output;
    }
    try {
        output.text = RowJson(row, setup, run, true, run.error);
    } catch (const std::exception& e) {
        // A result the report or the output cannot hold (a number that is not finite): the row
        // is written as failed, without its results.
        output.text = RowJson(row, setup, run, false, std::string("internal error: ") + e.what());
        output.failed = true;
    }
    return output;
}

}  // namespace

RowOutput RunTask(const RowTask& task, const BatchSetup& setup) {
    if (!task.inShard) {
        RowOutput skipped;
        skipped.skipped = true;
        return skipped;
    }
    return RunRow(task.row, setup, task.plotFile);
}

}  // namespace talvane::cli
