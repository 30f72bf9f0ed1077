#pragma once
// Every file the program writes goes through the safe replacing writer. These helpers fail
// each step of that writer in turn (files/safe_file_writer.h, InjectWriteFailure) for any
// writer of the program, and check what must hold after each: the old file byte for byte, no
// temporary file left in the folder, and what the user was told.
//
// A test program gives one row per writer (a WriterUnderTest) and calls CheckWriteFaults; a
// new writer is one more row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "files/safe_file_writer.h"
#include "support/temp_dir.h"

namespace talvane::testing {

struct WriteFault {
    const char* name;  // an identifier, for parameterized test names
    WriteStep step;
    std::size_t bytesBeforeFailure;  // WriteStep::Write: the bytes written before it fails
    int systemError;
    // The file error's text; "" when the write still succeeds, as after a failed folder sync.
    const char* text;
};

inline void PrintTo(const WriteFault& fault, std::ostream* out) {
    *out << fault.name;
}

// Each step failed in turn, with the errors a disk gives there.
inline const std::vector<WriteFault>& WriteFaults() {
    static const std::vector<WriteFault> faults = {
        {"CreateAccessDenied", WriteStep::CreateTemporary, 0, EACCES, "File access denied"},
        {"CreateReadOnly", WriteStep::CreateTemporary, 0, EROFS, "File access denied"},
        {"CreateDiskFull", WriteStep::CreateTemporary, 0, ENOSPC, "Disk full"},
        {"WriteDiskFullAtOnce", WriteStep::Write, 0, ENOSPC, "Disk full"},
        {"WriteDiskFullAfter10Bytes", WriteStep::Write, 10, ENOSPC, "Disk full"},
        {"WriteIoErrorAfter10Bytes", WriteStep::Write, 10, EIO, "I/O error 1005"},
        {"SyncFileIoError", WriteStep::SyncFile, 0, EIO, "I/O error 1005"},
#ifdef EDQUOT
        {"SyncFileDiskFull", WriteStep::SyncFile, 0, EDQUOT, "Disk full"},
#else  // Windows has no quota error
        {"SyncFileDiskFull", WriteStep::SyncFile, 0, ENOSPC, "Disk full"},
#endif
        {"RenameAccessDenied", WriteStep::Rename, 0, EACCES, "File access denied"},
        {"RenameIoError", WriteStep::Rename, 0, EIO, "I/O error 1005"},
        // After the rename the new file is in place: a failure to flush the folder is ignored.
        {"SyncFolderIoError", WriteStep::SyncFolder, 0, EIO, ""},
    };
    return faults;
}

// Sets up `fault` for every file written while it lives.
class InjectedWriteFault {
  public:
    explicit InjectedWriteFault(const WriteFault& fault) {
        if (fault.step == WriteStep::Write)
            InjectWriteFailure(fault.bytesBeforeFailure, fault.systemError);
        else
            InjectWriteFailure(fault.step, fault.systemError);
    }
    ~InjectedWriteFault() { ClearWriteFailure(); }
    InjectedWriteFault(const InjectedWriteFault&) = delete;
    InjectedWriteFault& operator=(const InjectedWriteFault&) = delete;
};

// The names in `folder`, sorted: hidden temporary files included.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One writer of the program, as the user runs it.
struct WriterUnderTest {
    std::string name;
    // The file it writes; it holds OldBytes before each write.
    std::filesystem::path target;
    // Writes the file as the user does, and returns what the user was told: "" when nothing
    // went wrong.
    std::function<std::string()> write;
    // What the user is told when the write fails with the file error `text`.
    std::function<std::string(const std::string& text)> told;
    // The folders where no temporary file may be left; none given: the target's folder.
    std::vector<std::filesystem::path> folders = {};
};

inline constexpr const char* OldBytes = "the old content, which a failed write must keep\n";

// Runs `writer` once without a fault, for the bytes it writes, and then once with each fault
// of WriteFaults(), each time over the old content. After a fault the target holds its old
// bytes, its folder nothing more than before, and the user was told the file error; after a
// failed folder sync, the new file is in place and nothing was told.
inline void CheckWriteFaults(const WriterUnderTest& writer) {
    SCOPED_TRACE(writer.name);
    std::vector<std::filesystem::path> folders = writer.folders;
    if (folders.empty())
        folders.push_back(writer.target.parent_path());
    WriteFileBytes(writer.target, OldBytes);
    std::vector<std::vector<std::string>> entries;
    for (const std::filesystem::path& folder : folders)
        entries.push_back(FolderEntries(folder));

    ClearWriteFailure();
    ASSERT_EQ(writer.write(), "") << "the write fails without a fault";
    const std::string newBytes = ReadFileBytes(writer.target);
    ASSERT_NE(newBytes, OldBytes) << "the write leaves the file as it was";
    ASSERT_GT(newBytes.size(), 10u) << "too short to fail after 10 bytes";
    // The target's content in a few words: a draws file is megabytes long.
    const auto content = [&newBytes](const std::string& bytes) -> std::string {
        if (bytes == OldBytes)
            return "the old content";
        if (bytes == newBytes)
            return "the new content";
        return std::to_string(bytes.size()) + " other bytes";
    };

    for (const WriteFault& fault : WriteFaults()) {
        SCOPED_TRACE(fault.name);
        WriteFileBytes(writer.target, OldBytes);
        std::string told;
        bool struck = false;
        {
            const InjectedWriteFault injected(fault);
            told = writer.write();
            struck = InjectedWriteFailureStruck();
        }
        EXPECT_TRUE(struck) << "the write never reached the failing step";
        if (*fault.text == '\0') {
            EXPECT_EQ(told, "");
            EXPECT_EQ(content(ReadFileBytes(writer.target)), "the new content");
        } else {
            EXPECT_EQ(told, writer.told(fault.text));
            EXPECT_EQ(content(ReadFileBytes(writer.target)), "the old content");
        }
        for (std::size_t i = 0; i < folders.size(); ++i) {
            EXPECT_EQ(FolderEntries(folders[i]), entries[i])
                << "a temporary file was left behind in " << folders[i];
        }
    }
}

}  // namespace talvane::testing
