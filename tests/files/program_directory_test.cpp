/*
 * Checks ProgramDirectory, which takes the path of the executable and returns the folder it sits
 * in, using a table of cases run through a parameterized test.
 */
#include "files/program_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace talvane {
namespace {

struct PathCase {
    std::string path;
    std::string expected;
};

class ProgramDirectoryTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramDirectoryTable, IsTheFolderBeforeTheFirstExe) {
    const PathCase& c = GetParam();
    EXPECT_EQ(ProgramDirectory(c.path), c.expected);
}

// The first ".exe", matched without regard to letter case, marks the program's name, and the
// folder is the text before the last backslash ahead of it. In "C:\x.EXE.d\prog.exe" the first
// match lies in "x.EXE", which gives "C:". A path with no match, or with no backslash before the
// match, gives an empty folder.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramDirectoryTable,
    ::testing::Values(PathCase{R"(C:\Tools\Stats\prog.exe)", R"(C:\Tools\Stats)"},
                      PathCase{R"(D:\prog.exe)", "D:"}, PathCase{R"(C:\x.EXE.d\prog.exe)", "C:"},
                      PathCase{R"(C:\A\PROG.ExE)", R"(C:\A)"},
                      PathCase{R"(\\server\share\talvane.exe)", R"(\\server\share)"},
                      PathCase{R"(C:\a\.exe)", R"(C:\a)"},
                      // No ".exe" at all: nothing.
                      PathCase{R"(C:\Tools\prog)", ""}, PathCase{R"(C:\a\prog.ex)", ""},
                      PathCase{R"(C:\a\prog.)", ""}, PathCase{"", ""},
                      // No backslash before it: the folder is empty.
                      PathCase{"prog.exe", ""}, PathCase{R"(\prog.exe)", ""},
                      // Forward slashes are not folder separators here.
                      PathCase{"/opt/talvane/talvane.exe", ""}));

}  // namespace
}  // namespace talvane
