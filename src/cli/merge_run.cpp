/*
 * Rebuilds a sharded power or batch run's output from its parts' partial result files. RunMerge
 * reads each file (at most 1 GiB) and parses it with ReadPartialResult. It checks that every part
 * shares the first part's command, arguments and shard count, and that each shard appears exactly
 * once. It then hands the parts to MergePower or MergeBatch, the latter reassembling a batch's
 * rows in index order behind its header. The merged text is written only at the end, so a refused
 * merge writes nothing.
 */
#include "cli/merge_run.h"

#include <map>
#include <sstream>

#include "cli/power_run.h"
#include "files/file_error.h"
#include "files/safe_file_writer.h"
#include "files/whole_file.h"
#include "validation/messages.h"

namespace talvane::cli {

namespace {

// The most bytes a part may hold: 1 GiB.
constexpr std::size_t kMostPartBytes = std::size_t{1} << 30;

}  // namespace

int MergeBatch(const std::vector<PartialResult>& parts, std::string& output, std::ostream& err) {
    std::optional<std::int64_t> rows;
    std::optional<std::string> header;
    std::map<std::int64_t, std::pair<bool, std::string>> lines;
    for (const PartialResult& part : parts) {
        // Names the offending line, cut to 60 characters, with the shard counted from 1, and gives
        // status 2.
        const auto bad = [&](const std::string& line) {
            err << "talvane-cli: merge: shard " << part.shard + 1 << ": the line \""
                << line.substr(0, 60) << "\" is not one of a batch's part\n";
            return 2;
        };
        for (const std::string& line : part.lines) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            if (word == "rows") {
                std::int64_t count = -1;
                // A missing, unreadable or negative count is refused.
                if (!(words >> count) || count < 0)
                    return bad(line);
                if (rows && *rows != count) {
                    err << "talvane-cli: merge: the parts saw different numbers of rows ("
                        << *rows << " and " << count << "): was the batch file changed?\n";
                    return 2;
                }
                rows = count;
            } else if (word == "header") {
                std::string hex;
                words >> hex;
                const std::optional<std::string> text = HexBytes(hex);
                // Refused when the hexadecimal does not decode, or when the header differs from
                // one seen in an earlier line.
                if (!text || (header && *header != *text))
                    return bad(line);
                header = text;
            } else if (word == "row") {
                std::int64_t index = -1;
                std::string failedWord, hex;
                int failed = -1;
                if (!(words >> index >> failedWord >> failed) || failedWord != "failed" ||
                    index < 0 || (failed != 0 && failed != 1))
                    return bad(line);
                words >> hex;
                const std::optional<std::string> text = HexBytes(hex);
                // A row must belong to its part's shard. For example, with 5 shards the part with
                // shard 1 (printed as 2) may hold rows 1, 6, 11 and so on.
                if (!text || index % part.shards != part.shard)
                    return bad(line);
                // A row index seen twice, whether in one part or in two, is refused.
                if (!lines.emplace(index, std::pair{failed == 1, *text}).second)
                    return bad(line);
            } else {
                return bad(line);
            }
        }
    }
    if (!rows) {
        err << "talvane-cli: merge: the parts do not say how many rows the batch has\n";
        return 2;
    }
    // The distinct rows must number exactly the count. For example, 9 rows where "rows 10" was
    // given is refused.
    if (static_cast<std::int64_t>(lines.size()) != *rows) {
        err << "talvane-cli: merge: the parts hold " << lines.size() << " of the batch's "
            << *rows << " rows\n";
        return 2;
    }
    bool anyFailed = false;
    // The header is written only when the batch has at least one row.
    if (header && *rows > 0)
        output += *header;
    for (const auto& [index, row] : lines) {
        anyFailed = anyFailed || row.first;
        output += row.second;
    }
    // Status 1 when any row failed. RunMerge still writes the output in that case and then passes
    // the 1 on.
    return anyFailed ? 1 : 0;
}

int RunMerge(const Options& options, std::ostream& out, std::ostream& err) {
    std::vector<PartialResult> parts;
    for (const std::string& file : options.mergeFiles) {
        const WholeFile whole = ReadWholeFile(file, kMostPartBytes);
        if (whole.error != 0 || whole.tooLarge) {
            err << "talvane-cli: " << file << ": "
                << (whole.tooLarge ? std::string("the file is larger than 1 GiB")
                                   : FileErrorText(FileErrorCodeFromErrno(whole.error)))
                << "\n";
            return 2;
        }
        std::variant<PartialResult, std::string> read = ReadPartialResult(whole.content);
        if (std::holds_alternative<std::string>(read)) {
            err << "talvane-cli: " << file << ": " << std::get<std::string>(read) << "\n";
            return 2;
        }
        parts.push_back(std::get<PartialResult>(std::move(read)));
    }
    // parts is not empty here, because CheckMergeOptions refuses an empty list of parts and every
    // file that fails to read returns above.
    const PartialResult& first = parts.front();
    // One slot per shard, holding the name of the file that claimed it. The shard index lies in
    // 0..shards-1 because ReadPartialResult checks K from 1 to N.
    std::vector<const std::string*> byShard(static_cast<std::size_t>(first.shards), nullptr);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartialResult& part = parts[i];
        const std::string& file = options.mergeFiles[i];
        // Every part is compared with the first. The first compares equal to itself and only
        // claims its slot.
        if (part.command != first.command || part.arguments != first.arguments ||
            part.shards != first.shards) {
            err << "talvane-cli: merge: " << file << " is not a part of the same run as "
                << options.mergeFiles.front()
                << " (its command, its arguments or its number of shards differ)\n";
            return 2;
        }
        const std::string*& seen = byShard[static_cast<std::size_t>(part.shard)];
        if (seen != nullptr) {
            err << "talvane-cli: merge: " << file << " and " << *seen << " are both shard "
                << part.shard + 1 << " of " << part.shards << "\n";
            return 2;
        }
        seen = &file;
    }
    std::string missing;
    // Lists the missing shards counted from 1. For example, shards 2 and 4 of 5 absent gives
    // "shards 2, 4 of 5 missing".
    for (std::size_t k = 0; k < byShard.size(); ++k) {
        if (byShard[k] == nullptr)
            missing += (missing.empty() ? "" : ", ") + std::to_string(k + 1);
    }
    if (!missing.empty()) {
        err << "talvane-cli: merge: shard" << (missing.find(',') == std::string::npos ? " " : "s ")
            << missing << " of " << first.shards << " missing\n";
        return 2;
    }

    std::ostringstream merged;
    std::string batchOutput;
    int status = 0;
    if (first.command == "power") {
        status = MergePower(parts, merged, err);
        if (status != 0)
            return status;
    } else if (first.command == "batch") {
        status = MergeBatch(parts, batchOutput, err);
        // A batch with failed rows (status 1) still writes its output; only a refusal stops here.
        if (status == 2)
            return status;
        merged << batchOutput;
    } else {
        err << "talvane-cli: merge: parts of the command \"" << first.command
            << "\" cannot be merged\n";
        return 2;
    }
    if (options.outputFile) {
        try {
            // A file error here is reported and ends with status 1, not the refusal status 2.
            WriteFileReplacing(*options.outputFile, merged.str());
        } catch (const FileError& e) {
            err << "talvane-cli: " << *options.outputFile << ": " << ErrorBoxText(e.what())
                << "\n";
            return 1;
        }
    } else {
        out << merged.str();
    }
    // The status is the merge function's: 0, or 1 for a batch with a failed row.
    return status;
}

}  // namespace talvane::cli
