/*
 * Checks the per-key filter and the six-character limit of numeric fields, including the refusal
 * that each one produces.
 */
#include "validation/key_entry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace talvane {
namespace {

TEST(FilterNumericKey, LetsThroughOnlyEditingKeysSignPointAndDigits) {
    const std::set<int> accepted = {8, 9, 13, 45, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57};
    // Every char value is tried. The fifteen accepted codes come back unchanged without a refusal;
    // any other becomes '\0' with a refusal that quotes the key as one character.
    for (int code = 0; code < 256; ++code) {
        const char key = static_cast<char>(code);
        const KeyFiltering filtering = FilterNumericKey(key);
        if (accepted.count(code)) {
            EXPECT_EQ(filtering.key, key) << "code " << code;
            EXPECT_FALSE(filtering.refusal) << "code " << code;
        } else {
            EXPECT_EQ(filtering.key, '\0') << "code " << code;
            ASSERT_TRUE(filtering.refusal) << "code " << code;
            EXPECT_EQ(
                *filtering.refusal,
                (Refusal{std::string(1, key), "INPUT ERROR\r\rEnter numeric data only.", true}))
                << "code " << code;
        }
    }
}

TEST(LimitFieldLength, CutsToSixCharactersWithBeepAndWarning) {
    struct Case {
        const char* text;
        const char* kept;
    };
    // The sign and the point count toward the six, so "-0.123456789" keeps "-0.123"; the refusal
    // quotes the whole typed text, not the kept part.
    for (const Case& c : {Case{"1234567", "123456"}, Case{"-0.123456789", "-0.123"}}) {
        const LengthLimiting limiting = LimitFieldLength(c.text);
        EXPECT_EQ(limiting.text, c.kept);
        ASSERT_TRUE(limiting.refusal);
        EXPECT_EQ(*limiting.refusal,
                  (Refusal{c.text, "Maximum length of input is 6 characters.", true}));
    }
}

TEST(LimitFieldLength, EmptyTextComesBackSilently) {
    // Empty text is within the limit, so nothing is refused.
    const LengthLimiting limiting = LimitFieldLength("");
    EXPECT_EQ(limiting.text, "");
    EXPECT_FALSE(limiting.refusal);
}

}  // namespace
}  // namespace talvane
