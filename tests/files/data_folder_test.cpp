/*
 * Checks where control data is kept. ControlDataFolder takes the executable's folder when a probe
 * says a file can be created there; otherwise it creates and returns the user data folder, which
 * UserDataFolder derives from XDG_DATA_HOME or HOME. The tests pass a lambda as the probe to
 * record its calls, or let the real CanCreateFileIn run, and work inside a TempDir. ScopedEnv sets
 * environment variables for one test and restores them when it goes out of scope.
 */
#include "files/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace talvane {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

namespace fs = std::filesystem;

TEST(ControlDataFolder, UsesExecutableFolderWhenFileCanBeCreatedThere) {
    TempDir dir;
    std::vector<fs::path> probed;
    // The probe is called once, with the executable's folder, and because it succeeds the user
    // folder is never created.
    fs::path chosen =
        ControlDataFolder(dir / "bin", dir / "data" / "talvane", [&](const fs::path& folder) {
            probed.push_back(folder);
            return true;
        });
    EXPECT_EQ(chosen, dir / "bin");
    EXPECT_EQ(probed, std::vector<fs::path>{dir / "bin"});
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST(ControlDataFolder, FallsBackToUserDataFolderAndCreatesIt) {
    TempDir dir;
    // When the probe fails, the user folder becomes the answer and is created along with its
    // missing parent.
    fs::path chosen = ControlDataFolder(dir / "bin", dir / "data" / "talvane",
                                        [](const fs::path&) { return false; });
    EXPECT_EQ(chosen, dir / "data" / "talvane");
    EXPECT_TRUE(fs::is_directory(dir / "data" / "talvane"));
}

TEST(ControlDataFolder, EmptyExecutableFolderIsNotUsed) {
    TempDir dir;
    bool probed = false;
    // An empty executable folder is passed over without calling the probe at all.
    fs::path chosen = ControlDataFolder("", dir / "user", [&](const fs::path&) {
        probed = true;
        return true;
    });
    EXPECT_EQ(chosen, dir / "user");
    EXPECT_FALSE(probed);
}

TEST(ControlDataFolder, RealProbeAcceptsWritableFolder) {
    TempDir dir;
    // The one-argument form probes by actually creating a file, and it must leave the folder as
    // empty as it found it.
    EXPECT_EQ(ControlDataFolder(dir.path()), dir.path());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CanCreateFileIn, TriesAndCleansUp) {
    TempDir dir;
    WriteFileBytes(dir / "plain", "x");
    EXPECT_TRUE(CanCreateFileIn(dir.path()));
    // The folder still holds only the one file it had before, so the probe's file was removed
    // again.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // A missing folder, a path to a regular file and an empty path all give false.
    EXPECT_FALSE(CanCreateFileIn(dir / "missing"));
    EXPECT_FALSE(CanCreateFileIn(dir / "plain"));
    EXPECT_FALSE(CanCreateFileIn(""));
}

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
  public:
    // old_ stays empty when the variable was unset, so the destructor unsets it again instead of
    // setting it to an empty value.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(name, value);
    }
    ~ScopedEnv() { Set(name_, old_); }

  private:
    static void Set(const char* name, const std::optional<std::string>& value) {
#if defined(_WIN32)
        // Windows has no setenv; an empty value removes the variable (so "" cannot be set).
        ::_putenv_s(name, value ? value->c_str() : "");
#else
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
#endif
    }

    // Holds the pointer it was given, not a copy, so the name must outlive the object; the tests
    // pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserDataFolder, FollowsXdgDataHomeElseHome) {
    struct Case {
        std::optional<std::string> dataHome;
        fs::path folder;
    };
    // XDG_DATA_HOME is used only when it is an absolute path. When it is unset, empty or relative,
    // the folder falls back to HOME with .local/share added, and talvane is appended in either
    // case.
    const Case cases[] = {
#if defined(_WIN32)
        // An absolute folder starts with a drive there; without one it is not absolute.
        {"C:/srv/shared/data", "C:/srv/shared/data/talvane"},
        {"/srv/shared/data", "/home/tester/.local/share/talvane"},
#else
        {"/srv/shared/data", "/srv/shared/data/talvane"},
#endif
        {std::nullopt, "/home/tester/.local/share/talvane"},
        {"", "/home/tester/.local/share/talvane"},
        {"relative/data", "/home/tester/.local/share/talvane"},
    };
    ScopedEnv home("HOME", "/home/tester");
    for (const Case& c : cases) {
        // Because it is constructed inside the loop, each case's value is undone before the next
        // case sets its own, while HOME stays set for all of them.
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(UserDataFolder(), c.folder) << c.dataHome.value_or("(unset)");
    }
}

#if defined(_WIN32)
// Windows sets no HOME, as a rule: the home folder is then the user's profile.
TEST(UserDataFolder, WithoutHomeIsInTheUsersProfile) {
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnv profile("USERPROFILE", "C:/Users/tester");
    EXPECT_EQ(UserDataFolder(), fs::path("C:/Users/tester/.local/share/talvane"));
}
#endif

}  // namespace
}  // namespace talvane
