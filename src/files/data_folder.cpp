/*
 * Picks the folder for the control data file: the executable's folder when a probe file can be
 * created there, else the user's data folder, made when missing. UserDataFolder builds that folder
 * from XDG_DATA_HOME or the home folder, and CanCreateFileIn tests a folder by creating and
 * removing a file.
 */
#include "files/data_folder.h"

#if !defined(_WIN32)
#include <pwd.h>
#endif

#include <cstdlib>
#include <string>
#include <system_error>

#include "files/system_files.h"

namespace talvane {

namespace {

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return home;
#if defined(_WIN32)
    const char* profile = std::getenv("USERPROFILE");
    if (profile != nullptr && *profile != '\0')
        return profile;
#else
    // With HOME unset or empty, the home folder comes from the password entry of the running user;
    // "." is the last resort.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
#endif
    return ".";
}

}  // namespace

std::filesystem::path UserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome != '\0') {
        std::filesystem::path base = dataHome;
        // A relative XDG_DATA_HOME is passed over for the home folder's path.
        if (base.is_absolute())
            return base / "talvane";
    }
    return HomeFolder() / ".local" / "share" / "talvane";
}

bool CanCreateFileIn(const std::filesystem::path& folder) {
    if (folder.empty())
        return false;
    std::filesystem::path probe =
        folder / (".talvane-probe-" + std::to_string(::getpid()) + ".tmp");
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::filesystem::path ControlDataFolder(
    const std::filesystem::path& executableFolder, const std::filesystem::path& userDataFolder,
    const std::function<bool(const std::filesystem::path&)>& canCreateFileIn) {
    if (!executableFolder.empty() && canCreateFileIn(executableFolder))
        return executableFolder;
    // When the folder cannot be made, saving there reports the file error itself.
    std::error_code ignored;
    std::filesystem::create_directories(userDataFolder, ignored);
    return userDataFolder;
}

std::filesystem::path ControlDataFolder(const std::filesystem::path& executableFolder) {
    return ControlDataFolder(executableFolder, UserDataFolder(), CanCreateFileIn);
}

}  // namespace talvane
