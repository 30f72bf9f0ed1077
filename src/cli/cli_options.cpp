#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "requests/named_request.h"
#include "validation/texts.h"

namespace talvane::cli {

namespace {

// The eight input options, in worksheet order.
constexpr const std::array<const char*, 8>& kInputOptions = InputOptions;
constexpr int kControlOptions = 6;

const std::map<std::string, LimitsKind> kLimits = {
    {"two-sided", LimitsKind::TwoSided},
    {"one-sided-lower", LimitsKind::OneSidedLower},
    {"one-sided-upper", LimitsKind::OneSidedUpper},
};

// The switches: none takes a value, which CLI11 would otherwise read as true or false.
constexpr std::array<const char*, 12> kSwitches = {
    "--unstandardized", "--json",        "--effect-size",  "--json-lines",
    "--help",           "--version",     "-h",             "--deficits",
    "--frequentist",    "--dissociation", "--two-tailed",  "--csv",
};

ParseResult Refuse(std::string error, Command command = Command::Analysis) {
    return {std::nullopt, std::move(error), command};
}

// The commands and their names on the command line.
constexpr std::array<std::pair<Command, const char*>, 4> kCommandNames = {{
    {Command::Batch, "batch"},
    {Command::Profile, "profile"},
    {Command::Power, "power"},
    {Command::Merge, "merge"},
}};

// The command whose name is the first argument, as "talvane-cli COMMAND ..." gives it; the
// analysis when the first argument names none.
Command CommandNamedFirst(const std::vector<std::string>& args) {
    for (const auto& [command, name] : kCommandNames) {
        if (!args.empty() && args[0] == name)
            return command;
    }
    return Command::Analysis;
}

// The options both commands share: the inputs, the controls, the test and the limits.
// The choices of the further tests, as given.
struct FurtherChoices {
    std::string dissociationTests;
    std::string higherIsWorse;
};

void AddAnalysisOptions(CLI::App& app, Options& options, std::string& limits,
                        bool& unstandardized, std::string& prior, FurtherChoices& further) {
    const char* help[8] = {
        "mean of the control sample on test X",
        "standard deviation of the control sample on test X",
        "mean of the control sample on test Y",
        "standard deviation of the control sample on test Y",
        "correlation between tests X and Y in the control sample",
        "size of the control sample (a whole number greater than 2)",
        "the case's score on test X",
        "the case's score on test Y",
    };
    for (std::size_t i = 0; i < kInputOptions.size(); ++i) {
        app.add_option_function<std::string>(
            kInputOptions[i], [&options, i](const std::string& text) { options.inputs[i] = text; },
            help[i]);
    }
    app.add_option_function<std::string>(
        "--summary", [&options](const std::string& file) { options.summaryFile = file; },
        "a summary file of the controls' variables");
    app.add_option_function<std::string>(
        "--x", [&options](const std::string& name) { options.xName = name; }, "test X's variable");
    app.add_option_function<std::string>(
        "--y", [&options](const std::string& name) { options.yName = name; }, "test Y's variable");
    app.add_option_function<std::string>(
        "--controls", [&options](const std::string& file) { options.controlsFile = file; },
        "a file of the control sample's raw scores, X then Y on each line");
    app.add_flag("--unstandardized", unstandardized, "the unstandardized test");
    app.add_option("--limits", limits, "which 95% limits");
    app.add_option("--prior", prior, "the prior");
    app.add_flag("--deficits", options.further.deficits, "the tests for a deficit");
    app.add_flag("--frequentist", options.further.frequentist, "the frequentist tests");
    app.add_flag("--dissociation", options.further.dissociation, "the dissociation summary");
    app.add_option("--dissociation-tests", further.dissociationTests, "the summary's tests");
    app.add_option("--higher-is-worse", further.higherIsWorse, "x, y or both");
}

// The long names (without "--") of the options of `apps`, and of those that take a value.
struct OptionNames {
    std::set<std::string> all;
    std::set<std::string> takingValues;
};

OptionNames NamesOf(const std::vector<const CLI::App*>& apps) {
    OptionNames names;
    for (const CLI::App* app : apps) {
        for (const CLI::Option* option : app->get_options()) {
            for (const std::string& name : option->get_lnames()) {
                names.all.insert(name);
                if (option->get_items_expected_min() > 0)
                    names.takingValues.insert(name);
            }
        }
    }
    return names;
}

// The name of an argument written as a long option ("--name" or "--name=value"), without "--".
std::optional<std::string> LongName(const std::string& arg) {
    if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0)
        return std::nullopt;
    return arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos
                                                             : arg.find('=') - 2);
}

