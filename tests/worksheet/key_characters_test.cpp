// Which character codes a key event types, as the inputs' key filter sees them.

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "worksheet/key_characters.h"

namespace talvane::testing {
namespace {

// codes holds the bytes KeyCharacters should return, and an empty string means the key types
// nothing.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::string codes;
};

// Control with a letter gives that letter's control code (V gives 0x16, C gives 0x03) whether the
// event's text is the code, the letter or empty. Shift does not change this. A Latin-1 character
// becomes its single byte, and anything above Latin-1 becomes '?'.
const KeyCase keyCases[] = {
    {"Digit", Qt::Key_7, Qt::NoModifier, "7", "7"},
    {"KeypadDigit", Qt::Key_7, Qt::KeypadModifier, "7", "7"},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "\b"},
    {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
    {"ShiftedLetter", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
    {"ControlVAsCode", Qt::Key_V, Qt::ControlModifier, "\x16", "\x16"},
    {"ControlVAsLetter", Qt::Key_V, Qt::ControlModifier, "v", "\x16"},
    {"ControlVWithoutText", Qt::Key_V, Qt::ControlModifier, "", "\x16"},
    {"ControlShiftC", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "C", "\x03"},
    {"LatinOne", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00e9"), "\xe9"},
    {"AboveLatinOne", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u20ac"), "?"},
    {"TwoCharacters", Qt::Key_unknown, Qt::NoModifier, "12", "12"},
    // Keys that type nothing.
    {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", ""},
    {"Left", Qt::Key_Left, Qt::NoModifier, "", ""},
    {"ControlLeft", Qt::Key_Left, Qt::ControlModifier, "", ""},
    {"Shift", Qt::Key_Shift, Qt::ShiftModifier, "", ""},
    {"AltLetter", Qt::Key_F, Qt::AltModifier, "f", ""},
    {"MetaLetter", Qt::Key_F, Qt::MetaModifier, "f", ""},
    // AltGr comes as Control and Alt where it types a character.
    {"AltGr", Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@", "@"},
};

class KeyCharactersTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCharactersTest, GivesTheCodesTheKeyTypes) {
    const KeyCase& c = GetParam();
    // The event carries the key, its modifiers and its text together, because the cases above show
    // the result depends on all three.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
    EXPECT_EQ(KeyCharacters(event), c.codes);
}

// Each instance is named after its case, so case names must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(Keys, KeyCharactersTest, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvane::testing
