#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "cli/option_parsing.h"

// The arguments are read here for every command: each command's options, checks and usage are
// in its own file (analysis_options.cpp, batch_options.cpp, profile_options.cpp,
// power_options.cpp, battery_options.cpp, merge_options.cpp, deficit_options.cpp), what they
// share in
// cli/option_parsing.h.

namespace talvane::cli {

namespace {

// The switches: none takes a value, which CLI11 would otherwise read as true or false.
constexpr std::array<const char*, 12> kSwitches = {
    "--unstandardized", "--json",        "--effect-size",  "--json-lines",
    "--help",           "--version",     "-h",             "--deficits",
    "--frequentist",    "--dissociation", "--two-tailed",  "--csv",
};

// The commands and their names on the command line.
constexpr std::array<std::pair<Command, const char*>, 6> kCommandNames = {{
    {Command::Batch, "batch"},
    {Command::Profile, "profile"},
    {Command::Power, "power"},
    {Command::Merge, "merge"},
    {Command::Battery, "battery"},
    {Command::Deficit, "deficit"},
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

ParseResult Refuse(std::string error, Command command) {
    return {std::nullopt, std::move(error), command};
}

std::optional<std::string> ReadPrior(const std::string& prior, Options& options) {
    if (prior == "standard")
        options.prior = Prior::Standard;
    else if (prior == "calibrated")
        options.prior = Prior::Calibrated;
    else if (!prior.empty())
        return "unknown prior '" + prior + "': standard or calibrated";
    return std::nullopt;
}

void GivenOptions::TakePlotSize(const std::string& size) {
    options.plotSize = size;
    plotSizeGiven = true;
}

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
    const Command namedFirst = CommandNamedFirst(args);
    for (const std::string& arg : args) {
        for (const char* name : kSwitches) {
            if (arg.rfind(std::string(name) + "=", 0) == 0)
                return Refuse(std::string("option ") + name + " takes no value", namedFirst);
        }
        // deficit's --higher-is-worse is a switch (the analysis's names the tests).
        if (namedFirst == Command::Deficit && arg.rfind("--higher-is-worse=", 0) == 0)
            return Refuse("option --higher-is-worse takes no value: higher scores are then the "
                          "poor ones",
                          namedFirst);
    }

    GivenOptions given;
    Options& options = given.options;
    options.arguments = args;

    CLI::App app{"", "talvane-cli"};
    // --help and -h as CLI11's help flag, which it answers before it checks what is missing
    // or left over: a command's help needs none of its arguments. Its usage is our own.
    app.set_help_flag("--help,-h", "usage");
    app.allow_windows_style_options(false);
    AddAnalysisOptions(app, given);
    AddSingleAnalysisOptions(app, given);

    // The commands' options are added only where they can matter (below): adding options is
    // most of what reading the arguments costs, which every run pays before it starts.
    CLI::App* batch = app.add_subcommand("batch", "many cases");
    batch->set_help_flag("--help,-h", "usage");
    CLI::App* profile = app.add_subcommand("profile", "the abnormality of a profile");
    profile->set_help_flag("--help,-h", "usage");
    CLI::App* power = app.add_subcommand("power", "power and sample size");
    power->set_help_flag("--help,-h", "usage");
    CLI::App* merge = app.add_subcommand("merge", "combine the parts of a sharded run");
    merge->set_help_flag("--help,-h", "usage");
    // deficit only where it is named first: a command of that name would take power's TEST
    // "deficit" from power (CLI11 looks for a command's name among its siblings' too).
    CLI::App* deficit = nullptr;
    if (namedFirst == Command::Deficit) {
        deficit = app.add_subcommand("deficit", "the tests for a deficit on one score");
        deficit->set_help_flag("--help,-h", "usage");
        AddDeficitOptions(*deficit, given);
    }
    // battery likewise, so that no other command's arguments change.
    CLI::App* battery = nullptr;
    if (namedFirst == Command::Battery) {
        battery = app.add_subcommand("battery", "low scores in a battery");
        battery->set_help_flag("--help,-h", "usage");
        AddBatteryOptions(*battery, given);
    }

    // A command's options matter when its name is among the arguments (CLI11 enters a command
    // only where its name stands), and every command's matter when an argument names an
    // option the analysis does not have: the checks below then need every option's name.
    // Otherwise the analysis's own names answer those checks as every command's would: an
    // option the analysis shares with a command takes a value in both or in neither.
    const bool everyCommand =
        commands == CommandOptions::All || !OnlyOptionsOf(app, args);
    const std::pair<const char*, std::function<void()>> commandOptions[] = {
        {"batch", [&] { AddBatchOptions(*batch, given); }},
        {"profile", [&] { AddProfileOptions(*profile, given); }},
        {"power", [&] { AddPowerOptions(*power, given); }},
        {"merge", [&] { AddMergeOptions(*merge, given); }}};
    for (const auto& [name, addOptions] : commandOptions) {
        if (everyCommand || std::find(args.begin(), args.end(), name) != args.end())
            addOptions();
    }

    // An option that takes a value takes the next argument, whatever it is: "--draws --json"
    // would write a file named --json, and "--controls --n 30" would read a file named --n.
    // A next argument that names one of the options is refused instead; "--draws=--json" still
    // gives such a value on purpose.
    // power's and deficit's --higher-is-worse take no value, the other commands' takes one.
    const OptionNames names =
        namedFirst == Command::Power     ? NamesOf({power})
        : namedFirst == Command::Deficit ? NamesOf({deficit})
        : namedFirst == Command::Battery ? NamesOf({battery})
                                         : NamesOf({&app, batch, profile, merge});
    if (const auto missing = OptionMissingItsValue(args, names))
        return Refuse(*missing, namedFirst);

    // Among deficit's or battery's arguments another command's name is no command: CLI11
    // would enter it ("deficit ... power deficit" would run deficit and leave power's arguments
    // unread).
    const auto strayCommand = [&]() -> std::optional<ParseResult> {
        const CLI::App* first = deficit ? deficit : battery;
        if (!first || !first->parsed())
            return std::nullopt;
        for (const CLI::App* sibling : {batch, profile, power, merge}) {
            if (sibling->parsed())
                return Refuse("The following argument was not expected: " + sibling->get_name(),
                              namedFirst);
        }
        return std::nullopt;
    };

    // CLI11 reads its arguments last to first.
    const std::vector<std::string> apart = EmptyValuesApart(args, names);
    std::vector<std::string> reversed(apart.rbegin(), apart.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        options.help = true;
    } catch (const CLI::ParseError& e) {
        if (const std::optional<ParseResult> stray = strayCommand())
            return *stray;
        ParseResult refused = Refuse(e.what());
        if (batch->parsed())
            refused.command = Command::Batch;
        if (profile->parsed())
            refused.command = Command::Profile;
        if (power->parsed())
            refused.command = Command::Power;
        if (merge->parsed())
            refused.command = Command::Merge;
        if (deficit && deficit->parsed())
            refused.command = Command::Deficit;
        if (battery && battery->parsed())
            refused.command = Command::Battery;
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
    if (deficit && deficit->parsed())
        options.command = Command::Deficit;
    if (battery && battery->parsed())
        options.command = Command::Battery;
    if (const std::optional<ParseResult> stray = strayCommand())
        return *stray;
    if (options.help || options.version)
        return {options, "", options.command};
    switch (options.command) {
        case Command::Merge:
            return CheckMergeOptions(given);
        case Command::Power:
            return CheckPowerOptions(given);
        case Command::Profile:
            return CheckProfileOptions(given);
        case Command::Deficit:
            return CheckDeficitOptions(given);
        case Command::Battery:
            return CheckBatteryOptions(given);
        case Command::Analysis:
        case Command::Batch:
            break;
    }
    return CheckAnalysisOptions(given);
}

std::string HelpLine(Command command) {
    for (const auto& [each, name] : kCommandNames) {
        if (each == command)
            return std::string("Run 'talvane-cli ") + name + " --help' for the options.\n";
    }
    return "Run 'talvane-cli --help' for the options.\n";
}

std::string UsageText(Command command) {
    switch (command) {
        case Command::Power:
            return PowerUsage();
        case Command::Merge:
            return MergeUsage();
        case Command::Profile:
            return ProfileUsage();
        case Command::Batch:
            return BatchUsage();
        case Command::Deficit:
            return DeficitUsage();
        case Command::Battery:
            return BatteryUsage();
        case Command::Analysis:
            break;
    }
    return AnalysisUsage();
}

}  // namespace talvane::cli