// The refusal for the first option written without its value before another option
// ("--draws --json", "--controls --n=30"), if any.
std::optional<std::string> OptionMissingItsValue(const std::vector<std::string>& args,
                                                 const OptionNames& names) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const auto name = LongName(args[i]);
        if (!name || args[i].find('=') != std::string::npos || !names.takingValues.count(*name))
            continue;
        const auto next = LongName(args[i + 1]);
        if (next && names.all.count(*next))
            return "option " + args[i] + " needs a value before " + args[i + 1];
        ++i;  // the value
    }
    return std::nullopt;
}

// The arguments with each "--option=" that has nothing after '=' written as "--option" and an
// empty argument, for the options that take a value: the option then gets the empty value, as
// "--option ''" gives it (CLI11 would take "--option=" as the option without its value and
// read the next argument as the value).
std::vector<std::string> EmptyValuesApart(const std::vector<std::string>& args,
                                          const OptionNames& names) {
    std::vector<std::string> apart;
    for (const std::string& arg : args) {
        const bool emptyValue = arg.size() > 3 && arg.compare(0, 2, "--") == 0 &&
                                arg.back() == '=' && arg.find('=') == arg.size() - 1 &&
                                names.takingValues.count(arg.substr(2, arg.size() - 3)) != 0;
        if (emptyValue) {
            apart.push_back(arg.substr(0, arg.size() - 1));
            apart.emplace_back();
        } else {
            apart.push_back(arg);
        }
    }
    return apart;
}

// Whether every argument written as a long option ("--name" or "--name=value") names one of
// `app`'s own options.
bool OnlyOptionsOf(const CLI::App& app, const std::vector<std::string>& args) {
    const OptionNames names = NamesOf({&app});
    for (const std::string& arg : args) {
        const auto name = LongName(arg);
        if (name && names.all.count(*name) == 0)
            return false;
    }
    return true;
}

}  // namespace

bool Options::HasSummaryControls() const {
    for (int i = 0; i < kControlOptions; ++i) {
        if (!inputs[static_cast<std::size_t>(i)])
            return false;
    }
    return true;
}

const std::array<const char*, 8>& InputOptionNames() {
    return kInputOptions;
}

