// The tests of one case, which R/tests.R calls: the Bayesian difference tests (and the
// dissociation summary through them), the tests for a deficit, the frequentist difference
// tests, the tests at the case's covariate values and the abnormality of a profile.

#include <Rcpp.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/covariates.h"
#include "analysis/deficit_tests.h"
#include "analysis/difference_tests.h"
#include "analysis/further_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/report.h"
#include "distrib/uniform_random.h"
#include "files/control_scores.h"
#include "files/score_table.h"
#include "plotdata/plot_data.h"
#include "requests/named_request.h"
#include "requests/profile_report.h"
#include "requests/profile_request.h"
#include "requests/result_fields.h"
#include "validation/texts.h"

#include "glue_common.h"

namespace talvane::r {
namespace {

// The numbers of the analysis's plot (plotdata/plot_data.h), for plot().
Rcpp::List PlotList(const PlotData& p) {
    const auto marker = [](const PlotMarker& m) {
        return Rcpp::List::create(Rcpp::Named("at") = m.at, Rcpp::Named("label") = m.label);
    };
    Rcpp::NumericVector z(p.curve.size()), density(p.curve.size());
    for (std::size_t i = 0; i < p.curve.size(); ++i) {
        z[i] = p.curve[i].z;
        density[i] = p.curve[i].density;
    }
    Rcpp::NumericVector counts(p.counts.size());
    for (std::size_t i = 0; i < p.counts.size(); ++i)
        counts[i] = static_cast<double>(p.counts[i]);
    Rcpp::List limits;
    for (const PlotMarker& m : p.limits)
        limits.push_back(marker(m));
    Rcpp::List out;
    out.push_back(p.title, "title");
    out.push_back(p.inputsLine, "inputs_line");
    out.push_back(z, "z");
    out.push_back(density, "density");
    out.push_back(marker(p.caseLine), "case_line");
    out.push_back(p.tailBelow, "tail_below");
    out.push_back(p.tailPercent, "tail_percent");
    out.push_back(p.tailLabel, "tail_label");
    out.push_back(p.bandLow ? *p.bandLow : NA_REAL, "band_low");
    out.push_back(p.bandHigh ? *p.bandHigh : NA_REAL, "band_high");
    out.push_back(p.effectSizeName + " " + p.bandLabel, "band_label");
    out.push_back(p.zAxisLabel, "z_axis_label");
    out.push_back(p.binWidth, "bin_width");
    out.push_back(counts, "counts");
    out.push_back(marker(p.pointEstimate), "point_estimate");
    out.push_back(limits, "limits");
    out.push_back(p.percentAxisLabel, "percent_axis_label");
    return out;
}

}  // namespace
}  // namespace talvane::r

using namespace talvane;
using namespace talvane::r;

// The Bayesian difference test of one case (with the further tests asked for), from eight
// entries or from raw scores on X and Y with the case's two entries; with `plot`, the numbers
// of its plot too (which keep every draw and average the curve over them: plot() asks for
// them, running the same analysis again, rather than every analysis).
// [[Rcpp::export(.difference_analysis)]]
Rcpp::List DifferenceAnalysis(Rcpp::List entries, SEXP controlsX, SEXP controlsY,
                              std::string test, std::string prior, bool priorNamed,
                              std::string limits, bool effectSize, bool deficits,
                              bool frequentist, bool dissociation, std::string dissociationTests,
                              std::string worseX, std::string worseY, bool plot) {
    return Guarded([&]() {
        Request request = ReadRequest(entries, controlsX, controlsY);
        const Prior chosenPrior = PriorOf(prior);
        if (chosenPrior == Prior::Calibrated && request.n < 4)
            throw ProgramError(CalibratedPriorSampleMessage);
        const TestKind kind = KindOf(test);
        AnalysisTrace trace;
        trace.keepDraws = plot;
        trace.keepStatistics = plot;
        const AnalysisResult result =
            RunAnalysis(request.inputs, request.n, kind, &trace, 0, chosenPrior);

        FurtherTestsRequest further;
        further.deficits = deficits;
        further.frequentist = frequentist;
        further.dissociation = dissociation;
        further.dissociationTests = FamilyOf(dissociationTests);
        further.directionX = DirectionOf(worseX);
        further.directionY = DirectionOf(worseY);
        FurtherTestsResult furtherResult;
        if (further.Any())
            furtherResult = RunFurtherTests(request.inputs, request.n, kind, result, further);

        request.extras.effectSize = effectSize;
        if (priorNamed)
            request.extras.prior = chosenPrior;
        if (further.Any())
            request.extras.closingLines = FurtherTestsReport(furtherResult, further, '.');
        std::vector<std::string> report;
        AppendReport(report, result, kind, LimitsOf(limits), ProgramTitle, NotesCaption, {},
                     request.inputLines, '.', request.extras);

        Fields fields = AnalysisResultFields(result, trace.drawSum, StartSeed1, StartSeed2);
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        if (request.controls)
            fields.push_back({"controls", ControlsValue(*request.controls)});
        if (priorNamed)
            fields.push_back({"prior", PriorValue(chosenPrior)});
        for (Field& field : FurtherTestsFields(furtherResult, further))
            fields.push_back(std::move(field));
        Rcpp::List blocks;
        if (dissociation)
            blocks.push_back(Lines(DissociationReport(*furtherResult.dissociation,
                                                      *furtherResult.dissociationP, '.')),
                             "dissociation");
        Rcpp::List out = Result(fields, report, blocks);
        if (plot)
            out.push_back(PlotList(MakePlotData(result, trace.statistics, trace.draws, kind,
                                                LimitsOf(limits), request.inputLines, '.')),
                          "plot");
        return out;
    });
}

