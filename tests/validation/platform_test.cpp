/*
 * Checks the title taken from the executable's name and the three message boxes sent through the
 * platform. A RecordingPlatform captures each box's kind, caption, text and buttons, and replays
 * queued answers to confirmations.
 */
#include "validation/platform.h"

#include <gtest/gtest.h>

#include "support/recording_platform.h"

namespace talvane {
namespace {

TEST(ApplicationTitle, FileNameUpToThePointInTitleCase) {
    struct Case {
        const char* executable;
        const char* title;
    };
    const Case cases[] = {
        {"TALVANE.EXE", "Talvane"},
        {"talvane", "talvane"},
        {"Prog.v2.exe", "Prog"},
        {"", ""},
    };
    // The title stops at the first point, so Prog.v2.exe gives Prog, and an empty name gives an
    // empty title.
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationTitle(c.executable), c.title);
    // With no argument the title comes from the running executable's name.
    EXPECT_EQ(ApplicationTitle(), "Talvane");
}

// A full stop is added when the message's last character sorts after it.
TEST(ErrorBox, FullStopRule) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Disk full", "Disk full."}, {"", ""},
        {"Done.", "Done."},          {"(x)", "(x)"},
        {"Really?", "Really?."},     {"ends in 7", "ends in 7."},
    };
    // In character order ')' sorts before '.' and gets nothing, while '?' and '7' sort after it
    // and get a full stop.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown);

    testing::RecordingPlatform platform;
    ShowErrorBox("File not found");
    ASSERT_EQ(platform.messages.size(), 1u);
    // The error box's caption is the application title, and its text gets the same full stop as
    // ErrorBoxText.
    EXPECT_EQ(platform.messages[0],
              (testing::RecordedMessage{MessageKind::Error, "Talvane", "File not found.",
                                        MessageButtons::Ok}));
}

TEST(MessageBoxes, WarningAndConfirmation) {
    testing::RecordingPlatform platform;
    ShowWarning("Look\rhere");
    // The queued answer is used once: the first confirmation gets Yes and the second falls back to
    // No.
    platform.setNextAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(AskConfirmation("Exit from program?"));
    EXPECT_FALSE(AskConfirmation("Exit from program?"));  // nothing queued: No
    ASSERT_EQ(platform.messages.size(), 3u);
    // A warning keeps its text as given, with no full stop and its carriage return intact.
    EXPECT_EQ(platform.messages[0], (testing::RecordedMessage{MessageKind::Warning, "Warning",
                                                              "Look\rhere", MessageButtons::Ok}));
    EXPECT_EQ(platform.messages[1].caption, "Confirm");
    EXPECT_EQ(platform.messages[1].buttons, MessageButtons::YesNo);
}

}  // namespace
}  // namespace talvane
