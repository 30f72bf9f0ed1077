#pragma once
// A worksheet with its results viewer on a recording desktop, the inputs typed as the user
// types them, and the command line's report of the same inputs to compare with.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "results/results_viewer.h"
#include "worksheet_fixture.h"

namespace talvane::testing {

// The example of the documentation: a case with a large difference between X and Y.
inline const std::array<QString, 8> ExampleInputs = {"100", "15", "50", "10",
                                                     "0.6", "30", "95", "40"};

// The command line's options for the eight inputs, in worksheet order.
inline std::vector<std::string> CliInputArgs(const std::array<QString, 8>& inputs) {
    static const char* const names[] = {"--mean-x",      "--sd-x", "--mean-y", "--sd-y",
                                        "--correlation", "--n",    "--case-x", "--case-y"};
    std::vector<std::string> args;
    for (int i = 0; i < 8; ++i)
        args.push_back(std::string(names[i]) + "=" + inputs[i].toStdString());
    return args;
}

// The report that talvane-cli prints for `args`, as lines.
inline std::vector<std::string> CliReport(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::Run(args, out, err);
    EXPECT_EQ(status, 0) << err.str();
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

class ComputeTest : public WorksheetTest {
  protected:
    void SetUp() override {
        Create();
        viewer = std::make_unique<ResultsViewer>(platform, form.get());
        form->SetViewer(viewer.get());
        form->show();
    }

    // Types each text into its input with key events, as the user does.
    void TypeInputs(const std::array<QString, 8>& texts) {
        for (int k = 1; k <= 8; ++k) {
            Input(k)->setFocus();
            QTest::keyClicks(Input(k), texts[k - 1]);
        }
    }

    void PressCompute() { Click("cmdCompute"); }

    void ReturnToWorksheet() {
        QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("cmdReturn")),
                          Qt::LeftButton);
    }

    bool ControlFileExists() { return std::filesystem::exists(ControlDataPath(dir.path())); }

    // Destroyed before the worksheet it returns to.
    std::unique_ptr<ResultsViewer> viewer;
};

}  // namespace talvane::testing
