#pragma once
// Writes a whole file so that a failure never loses the old one: the bytes, given at once or a
// piece at a time, go to a temporary file in the same folder, which replaces the target only
// once it is complete.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace talvane {

// Writes `bytes` as the whole content of `path`. Raises FileError (with the code mapped from
// the system's error) when any step fails; `path` then keeps its old content, or stays absent.
void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// The same for a file whose content comes a piece at a time: it is held in a buffer of
// StreamingWriteBufferBytes and written out whenever the buffer fills, so that a file of any
// size takes the same memory. WriteFileReplacing is a StreamingFileWriter given all its bytes
// at once.
//
// The target is `path`, or the file it names when it is a symbolic link (the link stays, and
// the file it names is replaced, or created when it is not there yet). The temporary file
// sits beside the target, with a name of its own in this process ("." at its start, so it is
// hidden); a target that exists keeps its permissions. Nothing touches the target until
// Commit renames the temporary over it. A writer that fails, or that ends without Commit,
// removes its temporary file at once and leaves the target as it was. Writers on different
// threads may run at once.
class StreamingFileWriter {
  public:
    // Creates the temporary file. Raises FileError when it cannot be, when the target is a
    // folder, or when it is a loop of symbolic links.
    explicit StreamingFileWriter(const std::filesystem::path& path);
    StreamingFileWriter(StreamingFileWriter&&) noexcept;
    StreamingFileWriter& operator=(StreamingFileWriter&&) noexcept;
    // Without Commit, removes the temporary file.
    ~StreamingFileWriter();

    // Adds `bytes` to the new content. Raises FileError when a write fails; the writer is
    // then finished, and every later call raises the same error.
    void Append(std::string_view bytes);

    // Writes what is left, flushes the file to the disk and puts it in place of the target.
    // Raises FileError when any step fails, and the target keeps its old content or stays
    // absent. Appending or committing after a Commit is a fault of the caller
    // (std::logic_error).
    void Commit();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// How many appended bytes a StreamingFileWriter holds before it writes them out.
inline constexpr std::size_t StreamingWriteBufferBytes = 64 * 1024;

// The steps of writing a file, in order, as the test seam below names them.
enum class WriteStep {
    CreateTemporary,  // creating the temporary file beside the target
    Write,            // writing the new bytes into it
    SyncFile,         // flushing it to the disk (fsync)
    Rename,           // renaming it over the target
    SyncFolder,       // flushing the folder to the disk, after the rename; a failure is ignored
};

// Test seam: while set, every write through WriteFileReplacing or a StreamingFileWriter fails
// with `systemError` once `bytesBeforeFailure` bytes of the new file have been written, and
// so does the flush to the disk when all the bytes fitted. A StreamingFileWriter then writes
// each piece as it is appended, so the Append that goes past that point is the one that
// fails. Reset with ClearWriteFailure. Set it only while no file is being written.
void InjectWriteFailure(std::size_t bytesBeforeFailure, int systemError);

// Test seam: while set, the step `step` of every file written fails with `systemError`, and
// the other steps run as usual. WriteStep::Write fails the first write of the new bytes (the
// flush to the disk too, when there are none), as InjectWriteFailure(0, systemError) does.
// A failed WriteStep::SyncFolder is ignored, as a real one is: the new file is in place.
void InjectWriteFailure(WriteStep step, int systemError);

// Whether the failure set up since the last InjectWriteFailure has struck at least once.
bool InjectedWriteFailureStruck();

void ClearWriteFailure();

}  // namespace talvane
