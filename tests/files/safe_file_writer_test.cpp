/*
 * Checks the two ways of replacing a file whole. WriteFileReplacing writes a whole string at once,
 * and StreamingFileWriter takes bytes through Append and puts them in place only at Commit. After
 * every success or failure the tests check that the target holds either all its old bytes or all
 * its new bytes, and that no temporary file is left in the folder. Failures come from the write
 * fault seam, from paths that cannot take a file, from symbolic links and, where mounting is
 * allowed, from a small tmpfs that fills up or is remounted read-only.
 */
#include "files/safe_file_writer.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/mount.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/file_error.h"
#include "support/temp_dir.h"
#include "support/write_faults.h"

namespace talvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

namespace fs = std::filesystem;

// Lists the entry names in the order the directory iterator gives them, which is unspecified, so
// tests that expect more than one name sort them first.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Symbolic links: MinGW's std::filesystem makes none (create_symlink fails with "Function not
// implemented"), and Windows lets only administrators or developer mode make them.
#if defined(_WIN32)
constexpr bool kSymbolicLinks = false;
#else
constexpr bool kSymbolicLinks = true;
#endif
constexpr const char* kNoSymbolicLinks =
    "no symbolic links here: MinGW's std::filesystem cannot make them on Windows";

class SafeFileWriterTest : public ::testing::Test {
  protected:
    // An injected failure outlives a single write, so it is cleared before and after every test to
    // keep it from reaching the next one.
    void SetUp() override { ClearWriteFailure(); }
    void TearDown() override { ClearWriteFailure(); }

    // Runs the write and returns the text of the file error it raised ("" when none).
    std::string WriteAndCatch(const fs::path& path, const std::string& bytes, int* code = nullptr) {
        try {
            WriteFileReplacing(path, bytes);
        } catch (const FileError& error) {
            // The code is filled in only when the caller asks for it. Any exception other than
            // FileError is not caught and fails the test.
            if (code != nullptr)
                *code = error.code();
            return error.what();
        }
        return "";
    }

    // A fresh folder for each test, so Names sees only what that test made.
    TempDir dir_;
};

TEST_F(SafeFileWriterTest, CreatesFileWithExactBytes) {
    // The 25 bytes include CR LF, a NUL and code 26, and they are passed with an explicit length
    // so the NUL is kept. The file must hold them unchanged, with no other entry left beside it.
    const std::string bytes("first line\r\nsecond\0third\x1a", 25);
    WriteFileReplacing(dir_ / "out.txt", bytes);
    EXPECT_EQ(ReadFileBytes(dir_ / "out.txt"), bytes);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"out.txt"});
}

TEST_F(SafeFileWriterTest, ReplacesLongerFileWholly) {
    WriteFileBytes(dir_ / "out.txt", "a much longer old content that must vanish");
    WriteFileReplacing(dir_ / "out.txt", "new");
    EXPECT_EQ(ReadFileBytes(dir_ / "out.txt"), "new");
    // Writing no bytes still leaves an existing file, now of size zero, instead of removing it.
    WriteFileReplacing(dir_ / "out.txt", "");
    EXPECT_TRUE(fs::exists(dir_ / "out.txt"));
    EXPECT_EQ(fs::file_size(dir_ / "out.txt"), 0u);
}

