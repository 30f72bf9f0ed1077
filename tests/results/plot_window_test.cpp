// The plot window: opened from the viewer's "Show plot" once there is an analysis, saving its
// plot as PNG or SVG through the save dialog, printing it, and redrawing at its size.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <cerrno>

#include "analysis/posterior_simulation.h"
#include "files/safe_file_writer.h"
#include "plot/plot_painter.h"
#include "results/plot_window.h"
#include "results_viewer_fixture.h"
#include "support/pdf_pages.h"
#include "validation/messages.h"

namespace talvane::testing {
namespace {

using ::testing::IsEmpty;

// The plot of the example (case 95 and 40 against the README's controls), with a comma as the
// decimal separator as under a German locale.
PlotData ExamplePlot() {
    const AnalysisInputs inputs{100, 15, 50, 10, 0.6, 30, 95, 40};
    AnalysisTrace trace;
    trace.keepDraws = trace.keepStatistics = true;
    const AnalysisResult result = RunAnalysis(inputs, 30, TestKind::Standardized, &trace);
    const std::vector<InputEntry> entries = {
        {"100", "Mean of controls on Test X:"}, {"15", "SD of controls on Test X:"},
        {"50", "Mean of controls on Test Y:"},  {"10", "SD of controls on Test Y:"},
        {"0.6", "Correlation between tests:"},  {"30", "N of controls:"},
        {"95", "Individual's test score on Test X:"}, {"40", "Individual's test score on Test Y:"}};
    return MakePlotData(result, trace.statistics, trace.draws, TestKind::Standardized,
                        LimitsKind::TwoSided, entries, ',');
}

class PlotWindowTest : public ResultsViewerTest {
  protected:
    PlotWindow* ShowPlot() {
        viewer.SetPlot(plot);
        MenuItem("mnuShowPlot")->trigger();
        return viewer.PlotWindowShown();
    }
    QAction* PlotCommand(PlotWindow& window, const char* name) {
        QAction* action = window.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }

