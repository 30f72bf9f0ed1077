#pragma once
// The plot window: the plot of the latest analysis, redrawn at the window's size, which the
// user can save as PNG or SVG and print.

#include <QWidget>
#include <filesystem>

#include "plotdata/plot_data.h"

class QAction;
class QMenuBar;

namespace talvane {

class DesktopPlatform;

// Draws a plot over the whole widget.
class PlotView : public QWidget {
    Q_OBJECT

  public:
    explicit PlotView(QWidget* parent);
    void SetPlot(const PlotData* plot);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const PlotData* plot_ = nullptr;
};

class PlotWindow : public QWidget {
    Q_OBJECT

  public:
    explicit PlotWindow(DesktopPlatform& platform);

    // Shows `plot` from now on, in place of the one shown.
    void SetPlot(PlotData plot);
    const PlotData& Plot() const { return plot_; }

    // The size of a saved image: the plot as the window shows it, scaled up to be at least
    // 1200 pixels wide.
    QSize SavedImageSize() const;

    // The commands of the window's menu.
    void mnuSavePngClick();
    void mnuSaveSvgClick();
    void mnuPrintPlotClick();

  private:
    enum class ImageFormat { Png, Svg };
    void Save(ImageFormat format);

    DesktopPlatform& platform_;
    PlotData plot_;
    // The name the save dialog proposes, without its extension: "plot", then the last chosen.
    std::filesystem::path saveStem_ = "plot";

    QMenuBar* menuBar_ = nullptr;
    QAction* mnuSavePng = nullptr;
    QAction* mnuSaveSvg = nullptr;
    QAction* mnuPrintPlot = nullptr;
    QAction* mnuClosePlot = nullptr;
    PlotView* view_ = nullptr;
};

}  // namespace talvane