#if defined(_WIN32)
// Windows keeps no POSIX permissions, only a read-only mark: a read-only file is replaced, as
// on Linux, and the new one is read-only too; a writable one stays writable.
TEST_F(SafeFileWriterTest, ReplacedFileKeepsItsReadOnlyMark) {
    const auto writable = [](const fs::path& path) {
        return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    WriteFileBytes(dir_ / "read-only.txt", "old");
    fs::permissions(dir_ / "read-only.txt", fs::perms::owner_read);
    WriteFileBytes(dir_ / "writable.txt", "old");
    for (const char* name : {"read-only.txt", "writable.txt"}) {
        WriteFileReplacing(dir_ / name, "new");
        EXPECT_EQ(ReadFileBytes(dir_ / name), "new") << name;
    }
    EXPECT_FALSE(writable(dir_ / "read-only.txt"));
    EXPECT_TRUE(writable(dir_ / "writable.txt"));
    EXPECT_EQ(Names(dir_.path()).size(), 2u);
    // Write permission is given back so that the file can be deleted along with the temporary
    // folder.
    fs::permissions(dir_ / "read-only.txt", fs::perms::owner_write, fs::perm_options::add);
}
#else
TEST_F(SafeFileWriterTest, ReplacedFileKeepsItsPermissions) {
    WriteFileBytes(dir_ / "out.txt", "old");
    // Sets owner read and write plus group read, which the new file must carry over instead of
    // getting the permissions of a freshly created file.
    fs::permissions(dir_ / "out.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteFileReplacing(dir_ / "out.txt", "new");
    EXPECT_EQ(fs::status(dir_ / "out.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

struct FailureCase {
    // bytesBeforeFailure is how many bytes the device takes before it fails with systemError; code
    // and text are what the raised FileError must carry.
    std::size_t bytesBeforeFailure;
    int systemError;
    int code;
    const char* text;
};

TEST_F(SafeFileWriterTest, FailedWriteLeavesOldFileAndNoTemporaryFile) {
    const std::string oldBytes = "100 15 50 10 0.6 30 95 40 ";
    const std::string newBytes = "1 2 3 4 5 6 7 8 ";
    // newBytes is 16 bytes long, so the failure falls inside the data after 0, 3, 5 and 15 bytes,
    // and only after all of it for 16 and 1000.
    const FailureCase cases[] = {
        {0, ENOSPC, 101, "Disk full"},
        {5, ENOSPC, 101, "Disk full"},
#ifdef EDQUOT  // not on Windows
        {15, EDQUOT, 101, "Disk full"},
#endif
        // All bytes fit before the failure point: the flush to the disk fails.
        {16, ENOSPC, 101, "Disk full"},
        {1000, EIO, 1005, "I/O error 1005"},
        {3, EACCES, 5, "File access denied"},
        {3, EFBIG, EFBIG, "I/O error 27"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.text + std::string(" after ") + std::to_string(c.bytesBeforeFailure));
        // The old file is written again each round so every case starts from the same content.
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
    // A file that did not exist is not left behind, not even partly written.
    InjectWriteFailure(2, ENOSPC);
    EXPECT_EQ(WriteAndCatch(dir_ / "new.txt", "results"), "Disk full");
    EXPECT_TRUE(Names(dir_.path()).empty());
}

TEST_F(SafeFileWriterTest, EmptyContentStillFailsOnFailingDevice) {
    WriteFileBytes(dir_ / "data.txt", "old");
    // The failure still surfaces when there are no bytes to write, and the old file keeps its
    // content.
    InjectWriteFailure(0, ENOSPC);
    EXPECT_EQ(WriteAndCatch(dir_ / "data.txt", ""), "Disk full");
    EXPECT_EQ(ReadFileBytes(dir_ / "data.txt"), "old");
}

TEST_F(SafeFileWriterTest, WritesAgainOnceFailureIsCleared) {
    InjectWriteFailure(0, ENOSPC);
    EXPECT_EQ(WriteAndCatch(dir_ / "data.txt", "x"), "Disk full");
    // Once the failure is cleared, the same path writes normally, so a failed write leaves nothing
    // that blocks the next one.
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
    // A missing folder, a path that is itself a folder, and a path that runs through a regular
    // file map to three different texts, and none of them may change what is already there.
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
    // kSymbolicLinks is fixed at compile time, so where links cannot be made these tests are
    // reported as skipped instead of failing in create_symlink.
    if (!kSymbolicLinks)
        GTEST_SKIP() << kNoSymbolicLinks;
    fs::create_directory(dir_ / "real");
    WriteFileBytes(dir_ / "real" / "data.txt", "old");
    fs::create_symlink(dir_ / "real" / "data.txt", dir_ / "link.txt");
    WriteFileReplacing(dir_ / "link.txt", "new");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(ReadFileBytes(dir_ / "real" / "data.txt"), "new");
}

// A symbolic link whose file does not exist yet: the file it names is created, and the link
// stays.
TEST_F(SafeFileWriterTest, WritesThroughALinkToAFileNotYetThere) {
    if (!kSymbolicLinks)
        GTEST_SKIP() << kNoSymbolicLinks;
    fs::create_directory(dir_ / "real");
    fs::create_symlink(dir_ / "real" / "data.txt", dir_ / "absolute.txt");
    // The relative link resolves from the folder the link sits in, so the file it names is
    // real/relative.txt.
    fs::create_symlink(fs::path("real") / "relative.txt", dir_ / "relative.txt");
    WriteFileReplacing(dir_ / "absolute.txt", "through an absolute link");
    WriteFileReplacing(dir_ / "relative.txt", "through a relative link");
    EXPECT_TRUE(fs::is_symlink(dir_ / "absolute.txt"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "relative.txt"));
    EXPECT_EQ(ReadFileBytes(dir_ / "real" / "data.txt"), "through an absolute link");
    EXPECT_EQ(ReadFileBytes(dir_ / "real" / "relative.txt"), "through a relative link");
    // Only the two files end up in real, with no temporary file left.
    EXPECT_EQ(Names(dir_ / "real").size(), 2u);
}

TEST_F(SafeFileWriterTest, RefusesALinkToAFolderAndALoopOfLinks) {
    if (!kSymbolicLinks)
        GTEST_SKIP() << kNoSymbolicLinks;
    fs::create_directory(dir_ / "folder");
    fs::create_directory_symlink(dir_ / "folder", dir_ / "to-folder");
    fs::create_symlink(dir_ / "loop-b", dir_ / "loop-a");
    fs::create_symlink(dir_ / "loop-a", dir_ / "loop-b");
    // A link to a folder fails the same way as the folder itself, and a loop of links fails with a
    // numbered text. Neither link is replaced or removed, so all four entries remain.
    EXPECT_EQ(WriteAndCatch(dir_ / "to-folder", "bytes"), "File access denied");
    EXPECT_EQ(WriteAndCatch(dir_ / "loop-a", "bytes"), "I/O error 40");
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-folder"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a"));
    EXPECT_EQ(Names(dir_.path()).size(), 4u);
}

// `size` bytes of every value, in no simple period.
std::string Bytes(std::size_t size) {
    // Byte i is (i * 131 + i / 251) mod 256, so bytes 0, 1 and 2 are 0, 131 and 6. The i / 251
    // term shifts the pattern from byte 251 on, making that byte 114 where i * 131 alone gives
    // 113.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) % 256);
    return bytes;
}

// Appends `bytes` in pieces of `piece` bytes, the last one shorter.
void AppendInPieces(StreamingFileWriter& writer, std::string_view bytes, std::size_t piece) {
    // substr clamps the last piece to the bytes that are left, so 25 bytes in pieces of 10 go as
    // 10, 10 and 5.
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        writer.Append(bytes.substr(at, piece));
}

bool IsTemporaryName(const std::string& name) {
    // Matches the names the writer gives its temporary files. The leading dot makes them sort
    // before an ordinary target name.
    return name.starts_with(".talvane-save-") && name.ends_with(".tmp");
}

TEST_F(SafeFileWriterTest, StreamingPiecesGiveTheSameFileAsOneWrite) {
    // Three buffers plus 123 bytes, so every piece size leaves a partly filled buffer at the end.
    const std::string bytes = Bytes(3 * StreamingWriteBufferBytes + 123);
    // Single bytes, pieces just under, exactly at and just over the buffer size, and the whole
    // content at once meet the buffer boundary in every way.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{1000}, StreamingWriteBufferBytes - 1,
          StreamingWriteBufferBytes, StreamingWriteBufferBytes + 1, bytes.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        WriteFileBytes(dir_ / "out.bin", "old");
        {
            StreamingFileWriter writer(dir_ / "out.bin");
            // Empty appends before and after the content must not change the file.
            writer.Append("");
            AppendInPieces(writer, bytes, piece);
            writer.Append("");
            // Until Commit the target is untouched, and the bytes wait in a hidden temporary
            // file beside it.
            EXPECT_EQ(ReadFileBytes(dir_ / "out.bin"), "old");
            std::vector<std::string> names = Names(dir_.path());
            std::sort(names.begin(), names.end());
            ASSERT_EQ(names.size(), 2u);
            // After sorting, the temporary name comes first because it starts with a dot and
            // "out.bin" does not.
            EXPECT_TRUE(IsTemporaryName(names[0])) << names[0];
            writer.Commit();
        }
        EXPECT_EQ(ReadFileBytes(dir_ / "out.bin"), bytes);
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"out.bin"});
    }
}

struct StreamingFailureCase {
    std::size_t bytesBeforeFailure;
    std::vector<std::size_t> pieces;
    std::size_t failingAppend;  // the piece whose Append fails; pieces.size() for Commit
};

TEST_F(SafeFileWriterTest, StreamingFailureLeavesOldFileAndNoTemporaryFile) {
    const std::string oldBytes = Bytes(1000);
    // Each piece is 10 bytes. A failure after 15 bytes falls in the second piece, at index 1. A
    // failure after 20 bytes lies exactly between the second and third pieces, so the third fails.
    // With 30 bytes or more every Append gets through, and Commit, at index 3, fails.
    const StreamingFailureCase cases[] = {
        {0, {10, 10, 10}, 0},
        {15, {10, 10, 10}, 1},
        // The failure point falls between two pieces: the piece after it fails.
        {20, {10, 10, 10}, 2},
        // Every byte fits before the failure point: the flush to the disk fails.
        {30, {10, 10, 10}, 3},
        {1000, {10, 10, 10}, 3},
        {70000, {StreamingWriteBufferBytes - 1, 10, StreamingWriteBufferBytes}, 2},
    };
    for (const StreamingFailureCase& c : cases) {
        SCOPED_TRACE("failure after " + std::to_string(c.bytesBeforeFailure));
        WriteFileBytes(dir_ / "data.txt", oldBytes);
        InjectWriteFailure(c.bytesBeforeFailure, ENOSPC);
        {
            StreamingFileWriter writer(dir_ / "data.txt");
            std::optional<std::size_t> failed;
            // The loop runs one step past the last piece so that step calls Commit, and it stops
            // at the first failure.
            for (std::size_t i = 0; i <= c.pieces.size() && !failed; ++i) {
                try {
                    if (i < c.pieces.size())
                        writer.Append(Bytes(c.pieces[i]));
                    else
                        writer.Commit();
                } catch (const FileError& error) {
                    failed = i;
                    EXPECT_EQ(error.code(), 101);
                    EXPECT_STREQ(error.what(), "Disk full");
                }
            }
            EXPECT_EQ(failed, c.failingAppend);
            // The temporary file goes with the failure, not only with the writer.
            EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"data.txt"});
            // The writer stays failed, even with the failure cleared.
            ClearWriteFailure();
            EXPECT_THROW(writer.Append("more"), FileError);
            EXPECT_THROW(writer.Commit(), FileError);
        }
        EXPECT_EQ(ReadFileBytes(dir_ / "data.txt"), oldBytes);
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"data.txt"});
    }
}

