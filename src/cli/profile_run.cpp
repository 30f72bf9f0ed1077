/*
 * Runs the profile command and writes its result to out. It first checks the test list, then
 * builds the control summary from one of two sources: a summary file, whose sample size comes from
 * the option text checked by SummarySampleSize, or named columns of a controls file. ReadProfile
 * then combines the summary with the tests and cases. The result is rendered as JSON or as report
 * lines. Each refusal writes one "talvane-cli:" line to err and returns 2. Since the whole text is
 * built before anything reaches out, a formatting exception returns 1 with out untouched.
 */
#include "cli/profile_run.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/profile.h"
#include "cli/analysis_request.h"
#include "cli/summary_sample_size.h"
#include "files/json_text.h"
#include "files/score_table.h"
#include "files/summary_file.h"
#include "requests/profile_report.h"
#include "requests/profile_request.h"
#include "requests/result_fields.h"

namespace talvane::cli {

int RunProfile(const Options& options, std::ostream& out, std::ostream& err) {
    if (const std::optional<std::string> problem = ProfileTestsProblem(options.profileTests)) {
        err << "talvane-cli: " << *problem << "\n";
        return 2;
    }
    ControlSummary summary;
    std::string source;
    if (options.summaryFile) {
        // A summary file's sample must hold at least 3 controls; below that the helper has already
        // printed why.
        const std::optional<std::int32_t> n = SummarySampleSize(*options.inputs[5], 3, err);
        if (!n)
            return 2;
        SummaryFileReading reading = ReadSummaryFile(*options.summaryFile, *n);
        if (!reading.summary) {
            err << "talvane-cli: " << reading.problem->message << "\n";
            return 2;
        }
        summary = std::move(*reading.summary);
        source = *options.summaryFile;
    } else {
        std::optional<ScoreTable> table = ReadNamedColumns(
            *options.controlsFile, options.profileTests,
            std::vector<std::string>(options.profileTests.size(), "--tests"), err);
        if (!table)
            return 2;
        summary = std::move(table->summary);
        source = *options.controlsFile;
    }
    const ProfileReading reading =
        ReadProfile(summary, "the summary file " + options.summaryFile.value_or(""),
                    options.profileTests, options.profileCases);
    if (!reading.result) {
        err << "talvane-cli: " << *reading.problem << "\n";
        return 2;
    }
    const ProfileResult& r = *reading.result;

    // The output is collected here first so that a failure while formatting leaves out empty.
    std::string text;
    try {
        if (options.json) {
            const std::string profile = FieldJson(ProfileValue(r, options.profileTests));
            text = "{\n  \"profile\": " + profile + ",\n  \"version\": " +
                   JsonString(TALVANE_VERSION) + "\n}\n";
        } else {
            std::vector<std::string> lines;
            AppendProfileReport(lines, r, source, options.profileTests, reading.scores);
            for (const std::string& line : lines)
                text += line + "\n";
        }
    } catch (const std::exception& e) {
        err << "talvane-cli: internal error: " << e.what() << "; nothing was written\n";
        return 1;
    }
    out << text;
    return 0;
}

}  // namespace talvane::cli