// The t test for a single case ("frequentist") or the Bayesian test for a deficit ("bayesian")
// on one test, from the entries mean, sd, n and case (1, 2, 6 and 7 of the eight) or from raw
// scores with the case's entry.
// [[Rcpp::export(.deficit_test)]]
Rcpp::List DeficitTest(Rcpp::List entries, SEXP controls, std::string family,
                       std::string worse) {
    return Guarded([&]() {
        const SingleRequest request = ReadSingleRequest(entries, controls);
        const DeficitDirection direction = DirectionOf(worse);
        Fields fields = {{"worse", FieldValue::OfString(WorseName(direction))}};
        std::vector<std::string> report;
        if (family == "frequentist") {
            const FrequentistDeficitResult r =
                FrequentistDeficitTest(request.inputs, request.n, direction, "X");
            for (Field& field : FrequentistDeficitFields(r))
                fields.push_back(std::move(field));
            report = FrequentistDeficitReport(r, "X", "Z-CC", '.');
        } else {
            const BayesianDeficitResult r =
                BayesianDeficitTest(request.inputs, request.n, direction, "X");
            for (Field& field : BayesianDeficitFields(r))
                fields.push_back(std::move(field));
            report = BayesianDeficitReport(r, "X", "Z-CC", '.');
        }
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        return Result(fields, report);
    });
}

// The revised standardized ("revised") or the unstandardized ("unstandardized") difference
// test, from the eight entries or from raw scores.
// [[Rcpp::export(.frequentist_difference)]]
Rcpp::List FrequentistDifference(Rcpp::List entries, SEXP controlsX, SEXP controlsY,
                                 std::string which) {
    return Guarded([&]() {
        const Request request = ReadRequest(entries, controlsX, controlsY);
        Fields fields;
        std::vector<std::string> report;
        if (which == "revised") {
            const RevisedStandardizedDifferenceResult r =
                RevisedStandardizedDifferenceTest(request.inputs, request.n);
            fields = RevisedStandardizedFields(r);
            report = RevisedStandardizedReport(r, '.');
        } else {
            const UnstandardizedDifferenceResult u =
                UnstandardizedDifferenceTest(request.inputs, request.n);
            fields = UnstandardizedDifferenceFields(u);
            report = UnstandardizedDifferenceReport(u, '.');
        }
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        if (request.controls)
            fields.push_back({"controls", ControlsValue(*request.controls)});
        return Result(fields, report);
    });
}

