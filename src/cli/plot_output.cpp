/*
 * Reads a plot's format and pixel size from the command line and writes drawn plots to files. When
 * plots are built in, drawing comes from a module loaded once, on first use, from a path relative
 * to the running executable. Each draw fills a byte string that is written only after the module
 * reports no failure. Without plots, the readers still check the size before refusing, and the
 * writers raise.
 */
#include "cli/plot_output.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "files/safe_file_writer.h"

#ifdef TALVANE_HAS_PLOT
#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "plot/plot_module.h"
#endif

namespace talvane::cli {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ReadWhole(std::string_view text, int& value) {
    // Only a whole match counts: "600px" and " 600" are refused, and so is an empty part.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

#ifdef TALVANE_HAS_PLOT
// The plot module, opened at the first plot from beside this program (bin/../lib/talvane), and
// kept open until the program ends. Raises std::runtime_error, naming the module, when it
// cannot be opened or is not the one this program was built with.
const PlotModuleFunctions& PlotModule() {
    // These statics outlive every call, so a failed load is not retried: each later call raises
    // the same stored message.
    static const PlotModuleFunctions* module = nullptr;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        std::error_code error;
        // Resolves the running program through /proc/self/exe; if that cannot be read, dlopen is
        // skipped and the handle stays null.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::filesystem::path path =
            (program.parent_path() / TALVANE_PLOT_MODULE_PATH).lexically_normal();
        // RTLD_NOW resolves every symbol at load, so a module missing one fails here rather than
        // at its first draw; RTLD_LOCAL keeps its symbols out of later lookups.
        void* handle = error ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            failure = "the plot drawing cannot be loaded from " + path.string() +
                      (why != nullptr ? std::string(": ") + why : std::string());
            return;
        }
        using Entry = const PlotModuleFunctions* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, PlotModuleEntryName));
        const PlotModuleFunctions* functions = entry != nullptr ? entry() : nullptr;
        // A null entry, a null table or a different version all give the same refusal, so a module
        // that is not this program's is never called.
        if (functions == nullptr || functions->version != PlotModuleVersion) {
            failure = "the plot drawing in " + path.string() + " is not this program's";
            return;
        }
        module = functions;
    });
    // Checked outside call_once so that every caller, not just the first, sees the failure.
    if (module == nullptr)
        throw std::runtime_error(failure);
    return *module;
}

// Raises what the module said went wrong, if anything.
void RaiseFailure(const std::string& failure) {
    if (!failure.empty())
        throw std::runtime_error(failure);
}
#endif

}  // namespace

namespace {

// The size from "WxH", or why it is refused; `request` keeps its format.
PlotRequestReading WithSize(PlotRequest request, const std::string& size) {
    const std::size_t x = size.find('x');
    // The first 'x' splits the text: "1200x600" gives 1200 and 600, while "12x6x3" leaves "6x3"
    // for the height and is refused. Negative numbers parse but fail the range.
    if (x == std::string::npos || !ReadWhole(std::string_view(size).substr(0, x), request.width) ||
        !ReadWhole(std::string_view(size).substr(x + 1), request.height) || request.width < 200 ||
        request.height < 100 || request.width > 20000 || request.height > 20000) {
        return {std::nullopt,
                "the plot size must be WIDTHxHEIGHT in pixels, from 200x100 to "
                "20000x20000: " +
                    size};
    }
    // Comes after the size check, so a bad size is reported even by a build without plots.
    if (!PlotsAvailable())
        return {std::nullopt, "this talvane-cli was built without plots (TALVANE_BUILD_PLOT)"};
    return {request, ""};
}

}  // namespace

PlotRequestReading ReadPlotRequest(const std::string& file, const std::string& size) {
    PlotRequest request;
    const std::size_t dot = file.rfind('.');
    // The extension runs from the last dot and is lowercased, so "A.PNG" is accepted; a name
    // without a dot gets an empty extension and is refused.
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
    RaiseFailure(PlotModule().prepare());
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
    std::string bytes;
    // The module fills `bytes`; RaiseFailure runs before the write, so a failed drawing leaves any
    // existing file untouched.
    RaiseFailure(PlotModule().draw(plot, request.format == PlotFormat::Svg, request.width,
                                   request.height, bytes));
    WriteFileReplacing(file, bytes);
#else
    (void)file;
    (void)request;
    (void)plot;
    throw std::runtime_error("this talvane-cli was built without plots");
#endif
}

void WritePowerPlot(const std::string& file, const PlotRequest& request, const PowerCurve& curve) {
#ifdef TALVANE_HAS_PLOT
    const PlotModuleFunctions& module = PlotModule();
    // The function table may lack the power-curve entry, so it is checked before the call.
    if (module.drawPower == nullptr)
        throw std::runtime_error("the plot drawing cannot draw power curves");
    std::string bytes;
    RaiseFailure(module.drawPower(curve, request.format == PlotFormat::Svg, request.width,
                                  request.height, bytes));
    WriteFileReplacing(file, bytes);
#else
    (void)file;
    (void)request;
    (void)curve;
    throw std::runtime_error("this talvane-cli was built without plots");
#endif
}

}  // namespace talvane::cli