ParseResult ParseArguments(const std::vector<std::string>& args, CommandOptions commands) {
    for (const std::string& arg : args) {
        for (const char* name : kSwitches) {
            if (arg.rfind(std::string(name) + "=", 0) == 0)
                return Refuse(std::string("option ") + name + " takes no value",
                              CommandNamedFirst(args));
        }
    }

    Options options;
    options.arguments = args;
    std::string limits = "two-sided";
    bool unstandardized = false;
    std::string prior;
    FurtherChoices further;

    CLI::App app{"", "talvane-cli"};
    // --help and -h as CLI11's help flag, which it answers before it checks what is missing
    // or left over: a command's help needs none of its arguments. Its usage is our own.
    app.set_help_flag("--help,-h", "usage");
    app.allow_windows_style_options(false);
    AddAnalysisOptions(app, options, limits, unstandardized, prior, further);
    app.add_option("--note", options.notes, "a line of notes")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--json", options.json, "JSON output");
    app.add_flag("--effect-size", options.effectSize, "report the effect size");
    app.add_option_function<std::string>(
        "--draws", [&options](const std::string& file) { options.drawsFile = file; },
        "write the draws");
    app.add_option_function<std::string>(
        "--plot", [&options](const std::string& file) { options.plotFile = file; }, "plot file");
    bool plotSizeGiven = false;
    const auto takePlotSize = [&options, &plotSizeGiven](const std::string& size) {
        options.plotSize = size;
        plotSizeGiven = true;
    };
    app.add_option_function<std::string>("--plot-size", takePlotSize, "plot size");
    app.add_flag("--version", options.version, "version");
    app.add_option("--covariate", options.covariates, "a covariate and the case's value")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    // The commands' options are added only where they can matter (below): adding options is
    // most of what reading the arguments costs, which every run pays before it starts.
    CLI::App* batch = app.add_subcommand("batch", "many cases");
    batch->set_help_flag("--help,-h", "usage");
    const auto addBatchOptions = [&] {
        AddAnalysisOptions(*batch, options, limits, unstandardized, prior, further);
        batch->add_option("FILE", options.batchFile, "the batch file")->required();
        batch->add_flag("--json-lines", options.jsonLines, "JSON Lines output");
        batch->add_option_function<std::string>(
            "--output", [&options](const std::string& file) { options.outputFile = file; },
            "output file");
        batch->add_option("--jobs", options.jobs, "analyses at once")->check(CLI::Range(1, 4096));
        batch->add_option("--keep", options.keep, "extra columns")
            ->delimiter(',')
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        batch->add_option_function<std::string>(
            "--plots", [&options](const std::string& folder) { options.plotsFolder = folder; },
            "plots folder");
        batch->add_option_function<std::string>(
            "--plot-format",
            [&options](const std::string& format) { options.plotFormat = format; },
            "plot format");
        batch->add_option_function<std::string>("--plot-size", takePlotSize, "plot size");
        batch->add_option_function<std::string>(
            "--shard", [&options](const std::string& text) { options.shard = text; },
            "one of N parts");
    };

    CLI::App* profile = app.add_subcommand("profile", "the abnormality of a profile");
    profile->set_help_flag("--help,-h", "usage");
    const auto addProfileOptions = [&] {
        profile->add_option_function<std::string>(
            "--summary", [&options](const std::string& file) { options.summaryFile = file; },
            "a summary file of the controls' variables");
        profile->add_option_function<std::string>(
            "--controls", [&options](const std::string& file) { options.controlsFile = file; },
            "the controls' raw scores, in named columns");
        profile->add_option_function<std::string>(
            "--n", [&options](const std::string& text) { options.inputs[5] = text; },
            "the size of the control sample");
        profile->add_option("--tests", options.profileTests, "the tests of the profile")
            ->delimiter(',')
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        profile->add_option("--case", options.profileCases, "a test and the case's score")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        profile->add_flag("--json", options.json, "JSON output");
    };

    CLI::App* power = app.add_subcommand("power", "power and sample size");
    power->set_help_flag("--help,-h", "usage");
    const auto addPowerOptions = [&] {
        power->add_option("TEST", options.power.test, "the test");
        for (std::size_t i = 0; i < kInputOptions.size(); ++i) {
            power->add_option_function<std::string>(
                kInputOptions[i],
                [&options, i](const std::string& text) { options.inputs[i] = text; },
                "a population or case value");
        }
        power->add_option_function<std::string>(
            "--summary", [&options](const std::string& file) { options.summaryFile = file; },
            "the population's variables");
        power->add_option_function<std::string>(
            "--x", [&options](const std::string& name) { options.xName = name; },
            "test X's variable");
        power->add_option_function<std::string>(
            "--y", [&options](const std::string& name) { options.yName = name; },
            "test Y's variable");
        power->add_option("--covariate", options.covariates, "a covariate and the case's value")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        power->add_option("--alpha", options.power.alpha, "the significance level");
        power->add_option("--studies", options.power.studies, "simulated studies");
        power->add_option("--iterations", options.power.iterations, "each test's draws");
        power->add_option("--seed", options.power.seed, "the studies' seed");
        power->add_option("--jobs", options.jobs, "studies at once")->check(CLI::Range(1, 4096));
        power->add_option_function<std::string>(
            "--target-power",
            [&options](const std::string& text) { options.power.targetPower = text; },
            "the power to reach");
        power->add_option("--step", options.power.step, "the least gain a control is worth");
        power->add_option("--prior", prior, "the prior");
        power->add_flag("--higher-is-worse", options.power.higherIsWorse,
                        "the deficit's direction");
        power->add_flag("--two-tailed", options.power.twoTailed, "both tails");
        power->add_flag("--json", options.json, "JSON output");
        power->add_flag("--csv", options.power.csv, "CSV output");
        power->add_option_function<std::string>(
            "--plot", [&options](const std::string& file) { options.plotFile = file; },
            "plot file");
        power->add_option_function<std::string>("--plot-size", takePlotSize, "plot size");
        power->add_option_function<std::string>(
            "--shard", [&options](const std::string& text) { options.shard = text; },
            "one of N parts");
    };

    CLI::App* merge = app.add_subcommand("merge", "combine the parts of a sharded run");
    merge->set_help_flag("--help,-h", "usage");
    const auto addMergeOptions = [&] {
        merge->add_option("PART", options.mergeFiles, "the parts")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        merge->add_option_function<std::string>(
            "--output", [&options](const std::string& file) { options.outputFile = file; },
            "output file");
    };

    // A command's options matter when its name is among the arguments (CLI11 enters a command
    // only where its name stands), and every command's matter when an argument names an
    // option the analysis does not have: the checks below then need every option's name.
    // Otherwise the analysis's own names answer those checks as every command's would: an
    // option the analysis shares with a command takes a value in both or in neither.
    const bool everyCommand =
        commands == CommandOptions::All || !OnlyOptionsOf(app, args);
    const std::pair<const char*, std::function<void()>> commandOptions[] = {
        {"batch", addBatchOptions},
        {"profile", addProfileOptions},
        {"power", addPowerOptions},
        {"merge", addMergeOptions}};
    for (const auto& [name, addOptions] : commandOptions) {
        if (everyCommand || std::find(args.begin(), args.end(), name) != args.end())
            addOptions();
    }

    // An option that takes a value takes the next argument, whatever it is: "--draws --json"
    // would write a file named --json, and "--controls --n 30" would read a file named --n.
    // A next argument that names one of the options is refused instead; "--draws=--json" still
    // gives such a value on purpose.
    // power's --higher-is-worse takes no value, the other commands' takes one.
    const bool powerCommand = !args.empty() && args[0] == "power";
    const OptionNames names = NamesOf(powerCommand ? std::vector<const CLI::App*>{power}
                                                   : std::vector<const CLI::App*>{
                                                         &app, batch, profile, merge});
    if (const auto missing = OptionMissingItsValue(args, names))
        return Refuse(*missing, CommandNamedFirst(args));

    // CLI11 reads its arguments last to first.
    const std::vector<std::string> apart = EmptyValuesApart(args, names);
    std::vector<std::string> reversed(apart.rbegin(), apart.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        options.help = true;
    } catch (const CLI::ParseError& e) {
        ParseResult refused = Refuse(e.what());
        if (batch->parsed())
            refused.command = Command::Batch;
        if (profile->parsed())
            refused.command = Command::Profile;
        if (power->parsed())
            refused.command = Command::Power;
        if (merge->parsed())
            refused.command = Command::Merge;
        return refused;
    }

    if (batch->parsed())
        options.command = Command::Batch;
    if (profile->parsed())
        options.command = Command::Profile;
    if (power->parsed())
        options.command = Command::Power;
    if (merge->parsed())
        options.command = Command::Merge;
    const auto refuse = [&options](std::string error) {
        return Refuse(std::move(error), options.command);
    };
    if (options.help || options.version)
        return {options, "", options.command};
    if (options.command == Command::Merge) {
        if (options.mergeFiles.empty())
            return refuse("missing the parts to merge: talvane-cli merge PART PART ...");
        return {options, "", options.command};
    }
    if (options.command == Command::Power) {
        if (prior == "standard")
            options.prior = Prior::Standard;
        else if (prior == "calibrated")
            options.prior = Prior::Calibrated;
        else if (!prior.empty())
            return refuse("unknown prior '" + prior + "': standard or calibrated");
        if (options.power.test.empty())
            return refuse(
                "missing the test: deficit, bayesian-deficit, unstandardized, "
                "revised-standardized, bayesian-standardized or bayesian-unstandardized");
        if (options.json && options.power.csv)
            return refuse("--json and --csv both choose the output; give one");
        if (!options.plotFile && plotSizeGiven)
            return refuse("--plot-size is for --plot");
        return {options, "", options.command};
    }
    if (options.command == Command::Profile) {
        if (options.summaryFile && options.controlsFile)
            return refuse("--summary and --controls both give the control sample; give one");
        if (!options.summaryFile && !options.controlsFile)
            return refuse(
                "missing option --summary or --controls: the controls' summary file or their raw "
                "scores");
        if (options.summaryFile && !options.inputs[5])
            return refuse("missing option --n: the size of the summary file's control sample");
        if (options.controlsFile && options.inputs[5])
            return refuse("--n is for --summary: the controls file gives its sample's size");
        if (options.profileTests.empty())
            return refuse("missing option --tests: the tests of the profile, as A,B,C");
        for (const std::string& given : options.profileCases) {
            const std::size_t equals = given.find('=');
            if (equals == std::string::npos || equals == 0)
                return refuse("--case takes NAME=VALUE: " + given);
        }
        return {options, "", options.command};
    }

    const auto kind = kLimits.find(limits);
    if (kind == kLimits.end())
        return refuse("unknown limits '" + limits + "'");
    options.limitsKind = kind->second;
    if (prior == "standard")
        options.prior = Prior::Standard;
    else if (prior == "calibrated")
        options.prior = Prior::Calibrated;
    else if (!prior.empty())
        return refuse("unknown prior '" + prior + "': standard or calibrated");
    if (further.dissociationTests == "frequentist")
        options.further.dissociationTests = TestFamily::Frequentist;
    else if (!further.dissociationTests.empty() && further.dissociationTests != "bayesian")
        return refuse("unknown --dissociation-tests '" + further.dissociationTests +
                      "': bayesian or frequentist");
    if (further.higherIsWorse == "x" || further.higherIsWorse == "both")
        options.further.directionX = DeficitDirection::HigherIsWorse;
    if (further.higherIsWorse == "y" || further.higherIsWorse == "both")
        options.further.directionY = DeficitDirection::HigherIsWorse;
    if (!further.higherIsWorse.empty() && further.higherIsWorse != "x" &&
        further.higherIsWorse != "y" && further.higherIsWorse != "both")
        return refuse("unknown --higher-is-worse '" + further.higherIsWorse + "': x, y or both");
    if (!further.dissociationTests.empty() && !options.further.dissociation)
        return refuse("--dissociation-tests is for --dissociation");
    if (!further.higherIsWorse.empty() && !options.further.deficits &&
        !options.further.dissociation)
        return refuse("--higher-is-worse is for --deficits or --dissociation");
    if (unstandardized)
        options.testKind = TestKind::Unstandardized;

    bool anySummary = false;
    for (int i = 0; i < kControlOptions; ++i)
        anySummary = anySummary || options.inputs[static_cast<std::size_t>(i)].has_value();
    if (options.controlsFile && anySummary) {
        return refuse(
            "--controls replaces the six summary options (--mean-x, --sd-x, --mean-y, --sd-y, "
            "--correlation, --n); give one or the other");
    }
    if (options.summaryFile) {
        if (options.controlsFile)
            return refuse("--summary and --controls both give the control sample; give one");
        for (int i = 0; i < kControlOptions - 1; ++i) {
            if (options.inputs[static_cast<std::size_t>(i)])
                return refuse(std::string("--summary replaces the five summary options (--mean-x, "
                                          "--sd-x, --mean-y, --sd-y, --correlation); ") +
                              kInputOptions[i] + " was given too");
        }
        if (!options.inputs[5])
            return refuse("missing option --n: the size of the summary file's control sample");
        if (!options.xName || !options.yName)
            return refuse(std::string("missing option ") + (options.xName ? "--y" : "--x") +
                          ": the summary file's variable for test " +
                          (options.xName ? "Y" : "X"));
    } else if (options.controlsFile && (options.xName || options.yName)) {
        if (!options.xName || !options.yName)
            return refuse(std::string("missing option ") + (options.xName ? "--y" : "--x") +
                          ": the controls file's column for test " +
                          (options.xName ? "Y" : "X"));
    } else if (options.xName || options.yName) {
        return refuse(
            "--x and --y name variables of a summary file (--summary) or columns of a controls "
            "file (--controls)");
    }
    if (!options.covariates.empty()) {
        if (!options.summaryFile && !(options.controlsFile && options.xName))
            return refuse(
                "--covariate needs the controls' values on the covariates: give them with "
                "--summary, or with --controls and --x and --y naming the tests' columns");
        for (const std::string& covariate : options.covariates) {
            const std::size_t equals = covariate.find('=');
            if (equals == std::string::npos || equals == 0)
                return refuse("--covariate takes NAME=VALUE: " + covariate);
        }
        if (const std::optional<std::string> problem =
                ConditioningProblem(options.testKind, options.further))
            return refuse(*problem);
    }
    if (options.command == Command::Analysis && plotSizeGiven && !options.plotFile)
        return refuse("--plot-size is for --plot");
    if (options.command == Command::Batch && !options.plotsFolder &&
        (options.plotFormat || plotSizeGiven))
        return refuse("--plot-format and --plot-size are for --plots");
    if (options.command == Command::Analysis) {
        const int first = options.controlsFile || options.summaryFile ? kControlOptions : 0;
        for (int i = first; i < 8; ++i) {
            if (!options.inputs[static_cast<std::size_t>(i)])
                return refuse(std::string("missing option ") + kInputOptions[i]);
        }
    } else {
        if (options.inputs[6] || options.inputs[7])
            return refuse(
                "the batch file gives the case scores: --case-x and --case-y are for "
                "one analysis");
        if (anySummary && !options.summaryFile && !options.HasSummaryControls()) {
            for (int i = 0; i < kControlOptions; ++i) {
                if (!options.inputs[static_cast<std::size_t>(i)])
                    return refuse(std::string("missing option ") + kInputOptions[i] +
                                  ": the shared control statistics come all six or none");
            }
        }
    }
    return {options, "", options.command};
}

