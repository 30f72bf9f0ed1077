#include "cli/json_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "decimal/exact_decimal.h"
#include "extended/extended_real.h"

namespace talvane::cli {

namespace {

template <typename Real>
std::string RoundTripText(Real value, int digits) {
    char buffer[64];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                   std::chars_format::general, digits)
                         .ptr;
    return std::string(buffer, end);
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

NonFiniteNumberError::NonFiniteNumberError(const std::string& text)
    : std::runtime_error("a result is not a finite number (" + text +
                         "), which the output cannot hold") {}

std::string DoubleText(double value) {
    if (!std::isfinite(value))
        throw NonFiniteNumberError(RoundTripText(value, 17));
    return RoundTripText(value, 17);
}

std::string ExtendedText(ExtendedReal value) {
    if (IsNan(value))
        throw NonFiniteNumberError("nan");
    if (!IsFinite(value))
        throw NonFiniteNumberError(value < 0 ? "-inf" : "inf");
#if TALVANE_EXTENDED_IS_SOFTWARE
    // The same text as std::to_chars gives for the x87 long double, from the exact digits.
    return GeneralText(value, 21);
#else
    return RoundTripText(value, 21);
#endif
}

std::string ConditionedOnJson(const std::vector<ConditionedOn>& covariates) {
    std::string json = "[";
    for (const ConditionedOn& covariate : covariates) {
        std::string object = JsonObjectLine({{"name", JsonString(covariate.name)},
                                             {"case", DoubleText(covariate.caseValue)},
                                             {"mean", DoubleText(covariate.mean)},
                                             {"sd", DoubleText(covariate.sd)}});
        object.pop_back();  // the object's line break
        json += (json.size() == 1 ? "" : ", ") + object;
    }
    return json + "]";
}

std::string JsonString(const std::string& text) {
    return Quoted(text);
}

std::string JsonObjectLine(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string json = "{";
    for (std::size_t i = 0; i < fields.size(); ++i)
        json += (i == 0 ? "\"" : ", \"") + fields[i].first + "\": " + fields[i].second;
    return json + "}\n";
}

std::string ToJson(const JsonReport& report, bool oneLine, const JsonFrame& frame) {
    const AnalysisResult& r = report.result;
    std::vector<std::pair<std::string, std::string>> fields = frame.before;
    const auto field = [&fields](const char* name, std::string value) {
        fields.emplace_back(name, std::move(value));
    };
    field("z_score_x", DoubleText(r.ZScoreX));
    field("z_score_y", DoubleText(r.ZScoreY));
    field("point_estimate", ExtendedText(r.PointEstimate));
    field("p_value", ExtendedText(r.PValue));
    field("folded", r.Folded ? "true" : "false");
    field("lower_limit", DoubleText(r.LowerLimit));
    field("upper_limit", DoubleText(r.UpperLimit));
    field("lower_limit_one_sided", DoubleText(r.LowerLimitOneSided));
    field("upper_limit_one_sided", DoubleText(r.UpperLimitOneSided));
    field("z_dcc", DoubleText(r.ZDcc));
    field("z_dcc_lower", DoubleText(r.ZDccLower));
    field("z_dcc_upper", DoubleText(r.ZDccUpper));
    field("z_dcc_lower_one_sided", DoubleText(r.ZDccLowerOneSided));
    field("z_dcc_upper_one_sided", DoubleText(r.ZDccUpperOneSided));
    field("draw_sum", ExtendedText(report.drawSum));
    field("iterations", std::to_string(IterationCount));
    field("seeds", "[" + std::to_string(report.seed1) + ", " + std::to_string(report.seed2) + "]");
    field("version", Quoted(TALVANE_VERSION));
    if (report.controls) {
        const ControlScores& c = *report.controls;
        field("controls", JsonObjectLine({{"n", std::to_string(c.SampleSize)},
                                          {"mean_x", DoubleText(c.MeanX)},
                                          {"sd_x", DoubleText(c.SdX)},
                                          {"mean_y", DoubleText(c.MeanY)},
                                          {"sd_y", DoubleText(c.SdY)},
                                          {"correlation", DoubleText(c.Correlation)}}));
        fields.back().second.pop_back();  // the object's line break
    }
    fields.insert(fields.end(), report.extraFields.begin(), report.extraFields.end());
    std::string lines = "[";
    for (std::size_t i = 0; i < report.reportLines.size(); ++i) {
        lines += (i == 0 ? (oneLine ? "" : "\n    ") : (oneLine ? ", " : ",\n    ")) +
                 Quoted(report.reportLines[i]);
    }
    lines += oneLine ? "]" : "\n  ]";
    field("report", lines);
    fields.insert(fields.end(), frame.after.begin(), frame.after.end());

    if (oneLine)
        return JsonObjectLine(fields);
    std::string json = "{\n";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        json += "  \"" + fields[i].first + "\": " + fields[i].second +
                (i + 1 < fields.size() ? ",\n" : "\n");
    }
    return json + "}\n";
}

}  // namespace talvane::cli
