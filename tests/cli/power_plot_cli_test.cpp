// talvane-cli power --plot: the power curve drawn through the plot module.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/plot_output.h"
#include "cli_outcome.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A PNG's width and height, from its header's first chunk.
std::pair<int, int> PngSize(const std::string& png) {
    const auto number = [&png](std::size_t at) {
        int value = 0;
        for (std::size_t k = at; k < at + 4; ++k)
            value = value * 256 + static_cast<unsigned char>(png[k]);
        return value;
    };
    return {number(16), number(20)};
}

// A closed-form curve as SVG, with its title and legend, the report the same as without the
// plot; a small simulated one as PNG at the size asked for.
TEST(PowerPlotCli, WritesTheCurve) {
    if (!PlotsAvailable())
        GTEST_SKIP() << "this talvane-cli is built without plots";
    testing::TempDir dir;
    const std::vector<std::string> closed = {"power",   "deficit", "--mean-x", "100", "--sd-x",
                                             "15",      "--case-x", "70",      "--n", "5:60:5"};
    const std::string svgFile = (dir / "curve.svg").string();
    const Outcome drawn = RunWith(With(closed, {"--plot", svgFile}));
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(drawn.out, RunWith(closed).out);
    const std::string svg = testing::ReadFileBytes(svgFile);
    EXPECT_EQ(svg.substr(0, 5), "<?xml");
    for (const char* text : {"Power of the t test for a deficit", "power (closed form)",
                             "Control sample size (n)"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }

    const std::string pngFile = (dir / "curve.png").string();
    const Outcome simulated = RunWith(
        {"power", "bayesian-deficit", "--mean-x", "100", "--sd-x", "15", "--case-x", "70", "--n",
         "5:60:5", "--studies", "20", "--iterations", "200", "--plot", pngFile, "--plot-size",
         "600x300"});
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    const std::string png = testing::ReadFileBytes(pngFile);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    EXPECT_EQ(PngSize(png), std::make_pair(600, 300));
}

}  // namespace
}  // namespace talvane::cli