std::string HelpLine(Command command) {
    for (const auto& [each, name] : kCommandNames) {
        if (each == command)
            return std::string("Run 'talvane-cli ") + name + " --help' for the options.\n";
    }
    return "Run 'talvane-cli --help' for the options.\n";
}

std::string UsageText(Command command) {
    if (command == Command::Power) {
        return R"(Usage: talvane-cli power TEST --n N|FIRST:LAST:STEP [the population and the case] [choices]

The power of TEST for a hypothesised control population and case: the probability, over the
control sample of n and a case drawn from a "case population" (the case's scores for means,
the controls' spread), that the test gives p < alpha. See docs/method.md, "Power".

TEST, in closed form (the non-central t):
  deficit                  the t test for a deficit on test X
  unstandardized           the unstandardized difference test (two-tailed)
TEST, simulated (studies of the program's own tests):
  bayesian-deficit         the Bayesian test for a deficit on test X (one-tailed)
  revised-standardized     the revised standardized difference test (two-tailed)
  bayesian-standardized    the Bayesian standardized difference test (two-tailed)
  bayesian-unstandardized  the Bayesian unstandardized difference test (two-tailed)

The population and the case:
  --mean-x T --sd-x T --case-x T      test X (every test)
  --mean-y T --sd-y T --case-y T --correlation T
                                      test Y (the difference tests)
  --summary FILE --x NAME [--y NAME]  the population's means, SDs and correlations from a
                                      summary file instead (the case's scores still --case-x,
                                      --case-y)
  --covariate NAME=VALUE              condition on a covariate of the summary file
                                      (bayesian-deficit, bayesian-standardized)
Choices:
  --n N | FIRST:LAST:STEP  the control sample's size, or a range of them (the power curve)
  --alpha A                the significance level (default 0.05)
  --higher-is-worse        the deficit tests: higher scores are the poor ones
  --two-tailed             the t test for a deficit: both tails, alpha/2 each
  --prior standard|calibrated   the Bayesian difference tests' prior
  --target-power P         closed forms: the smallest n whose power reaches P
  --step S                 closed forms: the n from which a control adds less than S
                           (default 0.005)
  --studies N              simulated: studies a point (default 1000)
  --iterations N           simulated: each test's draws (default 100000, the analysis's)
  --seed S                 simulated: the studies' seed, 1 to 1000000000 (default 1)
  --jobs N                 simulated: studies at once (default: the CPUs this process may use)
  --shard K/N              simulated: run the K-th of N interleaved parts of the studies and
                           write its partial result, for talvane-cli merge
  --json | --csv           the results as JSON or CSV instead of the table
  --plot FILE              draw the power curve (.png or .svg), --plot-size WxH

Exit status: 0 on success, 1 when the output cannot be made or written, 2 for refused
choices, 130 interrupted (Ctrl+C).
)";
    }
    if (command == Command::Merge) {
        return R"(Usage: talvane-cli merge PART [PART...] [--output FILE]

Combines the partial results of a run split with --shard K/N (talvane-cli power or batch) into
the whole run's output, byte for byte. Refused: parts of different runs (other arguments or
number of shards), a shard given twice or missing.
)";
    }
    if (command == Command::Profile) {
        return R"(Usage: talvane-cli profile --summary FILE --n T --tests A,B[,C...] --case A=V --case B=V ...
                           [--json]
       talvane-cli profile --controls FILE --tests A,B[,C...] --case A=V --case B=V ... [--json]

How unusual the case's whole profile on p tests is, taken together: the squared Mahalanobis
distance of the case's scores from the controls' means, with three estimates of the percentage
of the control population with a more unusual profile (Hotelling's T², the maximum-likelihood
chi-square plug-in, and the median estimator with its 95% interval from the distance's
non-central F distribution). See docs/method.md, "The abnormality of a profile".

  --summary FILE    the controls' means, SDs and correlations (the summary file of
                    talvane-cli --help)
  --n T             the size of the control sample (at least p + 1)
  --controls FILE   instead of --summary and --n: the controls' raw scores, one control a
                    line under a first line naming the columns
  --tests A,B,...   the profile's tests, variables of the summary file or columns of the
                    controls file (at most 20)
  --case A=V        the case's score on test A (one for each test)
  --json            the results as one JSON object instead of the report

