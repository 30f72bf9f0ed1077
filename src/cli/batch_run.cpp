/*
 * Runs a batch file row by row and writes one output line per row, in input order. The main thread
 * reads rows into a bounded queue, and worker threads take rows from it, run them through RunTask
 * and file their outputs in a map keyed by row index. The main thread then writes outputs from
 * that map as soon as the next index is ready. One mutex guards the queue, the map and the end
 * flag, and one condition variable wakes both sides. Setup problems return 2 (or 1 for plots and
 * output), interruption returns 130, and a shard writes a partial result instead of the rows.
 */
#include "cli/batch_run.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "analysis/usable_cpus.h"
#include "cli/batch_output.h"
#include "cli/batch_row_run.h"
#include "cli/batch_setup.h"
#include "cli/cli_run.h"
#include "cli/partial_result.h"
#include "cli/plot_names.h"
#include "cli/plot_output.h"
#include "distrib/float_environment.h"
#include "files/batch_file.h"
#include "files/csv_text.h"
#include "files/file_error.h"
#include "requests/batch_rows.h"
#include "validation/messages.h"

namespace talvane::cli {

int RunBatch(const Options& options, std::ostream& out, std::ostream& err) {
    // The pair is (K, N): a row runs here when its 0-based index modulo N equals K. With (1, 3),
    // rows 1, 4, 7… run.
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
    // This fills setup, including setup.columns read below, and prints its own reason before
    // returning false.
    if (!ReadBatchControls(options, reader, setup, err))
        return 2;

    // keptNames follows the file's column order, not the order of --keep. A --keep name that is
    // not a column is left out.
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

    // The progress line appears only when err is the real std::cerr on a terminal. Only then is
    // the file read a second time to count rows.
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

    // This is used only when no thread can be started. It runs every queued row on this thread
    // without the lock, since no other thread exists.
    const auto runWaitingHere = [&] {
        for (; !waiting.empty(); waiting.pop_front()) {
            RowOutput output = RunTask(waiting.front(), setup);
            finished.emplace(waiting.front().index, std::move(output));
        }
    };

    std::vector<std::thread> workers;
    for (int j = 0; kThreadsAvailable && j < jobs; ++j) {
        workers.emplace_back([&] {
            // The floating-point environment is per thread, so each worker sets it itself.
            SetComputingFloatEnvironment();
            for (;;) {
                RowTask task;
                {
                    std::unique_lock lock(mutex);
                    // A worker exits only when the queue is empty and noMoreRows is set, so rows
                    // queued before the end are still run.
                    changed.wait(lock, [&] { return !waiting.empty() || noMoreRows; });
                    if (waiting.empty())
                        return;
                    task = std::move(waiting.front());
                    waiting.pop_front();
                }
                // The row runs outside the lock, so several rows run at once.
                RowOutput output = RunTask(task, setup);
                {
                    const std::lock_guard lock(mutex);
                    finished.emplace(task.index, std::move(output));
                }
                // This wakes the main thread, which waits for finished[written].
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
            // Other shards' rows are still queued, and RunTask returns them as skipped. This keeps
            // indices contiguous, so `written` advances through them.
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
            // Once the end of the file is reached, noMoreRows is set under the lock and idle
            // workers are woken to drain the queue and exit.
            if (endOfFile && !noMoreRows) {
                noMoreRows = true;
                changed.notify_all();
            }
            // The wait lasts at most 50 ms, so the loop keeps refilling the window and checking
            // for an interrupt even when the next row is slow.
            changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
                return finished.count(written) != 0 || BatchInterrupt().load();
            });
            // This takes the run of consecutive indices from `written`: with finished holding {5,
            // 6, 8} and written at 5, rows 5 and 6 are taken and 8 waits.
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
        // The loop ends only when every row read has been written.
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

    // On interrupt, Finish is never called, so the output is not committed.
    if (interrupted) {
        err << "talvane-cli: interrupted; " << written << " of the rows were done"
            << (options.outputFile ? ", and " + *options.outputFile + " was left as it was" : "")
            << "\n";
        return 130;
    }
    // A problem found at the end of the batch file gives 2 before Finish, even though some rows
    // may already have been written to standard output.
    if (reader.EndProblem()) {
        err << "talvane-cli: " << reader.EndProblem()->message << "\n";
        return 2;
    }
    // The partial result holds the total row count, the CSV header in hex (except with
    // --json-lines), then this shard's row lines.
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
    // After a write failure, Finish is skipped and the failure is reported instead.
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
    // When the output was written, the exit status is 1 if any row failed or was skipped by
    // another shard's failure marker… 0 otherwise.
    return anyFailed ? 1 : 0;
}

}  // namespace talvane::cli
