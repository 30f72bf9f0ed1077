#include "cli/batch_run.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "analysis/posterior_simulation.h"
#include "analysis/read_inputs.h"
#include "analysis/report.h"
#include "analysis/summarize_draws.h"
#include "analysis/usable_cpus.h"
#include "cli/cli_run.h"
#include "cli/further_tests_output.h"
#include "cli/interrupt.h"
#include "cli/json_output.h"
#include "cli/partial_result.h"
#include "cli/plot_names.h"
#include "cli/plot_output.h"
#include "cli/summary_sample_size.h"
#include "distrib/float_environment.h"
#include "distrib/uniform_random.h"
#include "files/batch_file.h"
#include "files/control_scores.h"
#include "files/control_value_text.h"
#include "files/csv_text.h"
#include "files/file_error.h"
#include "files/safe_file_writer.h"
#include "files/score_table.h"
#include "files/summary_file.h"
#include "plotdata/plot_data.h"
#include "requests/batch_rows.h"
#include "requests/named_controls.h"
#include "validation/messages.h"
#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane::cli {

namespace {

// What every row shares, with what only the command line's outputs need.
struct BatchSetup : BatchSettings {
    bool jsonLines = false;
    std::vector<std::pair<std::string, std::string>> extraJsonFields;
    std::optional<PlotRequest> plots;  // --plots: how to draw each row's plot
    std::filesystem::path plotsFolder;
};

// A row on its way to a worker: its place in the output and, with --plots, its plot's file.
struct RowTask {
    std::size_t index = 0;
    BatchRow row;
    std::string plotFile;
    bool inShard = true;  // with --shard, whether the row is this shard's to run
};

struct RowOutput {
    std::string text;  // the row's CSV line or JSON line
    bool failed = false;
    bool skipped = false;  // another shard's row
};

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

RowOutput RunTask(const RowTask& task, const BatchSetup& setup) {
    if (!task.inShard) {
        RowOutput skipped;
        skipped.skipped = true;
        return skipped;
    }
    return RunRow(task.row, setup, task.plotFile);
}

// Where the output goes: standard output as it comes, or a file replaced once complete.
class Sink {
  public:
    Sink(std::ostream& out, const std::optional<std::string>& path) : out_(out) {
        if (path)
            file_.emplace(*path);
    }
    void Write(const std::string& text) {
        if (file_)
            file_->Append(text);
        else
            out_ << text;
    }
    void Finish() {
        if (file_)
            file_->Commit();
        else
            out_.flush();
    }

  private:
    std::ostream& out_;
    std::optional<StreamingFileWriter> file_;
};

// Makes the plots folder when it is missing and tries a file in it; why that failed, or nothing.
std::optional<std::string> PreparePlotsFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
        return std::string("not a folder");
    std::filesystem::create_directories(folder, error);
    if (error)
        return ErrorBoxText(FileErrorText(FileErrorCodeFromErrno(error.value())));
    try {
        // Its temporary file is made and removed again: nothing is left in the folder.
        const StreamingFileWriter probe(folder / "talvane-plot-probe");
    } catch (const FileError& e) {
        return ErrorBoxText(e.what());
    }
    return std::nullopt;
}

// The number of data rows, for the progress line: the file read once more, quickly.
std::size_t CountRows(const std::string& path, const std::vector<std::string>& keep) {
    auto opened = BatchFileReader::Open(path, keep);
    if (!std::holds_alternative<BatchFileReader>(opened))
        return 0;
    BatchFileReader& reader = std::get<BatchFileReader>(opened);
    std::size_t rows = 0;
    while (reader.Next())
        ++rows;
    return rows;
}

