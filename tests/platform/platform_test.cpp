/*
 * Checks the message helpers that work through a Platform. RecordingPlatform records each box and
 * event instead of showing it, and answers questions from a queue. ShowErrorBox, ShowWarning,
 * AskConfirmation and ShowRefusal are checked here.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include "support/recording_platform.h"

namespace talvane {
namespace {

using testing::RecordedMessage;

TEST(ErrorBox, TitledTalvaneWithTheFullStopRule) {
    testing::RecordingPlatform platform;
    // The text lacks a final full stop, so one is added.
    ShowErrorBox(platform, "File not found");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0], (RecordedMessage{MessageKind::Error, "Talvane",
                                                     "File not found.", MessageButtons::Ok}));
}

TEST(MessageBoxes, WarningAndConfirmation) {
    testing::RecordingPlatform platform;
    // The CR is kept as given, not turned into a line break.
    ShowWarning(platform, "Look\rhere");
    platform.setNextAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(AskConfirmation(platform, "Exit from program?"));
    // The queued Yes was used by the first question.
    EXPECT_FALSE(AskConfirmation(platform, "Exit from program?"));  // nothing queued: No
    ASSERT_EQ(platform.messages.size(), 3u);
    EXPECT_EQ(platform.messages[0],
              (RecordedMessage{MessageKind::Warning, "Warning", "Look\rhere", MessageButtons::Ok}));
    EXPECT_EQ(platform.messages[1].caption, "Confirm");
    EXPECT_EQ(platform.messages[1].buttons, MessageButtons::YesNo);
}

// A refusal that asks for the beep sounds it before its warning; one that does not stays
// silent.
TEST(MessageBoxes, RefusalsBeepWhenTheyAsk) {
    testing::RecordingPlatform platform;
    // The first refusal's first field is "x" and the second's is empty, but only the warning text
    // shows up in events.
    ShowRefusal(platform, Refusal{"x", "INPUT ERROR\r\rEnter numeric data only.", true});
    ShowRefusal(platform, Refusal{"", "Quiet", false});
    EXPECT_EQ(platform.events, (std::vector<std::string>{
                                   "beep", "INPUT ERROR\r\rEnter numeric data only.", "Quiet"}));
    EXPECT_EQ(platform.messages[0].caption, "Warning");
    EXPECT_EQ(platform.messages[1].kind, MessageKind::Warning);
}

}  // namespace
}  // namespace talvane
