// The functions of the WebAssembly module that the page's worker calls (web/page/worker.js).

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/score_table.h"
#include "validation/key_entry.h"
#include "web/src/plot_json.h"
#include "web/src/web_data.h"
#include "web/src/web_power.h"
#include "web/src/web_report.h"

namespace {

// The notes' lines as the page's notes box shows them (it does not wrap): the text split at
// '\n', a last line that is empty not counted, as the worksheet counts its notes' lines. The
// page's lists (covariates, tests, cases) come a line each too.
std::vector<std::string> NoteLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

// The test and the limits from the page's numbers: 1 unstandardized, else standardized; 0
// two-sided, 1 one-sided lower, 2 one-sided upper.
talvane::TestKind TestOf(int test) {
    return test == 1 ? talvane::TestKind::Unstandardized : talvane::TestKind::Standardized;
}

talvane::LimitsKind LimitsOf(int limits) {
    return limits == 1   ? talvane::LimitsKind::OneSidedLower
           : limits == 2 ? talvane::LimitsKind::OneSidedUpper
                         : talvane::LimitsKind::TwoSided;
}

// The plot of the latest Compute that made a report, as JSON; empty before the first.
std::string latestPlot;

// The answer of a Compute: "R" and the report's lines, each ended by '\n', keeping the plot
// when there is one; or "E", the input concerned, '\n' and the message.
const char* Answer(const talvane::web::WebOutcome& outcome) {
    static std::string answer;
    if (outcome.message.empty()) {
        answer = "R";
        for (const std::string& line : outcome.lines)
            answer += line + "\n";
        if (outcome.plot)
            latestPlot = talvane::web::PlotJson(*outcome.plot);
    } else {
        answer = "E" + std::to_string(outcome.field) + "\n" + outcome.message;
    }
    return answer.c_str();
}

}  // namespace

// The inputs' texts, the test (1 unstandardized, 2 standardized), the limits (0 two-sided,
// 1 one-sided lower, 2 one-sided upper), the notes box's text, whether a report is already
// shown and the three check boxes (non-zero when checked). Returns "R" and the report's lines,
// each ended by '\n', and keeps the analysis's plot for talvane_web_plot; or "E", the number
// of the input concerned (0 for none), '\n' and the message. The text stays valid until the
// next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_compute(
    const char* input1, const char* input2, const char* input3, const char* input4,
    const char* input5, const char* input6, const char* input7, const char* input8, int test,
    int limits, const char* notes, int afterEarlierReport, int calibratedPrior,
    int deficitsAndDissociation, int effectSize) {
    talvane::web::WebRequest request;
    request.inputs = {input1, input2, input3, input4, input5, input6, input7, input8};
    request.test = TestOf(test);
    request.limits = LimitsOf(limits);
    request.noteLines = NoteLines(notes);
    request.afterEarlierReport = afterEarlierReport != 0;
    request.calibratedPrior = calibratedPrior != 0;
    request.deficitsAndDissociation = deficitsAndDissociation != 0;
    request.effectSize = effectSize != 0;

    return Answer(talvane::web::ComputeReport(request));
}

// The column names of the data (`size` bytes at `data`, named `name` in messages): "C" and
// the names, each ended by '\n'; or "E0\n" and why the data names no columns. The text stays
// valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_columns(const char* data, int size,
                                                                const char* name) {
    static std::string answer;
    const talvane::ScoreColumnsReading reading =
        talvane::ReadScoreColumns(std::string_view(data, static_cast<std::size_t>(size)), name);
    if (reading.problem) {
        answer = "E0\n" + reading.problem->message;
    } else {
        answer = "C";
        for (const std::string& column : reading.names)
            answer += column + "\n";
    }
    return answer.c_str();
}

// One analysis from the data (`size` bytes at `data`, named `name`): the columns of Test X and
// Test Y, the covariates as NAME=VALUE lines, the case's two scores, then the choices as
// talvane_web_compute takes them. The answer is talvane_web_compute's, a refused case's score
// being input 7 (Test X) or 8 (Test Y).
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_compute_data(
    const char* data, int size, const char* name, const char* x, const char* y,
    const char* covariates, const char* caseX, const char* caseY, int test, int limits,
    const char* notes, int afterEarlierReport, int calibratedPrior, int deficitsAndDissociation,
    int effectSize) {
    talvane::web::WebDataRequest request;
    request.content = std::string_view(data, static_cast<std::size_t>(size));
    request.fileName = name;
    request.named = {x, y, NoteLines(covariates), caseX, caseY};
    request.test = TestOf(test);
    request.limits = LimitsOf(limits);
    request.noteLines = NoteLines(notes);
    request.afterEarlierReport = afterEarlierReport != 0;
    request.calibratedPrior = calibratedPrior != 0;
    request.deficitsAndDissociation = deficitsAndDissociation != 0;
    request.effectSize = effectSize != 0;
    return Answer(talvane::web::ComputeDataReport(request));
}