class Progress {
  public:
    Progress(bool shown, std::size_t total)
        : shown_(shown), total_(total), start_(std::chrono::steady_clock::now()) {}
    void Update(std::size_t done) {
        if (!shown_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (done != total_ && now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const double left = done == 0 ? 0.0
                                      : elapsed / static_cast<double>(done) *
                                            static_cast<double>(total_ - std::min(done, total_));
        std::fprintf(stderr, "\r%zu/%zu rows, %.0f s left   ", done, total_, left);
        std::fflush(stderr);
    }
    void Clear() {
        if (shown_) {
            std::fprintf(stderr, "\r%*s\r", 40, "");
            std::fflush(stderr);
        }
    }

  private:
    bool shown_;
    std::size_t total_;
    std::chrono::steady_clock::time_point start_, last_{};
};

}  // namespace

// The shared controls of named variables (--controls with --x and --y, or --summary with --n)
// and the variables of the batch file's covariate columns, into `setup`; false, after printing
// why, when they are refused.
bool PrepareNamedControls(const Options& options, BatchSetup& setup, std::ostream& err) {
    std::vector<std::string> names = {*options.xName, *options.yName};
    std::vector<std::string> givenBy = {"--x " + *options.xName, "--y " + *options.yName};
    if (names[0] == names[1]) {
        err << "talvane-cli: --x and --y name the same variable, " << names[0] << "\n";
        return false;
    }
    for (const std::string& column : setup.covariateColumns) {
        const std::string name = column.substr(BatchCovariatePrefix.size());
        if (name == names[0] || name == names[1]) {
            err << "talvane-cli: " << options.batchFile << ": " << column << ": " << name
                << " is a test of the analysis, not a covariate\n";
            return false;
        }
        names.push_back(name);
        givenBy.push_back(options.batchFile + ": " + column);
    }
    std::string describe;
    if (options.controlsFile) {
        const ScoreTableReading reading = ReadScoreTable(*options.controlsFile, names);
        describe = "the controls file " + *options.controlsFile + " has no column of that name";
        if (reading.problem) {
            err << "talvane-cli: " << reading.problem->message << "\n";
            return false;
        }
        if (reading.unknownColumn) {
            const auto at = std::find(names.begin(), names.end(), *reading.unknownColumn);
            err << "talvane-cli: " << givenBy[static_cast<std::size_t>(at - names.begin())]
                << ": " << describe << "\n";
            return false;
        }
        setup.named = reading.table->summary;
        setup.least = reading.table->least;
        setup.most = reading.table->most;
        setup.controlsName = *options.controlsFile;
    } else {
        const std::optional<std::int32_t> n = SummarySampleSize(*options.inputs[5], 3, err);
        if (!n)
            return false;
        SummaryFileReading reading = ReadSummaryFile(*options.summaryFile, *n);
        if (!reading.summary) {
            err << "talvane-cli: " << reading.problem->message << "\n";
            return false;
        }
        setup.named = std::move(reading.summary);
        setup.controlsName = *options.summaryFile;
        describe = "the summary file " + *options.summaryFile + " has no variable of that name";
    }
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int index = setup.named->IndexOf(names[i]);
        if (index < 0) {
            err << "talvane-cli: " << givenBy[i] << ": " << describe << "\n";
            return false;
        }
        indices.push_back(static_cast<std::size_t>(index));
    }
    setup.x = indices[0];
    setup.y = indices[1];
    setup.covariateVariables.assign(indices.begin() + 2, indices.end());
    return true;
}

// Why covariate columns cannot go with the batch's options or control columns, or nothing.
std::optional<std::string> CovariateColumnsProblem(const Options& options,
                                                   const BatchSetup& setup) {
    if (setup.covariateColumns.empty())
        return std::nullopt;
    const std::string file = options.batchFile + ": ";
    if (!options.xName)
        return file +
               "the covariate columns need the controls' values on the covariates: give them "
               "with --summary, or with --controls and --x and --y naming the tests' columns";
    if (setup.hasControlColumns)
        return file +
               "the covariate columns need the shared controls' values on the covariates, and "
               "the rows' own control statistics have none: leave out the control columns or "
               "the covariate columns";
    if (options.testKind == TestKind::Unstandardized)
        return std::string(
            "the unstandardized test has no form conditioned on covariates: leave out "
            "--unstandardized or the covariate columns");
    if (options.further.frequentist)
        return std::string(
            "the frequentist difference tests have no form conditioned on covariates: leave out "
            "--frequentist or the covariate columns");
    if (options.further.dissociation &&
        options.further.dissociationTests == TestFamily::Frequentist)
        return std::string(
            "the dissociation summary by frequentist tests needs a frequentist difference test, "
            "which has no form conditioned on covariates: use the Bayesian tests");
    return std::nullopt;
}

