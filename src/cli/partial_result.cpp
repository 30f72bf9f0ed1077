/*
 * Writes and reads the text of one shard's partial result, along with the helpers it needs. These
 * are the --shard K/N reader, the filter that keeps only the arguments describing the whole run,
 * and hexadecimal coding that puts any bytes on one line. PartialResultText writes the lines in
 * the order ReadPartialResult expects: first line, command, arguments, shard, the command's lines,
 * then end. The shard is stored from 0 and written and read from 1.
 */
#include "cli/partial_result.h"

#include <charconv>
#include <sstream>

namespace talvane::cli {

namespace {

constexpr std::string_view kFirstLine = "talvane-cli partial result 1";

// Accepts only a text that is wholly a base-10 integer within range. For example, "12" gives 12,
// while "", "12x", "+3" or an overflowing number give nothing.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> ReadShard(const std::string& text,
                                                               std::string& error) {
    const std::size_t slash = text.find('/');
    const std::optional<std::int64_t> k =
        slash == std::string::npos ? std::nullopt : WholeNumber(text.substr(0, slash));
    const std::optional<std::int64_t> n =
        slash == std::string::npos ? std::nullopt : WholeNumber(text.substr(slash + 1));
    // N must be from 1 to 1000000 and K from 1 to N, so "3/2", "0/4" and "2" are refused.
    if (!k || !n || *n < 1 || *n > 1000000 || *k < 1 || *k > *n) {
        error = "--shard " + text + ": give K/N, the K-th of N parts, K from 1 to N (N at most "
                "1000000)";
        return std::nullopt;
    }
    // K is returned counted from 0, together with N: "2/5" gives (1, 5).
    return std::pair{*k - 1, *n};
}

std::vector<std::string> ArgumentsOfTheWhole(const std::vector<std::string>& arguments) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        bool dropped = false;
        // Each option is dropped whether given as two words ("--jobs 4") or one ("--jobs=4"). A
        // longer name that merely starts with one of them, such as "--outputs", is kept.
        for (const std::string_view option : {"--shard", "--jobs", "--output"}) {
            if (a == option) {
                dropped = true;
                // Skips the next argument, which is the option's value.
                ++i;  // its value
                break;
            }
            if (a.size() > option.size() && a.compare(0, option.size(), option) == 0 &&
                a[option.size()] == '=') {
                dropped = true;
                break;
            }
        }
        if (!dropped)
            kept.push_back(a);
    }
    return kept;
}

std::string HexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The high half of the byte comes first, so the byte 45 becomes "2d".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::optional<std::string> HexBytes(std::string_view hex) {
    // Odd lengths are refused, as is any digit outside 0-9 and lowercase a-f, so uppercase
    // hexadecimal does not read back.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string PartialResultText(const PartialResult& part) {
    std::string text = std::string(kFirstLine) + "\ncommand " + part.command + "\n";
    for (const std::string& argument : part.arguments)
        text += "argument " + HexText(argument) + "\n";
    // The shard is written counted from 1, to match what ReadPartialResult and ReadShard take.
    text += "shard " + std::to_string(part.shard + 1) + " of " + std::to_string(part.shards) +
            "\n";
    for (const std::string& line : part.lines)
        text += line + "\n";
    return text + "end\n";
}

std::variant<PartialResult, std::string> ReadPartialResult(std::string_view content) {
    std::istringstream in{std::string(content)};
    std::string line;
    std::size_t number = 0;
    const auto refused = [&number](const std::string& why) {
        return "line " + std::to_string(number) + ": " + why;
    };
    // The first line must equal the format's first line exactly. number counts lines from 1 for
    // the refusals' texts.
    if (!std::getline(in, line) || (++number, line != kFirstLine))
        return std::string("not a partial result of talvane-cli (its first line is not \"") +
               std::string(kFirstLine) + "\")";
    PartialResult part;
    bool shardSeen = false, ended = false;
    while (std::getline(in, line)) {
        ++number;
        // Nothing may follow "end"; even an empty line after it is refused.
        if (ended)
            return refused("text after the line \"end\"");
        if (line == "end") {
            ended = true;
        } else if (line.rfind("command ", 0) == 0 && part.command.empty() && !shardSeen) {
            part.command = line.substr(8);
        } else if (line.rfind("argument ", 0) == 0 && !shardSeen) {
            const std::optional<std::string> argument = HexBytes(line.substr(9));
            if (!argument)
                return refused("an argument that is not hexadecimal");
            part.arguments.push_back(*argument);
        } else if (line.rfind("shard ", 0) == 0 && !shardSeen) {
            const std::size_t of = line.find(" of ");
            const std::optional<std::int64_t> k =
                of == std::string::npos ? std::nullopt : WholeNumber(line.substr(6, of - 6));
            const std::optional<std::int64_t> n =
                of == std::string::npos ? std::nullopt : WholeNumber(line.substr(of + 4));
            if (!k || !n || *n < 1 || *k < 1 || *k > *n)
                return refused("not a shard \"K of N\"");
            part.shard = *k - 1;
            part.shards = *n;
            shardSeen = true;
        } else if (shardSeen) {
            part.lines.push_back(line);
        } else {
            return refused("not a line of a partial result");
        }
    }
    if (part.command.empty() || !shardSeen)
        return std::string("incomplete: it names no command or shard");
    // A file cut short, for example by a stopped run, lacks its "end" and is refused.
    if (!ended)
        return std::string("incomplete: its last line is not \"end\" (was the run stopped?)");
    return part;
}

}  // namespace talvane::cli
