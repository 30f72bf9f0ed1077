/*
 * Shows one plot in a window of its own and turns it into PNG or SVG bytes or a printout.
 * PlotWindow owns the PlotData, and its child PlotView holds only a pointer to that member and
 * repaints from it. Replacing the plot therefore means assigning the member and asking the view to
 * redraw. The menu actions go through Save and the print handler, each run inside RunCommand with
 * the platform. Saved images take their size from the view's current size, scaled up to a minimum
 * width.
 */
#include "results/plot_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "files/safe_file_writer.h"
#include "platform/desktop_platform.h"
#include "platform/handler_errors.h"
#include "platform/qt_strings.h"
#include "plot/plot_painter.h"
#include "validation/texts.h"

namespace talvane {

namespace {

// The width in pixels that SavedImageSize scales a narrower view up to.
constexpr int SavedMinimumWidth = 1200;

}  // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("plotView"));
    // Tells Qt not to erase the background before paintEvent, which paints over the widget's whole
    // rect itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(600, 300);
}

void PlotView::SetPlot(const PlotData* plot) {
    plot_ = plot;
    update();
}

// With no plot, the view is plain white; otherwise the plot is drawn into the widget's current
// rect, so it follows the window's size.
void PlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (plot_ == nullptr) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    PaintPlot(painter, QRectF(rect()), *plot_);
}

PlotWindow::PlotWindow(DesktopPlatform& platform) : QWidget(nullptr, Qt::Window), platform_(platform) {
    setObjectName(QStringLiteral("plotWindow"));
    setWindowTitle(QStringLiteral("Plot - ") + ToQString(std::string(ProgramTitle)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("PlotMenu"));
    layout->setMenuBar(menuBar_);
    QMenu* plotMenu = menuBar_->addMenu(QStringLiteral("&Plot"));
    plotMenu->setObjectName(QStringLiteral("mnuPlot"));
    mnuSavePng = plotMenu->addAction(QStringLiteral("Save as &PNG..."));
    mnuSavePng->setObjectName(QStringLiteral("mnuSavePng"));
    mnuSaveSvg = plotMenu->addAction(QStringLiteral("Save as &SVG..."));
    mnuSaveSvg->setObjectName(QStringLiteral("mnuSaveSvg"));
    mnuPrintPlot = plotMenu->addAction(QStringLiteral("P&rint"));
    mnuPrintPlot->setObjectName(QStringLiteral("mnuPrintPlot"));
    plotMenu->addSeparator();
    mnuClosePlot = plotMenu->addAction(QStringLiteral("&Close"));
    mnuClosePlot->setObjectName(QStringLiteral("mnuClosePlot"));

    view_ = new PlotView(this);
    // The view points at this window's own plot_ member, so later calls to PlotWindow::SetPlot
    // replace the data in place and the pointer stays valid.
    view_->SetPlot(&plot_);
    layout->addWidget(view_);

    connect(mnuSavePng, &QAction::triggered, this, &PlotWindow::mnuSavePngClick);
    connect(mnuSaveSvg, &QAction::triggered, this, &PlotWindow::mnuSaveSvgClick);
    connect(mnuPrintPlot, &QAction::triggered, this, &PlotWindow::mnuPrintPlotClick);
    // Close is wired straight to QWidget::close, with no handler of its own.
    connect(mnuClosePlot, &QAction::triggered, this, &QWidget::close);

    resize(1000, 540);
}

// The view already points at plot_, so an update is all it needs to show the new plot.
void PlotWindow::SetPlot(PlotData plot) {
    plot_ = std::move(plot);
    view_->update();
}

QSize PlotWindow::SavedImageSize() const {
    const QSize shown = view_->size();
    // Example: a view shown 800 by 300 gives scale max(1, 1200/800) = 1.5 and a saved image of
    // 1200 by 450; a view 1500 wide keeps scale 1 and its own size.
    const double scale = std::max(1.0, static_cast<double>(SavedMinimumWidth) / shown.width());
    return {static_cast<int>(std::lround(shown.width() * scale)),
            static_cast<int>(std::lround(shown.height() * scale))};
}

void PlotWindow::mnuSavePngClick() {
    Save(ImageFormat::Png);
}

void PlotWindow::mnuSaveSvgClick() {
    Save(ImageFormat::Svg);
}

void PlotWindow::Save(ImageFormat format) {
    RunCommand(platform_, [this, format] {
        const char* extension = format == ImageFormat::Png ? ".png" : ".svg";
        // The proposal is the stem plus this format's extension, "plot.png" at first.
        std::filesystem::path proposed = saveStem_;
        proposed += extension;
        const auto chosen =
            platform_.ChooseSaveFile(proposed, std::string("*") + extension);
        // A cancelled dialog changes nothing, not even the remembered stem.
        if (!chosen)
            return;
        // Keeps the chosen folder and name without the extension, so after saving "dir/fig.png"
        // the SVG command proposes "dir/fig.svg".
        saveStem_ = chosen->parent_path() / chosen->stem();
        // The image is rendered at SavedImageSize, not at the view's pixel size.
        const QByteArray bytes = format == ImageFormat::Png ? PlotPng(plot_, SavedImageSize())
                                                            : PlotSvg(plot_, SavedImageSize());
        // The bytes go to the chosen path as a view over the QByteArray's data and size.
        WriteFileReplacing(*chosen, std::string_view(bytes.constData(),
                                                     static_cast<std::size_t>(bytes.size())));
    });
}

void PlotWindow::mnuPrintPlotClick() {
    RunCommand(platform_, [this] {
        // Without a default printer, the user gets an error box and nothing is printed.
        std::unique_ptr<QPagedPaintDevice> printer = platform_.OpenDefaultPrinter();
        if (!printer) {
            ShowErrorBox(platform_, std::string(NoDefaultPrinterMessage));
            return;
        }
        PrintPlot(*printer, plot_);
    });
}

}  // namespace talvane