TEST_F(SafeFileWriterTest, StreamingWriterWithoutCommitLeavesTheTarget) {
    // Sizes of nothing, a few bytes and three buffers' worth, so the abandoned temporary file must
    // go however much was appended.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{10}, 3 * StreamingWriteBufferBytes}) {
        SCOPED_TRACE(std::to_string(size) + " bytes appended");
        WriteFileBytes(dir_ / "data.txt", "old");
        {
            StreamingFileWriter old(dir_ / "data.txt");
            StreamingFileWriter fresh(dir_ / "new.txt");
            old.Append(Bytes(size));
            fresh.Append(Bytes(size));
            // The folder holds data.txt plus one temporary file per writer; new.txt itself does
            // not exist before a Commit.
            EXPECT_EQ(Names(dir_.path()).size(), 3u);
        }
        // Dropping both writers without Commit removes their temporary files and leaves the target
        // as it was.
        EXPECT_EQ(ReadFileBytes(dir_ / "data.txt"), "old");
        EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"data.txt"});
    }
}

TEST_F(SafeFileWriterTest, StreamingWriterReplacesThroughSymbolicLink) {
    if (!kSymbolicLinks)
        GTEST_SKIP() << kNoSymbolicLinks;
    fs::create_directory(dir_ / "real");
    WriteFileBytes(dir_ / "real" / "data.txt", "old");
    fs::create_symlink(dir_ / "real" / "data.txt", dir_ / "link.txt");
    {
        StreamingFileWriter writer(dir_ / "link.txt");
        writer.Append("new ");
        writer.Append("content");
        // The temporary file sits beside the file the link names, so that the rename stays
        // within one folder.
        EXPECT_EQ(Names(dir_ / "real").size(), 2u);
        // The link's folder still holds only the link and real, so no temporary file was placed
        // there.
        EXPECT_EQ(Names(dir_.path()).size(), 2u);
        writer.Commit();
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(ReadFileBytes(dir_ / "real" / "data.txt"), "new content");
    EXPECT_EQ(Names(dir_ / "real"), std::vector<std::string>{"data.txt"});
}

TEST_F(SafeFileWriterTest, StreamingWriterRefusesPathsThatCannotTakeTheFileAtOnce) {
    fs::create_directory(dir_ / "folder");
    WriteFileBytes(dir_ / "plain", "plain file");
    // Unlike the whole-file writer, the streaming writer reports these paths from its constructor,
    // before any Append.
    const std::pair<fs::path, std::string> cases[] = {
        {dir_ / "missing" / "out.txt", "File not found"},
        {dir_ / "folder", "File access denied"},
        {dir_ / "plain" / "out.txt", "Invalid filename"},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path.string());
        try {
            StreamingFileWriter writer(path);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), text);
        }
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
    std::vector<std::string> names = Names(dir_.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "plain"}));
}