Exit status: 0 on success, 1 when the computation fails, 2 for refused input.
)";
    }
    if (command == Command::Batch) {
        return R"(Usage: talvane-cli batch FILE [--controls FILE | --mean-x T --sd-x T --mean-y T --sd-y T
                         --correlation T --n T]
                   [--controls FILE --x NAME --y NAME | --summary FILE --n N --x NAME --y NAME]
                   [--unstandardized] [--limits two-sided|one-sided-lower|one-sided-upper]
                   [--prior standard|calibrated] [--deficits] [--frequentist]
                   [--dissociation [--dissociation-tests bayesian|frequentist]]
                   [--higher-is-worse x|y|both]
                   [--json-lines] [--output FILE] [--jobs N] [--keep NAME[,NAME...]]
                   [--plots FOLDER [--plot-format png|svg] [--plot-size WxH]] [--shard K/N]

Runs one analysis for each row of FILE, a CSV file with a header naming its columns:
  case_x, case_y    the case's scores (required)
  id                a name for the row (optional)
  mean_x, sd_x, mean_y, sd_y, correlation, n
                    the row's own control statistics (optional: all six columns or none; a
                    row with all six filled uses them, a row with all six empty the shared
                    controls given by --controls or the six summary options)
  test              standardized or unstandardized (optional; empty: --unstandardized decides)
  limits            two-sided, one-sided-lower or one-sided-upper (optional)
  covariate:NAME    the case's value on the covariate NAME (optional, one column a covariate):
                    the row's tests are conditioned on the covariates, with the shared controls
                    of named variables (--controls with --x and --y, or --summary), and the
                    output gains the column covariate_outside_range
