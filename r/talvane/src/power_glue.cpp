// The power of a test over control sample sizes, which R/power.R calls.

#include <Rcpp.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/posterior_simulation.h"
#include "analysis/power_simulation.h"
#include "analysis/usable_cpus.h"
#include "requests/power_request.h"

#include "glue_common.h"

using namespace talvane;
using namespace talvane::r;

// The power of talvane-cli power's test `test` at each control sample size, as talvane-cli
// power plans, computes and writes it: `entries` are the eight inputs in worksheet order (NULL
// for one not given), `sizes` --n's text (FIRST:LAST:STEP) or each of several increasing
// sizes, read as --n, `choices` the texts of --alpha, --target-power (NULL when not
// given), --step, --studies, --iterations and --seed, with which of the last three were given.
// A simulated test runs its studies on `jobs` threads (0: every usable CPU) and stops between
// studies when R is interrupted.
// [[Rcpp::export(.power_curve)]]
Rcpp::List PowerStudy(std::string test, Rcpp::List entries, Rcpp::List sizes,
                      Rcpp::List choices, bool twoTailed, bool higherIsWorse, bool studiesGiven,
                      bool iterationsGiven, bool seedGiven, int jobs) {
    return Guarded([&]() {
        PowerRequest request;
        request.choices.test = test;
        request.choices.alpha = EntryText(choices["alpha"]);
        if (!Rf_isNull(choices["target_power"]))
            request.choices.targetPower = EntryText(choices["target_power"]);
        request.choices.step = EntryText(choices["step"]);
        request.choices.studies = EntryText(choices["studies"]);
        request.choices.iterations = EntryText(choices["iterations"]);
        request.choices.seed = EntryText(choices["seed"]);
        request.choices.twoTailed = twoTailed;
        request.choices.higherIsWorse = higherIsWorse;
        request.studiesGiven = studiesGiven;
        request.iterationsGiven = iterationsGiven;
        request.seedGiven = seedGiven;
        for (std::size_t i = 0; i < 8; ++i) {
            if (!Rf_isNull(entries[i]))
                request.inputs[i] = EntryText(entries[i]);
        }
        // Several sizes are planned one by one, each refused as talvane-cli refuses it as --n,
        // and the first size's plan is kept with them all.
        std::optional<PowerPlan> plan;
        for (R_xlen_t i = 0; i < sizes.size(); ++i) {
            request.inputs[5] = EntryText(sizes[i]);
            PowerPlanReading reading = PlanPower(request);
            if (reading.inputRefusal)
                Refuse(*reading.inputRefusal);
            if (reading.problem)
                throw ProgramError(*reading.problem);
            if (!plan)
                plan = std::move(*reading.plan);
            else
                plan->sizes.push_back(reading.plan->sizes.front());
        }

        std::vector<PowerPoint> points;
        if (plan->test->closedForm) {
            try {
                points = ClosedFormPoints(*plan);
            } catch (const AnalysisError& e) {
                throw ProgramError(e.what());
            }
        } else {
            // R's interrupt is looked at on this thread between its studies: an interrupt stops
            // the other threads' studies too, and is raised in R once every thread has ended.
            std::atomic<bool> stop{false};
            const auto progress = InterruptWatch(stop);
            const int threads = jobs > 0 ? jobs : UsableCpuCount();
            for (std::size_t i = 0; i < plan->sizes.size(); ++i) {
                const PowerSimulation s = SimulationAt(*plan, i);
                const PowerSimulator simulator(s);
                const std::optional<PowerCounts> counts =
                    SimulatePower(simulator, plan->studies, threads, 0, 1, &stop, progress);
                if (!counts)
                    throw Rcpp::internal::InterruptedException();
                points.push_back(SimulatedPoint(s.n, *counts));
            }
        }
        const std::string table = PowerOutput(*plan, points, PowerFormat::Table);
        std::vector<std::string> report;
        std::size_t from = 0;
        for (std::size_t end; (end = table.find('\n', from)) != std::string::npos; from = end + 1)
            report.push_back(table.substr(from, end - from));

        const std::size_t count = points.size();
        Rcpp::IntegerVector n(count), studies(count), significant(count), failed(count);
        Rcpp::NumericVector power(count), standardError(count), lower(count), upper(count);
        for (std::size_t i = 0; i < count; ++i) {
            const PowerPoint& p = points[i];
            n[i] = p.n;
            power[i] = p.power;
            studies[i] = static_cast<int>(p.counts.studies);
            significant[i] = static_cast<int>(p.counts.significant);
            failed[i] = static_cast<int>(p.counts.failed);
            standardError[i] = p.estimate.standardError;
            lower[i] = p.estimate.lower;
            upper[i] = p.estimate.upper;
        }
        const bool simulated = !plan->test->closedForm;
        Rcpp::List columns = Rcpp::List::create(Rcpp::Named("n") = n,
                                                Rcpp::Named("power") = power);
        if (simulated) {
            columns.push_back(studies, "studies");
            columns.push_back(significant, "significant");
            columns.push_back(failed, "failed");
            columns.push_back(standardError, "standard_error");
            columns.push_back(lower, "lower");
            columns.push_back(upper, "upper");
        }
        return Rcpp::List::create(Rcpp::Named("test") = std::string(plan->test->name),
                                  Rcpp::Named("title") = PowerCurveOf(*plan, points).title,
                                  Rcpp::Named("simulated") = simulated,
                                  Rcpp::Named("points") = columns,
                                  Rcpp::Named("report") = Lines(report));
    });
}
