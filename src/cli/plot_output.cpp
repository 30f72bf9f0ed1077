#include "cli/plot_output.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "files/safe_file_writer.h"

#ifdef TALVANE_HAS_PLOT
#include <QCoreApplication>
#include <QGuiApplication>

#include "plot/plot_painter.h"
#endif

namespace talvane::cli {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ReadWhole(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

#ifdef TALVANE_HAS_PLOT
// Text needs a GUI application; the command line makes one on Qt's offscreen platform, so that
// no display is needed. It lives until the program ends.
void EnsureGuiApplication() {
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
#endif

}  // namespace

namespace {

// The size from "WxH", or why it is refused; `request` keeps its format.
PlotRequestReading WithSize(PlotRequest request, const std::string& size) {
    const std::size_t x = size.find('x');
    if (x == std::string::npos || !ReadWhole(std::string_view(size).substr(0, x), request.width) ||
        !ReadWhole(std::string_view(size).substr(x + 1), request.height) || request.width < 200 ||
        request.height < 100 || request.width > 20000 || request.height > 20000) {
        return {std::nullopt,
                "the plot size must be WIDTHxHEIGHT in pixels, from 200x100 to "
                "20000x20000: " +
                    size};
    }
    if (!PlotsAvailable())
        return {std::nullopt, "this talvane-cli was built without plots (TALVANE_BUILD_PLOT)"};
    return {request, ""};
}

}  // namespace

PlotRequestReading ReadPlotRequest(const std::string& file, const std::string& size) {
    PlotRequest request;
    const std::size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : Lower(file.substr(dot));
    if (extension == ".png")
        request.format = PlotFormat::Png;
    else if (extension == ".svg")
        request.format = PlotFormat::Svg;
    else
        return {std::nullopt, "the plot file's name must end in .png or .svg: " + file};
    return WithSize(request, size);
}

PlotRequestReading ReadBatchPlotRequest(const std::string& format, const std::string& size) {
    PlotRequest request;
    if (format == "png")
        request.format = PlotFormat::Png;
    else if (format == "svg")
        request.format = PlotFormat::Svg;
    else
        return {std::nullopt, "unknown plot format '" + format + "': png or svg"};
    return WithSize(request, size);
}

const char* PlotExtension(PlotFormat format) {
    return format == PlotFormat::Svg ? ".svg" : ".png";
}

void PrepareForPlots() {
#ifdef TALVANE_HAS_PLOT
    EnsureGuiApplication();
#endif
}

bool PlotsAvailable() {
#ifdef TALVANE_HAS_PLOT
    return true;
#else
    return false;
#endif
}

void WritePlot(const std::string& file, const PlotRequest& request, const PlotData& plot) {
#ifdef TALVANE_HAS_PLOT
    EnsureGuiApplication();
    const QSize size(request.width, request.height);
    const QByteArray bytes =
        request.format == PlotFormat::Svg ? PlotSvg(plot, size) : PlotPng(plot, size);
    WriteFileReplacing(file,
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#else
    (void)file;
    (void)request;
    (void)plot;
    throw std::runtime_error("this talvane-cli was built without plots");
#endif
}

}  // namespace talvane::cli