    const PlotData plot = ExamplePlot();
};

TEST_F(PlotWindowTest, ShowPlotIsBesideThePrinterOptionsAndWaitsForAnAnalysis) {
    ShowViewer();
    auto* menuBar = viewer.findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    ASSERT_NE(menuBar, nullptr);
    const QList<QAction*> items = menuBar->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Printer options..."));
    EXPECT_EQ(items[1], MenuItem("mnuShowPlot"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Show plot"));
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_EQ(viewer.PlotWindowShown(), nullptr);

    PlotWindow* window = ShowPlot();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(MenuItem("mnuShowPlot")->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(platform.broughtToFront.back(), QStringLiteral("plotWindow"));
    EXPECT_EQ(window->Plot().tailLabel, "23,247% of controls more extreme");

    // A later analysis replaces the plot in the window already open.
    PlotData later = plot;
    later.title = "a later analysis";
    viewer.SetPlot(later);
    EXPECT_EQ(viewer.PlotWindowShown(), window);
    EXPECT_EQ(window->Plot().title, "a later analysis");
}

TEST_F(PlotWindowTest, SavesPngAndSvgThroughTheSaveDialog) {
    PlotWindow& window = *ShowPlot();
    const auto png = dir / "case 17.png";
    platform.setNextFileName(png);
    PlotCommand(window, "mnuSavePng")->trigger();
    ASSERT_EQ(platform.saveDialogs.size(), 1u);
    EXPECT_EQ(platform.saveDialogs[0].initialName, "plot.png");
    EXPECT_EQ(platform.saveDialogs[0].filter, "*.png");
    QImage saved;
    ASSERT_TRUE(saved.load(QString::fromStdString(png.string()), "PNG"));
    EXPECT_EQ(saved.size(), window.SavedImageSize());
    EXPECT_GE(saved.width(), 1200);

    // The next proposal is the name chosen last, with the format's extension.
    const auto svg = dir / "case 17.svg";
    platform.setNextFileName(svg);
    PlotCommand(window, "mnuSaveSvg")->trigger();
    ASSERT_EQ(platform.saveDialogs.size(), 2u);
    EXPECT_EQ(platform.saveDialogs[1].initialName, svg);
    EXPECT_EQ(platform.saveDialogs[1].filter, "*.svg");
    const std::string text = ReadFileBytes(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find(">23,247%"), std::string::npos);
    EXPECT_NE(text.find("of controls more extreme"), std::string::npos);

    // Cancel writes nothing.
    PlotCommand(window, "mnuSaveSvg")->trigger();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    EXPECT_THAT(platform.messages, IsEmpty());
}

TEST_F(PlotWindowTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    PlotWindow& window = *ShowPlot();
    const auto png = dir / "plot.png";
    WriteFileBytes(png, "the old plot");
    platform.setNextFileName(png);
    InjectWriteFailure(1000, ENOSPC);
    PlotCommand(window, "mnuSavePng")->trigger();
    ClearWriteFailure();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, ErrorBoxText("Disk full"));
    EXPECT_EQ(ReadFileBytes(png), "the old plot");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(PlotWindowTest, PrintsOnALandscapePageWithTextOfAtLeastNinePoints) {
    PlotWindow& window = *ShowPlot();
    const auto pdf = dir / "plot.pdf";
    platform.setPrinterOutput(pdf);
    PlotCommand(window, "mnuPrintPlot")->trigger();
    EXPECT_THAT(platform.messages, IsEmpty());
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("23,247%"), std::string::npos) << text;
    EXPECT_NE(text.find("of controls more extreme"), std::string::npos) << text;
    EXPECT_NE(text.find("Z-DCC = 0,745"), std::string::npos) << text;

    // A word's box is the font's ascent and descent high; its size in points follows.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font);
    const double boxPerPoint = (metrics.ascent() + metrics.descent()) / 1000;
    double widest = 0, smallest = 1e9;
    for (const PdfWord& word : PdfWords(pdf)) {
        widest = std::max(widest, word.xMax);
        smallest = std::min(smallest, (word.yMax - word.yMin) / boxPerPoint);
    }
    EXPECT_GT(widest, 600);  // beyond an A4 portrait page's 595 points
    EXPECT_GE(smallest, 9.0);

    platform.setNoPrinter();
    PlotCommand(window, "mnuPrintPlot")->trigger();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, ErrorBoxText("There is no default printer currently selected"));
}

// The view redraws at its new size: the case's line is where the axis mapping of that size
// puts it.
TEST_F(PlotWindowTest, RedrawsAtTheWindowsSize) {
    PlotWindow& window = *ShowPlot();
    auto* view = window.findChild<PlotView*>(QStringLiteral("plotView"));
    ASSERT_NE(view, nullptr);
    for (const QSize size : {QSize(900, 450), QSize(1400, 500)}) {
        window.resize(size);
        QApplication::processEvents();
        const QImage shown = view->grab().toImage();
        ASSERT_EQ(shown.size(), view->size() * shown.devicePixelRatio());
        EXPECT_EQ(view->width(), size.width());
        const PlotLayout layout = LayoutPlot(plot, QRectF(QPointF(0, 0), QSizeF(view->size())));
        const int x = static_cast<int>(std::lround(layout.XOfZ(plot.caseLine.at)));
        const int y = static_cast<int>(layout.left.center().y());
        const auto isCase = [&](int column) {
            const QColor c = shown.pixelColor(column, y);
            return c.red() > 170 && c.green() > 60 && c.green() < 130 && c.blue() < 60;
        };
        EXPECT_TRUE(isCase(x) || isCase(x - 1)) << "no case line at column " << x << " at width "
                                                << size.width();
    }
}

}  // namespace
}  // namespace talvane::testing

#include "support/write_faults.h"

namespace talvane::testing {
namespace {

// Each step of saving the plot failed in turn, as PNG and as SVG: the standard error box shows
// the file error, the old file stays as it was and no temporary file is left beside it.
TEST_F(PlotWindowTest, EveryFailingStepOfASaveShowsTheFileErrorAndKeepsTheOldFile) {
    PlotWindow& window = *ShowPlot();
    const auto saving = [this, &window](const std::filesystem::path& file, const char* command) {
        return [this, &window, file, command] {
            platform.messages.clear();
            platform.setNextFileName(file);
            PlotCommand(window, command)->trigger();
            std::string seen;
            for (const RecordedMessage& message : platform.messages)
                seen += message.caption + ": " + message.text;
            return seen;
        };
    };
    const auto errorBox = [](const std::string& text) {
        return ApplicationTitle() + ": " + ErrorBoxText(text);
    };
    const std::vector<WriterUnderTest> writers = {
        {"Save as PNG", dir / "plot.png", saving(dir / "plot.png", "mnuSavePng"), errorBox},
        {"Save as SVG", dir / "plot.svg", saving(dir / "plot.svg", "mnuSaveSvg"), errorBox},
    };
    for (const WriterUnderTest& writer : writers)
        CheckWriteFaults(writer);
}

}  // namespace
}  // namespace talvane::testing