// The abnormality of the case's profile from the data: the tests' columns and the case's
// scores as NAME=VALUE, a line each. The answer is talvane_web_compute's, without a plot.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_profile(const char* data, int size,
                                                                const char* name,
                                                                const char* tests,
                                                                const char* cases,
                                                                int afterEarlierReport) {
    talvane::web::WebProfileRequest request;
    request.content = std::string_view(data, static_cast<std::size_t>(size));
    request.fileName = name;
    request.tests = NoteLines(tests);
    request.cases = NoteLines(cases);
    request.afterEarlierReport = afterEarlierReport != 0;
    return Answer(talvane::web::ComputeProfileReport(request));
}

// The plot of the latest Compute that made a report, as JSON (web/src/plot_json.h), or an empty
// text before the first. The text stays valid until the next Compute.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_plot() {
    return latestPlot.c_str();
}

// A power study of talvane-cli power's TEST: the eight inputs' texts, each given unless null
// (the sample size as N or FIRST:LAST:STEP), α, the tails (0 lower scores worse, 1 higher
// scores worse (--higher-is-worse), 2 two-tailed (--two-tailed)), the target power (null when
// not given), the step, the studies, the iterations and the seed, and the calibrated prior
// (non-zero) or none. The answer is web/src/web_power.h's StartPower's; the text stays valid
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_power(
    const char* test, const char* input1, const char* input2, const char* input3,
    const char* input4, const char* input5, const char* input6, const char* input7,
    const char* input8, const char* alpha, int tails, const char* targetPower, const char* step,
    const char* studies, const char* iterations, const char* seed, int calibratedPrior) {
    static std::string answer;
    talvane::PowerRequest request;
    const char* inputs[] = {input1, input2, input3, input4, input5, input6, input7, input8};
    for (std::size_t i = 0; i < 8; ++i) {
        if (inputs[i])
            request.inputs[i] = inputs[i];
    }
    talvane::PowerChoices& choices = request.choices;
    choices.test = test;
    choices.alpha = alpha;
    choices.higherIsWorse = tails == 1;
    choices.twoTailed = tails == 2;
    if (targetPower)
        choices.targetPower = targetPower;
    choices.step = step;
    choices.studies = studies;
    choices.iterations = iterations;
    choices.seed = seed;
    if (calibratedPrior != 0)
        request.prior = talvane::Prior::Calibrated;
    answer = talvane::web::StartPower(request);
    return answer.c_str();
}

// Runs studies first to last - 1 of point `point` of the simulated study talvane_web_power
// planned: empty, or "E0\n" and why not.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_power_studies(int point, int first,
                                                                      int last) {
    static std::string answer;
    answer = talvane::web::RunPowerStudies(static_cast<std::size_t>(point), first, last);
    return answer.c_str();
}

// The simulated study's table once all its studies have run ("R" and the table), or "E0\n"
// and why not.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_power_table() {
    static std::string answer;
    answer = talvane::web::FinishPower();
    return answer.c_str();
}

// The curve of the latest power table, as JSON (web/src/plot_json.h).
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_power_curve() {
    return talvane::web::LatestPowerCurve().c_str();
}

// The worksheet's rules while the user types, for the page to apply at once: the printable
// characters an input takes, '\n', the message for any other, '\n', the message for a seventh
// character ('\r' breaks a message's lines), '\n' and the most characters an input holds.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_typing_rules() {
    static std::string answer;
    if (answer.empty()) {
        std::string refusedKey, tooLong;
        for (int c = 32; c < 127; ++c) {
            const talvane::KeyFiltering filtering = talvane::FilterNumericKey(static_cast<char>(c));
            if (filtering.key != '\0')
                answer += static_cast<char>(c);
            else if (refusedKey.empty())
                refusedKey = filtering.refusal->message;
        }
        // What the limit keeps of a long text is the most an input holds.
        const talvane::LengthLimiting limiting = talvane::LimitFieldLength(std::string(64, '0'));
        tooLong = limiting.refusal->message;
        answer += "\n" + refusedKey + "\n" + tooLong + "\n" + std::to_string(limiting.text.size());
    }
    return answer.c_str();
}
