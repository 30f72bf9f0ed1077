// The file names of a batch's plots.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/plot_names.h"

namespace talvane::cli {
namespace {

TEST(PlotNames, IdsBecomeSafeFileNames) {
    struct Case {
        std::string id, name;
    };
    const std::vector<Case> cases = {
        {"P-017_b", "P-017_b"},
        {"Anna M.", "Anna_M_"},            // blank and trailing dot
        {"../../etc/passwd", "_._.._etc_passwd"},  // no way out of the folder
        {".hidden", "_hidden"},
        {"..", "__"},
        {"a\\b:c*?\"<>|", "a_b_c______"},
        {"tab\there\n", "tab_here_"},
        {"Müller", "Müller"},                      // valid UTF-8 kept
        {"M\xfcller", "M_ller"},                   // Latin-1 byte is not
        {"\xc0\xaf", "__"},                        // overlong '/' is not UTF-8
        {"\xed\xa0\x80", "___"},                   // a surrogate is not either
        {std::string(150, 'a'), std::string(100, 'a')},
        // Cut before a character that would not fit whole: 99 'a' then a 2-byte 'ü'.
        {std::string(99, 'a') + "ü", std::string(99, 'a')},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SanitizedFileName(c.id), c.name) << c.id;
}

TEST(PlotNames, EmptyAndRepeatedIdsFallBackToTheRowsLine) {
    PlotFileNamer namer;
    const std::vector<std::pair<std::string, std::size_t>> rows = {
        {"case 1", 2}, {"", 3}, {"case 1", 4}, {"case_1", 5},  // the same name once sanitised
        {"CASE 1", 6},                                          // the same but for case
        {"row-9", 7},  {"x", 8},  {"x", 9},   {"row-9-2", 10},  // ids that read like fallbacks
    };
    std::vector<std::string> names;
    for (const auto& [id, line] : rows)
        names.push_back(namer.Next(id, line, ".svg"));
    const std::vector<std::string> expected = {
        "case_1.svg", "row-3.svg", "row-4.svg", "row-5.svg", "row-6.svg",
        "row-9.svg",  "x.svg",     "row-9-2.svg", "row-10.svg",
    };
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace talvane::cli
