/*
 * Tests the control data file, talvanectl.txt in a given folder: SaveCurrentData writes eight
 * typed texts, LoadPreviousData reads numbers back and hands each to a callback with its 1-based
 * input number and its text as the input would show it, and DeleteControlData removes the file.
 * The fixture's Load gathers what is handed over, checks the order, and catches FileError, so a
 * failed load still returns the texts handed before the failure. An injected write failure is
 * cleared before and after every test so it cannot reach another test.
 */
#include "files/control_data_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/safe_file_writer.h"
#include "support/temp_dir.h"

namespace talvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

namespace fs = std::filesystem;

using Texts = std::vector<std::string>;

class ControlDataFileTest : public ::testing::Test {
  protected:
    // Clearing on both sides keeps a failure set by InjectWriteFailure from reaching any other
    // test.
    void SetUp() override { ClearWriteFailure(); }
    void TearDown() override { ClearWriteFailure(); }

    fs::path DataFile() const { return dir_ / "talvanectl.txt"; }

    // What LoadPreviousData hands over, in order; `error` gets the text of a file error.
    Texts Load(int savedInputCount, std::string* error = nullptr) {
        Texts texts;
        try {
            LoadPreviousData(dir_.path(), savedInputCount, [&](int k, const std::string& text) {
                // Inputs must arrive numbered 1, 2, 3 and so on, one per call.
                EXPECT_EQ(k, static_cast<int>(texts.size()) + 1) << "inputs out of order";
                texts.push_back(text);
            });
        } catch (const FileError& e) {
            if (error == nullptr)
                ADD_FAILURE() << "unexpected file error " << e.what();
            else
                *error = e.what();
        }
        return texts;
    }

    // Only six inputs are restored, so the last two saved texts never come back.
    Texts SaveAndLoad(const std::array<std::string, 8>& typed) {
        SaveCurrentData(dir_.path(), typed);
        return Load(6);
    }

    TempDir dir_;
};

TEST_F(ControlDataFileTest, PathIsDataFileNameInFolder) {
    EXPECT_EQ(ControlDataPath("/some/folder"), fs::path("/some/folder/talvanectl.txt"));
}

TEST_F(ControlDataFileTest, WritesEightTextsEachFollowedByOneSpace) {
    SaveCurrentData(dir_.path(), {"100", "15", "50", "10", "0.6", "30", "95", "40"});
    EXPECT_EQ(ReadFileBytes(DataFile()), "100 15 50 10 0.6 30 95 40 ");
    // Eight texts of 1 to 3 characters, 18 in all, plus eight spaces make 26 bytes.
    EXPECT_EQ(fs::file_size(DataFile()), 26u);
}

TEST_F(ControlDataFileTest, SaveReplacesLongerFile) {
    WriteFileBytes(DataFile(), "123456 123456 123456 123456 123456 123456 123456 123456 ");
    SaveCurrentData(dir_.path(), {"1", "2", "3", "4", ".5", "6", "7", "8"});
    // The shorter save leaves nothing of the longer file behind.
    EXPECT_EQ(ReadFileBytes(DataFile()), "1 2 3 4 .5 6 7 8 ");
}

struct RoundTripCase {
    const char* name;
    std::array<std::string, 8> typed;
    Texts shown;
};

TEST_F(ControlDataFileTest, SavedTextsComeBackAsInputsShowThem) {
    // Loaded texts are the numbers reformatted: "12.50" becomes "12.5", "007" becomes "7", and "."
    // and "-0" become "0"; in the last case the saved texts come back unchanged.
    const RoundTripCase cases[] = {
        {"example",
         {"100", "15", "50", "10", "0.6", "30", "95", "40"},
         {"100", "15", "50", "10", "0.6", "30"}},
        {"re-formatted",
         {"12.50", "007", ".5", "-.5", ".", "-0", "1", "2"},
         {"12.5", "7", "0.5", "-0.5", "0", "0"}},
        {"texts the reader would refuse or split",
         {"-", "-.", "1 000", "7 ", "- 5", "   ", "9 9", "-"},
         {"0", "0", "1000", "7", "-5", "0"}},
        {"too long for the input as %1.6g",
         {".00001", ".12345", "-.1234", ".00005", "123456", "999999", "", ""},
         {".00001", ".12345", "-.1234", ".00005", "123456", "999999"}},
    };
    for (const RoundTripCase& c : cases) {
        EXPECT_EQ(SaveAndLoad(c.typed), c.shown) << c.name;
    }
}

