#include "validation/key_entry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/recording_platform.h"

namespace talvane {
namespace {

using testing::RecordingPlatform;

TEST(FilterNumericKey, LetsThroughOnlyEditingKeysSignPointAndDigits) {
    const std::set<int> accepted = {8, 9, 13, 45, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57};
    for (int code = 0; code < 256; ++code) {
        RecordingPlatform platform;
        const char key = static_cast<char>(code);
        const char result = FilterNumericKey(key);
        if (accepted.count(code)) {
            EXPECT_EQ(result, key) << "code " << code;
            EXPECT_TRUE(platform.events.empty()) << "code " << code;
        } else {
            EXPECT_EQ(result, '\0') << "code " << code;
            EXPECT_EQ(platform.events,
                      (std::vector<std::string>{"beep", "INPUT ERROR\r\rEnter numeric data only."}))
                << "code " << code;
            ASSERT_EQ(platform.messages.size(), 1u);
            EXPECT_EQ(platform.messages[0].caption, "Warning");
            EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
        }
    }
}

TEST(LimitFieldLength, CutsToSixCharactersAfterBeepAndWarning) {
    RecordingPlatform platform;
    EXPECT_EQ(LimitFieldLength("1234567"), "123456");
    EXPECT_EQ(LimitFieldLength("-0.123456789"), "-0.123");
    EXPECT_EQ(platform.events,
              (std::vector<std::string>{"beep", "Maximum length of input is 6 characters.", "beep",
                                        "Maximum length of input is 6 characters."}));
    EXPECT_EQ(platform.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(platform.messages[0].caption, "Warning");
}

TEST(LimitFieldLength, EmptyTextComesBackSilently) {
    RecordingPlatform platform;
    EXPECT_EQ(LimitFieldLength(""), "");
    EXPECT_TRUE(platform.events.empty());
}

}  // namespace
}  // namespace talvane