TEST_F(SafeFileWriterTest, WritersOnSeveralThreadsWriteTheirOwnFiles) {
    constexpr int kThreads = 4;
    constexpr int kFiles = 25;
    // The content differs for each thread and file, so a write that landed in the wrong file would
    // show.
    const auto content = [](int thread, int file) {
        return "thread " + std::to_string(thread) + ", file " + std::to_string(file) + "\n";
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // All threads write into the same folder, so their temporary names must not clash. The
        // final count of 100 entries shows that no temporary file survived.
        threads.emplace_back([this, t, &content] {
            for (int f = 0; f < kFiles; ++f) {
                StreamingFileWriter writer(
                    dir_ / ("out-" + std::to_string(t) + "-" + std::to_string(f) + ".txt"));
                const std::string bytes = content(t, f);
                AppendInPieces(writer, bytes, 5);
                writer.Commit();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Names(dir_.path()).size(), std::size_t{kThreads * kFiles});
    for (int t = 0; t < kThreads; ++t) {
        for (int f = 0; f < kFiles; ++f) {
            EXPECT_EQ(ReadFileBytes(
                          dir_ / ("out-" + std::to_string(t) + "-" + std::to_string(f) + ".txt")),
                      content(t, f));
        }
    }
}

// Each step of the writer failed in turn, for a whole file, a file streamed in pieces across
// the buffer, and a file written through a symbolic link to another folder.
TEST_F(SafeFileWriterTest, EveryFailingStepLeavesTheOldFileAndNoTemporaryFile) {
    // Turns a write into the text of the FileError it raised, or "" when it raised none.
    const auto caught = [](const std::function<void()>& write) -> std::string {
        try {
            write();
        } catch (const FileError& error) {
            return error.what();
        }
        return "";
    };
    // Passed where the helper takes a function of a text; for these writers the expected text
    // stays as it is.
    const auto asIs = [](const std::string& text) { return text; };
    // Two buffers plus 5 bytes, sent in pieces of 1000, fill the buffer more than once before
    // Commit.
    const std::string streamed = Bytes(2 * StreamingWriteBufferBytes + 5);
    fs::create_directory(dir_ / "real");
    if (kSymbolicLinks)
        fs::create_symlink(dir_ / "real" / "linked.txt", dir_ / "link.txt");

    // Each entry gives a name, the target path, a write that returns its error text and the text
    // mapping, and CheckWriteFaults fails each step of that write in turn.
    std::vector<testing::WriterUnderTest> writers = {
        {"WriteFileReplacing", dir_ / "data.txt",
         [&] { return caught([&] { WriteFileReplacing(dir_ / "data.txt", "the new bytes"); }); },
         asIs},
        {"StreamingFileWriter", dir_ / "streamed.bin",
         [&] {
             return caught([&] {
                 StreamingFileWriter writer(dir_ / "streamed.bin");
                 AppendInPieces(writer, streamed, 1000);
                 writer.Commit();
             });
         },
         asIs},
    };
    if (kSymbolicLinks) {
        // The link case also passes the folder holding the link and the folder of the file it
        // names.
        writers.push_back(
            {"through a symbolic link",
             dir_ / "link.txt",
             [&] { return caught([&] { WriteFileReplacing(dir_ / "link.txt", "the new bytes"); }); },
             asIs,
             {dir_.path(), dir_ / "real"}});
    }
    for (const testing::WriterUnderTest& writer : writers)
        testing::CheckWriteFaults(writer);
    if (kSymbolicLinks) {
        // The link stays; the file it names took the last write, whose folder sync failed.
        EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
        EXPECT_EQ(ReadFileBytes(dir_ / "real" / "linked.txt"), "the new bytes");
    }
}

// A file that was not there is not there after a failure either, whatever step failed.
TEST_F(SafeFileWriterTest, EveryFailingStepLeavesNoNewFile) {
    // fs::remove does not fail on a missing file, so each fault starts with no new.txt.
    for (const testing::WriteFault& fault : testing::WriteFaults()) {
        SCOPED_TRACE(fault.name);
        fs::remove(dir_ / "new.txt");
        {
            // The block ends the injected fault before the folder is inspected.
            const testing::InjectedWriteFault injected(fault);
            EXPECT_EQ(WriteAndCatch(dir_ / "new.txt", "the new bytes"), fault.text);
        }
        // A fault with an empty expected text is one the write gets through, so the file must then
        // hold the new bytes.
        if (*fault.text == '\0') {
            EXPECT_EQ(ReadFileBytes(dir_ / "new.txt"), "the new bytes");
        } else {
            EXPECT_TRUE(Names(dir_.path()).empty());
        }
    }
}

// A small tmpfs mounted on a folder of the test's own, unmounted when the test ends however it
// ends. Mounting needs root (or CAP_SYS_ADMIN); where it is refused, the test is skipped and
// the seam's rows of WriteFaults cover the same failures.
class MountedFolderTest : public SafeFileWriterTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first so that the fault seam is clear before the mount is made.
        SafeFileWriterTest::SetUp();
        mountPoint_ = dir_ / "mounted";
        fs::create_directory(mountPoint_);
#if defined(_WIN32)
        GTEST_SKIP() << "Windows mounts no tmpfs (a Linux file system); the write fault seam "
                        "covers this case";
#else
        // size=64k limits the file system to 64 KiB, which the full-disk test depends on.
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                         << "); the write fault seam covers this case";
        }
        // mounted_ is set only after a mount succeeds, so TearDown never tries to unmount when
        // SetUp skipped the test.
        mounted_ = true;
#endif
    }

    void TearDown() override {
#if !defined(_WIN32)
        // MNT_DETACH detaches the file system even while something still uses it, so the test's
        // folder can be removed afterwards.
        if (mounted_ && ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0)
            ADD_FAILURE() << "cannot unmount " << mountPoint_ << ": " << std::strerror(errno);
#endif
        // The base TearDown runs last, after the unmount.
        SafeFileWriterTest::TearDown();
    }

    // Makes the mounted file system read-only; false when that is refused.
    bool RemountReadOnly() {
#if defined(_WIN32)
        return false;
#else
        const unsigned long flags = MS_REMOUNT | MS_RDONLY;
        // A remount with MS_RDONLY changes the flags of the tmpfs already mounted there, and the
        // files on it stay.
        return ::mount("tmpfs", mountPoint_.c_str(), "tmpfs", flags, "size=64k") == 0;
#endif
    }

    fs::path mountPoint_;
    bool mounted_ = false;
};

