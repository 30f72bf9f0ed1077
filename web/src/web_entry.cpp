// The functions of the WebAssembly module that the page's worker calls (web/page/worker.js).

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "validation/key_entry.h"
#include "web/src/plot_json.h"
#include "web/src/web_report.h"

namespace {

// The notes' lines as the page's notes box shows them (it does not wrap): the text split at
// '\n', a last line that is empty not counted, as the worksheet counts its notes' lines.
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

// The plot of the latest Compute that made a report, as JSON; empty before the first.
std::string latestPlot;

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
    static std::string answer;
    talvane::web::WebRequest request;
    request.inputs = {input1, input2, input3, input4, input5, input6, input7, input8};
    request.test = test == 1 ? talvane::TestKind::Unstandardized : talvane::TestKind::Standardized;
    request.limits = limits == 1   ? talvane::LimitsKind::OneSidedLower
                     : limits == 2 ? talvane::LimitsKind::OneSidedUpper
                                   : talvane::LimitsKind::TwoSided;
    request.noteLines = NoteLines(notes);
    request.afterEarlierReport = afterEarlierReport != 0;
    request.calibratedPrior = calibratedPrior != 0;
    request.deficitsAndDissociation = deficitsAndDissociation != 0;
    request.effectSize = effectSize != 0;

    const talvane::web::WebOutcome outcome = talvane::web::ComputeReport(request);
    if (outcome.message.empty()) {
        answer = "R";
        for (const std::string& line : outcome.lines)
            answer += line + "\n";
        latestPlot = talvane::web::PlotJson(*outcome.plot);
    } else {
        answer = "E" + std::to_string(outcome.field) + "\n" + outcome.message;
    }
    return answer.c_str();
}

// The plot of the latest Compute that made a report, as JSON (web/src/plot_json.h), or an empty
// text before the first. The text stays valid until the next Compute.
extern "C" EMSCRIPTEN_KEEPALIVE const char* talvane_web_plot() {
    return latestPlot.c_str();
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
