#pragma once
// Writes a whole file so that a failure never loses the old one: the bytes go to a temporary
// file in the same folder, which replaces the target only once it is complete.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace talvane {

// Writes `bytes` as the whole content of `path`. Raises EFileError (with the code mapped from
// the system's error) when any step fails; `path` then keeps its old content, or stays absent.
void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// Test seam: while set, every write through WriteFileReplacing fails with `systemError` once
// `bytesBeforeFailure` bytes of the new file have been written. Reset with ClearWriteFailure.
void InjectWriteFailure(std::size_t bytesBeforeFailure, int systemError);
void ClearWriteFailure();

}  // namespace talvane
