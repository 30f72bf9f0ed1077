#include "files/safe_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "support/temp_dir.h"

namespace talvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class SafeFileWriterTest : public ::testing::Test {
  protected:
    void SetUp() override { ClearWriteFailure(); }
    void TearDown() override { ClearWriteFailure(); }

    // Runs the write and returns the text of the file error it raised ("" when none).
    std::string WriteAndCatch(const fs::path& path, const std::string& bytes, int* code = nullptr) {
        try {
            WriteFileReplacing(path, bytes);
        } catch (const EFileError& error) {
            if (code != nullptr)
                *code = error.code();
            return error.what();
        }
        return "";
    }

    TempDir dir_;
};

TEST_F(SafeFileWriterTest, CreatesFileWithExactBytes) {
    const std::string bytes("first line\r\nsecond\0third\x1a", 25);
    WriteFileReplacing(dir_ / "out.txt", bytes);
    EXPECT_EQ(ReadFileBytes(dir_ / "out.txt"), bytes);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"out.txt"});
}

TEST_F(SafeFileWriterTest, ReplacesLongerFileWholly) {
    WriteFileBytes(dir_ / "out.txt", "a much longer old content that must vanish");
    WriteFileReplacing(dir_ / "out.txt", "new");
    EXPECT_EQ(ReadFileBytes(dir_ / "out.txt"), "new");
    WriteFileReplacing(dir_ / "out.txt", "");
    EXPECT_TRUE(fs::exists(dir_ / "out.txt"));
    EXPECT_EQ(fs::file_size(dir_ / "out.txt"), 0u);
}

TEST_F(SafeFileWriterTest, ReplacedFileKeepsItsPermissions) {
    WriteFileBytes(dir_ / "out.txt", "old");
    fs::permissions(dir_ / "out.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteFileReplacing(dir_ / "out.txt", "new");
    EXPECT_EQ(fs::status(dir_ / "out.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

struct FailureCase {
    std::size_t bytesBeforeFailure;
    int systemError;
    int code;
    const char* text;
};

TEST_F(SafeFileWriterTest, FailedWriteLeavesOldFileAndNoTemporaryFile) {
    const std::string oldBytes = "100 15 50 10 0.6 30 95 40 ";
    const std::string newBytes = "1 2 3 4 5 6 7 8 ";
    const FailureCase cases[] = {
        {0, ENOSPC, 101, "Disk full"},
        {5, ENOSPC, 101, "Disk full"},
        {15, EDQUOT, 101, "Disk full"},
        // All bytes fit before the failure point: the flush to the disk fails.
        {16, ENOSPC, 101, "Disk full"},
        {1000, EIO, 1005, "I/O error 1005"},
        {3, EACCES, 5, "File access denied"},
        {3, EFBIG, EFBIG, "I/O error 27"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.text + std::string(" after ") + std::to_string(c.bytesBeforeFailure));
        WriteFileBytes(dir_ / "data.txt", oldBytes);
        InjectWriteFailure(c.bytesBeforeFailure, c.systemError);
        int code = 0;
        EXPECT_EQ(WriteAndCatch(dir_ / "data.txt", newBytes, &code), c.text);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(ReadFileBytes(dir_ / "data.txt"), oldBytes);
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"data.txt"});
    }
}

TEST_F(SafeFileWriterTest, FailedWriteOfNewFileLeavesNothing) {
    InjectWriteFailure(2, ENOSPC);
    EXPECT_EQ(WriteAndCatch(dir_ / "new.txt", "results"), "Disk full");
    EXPECT_TRUE(Names(dir_.path()).empty());
}

TEST_F(SafeFileWriterTest, EmptyContentStillFailsOnFailingDevice) {
    WriteFileBytes(dir_ / "data.txt", "old");
    InjectWriteFailure(0, ENOSPC);
    EXPECT_EQ(WriteAndCatch(dir_ / "data.txt", ""), "Disk full");
    EXPECT_EQ(ReadFileBytes(dir_ / "data.txt"), "old");
}

TEST_F(SafeFileWriterTest, WritesAgainOnceFailureIsCleared) {
    InjectWriteFailure(0, ENOSPC);
    EXPECT_EQ(WriteAndCatch(dir_ / "data.txt", "x"), "Disk full");
    ClearWriteFailure();
    EXPECT_EQ(WriteAndCatch(dir_ / "data.txt", "x"), "");
    EXPECT_EQ(ReadFileBytes(dir_ / "data.txt"), "x");
}

TEST_F(SafeFileWriterTest, ReportsPathsThatCannotTakeTheFile) {
    fs::create_directory(dir_ / "folder");
    WriteFileBytes(dir_ / "plain", "plain file");
    struct PathCase {
        fs::path path;
        const char* text;
    };
    const PathCase cases[] = {
        {dir_ / "missing" / "out.txt", "File not found"},
        {dir_ / "folder", "File access denied"},
        {dir_ / "plain" / "out.txt", "Invalid filename"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(WriteAndCatch(c.path, "bytes"), c.text);
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
    EXPECT_EQ(ReadFileBytes(dir_ / "plain"), "plain file");
    std::vector<std::string> names = Names(dir_.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "plain"}));
}

TEST_F(SafeFileWriterTest, WritesThroughSymbolicLink) {
    fs::create_directory(dir_ / "real");
    WriteFileBytes(dir_ / "real" / "data.txt", "old");
    fs::create_symlink(dir_ / "real" / "data.txt", dir_ / "link.txt");
    WriteFileReplacing(dir_ / "link.txt", "new");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(ReadFileBytes(dir_ / "real" / "data.txt"), "new");
}

}  // namespace
}  // namespace talvane