Any other column is refused unless --keep names it; kept columns are copied to the output.
--deficits, --frequentist and --dissociation add their columns before the error column
(x_..., y_..., rsdt_..., udt_..., dissociation) and their fields to --json-lines.
Cells are read exactly as the worksheet reads what a user types.

Output, one row per input row in input order:
  (default)         CSV: id, the kept columns, the input cells, the results and an error
                    column that is empty when the row succeeded
  --json-lines      one JSON object per row, with the fields of --json plus row, id, error
  --output FILE     write to FILE (replaced only once complete) instead of standard output
  --jobs N          run N analyses at once (default: as many as the CPUs this process may use)
  --plots FOLDER    also draw each successful row's plot into FOLDER (made when missing), in a
                    file named after the row's id: letters, digits, '-', '_' and '.' kept,
                    anything else '_'; "row-N" (N the row's line) for an empty or repeated id.
                    A plot that cannot be written is that row's error. Existing files of the
                    same names are replaced.
  --plot-format F   png (default) or svg
  --plot-size WxH   the plots' size in pixels (default 1200x600)

Exit status: 0 every row succeeded, 1 a row failed or FILE could not be written, 2 the batch
file or the arguments are unusable, 130 interrupted (Ctrl+C).
)";
    }
    return R"(Usage: talvane-cli --mean-x T --sd-x T --mean-y T --sd-y T --correlation T --n T
                   --case-x T --case-y T [--unstandardized]
                   [--limits two-sided|one-sided-lower|one-sided-upper]
                   [--prior standard|calibrated] [--note LINE]... [--effect-size]
                   [--deficits] [--frequentist]
                   [--dissociation [--dissociation-tests bayesian|frequentist]]
                   [--higher-is-worse x|y|both] [--json] [--draws FILE]
                   [--plot FILE [--plot-size WxH]]
       talvane-cli --controls FILE --case-x T --case-y T [the same choices]
       talvane-cli --summary FILE --n T --x NAME --y NAME --case-x T --case-y T
                   [--covariate NAME=VALUE]... [the same choices]
       talvane-cli batch FILE [options]      (talvane-cli batch --help)
       talvane-cli profile --summary FILE --n T --tests A,B,... --case A=V ...
                                             (talvane-cli profile --help)
       talvane-cli power TEST --n N|FIRST:LAST:STEP [options]
                                             (talvane-cli power --help)
       talvane-cli merge PART [PART...] [--output FILE]
                                             (talvane-cli merge --help)
       talvane-cli --help | --version

