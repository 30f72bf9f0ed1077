#include "cli/cli_options.h"

#include <map>
#include <set>

namespace talvane::cli {

namespace {

// The eight input options, in worksheet order.
constexpr std::array<const char*, 8> kInputOptions = {
    "--mean-x", "--sd-x", "--mean-y", "--sd-y", "--correlation", "--n", "--case-x", "--case-y",
};

const std::map<std::string, LimitsKind> kLimits = {
    {"two-sided", LimitsKind::TwoSided},
    {"one-sided-lower", LimitsKind::OneSidedLower},
    {"one-sided-upper", LimitsKind::OneSidedUpper},
};

ParseResult Refuse(std::string error) {
    return {std::nullopt, std::move(error)};
}

int InputIndex(const std::string& name) {
    for (int i = 0; i < 8; ++i) {
        if (name == kInputOptions[i])
            return i;
    }
    return -1;
}

bool TakesValue(const std::string& name) {
    return InputIndex(name) >= 0 || name == "--limits" || name == "--note" || name == "--draws";
}

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
    Options options;
    std::set<std::string> seen;
    std::array<bool, 8> given{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (name.rfind("--", 0) != 0)
            return Refuse("unexpected argument '" + name + "'");
        if (const auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const bool needsValue = TakesValue(name);
        if (!needsValue && value)
            return Refuse("option " + name + " takes no value");
        if (needsValue && !value) {
            if (i + 1 >= args.size())
                return Refuse("option " + name + " needs a value");
            value = args[++i];
        }
        if (name != "--note" && !seen.insert(name).second) {
            return Refuse("option " + name + " is given more than once");
        }

        if (const int index = InputIndex(name); index >= 0) {
            options.inputs[index] = *value;
            given[index] = true;
        } else if (name == "--limits") {
            const auto kind = kLimits.find(*value);
            if (kind == kLimits.end())
                return Refuse("unknown limits '" + *value + "'");
            options.limitsKind = kind->second;
        } else if (name == "--note") {
            options.notes.push_back(*value);
        } else if (name == "--draws") {
            options.drawsFile = *value;
        } else if (name == "--unstandardized") {
            options.testKind = TestKind::Unstandardized;
        } else if (name == "--json") {
            options.json = true;
        } else if (name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            return Refuse("unknown option " + name);
        }
    }
    if (options.help || options.version)
        return {options, ""};
    for (int i = 0; i < 8; ++i) {
        if (!given[i])
            return Refuse(std::string("missing option ") + kInputOptions[i]);
    }
    return {options, ""};
}

std::string UsageText() {
    return R"(Usage: talvane-cli --mean-x T --sd-x T --mean-y T --sd-y T --correlation T --n T
                   --case-x T --case-y T [--unstandardized]
                   [--limits two-sided|one-sided-lower|one-sided-upper]
                   [--note LINE]... [--json] [--draws FILE]
       talvane-cli --help | --version

Compares one case with a control sample, given by its summary statistics, on the difference
between the case's scores on two tests X and Y (Bayesian standardized difference test, or the
unstandardized one with --unstandardized), by 100,000 Monte Carlo draws from the posterior.

Inputs (each is read exactly as the worksheet reads what a user types; both "--opt value" and
"--opt=value" work, the latter for negative values):
  --mean-x T        mean of the control sample on test X
  --sd-x T          standard deviation of the control sample on test X
  --mean-y T        mean of the control sample on test Y
  --sd-y T          standard deviation of the control sample on test Y
  --correlation T   correlation between tests X and Y in the control sample
  --n T             size of the control sample (a whole number greater than 2)
  --case-x T        the case's score on test X
  --case-y T        the case's score on test Y

Output:
  (default)         the report, line by line, as the results viewer shows it
  --limits KIND     which 95% limits the report shows (default two-sided)
  --note LINE       a line of notes for the report (repeatable)
  --json            the results as one JSON object instead of the report
  --draws FILE      also write the 100,000 per-draw probabilities, in draw order

Exit status: 0 on success, 1 when the analysis or writing FILE fails, 2 for refused input.
)";
}

}  // namespace talvane::cli
