/*
 * Builds nlohmann::json values from PlotData and PowerCurve and dumps each as one compact string.
 * Curve and power points become fixed-order arrays rather than objects, markers go through Marker
 * and optional band ends through OpenEnd, so the page reads values by position where there are no
 * keys.
 */
#include "web/src/plot_json.h"

#include <nlohmann/json.hpp>

namespace talvane::web {

namespace {

nlohmann::json Marker(const PlotMarker& marker) {
    return {{"at", marker.at}, {"label", marker.label}};
}

// An empty optional becomes JSON null, not 0, so an open band end stays distinct from a band end
// at z = 0.
nlohmann::json OpenEnd(const std::optional<double>& end) {
    return end ? nlohmann::json(*end) : nlohmann::json(nullptr);
}

}  // namespace

std::string PlotJson(const PlotData& plot) {
    nlohmann::json curve = nlohmann::json::array();
    for (const CurvePoint& point : plot.curve)
        curve.push_back({point.z, point.density});
    nlohmann::json limits = nlohmann::json::array();
    for (const PlotMarker& limit : plot.limits)
        limits.push_back(Marker(limit));
    // nlohmann::json keeps object keys in a std::map, so the dumped text lists them sorted by
    // name, not in this order.
    const nlohmann::json json = {
        {"title", plot.title},
        {"inputsLine", plot.inputsLine},
        {"curve", std::move(curve)},
        {"caseLine", Marker(plot.caseLine)},
        {"tailBelow", plot.tailBelow},
        {"tailPercent", plot.tailPercent},
        {"tailLabel", plot.tailLabel},
        {"bandLow", OpenEnd(plot.bandLow)},
        {"bandHigh", OpenEnd(plot.bandHigh)},
        {"bandLabel", plot.bandLabel},
        {"zAxisLabel", plot.zAxisLabel},
        {"effectSizeName", plot.effectSizeName},
        {"binWidth", plot.binWidth},
        {"counts", plot.counts},
        {"pointEstimate", Marker(plot.pointEstimate)},
        {"limits", std::move(limits)},
        {"percentAxisLabel", plot.percentAxisLabel},
    };
    // A byte that is not UTF-8 (none of the core's texts has one) becomes U+FFFD rather than
    // stopping the report.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string PowerCurveJson(const PowerCurve& curve) {
    nlohmann::json points = nlohmann::json::array();
    for (const PowerCurvePoint& point : curve.points)
        points.push_back({point.n, point.power, point.lower, point.upper});
    const nlohmann::json json = {
        {"title", curve.title},
        {"simulated", curve.simulated},
        {"points", std::move(points)},
    };
    // An indent of -1 writes no newlines, ensure_ascii false keeps non-ASCII text as UTF-8, and
    // invalid bytes become U+FFFD as in PlotJson.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace talvane::web
