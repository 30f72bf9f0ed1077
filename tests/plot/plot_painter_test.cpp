#include "plot/plot_painter.h"

#include <gtest/gtest.h>

#include <QColor>

#include "analysis/posterior_simulation.h"

namespace talvane {
namespace {

struct Drawn {
    AnalysisResult result;
    PlotData plot;
};

Drawn DrawnFor(double caseX, double caseY) {
    const AnalysisInputs inputs{100, 15, 50, 10, 0.6, 30, caseX, caseY};
    AnalysisTrace trace;
    trace.keepDraws = trace.keepStatistics = true;
    Drawn d;
    d.result = RunAnalysis(inputs, 30, TestKind::Standardized, &trace);
    std::vector<InputEntry> entries(8, InputEntry{"1", ""});
    d.plot = MakePlotData(d.result, trace.statistics, trace.draws, TestKind::Standardized,
                          LimitsKind::TwoSided, entries, '.');
    return d;
}

bool IsCaseColour(QColor c) {
    return c.red() > 170 && c.green() > 60 && c.green() < 130 && c.blue() < 60;
}

bool IsTailColour(QColor c) {
    return c.red() > 200 && c.green() > 150 && c.blue() < 170 && c.blue() < c.green() - 30;
}

// The case's line falls in the pixel column the axis mapping gives for Z-DCC, and the tail is
// shaded on the case's side of it: right of the line for the example (folded: its difference
// lies above most controls'), left of it for a case on the other side.
TEST(PaintPlot, CaseLineAndTailWhereTheAxisPutsThem) {
    const QSize size(1200, 600);
    for (const bool folded : {true, false}) {
        const Drawn d = folded ? DrawnFor(95, 40) : DrawnFor(70, 52);
        ASSERT_EQ(d.result.Folded, folded);
        const QImage image = PlotImage(d.plot, size);
        const PlotLayout layout = LayoutPlot(d.plot, QRectF(0, 0, size.width(), size.height()));
        const int x = static_cast<int>(std::lround(layout.XOfZ(d.result.ZDcc)));
        const int y = static_cast<int>(layout.left.center().y());
        EXPECT_TRUE(IsCaseColour(image.pixelColor(x, y)) ||
                    IsCaseColour(image.pixelColor(x - 1, y)))
            << "no case line at column " << x;
        // Just above the axis, a few pixels either side of the line.
        const int low = static_cast<int>(layout.left.bottom()) - 12;
        const QColor tailSide = image.pixelColor(folded ? x + 6 : x - 6, low);
        const QColor otherSide = image.pixelColor(folded ? x - 6 : x + 6, low);
        EXPECT_TRUE(IsTailColour(tailSide)) << tailSide.name().toStdString();
        EXPECT_FALSE(IsTailColour(otherSide)) << otherSide.name().toStdString();
    }
}

// No label is written across the case's line: down the panel's top, where the tail's label
// sits, the line's column keeps its colour, whichever side the case is on and at small sizes.
TEST(PaintPlot, TheTailsLabelLeavesTheCaseLineClear) {
    for (const QSize size : {QSize(1200, 600), QSize(700, 350)}) {
        for (const bool folded : {true, false}) {
            const Drawn d = folded ? DrawnFor(95, 40) : DrawnFor(70, 52);
            const QImage image = PlotImage(d.plot, size);
            const PlotLayout layout =
                LayoutPlot(d.plot, QRectF(0, 0, size.width(), size.height()));
            int x = static_cast<int>(std::lround(layout.XOfZ(d.result.ZDcc)));
            const int middle = static_cast<int>(layout.left.center().y());
            if (!IsCaseColour(image.pixelColor(x, middle)))
                --x;
            const int top = static_cast<int>(std::ceil(layout.left.top())) + 1;
            for (int y = top; y < top + size.height() / 10; ++y) {
                ASSERT_TRUE(IsCaseColour(image.pixelColor(x, y)))
                    << "something drawn across the line at row " << y << ", width "
                    << size.width() << (folded ? ", folded" : "");
            }
        }
    }
}

TEST(PaintPlot, SvgHoldsTheLabels) {
    const Drawn d = DrawnFor(95, 40);
    const QString svg = QString::fromUtf8(PlotSvg(d.plot, QSize(1200, 600)));
    for (const char* label :
         {"Z-DCC = 0.745", "of controls more extreme", "Z-DCC 95% interval 0.298 to 1.215",
          "point estimate 23.247%", "95% lower limit 11.218%", "95% upper limit 38.274%",
          "Bayesian standardized difference test"}) {
        EXPECT_TRUE(svg.contains(QString::fromUtf8(label))) << label;
    }
    EXPECT_TRUE(PlotPng(d.plot, QSize(400, 200)).startsWith("\x89PNG"));
}

}  // namespace
}  // namespace talvane