TEST_F(ControlDataFileTest, MendedTextsAreWrittenWithoutBlanks) {
    SaveCurrentData(dir_.path(), {"-", "-.", "1 000", "7 ", "- 5", "   ", "95", "4 0"});
    // Blanks are dropped from within a text, and a lone "-" or a text of blanks is written as 0,
    // while "-." is written as it stands.
    EXPECT_EQ(ReadFileBytes(DataFile()), "0 -. 1000 7 -5 0 95 40 ");
}

struct LayoutCase {
    const char* name;
    std::string bytes;
    Texts shown;
};

TEST_F(ControlDataFileTest, ReadsValuesWhateverTheLayout) {
    const std::string long64 = std::string(64, '1');
    // Values are split by blanks, tabs and line ends; inputs with no value get "0", and byte 26
    // ends the reading. A token holds at most 64 characters: 64 ones become one number, about
    // 1.11111e+63, and the "22" right after them is the next token.
    const LayoutCase cases[] = {
        {"several lines",
         "100\r\n15\r\n50\r\n10\r\n0.6\r\n30\r\n",
         {"100", "15", "50", "10", "0.6", "30"}},
        {"tabs and blanks",
         "\t100  15\t\t50   10 \t 0.6\n\n  30",
         {"100", "15", "50", "10", "0.6", "30"}},
        {"empty file", "", {"0", "0", "0", "0", "0", "0"}},
        {"only blanks and line ends", "  \r\n\t \n", {"0", "0", "0", "0", "0", "0"}},
        {"three values", "100 15 50 ", {"100", "15", "50", "0", "0", "0"}},
        {"code 26 ends the file", "100 15 50\x1a 10 0.6 30", {"100", "15", "50", "0", "0", "0"}},
        {"64 characters make one token",
         long64 + "22 3",
         {"1.11111e+63", "22", "3", "0", "0", "0"}},
        {"exponents", "1e2 2.5E-1 -3e0 +4 5. .6", {"100", "0.25", "-3", "4", "5", "0.6"}},
    };
    for (const LayoutCase& c : cases) {
        WriteFileBytes(DataFile(), c.bytes);
        EXPECT_EQ(Load(6), c.shown) << c.name;
    }
}