Compares one case with a control sample, given by its summary statistics, on the difference
between the case's scores on two tests X and Y (Bayesian standardized difference test, or the
unstandardized one with --unstandardized), by 100,000 Monte Carlo draws from the posterior.

Inputs (each is read exactly as the worksheet reads what a user types; both "--opt value" and
"--opt=value" work):
  --mean-x T        mean of the control sample on test X
  --sd-x T          standard deviation of the control sample on test X
  --mean-y T        mean of the control sample on test Y
  --sd-y T          standard deviation of the control sample on test Y
  --correlation T   correlation between tests X and Y in the control sample
  --n T             size of the control sample (a whole number greater than 2)
  --case-x T        the case's score on test X
  --case-y T        the case's score on test Y
  --controls FILE   the control sample's raw scores instead of the six options above: one
                    control a line, the score on X then on Y, separated by a comma, a
                    semicolon, a tab or blanks; an optional header line of column names
  --summary FILE    the controls' means, SDs and correlations of any number of variables
                    instead of the five summary options: a CSV file whose first line is
                    "variable,mean,sd," and the variables' names, then a line a variable (its
                    name, mean, SD and row of the correlation matrix); --n gives the sample's
                    size, --x NAME and --y NAME the variables of tests X and Y
  --covariate NAME=VALUE   compare the case with the controls who have the case's value on
                    the summary file's variable NAME (repeatable, at most 19): the Bayesian
                    tests conditioned on covariates, by the regression of the tests on them
                    in the controls (needs n of at least the number of covariates + 3, + 4
                    with the calibrated prior; not with --unstandardized or --frequentist)

