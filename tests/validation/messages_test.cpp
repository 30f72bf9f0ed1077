/*
 * Checks how the window title comes from the program's file name, and when an error box adds a
 * full stop.
 */
#include "validation/messages.h"

#include <gtest/gtest.h>

namespace talvane {
namespace {

TEST(ApplicationTitle, FileNameUpToThePointInTitleCase) {
    struct Case {
        const char* executable;
        const char* title;
    };
    // The first point ends the title, as "Prog.v2.exe" shows; a name without a point stays as
    // given, lower case included.
    const Case cases[] = {
        {"TALVANE.EXE", "Talvane"},
        {"talvane", "talvane"},
        {"Prog.v2.exe", "Prog"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationTitle(c.executable), c.title);
    EXPECT_EQ(ApplicationTitle(), "Talvane");
}

// A full stop is added when the message's last character sorts after it.
TEST(ErrorBoxText, FullStopRule) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // ')' sorts before the point, so "(x)" is kept as it is; '?' and '7' sort after it, so each
    // gets a stop.
    const Case cases[] = {
        {"Disk full", "Disk full."}, {"", ""},
        {"Done.", "Done."},          {"(x)", "(x)"},
        {"Really?", "Really?."},     {"ends in 7", "ends in 7."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown);
}

}  // namespace
}  // namespace talvane