int RunBatch(const Options& options, std::ostream& out, std::ostream& err) {
    std::optional<std::pair<std::int64_t, std::int64_t>> shard;
    if (options.shard) {
        std::string error;
        shard = ReadShard(*options.shard, error);
        if (!shard) {
            err << "talvane-cli: " << error << "\n";
            return 2;
        }
    }
    InterruptScope interruptScope;
    BatchSetup setup;
    setup.testKind = options.testKind;
    setup.limitsKind = options.limitsKind;
    setup.jsonLines = options.jsonLines;
    setup.prior = options.prior;
    setup.further = options.further;
    setup.extraJsonFields = ExtraJsonFields(options);

    if (options.plotsFolder) {
        const PlotRequestReading reading =
            ReadBatchPlotRequest(options.plotFormat.value_or("png"), options.plotSize);
        if (!reading.request) {
            err << "talvane-cli: " << reading.error << "\n";
            return 2;
        }
        setup.plots = reading.request;
        setup.plotsFolder = *options.plotsFolder;
    }

    auto opened = BatchFileReader::Open(options.batchFile, options.keep);
    if (std::holds_alternative<BatchFileProblem>(opened)) {
        err << "talvane-cli: " << std::get<BatchFileProblem>(opened).message << "\n";
        return 2;
    }
    BatchFileReader& reader = std::get<BatchFileReader>(opened);
    setup.columns = reader.Columns();
    setup.hasControlColumns = reader.HasControls();
    setup.covariateColumns = reader.CovariateColumns();
    if (std::optional<std::string> problem = CovariateColumnsProblem(options, setup)) {
        err << "talvane-cli: " << *problem << "\n";
        return 2;
    }
    if (options.xName && !PrepareNamedControls(options, setup, err))
        return 2;
    // The shared controls, read once: unusable ones make the whole batch unusable. Those of
    // named variables are read above, with the batch file's covariate columns.
    if (options.controlsFile && !options.xName) {
        const ControlScoresReading reading = ReadControlScores(*options.controlsFile);
        if (!reading.scores) {
            err << "talvane-cli: " << reading.problem->message << "\n";
            return 2;
        }
        setup.controls = reading.scores;
        setup.controlsName = *options.controlsFile;
    } else if (options.HasSummaryControls()) {
        std::array<InputEntry, 8> entries;
        std::array<std::string, 6> texts;
        for (int i = 0; i < 6; ++i) {
            texts[i] = *options.inputs[i];
            entries[i] = {texts[i], std::string(InputLabels[i])};
        }
        entries[6] = {"0", std::string(InputLabels[6])};
        entries[7] = {"0", std::string(InputLabels[7])};
        try {
            const InputsReading reading = ReadAnalysisInputs(entries, 8);
            if (!reading.accepted()) {
                PrintRefusal(err, *reading.refusal);
                return 2;
            }
        } catch (const std::exception& e) {
            err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
            return 2;
        }
        setup.summaryTexts = texts;
    }

    std::vector<std::string> keptNames;
    for (const std::string& column : setup.columns) {
        for (const std::string& keep : options.keep) {
            if (column == keep) {
                keptNames.push_back(column);
                break;
            }
        }
    }

    // A plots folder that cannot be made or written to stops the batch before any row runs.
    if (setup.plots) {
        if (std::optional<std::string> problem = PreparePlotsFolder(setup.plotsFolder)) {
            err << "talvane-cli: " << *options.plotsFolder << ": " << *problem << "\n";
            return 1;
        }
        try {
            PrepareForPlots();
        } catch (const std::exception& e) {
            // The drawing could not be loaded.
            err << "talvane-cli: " << e.what() << "\n";
            return 1;
        }
    }

    const bool progressShown = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    Progress progress(progressShown,
                      progressShown ? CountRows(options.batchFile, options.keep) : 0);

    std::optional<Sink> sink;
    try {
        sink.emplace(out, options.outputFile);
    } catch (const FileError& e) {
        err << "talvane-cli: " << *options.outputFile << ": " << ErrorBoxText(e.what()) << "\n";
        return 1;
    }

    // Rows go to the workers in order through `waiting`; their outputs come back by number and
    // are written in order. At most `window` rows are between reading and writing, so memory
    // stays bounded however long the file.
    // Where no thread can be started, this thread runs the rows itself, one at a time.
    const int jobs = !kThreadsAvailable ? 1 : options.jobs > 0 ? options.jobs : UsableCpuCount();
    const std::size_t window = static_cast<std::size_t>(jobs) * 4;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<RowTask> waiting;
    std::map<std::size_t, RowOutput> finished;
    bool noMoreRows = false;

    const auto runWaitingHere = [&] {
        for (; !waiting.empty(); waiting.pop_front()) {
            RowOutput output = RunTask(waiting.front(), setup);
            finished.emplace(waiting.front().index, std::move(output));
        }
    };

    std::vector<std::thread> workers;
    for (int j = 0; kThreadsAvailable && j < jobs; ++j) {
        workers.emplace_back([&] {
            SetComputingFloatEnvironment();
            for (;;) {
                RowTask task;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return !waiting.empty() || noMoreRows; });
                    if (waiting.empty())
                        return;
                    task = std::move(waiting.front());
                    waiting.pop_front();
                }
                RowOutput output = RunTask(task, setup);
                {
                    const std::lock_guard lock(mutex);
                    finished.emplace(task.index, std::move(output));
                }
                changed.notify_all();
            }
        });
    }

    PlotFileNamer plotNamer;
    std::vector<std::string> partLines;
    std::size_t read = 0, written = 0;
    bool anyFailed = false, writeFailed = false, endOfFile = false, interrupted = false;
    std::string writeError;
    while (!interrupted) {
        // Take rows while the window has room.
        while (!endOfFile && read - written < window) {
            std::optional<BatchRow> row = reader.Next();
            if (!row) {
                endOfFile = true;
                break;
            }
            // Names are given in the file's order, so that they do not depend on the workers.
            std::string plotFile;
            if (setup.plots)
                plotFile = plotNamer.Next(RowCell(*row, "id"), row->line, PlotExtension(setup.plots->format));
            const bool inShard =
                !shard || static_cast<std::int64_t>(read % static_cast<std::size_t>(shard->second)) ==
                              shard->first;
            {
                const std::lock_guard lock(mutex);
                waiting.push_back({read++, std::move(*row), std::move(plotFile), inShard});
            }
            changed.notify_all();
        }
        if constexpr (!kThreadsAvailable)
            runWaitingHere();
        // Write what is finished, in order.
        std::vector<RowOutput> ready;
        {
            std::unique_lock lock(mutex);
            if (endOfFile && !noMoreRows) {
                noMoreRows = true;
                changed.notify_all();
            }
            changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
                return finished.count(written) != 0 || BatchInterrupt().load();
            });
            for (auto next = finished.find(written + ready.size()); next != finished.end();
                 next = finished.find(written + ready.size())) {
                ready.push_back(std::move(next->second));
                finished.erase(next);
            }
        }
        for (RowOutput& output : ready) {
            anyFailed = anyFailed || output.failed;
            if (shard) {
                // A shard keeps its rows' lines for its partial result, written at the end.
                if (!output.skipped)
                    partLines.push_back("row " + std::to_string(written) + " failed " +
                                        (output.failed ? "1 " : "0 ") + HexText(output.text));
            } else if (!writeFailed) {
                try {
                    // The CSV header goes with the first row: a file without rows gets none.
                    if (written == 0 && !setup.jsonLines)
                        sink->Write(CsvLine(BatchOutputColumns(setup, keptNames)));
                    sink->Write(output.text);
                } catch (const FileError& e) {
                    writeFailed = true;
                    writeError = ErrorBoxText(e.what());
                }
            }
            ++written;
        }
        progress.Update(written);
        if (endOfFile && written == read)
            break;
        interrupted = BatchInterrupt().load();
    }
    // Rows not yet taken by a worker are dropped; those being run finish.
    {
        const std::lock_guard lock(mutex);
        noMoreRows = true;
        waiting.clear();
    }
    changed.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    progress.Clear();

    if (interrupted) {
        err << "talvane-cli: interrupted; " << written << " of the rows were done"
            << (options.outputFile ? ", and " + *options.outputFile + " was left as it was" : "")
            << "\n";
        return 130;
    }
    if (reader.EndProblem()) {
        err << "talvane-cli: " << reader.EndProblem()->message << "\n";
        return 2;
    }
    if (shard) {
        PartialResult part;
        part.command = "batch";
        part.arguments = ArgumentsOfTheWhole(options.arguments);
        part.shard = shard->first;
        part.shards = shard->second;
        part.lines.push_back("rows " + std::to_string(read));
        if (!setup.jsonLines)
            part.lines.push_back("header " + HexText(CsvLine(BatchOutputColumns(setup, keptNames))));
        part.lines.insert(part.lines.end(), partLines.begin(), partLines.end());
        try {
            sink->Write(PartialResultText(part));
        } catch (const FileError& e) {
            writeFailed = true;
            writeError = ErrorBoxText(e.what());
        }
    }
    if (!writeFailed) {
        try {
            sink->Finish();
        } catch (const FileError& e) {
            writeFailed = true;
            writeError = ErrorBoxText(e.what());
        }
    }
    if (writeFailed) {
        err << "talvane-cli: " << *options.outputFile << ": " << writeError << "\n";
        return 1;
    }
    return anyFailed ? 1 : 0;
}

}  // namespace talvane::cli