Output:
  (default)         the report, line by line, as the results viewer shows it
  --limits KIND     which 95% limits the report shows (default two-sided)
  --prior P         the prior of the Bayesian test: standard (the default) or calibrated
                    (needs n of at least 4); when given, the report and JSON name it
  --note LINE       a line of notes for the report (repeatable)
  --effect-size     add the effect size (Z-DCC) and its limits to the report
  --deficits        add the tests for a deficit on each test: the t test for a single case
                    (with intervals from the non-central t distribution) and the Bayesian
                    test for a deficit
  --frequentist     add the revised standardized and the unstandardized difference tests
  --dissociation    add the dissociation summary at alpha .05: deficits on X and Y
                    (one-tailed p < .05) and a significant difference (two-tailed p < .05)
  --dissociation-tests T   bayesian (the default) or frequentist tests for the summary; the
                    difference test follows --unstandardized
  --higher-is-worse W      x, y or both: on those tests high scores are the poor ones (times,
                    errors); lower is worse otherwise
  --json            the results as one JSON object instead of the report
  --draws FILE      also write the 100,000 per-draw probabilities, in draw order
  --plot FILE       also draw the plot of the case against the control population, as PNG
                    or SVG after FILE's extension (.png or .svg)
  --plot-size WxH   the plot's size in pixels (default 1200x600)

Exit status: 0 on success, 1 when the analysis or writing FILE fails, 2 for refused input.
)";
}

}  // namespace talvane::cli
