#pragma once
// The folder that holds the control data file.

#include <filesystem>
#include <functional>

namespace talvane {

// The executable's folder when a file can be created there, else the user's data folder
// (UserDataFolder), which is created when missing.
std::filesystem::path ControlDataFolder(const std::filesystem::path& executableFolder);

// The same choice with the folders and the probe given.
std::filesystem::path ControlDataFolder(
    const std::filesystem::path& executableFolder, const std::filesystem::path& userDataFolder,
    const std::function<bool(const std::filesystem::path&)>& canCreateFileIn);

// "$XDG_DATA_HOME/talvane", or "~/.local/share/talvane" when XDG_DATA_HOME is unset, empty
// or not an absolute path.
std::filesystem::path UserDataFolder();

// True when a file can be created in `folder`: tried by creating and removing one.
bool CanCreateFileIn(const std::filesystem::path& folder);

}  // namespace talvane
