// The golden table: varied analyses whose whole JSON output and draws file were taken from one
// build, to hold every later change of the code, and every CPU, to the same bits. The cases
// that read files take them from docs/examples, copied into the folder each case runs in.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/sha256.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

const std::string kGoldenDir = TALVANE_CLI_GOLDEN_DIR;
const char* const kExamplesDir = TALVANE_EXAMPLES_DIR;
const char* const kExampleFiles[] = {"summary.csv", "controls_named.csv"};

struct GoldenCase {
    std::string name;
    std::vector<std::string> args;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<GoldenCase> ReadCases() {
    std::vector<GoldenCase> cases;
    std::ifstream in(kGoldenDir + "/cases.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        GoldenCase c;
        words >> c.name;
        for (std::string arg; words >> arg;)
            c.args.push_back(arg);
        cases.push_back(c);
    }
    return cases;
}

// "key=value" lines, '#' comments skipped.
std::map<std::string, std::string> ReadKeyValues(const std::string& path, char separator) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t at = line.find(separator);
        if (at != std::string::npos)
            values[line.substr(0, at)] = line.substr(at + 1);
    }
    return values;
}

class GoldenTable : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTable, JsonAndDrawsAreUnchanged) {
    const GoldenCase& c = GetParam();
    testing::TempDir dir;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--json", "--draws", (dir / "draws.txt").string()});
    // The cases that read files name docs/examples' files, copied next to the run.
    for (const char* example : kExampleFiles)
        testing::WriteFileBytes(dir / example,
                                testing::ReadFileBytes(std::string(kExamplesDir) + "/" + example));
    std::ostringstream out, err;
    {
        const testing::InFolder inFolder(dir.path());
        ASSERT_EQ(cli::Run(args, out, err), 0) << err.str();
    }

    const std::string expectedJson = testing::ReadFileBytes(kGoldenDir + "/" + c.name + ".json");
    ASSERT_FALSE(expectedJson.empty()) << "no golden JSON for " << c.name;
    // The hashes file is "<hash> <name>" a line.
    std::map<std::string, std::string> hashes;
    for (const auto& [hash, name] : ReadKeyValues(kGoldenDir + "/draws.sha256", ' '))
        hashes[name] = hash;
    ASSERT_TRUE(hashes.count(c.name)) << "no golden draws hash for " << c.name;
    const std::string drawsHash = testing::Sha256Hex(testing::ReadFileBytes(dir / "draws.txt"));

    // Every value is a function of the inputs alone, on any x86-64 CPU: the logarithm and the
    // exponential are correctly rounded from basic operations.
    EXPECT_EQ(out.str(), expectedJson);
    EXPECT_EQ(drawsHash, hashes[c.name]);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTable, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return info.param.name;
                         });

TEST(GoldenTableData, HasEveryCase) {
    EXPECT_GE(ReadCases().size(), 12u);
}

TEST(Sha256, KnownDigests) {
    // FIPS 180-4's examples, and a message that fills the padding block exactly.
    EXPECT_EQ(testing::Sha256Hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(testing::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(testing::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
}  // namespace talvane::cli