TEST_F(MountedFolderTest, AFullFileSystemLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path target = mountPoint_ / "data.bin";
    const std::string oldBytes = Bytes(1000);
    WriteFileBytes(target, oldBytes);
    // A file that fits is written, so the file system takes files at all.
    WriteFileReplacing(mountPoint_ / "fits.bin", Bytes(8 * 1024));
    ASSERT_EQ(ReadFileBytes(mountPoint_ / "fits.bin"), Bytes(8 * 1024));

    // 256 KiB cannot fit in 64 KiB, so both writers must fail. The 1000 and 8192 bytes kept on the
    // tmpfs still leave room for the 32 KiB write at the end only if the failed writes gave their
    // space back.
    const std::string tooBig = Bytes(256 * 1024);
    EXPECT_EQ(WriteAndCatch(target, tooBig), "Disk full");
    try {
        StreamingFileWriter writer(target);
        AppendInPieces(writer, tooBig, 1000);
        writer.Commit();
        ADD_FAILURE() << "the streamed file fitted";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "Disk full");
    }
    EXPECT_EQ(ReadFileBytes(target), oldBytes);
    EXPECT_EQ(testing::FolderEntries(mountPoint_),
              (std::vector<std::string>{"data.bin", "fits.bin"}));
    // The space of the failed writes is given back.
    EXPECT_EQ(WriteAndCatch(target, Bytes(32 * 1024)), "");
}

TEST_F(MountedFolderTest, AReadOnlyFileSystemLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path target = mountPoint_ / "data.txt";
    WriteFileBytes(target, "old");
    // A remount may be refused even where the mount worked, and the test is then skipped, with the
    // errno of the refused call in the message.
    if (!RemountReadOnly())
        GTEST_SKIP() << "cannot remount read-only here (" << std::strerror(errno) << ")";
    int code = 0;
    // Replacing an existing file and creating a new one both map the read-only file system to code
    // 5.
    EXPECT_EQ(WriteAndCatch(target, "new", &code), "File access denied");
    EXPECT_EQ(code, 5);
    EXPECT_EQ(WriteAndCatch(mountPoint_ / "new.txt", "new"), "File access denied");
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(testing::FolderEntries(mountPoint_), std::vector<std::string>{"data.txt"});
}

}  // namespace
}  // namespace talvane
