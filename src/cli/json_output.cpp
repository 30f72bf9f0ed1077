/*
 * Builds one analysis's JSON object by gathering name and JSON-text pairs in a fixed order. The
 * order is the frame's leading fields, the result's fields, the version, the controls when
 * present, the extra fields, the report lines as an array, and then the frame's trailing fields.
 * That single list is then written either on one line or with one field per line, indented two
 * spaces.
 */
#include "cli/json_output.h"

#include "requests/result_fields.h"

namespace talvane::cli {

std::string ConditionedOnJson(const std::vector<ConditionedOn>& covariates) {
    return FieldJson(ConditionedOnValue(covariates));
}

std::string ToJson(const JsonReport& report, bool oneLine, const JsonFrame& frame) {
    const AnalysisResult& r = report.result;
    std::vector<std::pair<std::string, std::string>> fields = frame.before;
    const auto field = [&fields](const char* name, std::string value) {
        fields.emplace_back(name, std::move(value));
    };
    for (auto& [name, text] : FieldTexts(
             AnalysisResultFields(r, report.drawSum, report.seed1, report.seed2)))
        field(name.c_str(), std::move(text));
    field("version", JsonString(TALVANE_VERSION));
    if (report.controls)
        field("controls", FieldJson(ControlsValue(*report.controls)));
    fields.insert(fields.end(), report.extraFields.begin(), report.extraFields.end());
    std::string lines = "[";
    for (std::size_t i = 0; i < report.reportLines.size(); ++i) {
        // The first element gets no separator and later ones get a comma. In the indented form,
        // each element starts a new line indented four spaces, and the array closes on its own
        // line.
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
