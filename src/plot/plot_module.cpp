#include "plot/plot_module.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSize>

#include <cstdio>
#include <exception>

#include "plot/plot_painter.h"
#include "plot/power_curve_painter.h"

namespace talvane {
namespace {

// Text needs a GUI application; the command line makes one on Qt's offscreen platform, so that
// no display is needed. It lives until the program ends.
void MakeApplication() {
    if (QCoreApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "talvane-cli";
    static char* argv[] = {name, nullptr};
    // Qt's own warnings (a missing runtime folder, fonts) are not the user's business here:
    // the command line reports what went wrong itself.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    static QGuiApplication application(argc, argv);
}

// Runs `work`: an empty text, or what it raised.
template <typename Work>
std::string Failure(Work work) {
    try {
        work();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "the plot drawing failed";
    }
}

std::string Prepare() {
    return Failure([] { MakeApplication(); });
}

// Puts what `drawing` draws (a QByteArray) in `bytes`: an empty text, or what went wrong.
template <typename Drawing>
std::string DrawnInto(std::string& bytes, Drawing drawing) {
    return Failure([&] {
        MakeApplication();
        const QByteArray drawn = drawing();
        bytes.assign(drawn.constData(), static_cast<std::size_t>(drawn.size()));
    });
}

std::string Draw(const PlotData& plot, bool svg, int width, int height, std::string& bytes) {
    const QSize size(width, height);
    return DrawnInto(bytes, [&] { return svg ? PlotSvg(plot, size) : PlotPng(plot, size); });
}

std::string DrawPower(const PowerCurve& curve, bool svg, int width, int height,
                      std::string& bytes) {
    const QSize size(width, height);
    return DrawnInto(bytes,
                     [&] { return svg ? PowerCurveSvg(curve, size) : PowerCurvePng(curve, size); });
}

}  // namespace
}  // namespace talvane

extern "C" __attribute__((visibility("default"))) const talvane::PlotModuleFunctions*
talvane_plot_module() {
    static const talvane::PlotModuleFunctions functions{
        talvane::PlotModuleVersion, &talvane::Prepare, &talvane::Draw, &talvane::DrawPower};
    return &functions;
}
