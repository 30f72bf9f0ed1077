#pragma once
// What the web page asks of the core: one Compute of the worksheet, from the eight input texts,
// the test, the limits, the notes and the three check boxes, to the report's lines and the
// plot's numbers, or the refusal of one input. The same reading, checks, messages and report as
// the desktop worksheet and talvane-cli.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_types.h"
#include "plotdata/plot_data.h"

namespace talvane::web {

struct WebRequest {
    std::array<std::string, 8> inputs;  // the texts of the worksheet's inputs, in its order
    TestKind test = TestKind::Standardized;
    LimitsKind limits = LimitsKind::TwoSided;
    std::vector<std::string> noteLines;  // the notes as the page shows them, a line each
    bool afterEarlierReport = false;     // a report is already shown: a rule line comes first
    // The worksheet's check boxes: "Calibrated prior", "Report deficits and dissociation",
    // "Report effect size (Z-DCC)".
    bool calibratedPrior = false;
    bool deficitsAndDissociation = false;
    bool effectSize = false;
};

struct WebOutcome {
    // The report's lines when the analysis ran; empty after a refusal or an error.
    std::vector<std::string> lines;
    // The input (1 to 8) the message is about, or 0 for an error of the analysis or of the
    // notes.
    int field = 0;
    // The message shown, empty when the analysis ran. Line breaks are '\n'.
    std::string message;
    // The plot of the analysis when the report was made, as the desktop results viewer gets it.
    std::optional<PlotData> plot;
};

// A refusal's message with its '\r' line breaks as '\n', as the page shows them.
std::string MessageLines(std::string message);

// The outcome of a refusal: the input concerned (0 for none) and the message.
WebOutcome Refused(int field, std::string message);

// Reads and checks the inputs in worksheet order (the first refused one is named), runs the
// analysis on one thread, keeping its draws and their statistics for the plot, then the further
// tests the check boxes ask for, and makes the report with the point as decimal separator, as
// talvane-cli prints it. Notes of more than the worksheet's 250 characters are refused, as
// talvane-cli refuses them.
WebOutcome ComputeReport(const WebRequest& request);

}  // namespace talvane::web