// The Bayesian standardized difference test (with the tests for a deficit when asked) for the
// controls at the case's covariate values, as talvane-cli --x --y --covariate NAME=VALUE
// reads it: from the raw scores of named columns (`columns`: the two tests, then the
// covariates, as a named list) or from a summary file's text (`summary`, with `n`). The case's
// covariate values are given as talvane-cli's NAME=VALUE, each value's text as an entry's.
// [[Rcpp::export(.covariate_analysis)]]
Rcpp::List CovariateAnalysis(SEXP caseX, SEXP caseY, std::vector<std::string> covariateNames,
                             Rcpp::List covariateValues, SEXP columns, SEXP summary, SEXP n, std::string xName,
                             std::string yName, std::string prior, bool priorNamed,
                             std::string limits, bool deficits, std::string worseX,
                             std::string worseY, bool plot) {
    return Guarded([&]() {
        std::vector<std::string> covariates;
        for (std::size_t i = 0; i < covariateNames.size(); ++i)
            covariates.push_back(covariateNames[i] + "=" + EntryText(covariateValues[i]));
        const NamedRequest named{xName, yName, covariates, EntryText(caseX), EntryText(caseY)};
        if (const std::optional<std::string> conflict = NamesConflict(named))
            throw ProgramError(*conflict);
        const Prior chosenPrior = PriorOf(prior);
        NamedAnalysisReading reading;
        std::optional<ControlScores> controls;
        std::vector<double> least, most;
        if (!Rf_isNull(columns)) {
            const ScoreTableReading table = ParseScoreTable(
                NamedScoresFile(Rcpp::List(columns)), kScoresName, ColumnsOf(named).names);
            reading = ReadNamedColumnsAnalysis(table, kScoresName, named, chosenPrior);
            if (table.table) {
                const ControlSummary& s = table.table->summary;
                controls = ControlScores{s.n,
                                         s.variables[0].mean,
                                         s.variables[0].sd,
                                         s.variables[1].mean,
                                         s.variables[1].sd,
                                         s.correlations[0][1]};
            }
        } else {
            reading = ReadNamedAnalysis(SummaryOf(summary, n), "the summary statistics", named,
                                        chosenPrior,
                                        {"the summary statistics", {}, {}});
        }
        if (reading.problem)
            throw ProgramError(*reading.problem);
        if (reading.caseRefusal)
            Refuse(*reading.caseRefusal);
        NamedControlsAnalysis prepared = *reading.analysis;
        if (chosenPrior == Prior::Calibrated && prepared.n < 4)
            throw ProgramError(CalibratedPriorSampleMessage);

        const TestKind kind = TestKind::Standardized;
        AnalysisTrace trace;
        trace.keepDraws = plot;
        trace.keepStatistics = plot;
        const AnalysisResult result = RunConditionedAnalysis(
            prepared.inputs, prepared.n, prepared.precision, kind, &trace, 0, chosenPrior);
        FurtherTestsRequest further;
        further.deficits = deficits;
        further.directionX = DirectionOf(worseX);
        further.directionY = DirectionOf(worseY);
        further.conditioned = !prepared.conditionedOn.empty();
        FurtherTestsResult furtherResult;
        if (further.Any())
            furtherResult = RunFurtherTests(prepared.inputs, prepared.n, prepared.precision, kind,
                                            result, further);
        prepared.extras.effectSize = true;
        if (priorNamed)
            prepared.extras.prior = chosenPrior;
        if (further.Any())
            prepared.extras.closingLines = FurtherTestsReport(furtherResult, further, '.');
        std::vector<std::string> report;
        AppendReport(report, result, kind, LimitsOf(limits), ProgramTitle, NotesCaption, {},
                     prepared.inputLines, '.', prepared.extras);

        Fields fields = AnalysisResultFields(result, trace.drawSum, StartSeed1, StartSeed2);
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        if (controls)
            fields.push_back({"controls", ControlsValue(*controls)});
        if (priorNamed)
            fields.push_back({"prior", PriorValue(chosenPrior)});
        if (!prepared.conditionedOn.empty()) {
            fields.push_back({"conditioned_on", ConditionedOnValue(prepared.conditionedOn)});
            fields.push_back({"covariate_outside_range",
                              prepared.outsideRange ? FieldValue::OfBool(*prepared.outsideRange)
                                                    : FieldValue::OfNull()});
        }
        for (Field& field : FurtherTestsFields(furtherResult, further))
            fields.push_back(std::move(field));

        // The Bayesian tests for a deficit's blocks, as --deficits prints them.
        Rcpp::List blocks;
        if (deficits) {
            const std::string zName = further.conditioned ? "Z-CCC" : "Z-CC";
            blocks.push_back(Lines(BayesianDeficitReport(*furtherResult.bayesianX, "X", zName,
                                                         '.')),
                             "bayesian_x");
            blocks.push_back(Lines(BayesianDeficitReport(*furtherResult.bayesianY, "Y", zName,
                                                         '.')),
                             "bayesian_y");
        }
        Rcpp::List out = Result(fields, report, blocks);
        if (plot) {
            PlotData data = MakePlotData(result, trace.statistics, trace.draws, kind,
                                         LimitsOf(limits), prepared.inputLines, '.');
            NameCovariates(data, prepared.covariateNames);
            out.push_back(PlotList(data), "plot");
        }
        return out;
    });
}

// The abnormality of the case's profile on the tests `tests`, as talvane-cli profile reads it:
// from the raw scores of named columns (`columns`, a named list) or from a summary file's text
// (`summary`, with `n`). The case's scores are given as talvane-cli's --case NAME=VALUE, each
// value's text as an entry's.
// [[Rcpp::export(.profile_test)]]
Rcpp::List ProfileTest(std::vector<std::string> tests, Rcpp::List scores, SEXP columns,
                       SEXP summary, SEXP n) {
    return Guarded([&]() {
        if (const std::optional<std::string> problem = ProfileTestsProblem(tests))
            throw ProgramError(*problem);
        std::vector<std::string> cases;
        for (std::size_t i = 0; i < tests.size(); ++i)
            cases.push_back(tests[i] + "=" + EntryText(scores[i]));
        ControlSummary controls;
        std::string source;
        if (!Rf_isNull(columns)) {
            const ScoreTableReading table =
                ParseScoreTable(NamedScoresFile(Rcpp::List(columns)), kScoresName, tests);
            if (!table.table)
                throw ProgramError(ScoreTableRefusal(
                    table, tests, std::vector<std::string>(tests.size(), "--tests"), kScoresName));
            controls = table.table->summary;
            source = kScoresName;
        } else {
            controls = SummaryOf(summary, n);
            source = "the summary statistics";
        }
        const ProfileReading reading = ReadProfile(controls, "the summary statistics", tests, cases);
        if (!reading.result)
            throw ProgramError(*reading.problem);
        std::vector<std::string> report;
        AppendProfileReport(report, *reading.result, source, tests, reading.scores);
        Fields fields = ProfileValue(*reading.result, tests).fields;
        fields.push_back({"version", FieldValue::OfString(TALVANE_VERSION)});
        return Result(fields, report);
    });
}
