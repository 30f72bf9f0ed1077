#include "cli/json_output.h"

namespace talvane::cli {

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
    field("version", JsonString(TALVANE_VERSION));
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
                 JsonString(report.reportLines[i]);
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
