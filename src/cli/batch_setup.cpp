/*
 * Reads what every row of a batch shares into a BatchSetup before any row runs. ReadBatchControls
 * first copies the reader's columns and refuses covariate columns that clash with the options.
 * With --x, PrepareNamedControls then resolves x, y and each covariate to a variable index in a
 * controls table or summary file. Otherwise a controls file of scores is read once, or the six
 * summary options are checked by reading them as analysis inputs. Each refusal is printed to `err`
 * and returns false, and `setup` may be left partly filled.
 */
#include "cli/batch_setup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>

#include "analysis/read_inputs.h"
#include "cli/cli_run.h"
#include "cli/summary_sample_size.h"
#include "files/control_scores.h"
#include "files/score_table.h"
#include "files/summary_file.h"
#include "validation/messages.h"
#include "validation/texts.h"

namespace talvane::cli {

namespace {

// The shared controls of named variables (--controls with --x and --y, or --summary with --n)
// and the variables of the batch file's covariate columns, into `setup`; false, after printing
// why, when they are refused.
bool PrepareNamedControls(const Options& options, BatchSetup& setup, std::ostream& err) {
    // Both names are dereferenced, so this runs only when the caller has seen --x. `givenBy` stays
    // parallel to `names`, so an index into one finds the option or batch column that named the
    // variable, for the messages.
    std::vector<std::string> names = {*options.xName, *options.yName};
    std::vector<std::string> givenBy = {"--x " + *options.xName, "--y " + *options.yName};
    if (names[0] == names[1]) {
        err << "talvane-cli: --x and --y name the same variable, " << names[0] << "\n";
        return false;
    }
    for (const std::string& column : setup.covariateColumns) {
        // The variable's name is the column's name with BatchCovariatePrefix removed.
        const std::string name = column.substr(BatchCovariatePrefix.size());
        if (name == names[0] || name == names[1]) {
            err << "talvane-cli: " << options.batchFile << ": " << column << ": " << name
                << " is a test of the analysis, not a covariate\n";
            return false;
        }
        // Covariates follow x and y, so from index 2 on `indices` holds the covariates' variables.
        names.push_back(name);
        givenBy.push_back(options.batchFile + ": " + column);
    }
    std::string describe;
    if (options.controlsFile) {
        const ScoreTableReading reading = ReadScoreTable(*options.controlsFile, names);
        // Set before the checks so that the unknown-column message and the lookup loop below share
        // the same wording.
        describe = "the controls file " + *options.controlsFile + " has no column of that name";
        if (reading.problem) {
            err << "talvane-cli: " << reading.problem->message << "\n";
            return false;
        }
        if (reading.unknownColumn) {
            // The position in `names` of the unknown column is also its position in `givenBy`.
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
        // The summary file's sample size comes from the sixth input option. A refusal has already
        // been printed when it returns nothing.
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
    // Each name is looked up in whichever source was read. A negative IndexOf means it is absent,
    // and only the first absent name is reported.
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
    // For example, x, y and two covariate columns give `indices` of four entries, and the last two
    // become covariateVariables.
    setup.covariateVariables.assign(indices.begin() + 2, indices.end());
    return true;
}

// Why covariate columns cannot go with the batch's options or control columns, or nothing.
std::optional<std::string> CovariateColumnsProblem(const Options& options,
                                                   const BatchSetup& setup) {
    // With no covariate columns nothing can clash. Otherwise the first matching check below is the
    // one reported.
    if (setup.covariateColumns.empty())
        return std::nullopt;
    // Only the first two messages concern the batch file itself and carry its name. The others are
    // about command-line choices.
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

}  // namespace

bool ReadBatchControls(const Options& options, BatchFileReader& reader, BatchSetup& setup,
                       std::ostream& err) {
    // These three are copied first because CovariateColumnsProblem reads hasControlColumns and
    // covariateColumns from `setup`.
    setup.columns = reader.Columns();
    setup.hasControlColumns = reader.HasControls();
    setup.covariateColumns = reader.CovariateColumns();
    if (std::optional<std::string> problem = CovariateColumnsProblem(options, setup)) {
        err << "talvane-cli: " << *problem << "\n";
        return false;
    }
    // Named variables are read here, along with the covariates. The branches below then skip the
    // controls file, because it has already been read as a score table.
    if (options.xName && !PrepareNamedControls(options, setup, err))
        return false;
    // The shared controls, read once: unusable ones make the whole batch unusable. Those of
    // named variables are read above, with the batch file's covariate columns.
    if (options.controlsFile && !options.xName) {
        const ControlScoresReading reading = ReadControlScores(*options.controlsFile);
        if (!reading.scores) {
            err << "talvane-cli: " << reading.problem->message << "\n";
            return false;
        }
        setup.controls = reading.scores;
        setup.controlsName = *options.controlsFile;
    } else if (options.HasSummaryControls()) {
        // The six summary options fill the first six entries. The last two are given "0" so that
        // only the summary options can cause a refusal.
        std::array<InputEntry, 8> entries;
        std::array<std::string, 6> texts;
        for (int i = 0; i < 6; ++i) {
            texts[i] = *options.inputs[i];
            entries[i] = {texts[i], std::string(InputLabels[i])};
        }
        entries[6] = {"0", std::string(InputLabels[6])};
        entries[7] = {"0", std::string(InputLabels[7])};
        // The reading can throw as well as refuse. Both outcomes make the batch unusable.
        try {
            const InputsReading reading = ReadAnalysisInputs(entries, 8);
            if (!reading.accepted()) {
                PrintRefusal(err, *reading.refusal);
                return false;
            }
        } catch (const std::exception& e) {
            err << "talvane-cli: " << ErrorBoxText(e.what()) << "\n";
            return false;
        }
        // The texts are kept only after the reading has accepted them.
        setup.summaryTexts = texts;
    }
    return true;
}

}  // namespace talvane::cli
