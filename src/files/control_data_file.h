#pragma once
// The control data file: the control sample's values, kept between runs so that further
// cases can be analysed against the same controls. Plain C++; the worksheet passes texts
// in and takes texts back.

#include <array>
#include <filesystem>
#include <functional>
#include <string>

namespace talvane {

// Full path of the control data file in `folder`.
std::filesystem::path ControlDataPath(const std::filesystem::path& folder);

// Writes the texts of the eight inputs, each followed by one space, as the whole file.
// Raises FileError (file_error.h) when the file cannot be written; the previous file, if
// any, is then left as it was.
void SaveCurrentData(const std::filesystem::path& folder, const std::array<std::string, 8>& texts);

// Reads values 1 .. savedInputCount back (value 8 only when savedInputCount is 8) and hands
// each one's display text to `put(k, text)`, k counted from 1, as soon as it is read. Does
// nothing when there is no file. Raises FileError on a file error or a bad token, after the
// values before it have been handed over.
void LoadPreviousData(const std::filesystem::path& folder, int savedInputCount,
                      const std::function<void(int, const std::string&)>& put);

// Deletes the file if it exists; a failed deletion is ignored.
void DeleteControlData(const std::filesystem::path& folder);

}  // namespace talvane