TEST_F(ControlDataFileTest, ReadsAsManyValuesAsAreRestored) {
    WriteFileBytes(DataFile(), "1 2 3 4 5 6 7 8 9");
    // A count of 0 or less restores nothing; 7 and 8 read that many of the nine values.
    const std::map<int, Texts> cases = {
        {-1, {}},
        {0, {}},
        {3, {"1", "2", "3"}},
        {6, {"1", "2", "3", "4", "5", "6"}},
        {7, {"1", "2", "3", "4", "5", "6", "7"}},
        {8, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        // The eighth value only when exactly eight are restored.
        {9, {"1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const auto& [count, shown] : cases) {
        EXPECT_EQ(Load(count), shown) << "savedInputCount " << count;
    }
}

TEST_F(ControlDataFileTest, BadTokenStopsWithInputsBeforeItFilled) {
    // Reading stops at the first bad token and reports "Invalid numeric input"; the inputs before
    // it are still filled. A comma makes the first token bad, so nothing is handed over; 64 zeros
    // make a token of their own, and "x" after them is bad.
    const LayoutCase cases[] = {
        {"letters", "100 15 abc 10 0.6 30", {"100", "15"}},
        {"lone minus from an older file", "100 15 50 - 0.6 30", {"100", "15", "50"}},
        {"comma", "1,5 15 50 10 0.6 30", {}},
        {"token cut at 64 characters", std::string(64, '0') + "x 1", {"0"}},
    };
    for (const LayoutCase& c : cases) {
        WriteFileBytes(DataFile(), c.bytes);
        std::string error;
        EXPECT_EQ(Load(6, &error), c.shown) << c.name;
        EXPECT_EQ(error, "Invalid numeric input") << c.name;
    }
}

TEST_F(ControlDataFileTest, BadTokenAfterRestoredValuesIsNotRead) {
    // Only the six restored values are parsed, so the bad tokens after them raise no error.
    WriteFileBytes(DataFile(), "1 2 3 4 5 6 bad bad");
    EXPECT_EQ(Load(6), (Texts{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(ControlDataFileTest, NoFileHandsNothingOver) {
    // Loading with no file hands nothing over and does not create the file.
    EXPECT_TRUE(Load(6).empty());
    EXPECT_FALSE(fs::exists(DataFile()));
}

TEST_F(ControlDataFileTest, FileThatCannotBeReadIsReported) {
    // A folder in the file's place makes the load fail with "File access denied".
    fs::create_directory(DataFile());
    std::string error;
    EXPECT_TRUE(Load(6, &error).empty());
    EXPECT_EQ(error, "File access denied");
}

TEST_F(ControlDataFileTest, FileIsClosedAfterAnError) {
    WriteFileBytes(DataFile(), "1 x");
    std::string error;
    // The failing load is repeated 2000 times; saving and loading afterwards must still work.
    for (int i = 0; i < 2000; ++i)
        Load(6, &error);
    EXPECT_EQ(error, "Invalid numeric input");
    SaveCurrentData(dir_.path(), {"9", "8", "7", "6", "5", "4", "3", "2"});
    EXPECT_EQ(Load(6), (Texts{"9", "8", "7", "6", "5", "4"}));
}

TEST_F(ControlDataFileTest, FailedSaveLeavesOldFile) {
    WriteFileBytes(DataFile(), "100 15 50 10 0.6 30 95 40 ");
    // The injected failure must surface as "Disk full", and the old contents must survive with the
    // folder holding one file only, so the save leaves nothing else behind.
    InjectWriteFailure(10, ENOSPC);
    try {
        SaveCurrentData(dir_.path(), {"1", "2", "3", "4", "5", "6", "7", "8"});
        FAIL() << "the failing write was not reported";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "Disk full");
    }
    EXPECT_EQ(ReadFileBytes(DataFile()), "100 15 50 10 0.6 30 95 40 ");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(ControlDataFileTest, SaveIntoMissingFolderIsReported) {
    try {
        // Saving into a folder that does not exist fails with "File not found".
        SaveCurrentData(dir_ / "gone", {"1", "2", "3", "4", "5", "6", "7", "8"});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "File not found");
    }
}

TEST_F(ControlDataFileTest, DeleteRemovesFileAndIsSilentOtherwise) {
    WriteFileBytes(DataFile(), "1 2 3 ");
    DeleteControlData(dir_.path());
    EXPECT_FALSE(fs::exists(DataFile()));
    EXPECT_TRUE(Load(6).empty());

    // Deleting is silent when the file or its folder is missing, and a folder in the file's place
    // is left as it is.
    EXPECT_NO_THROW(DeleteControlData(dir_.path()));
    EXPECT_NO_THROW(DeleteControlData(dir_ / "no such folder"));

    fs::create_directory(DataFile());
    EXPECT_NO_THROW(DeleteControlData(dir_.path()));
    EXPECT_TRUE(fs::is_directory(DataFile()));
}

}  // namespace
}  // namespace talvane
