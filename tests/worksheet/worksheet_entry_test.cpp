// The worksheet while the user types: what the inputs let through, their six-character limit,
// and the height of the notes field.

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcut>

#include "worksheet/displayed_lines.h"
#include "worksheet_fixture.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* NumericOnly = "INPUT ERROR\r\rEnter numeric data only.";
constexpr const char* TooLong = "Maximum length of input is 6 characters.";

// A worksheet in an active window, so that focus moves raise focus events.
class EntryTest : public WorksheetTest {
  protected:
    void SetUp() override {
        Create();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    RecordedMessage Warning(const char* text) {
        return {MessageKind::Warning, "Warning", text, MessageButtons::Ok};
    }

    void SendKey(QWidget* target, QEvent::Type type, Qt::Key key, const QString& text,
                 bool autoRepeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(target, &event);
    }

    int NotesHeight() { return Notes()->height(); }
};

struct RefusedKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;  // the text the platform attaches to the key
};

const RefusedKey refusedKeys[] = {
    {"Letter", Qt::Key_A, Qt::NoModifier, "a"},
    {"Comma", Qt::Key_Comma, Qt::NoModifier, ","},
    {"Plus", Qt::Key_Plus, Qt::ShiftModifier, "+"},
    {"Blank", Qt::Key_Space, Qt::NoModifier, " "},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b"},
    {"NonLatin", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u20ac")},
    // Paste, copy and cut as the platforms deliver them: with the control character, with the
    // letter, or with no text at all.
    {"PasteAsControlCharacter", Qt::Key_V, Qt::ControlModifier, "\x16"},
    {"PasteAsLetter", Qt::Key_V, Qt::ControlModifier, "v"},
    {"PasteWithoutText", Qt::Key_V, Qt::ControlModifier, ""},
    {"Copy", Qt::Key_C, Qt::ControlModifier, "\x03"},
    {"Cut", Qt::Key_X, Qt::ControlModifier, "\x18"},
    {"SelectAll", Qt::Key_A, Qt::ControlModifier, "\x01"},
};

void PrintTo(const RefusedKey& key, std::ostream* out) {
    *out << key.name;
}

class RefusedKeyTest : public EntryTest, public ::testing::WithParamInterface<RefusedKey> {};

TEST_P(RefusedKeyTest, BeepsWarnsAndLeavesTheTextAsItWas) {
    const RefusedKey& refused = GetParam();
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));
    QLineEdit* input = Input(3);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("12.5"));
    // Part of the text selected, so that a cut or a paste would change it.
    input->setSelection(1, 2);
    ASSERT_THAT(platform.events, IsEmpty());

    // Sent to the focus widget of the active window, so that the key goes the whole way a
    // typed key goes, shortcuts included.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), refused.key, refused.text,
                        refused.modifiers);

    EXPECT_EQ(input->text(), QStringLiteral("12.5"));
    EXPECT_THAT(platform.events, ElementsAre("beep", NumericOnly));
    EXPECT_THAT(platform.messages, ElementsAre(Warning(NumericOnly)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("999"));
}

INSTANTIATE_TEST_SUITE_P(Keys, RefusedKeyTest, ::testing::ValuesIn(refusedKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryTest, AKeyThatTypesACharacterReachesTheFilterBeforeAnyShortcut) {
    int shortcutRuns = 0;
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_B), form.get());
    shortcut.setContext(Qt::ApplicationShortcut);
    QObject::connect(&shortcut, &QShortcut::activated, [&shortcutRuns] { ++shortcutRuns; });
    Input(1)->setFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(shortcutRuns, 0);
    EXPECT_THAT(platform.events, ElementsAre("beep", NumericOnly));

    // Elsewhere the shortcut runs.
    Find<QRadioButton>(QStringLiteral("RadioButton1"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(shortcutRuns, 1);
}

TEST_F(EntryTest, DigitsSignPointAndEditingKeysGoThroughInEveryInput) {
    for (int k = 1; k <= 8; ++k) {
        Input(k)->setFocus();
        QTest::keyClicks(Input(k), QStringLiteral("-1.5"));
        EXPECT_EQ(Input(k)->text(), QStringLiteral("-1.5")) << k;
    }
    QLineEdit* input = Input(2);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClick(input, Qt::Key_Home);
    QTest::keyClick(input, Qt::Key_Delete);
    QTest::keyClick(input, Qt::Key_Right);
    QTest::keyClick(input, Qt::Key_Right);
    QTest::keyClicks(input, QStringLiteral("0"));
    EXPECT_EQ(input->text(), QStringLiteral("1.0"));
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QStringLiteral("txtInput3"));
    EXPECT_THAT(platform.events, IsEmpty());
}

TEST_F(EntryTest, ASeventhCharacterIsCutWithOneWarningAndTheTextSelected) {
    QLineEdit* input = Input(6);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("123456"));
    EXPECT_THAT(platform.events, IsEmpty());

    QTest::keyClicks(input, QStringLiteral("7"));

    EXPECT_EQ(input->text(), QStringLiteral("123456"));
    EXPECT_EQ(input->selectedText(), QStringLiteral("123456"));
    EXPECT_THAT(platform.events, ElementsAre("beep", TooLong));
    EXPECT_THAT(platform.messages, ElementsAre(Warning(TooLong)));

    // The selection goes: the next character replaces the whole text.
    QTest::keyClicks(input, QStringLiteral("8"));
    EXPECT_EQ(input->text(), QStringLiteral("8"));
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(EntryTest, AHeldKeyIsCutOnceWhenItIsReleased) {
    QLineEdit* input = Input(1);
    input->setFocus();
    SendKey(input, QEvent::KeyPress, Qt::Key_4, "4");
    // While the key is held the desktop repeats it, each repeat a release and a press.
    for (int i = 0; i < 9; ++i) {
        SendKey(input, QEvent::KeyRelease, Qt::Key_4, "4", true);
        SendKey(input, QEvent::KeyPress, Qt::Key_4, "4", true);
    }
    EXPECT_EQ(input->text(), QString(10, QLatin1Char('4')));
    EXPECT_THAT(platform.events, IsEmpty());

    SendKey(input, QEvent::KeyRelease, Qt::Key_4, "4");

    EXPECT_EQ(input->text(), QStringLiteral("444444"));
    EXPECT_THAT(platform.events, ElementsAre("beep", TooLong));
}

TEST_F(EntryTest, PastedTextIsCutAtTheNextKeyRelease) {
    // Text that came in without a key event (the context menu's paste).
    QLineEdit* input = Input(4);
    input->setFocus();
    input->setText(QStringLiteral("12345678"));
    EXPECT_THAT(platform.events, IsEmpty());

    QTest::keyClick(input, Qt::Key_Left);

    EXPECT_EQ(input->text(), QStringLiteral("123456"));
    EXPECT_EQ(input->selectedText(), QStringLiteral("123456"));
    EXPECT_THAT(platform.events, ElementsAre("beep", TooLong));
}

TEST_F(EntryTest, TheNotesGrowWhileTheyHoldMoreThanOneLine) {
    QPlainTextEdit* notes = Notes();
    notes->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(notes, QStringLiteral("first"));
    EXPECT_EQ(NotesHeight(), 25) << "a single short line";

    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(NotesHeight(), 70) << "the Enter key";
    QTest::keyClicks(notes, QStringLiteral("second"));
    EXPECT_EQ(NotesHeight(), 70) << "typing on";

    Input(1)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(NotesHeight(), 25) << "leaving the notes";

    notes->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(NotesHeight(), 70) << "coming back with two lines";

    // The window losing the focus to another window is not leaving the notes.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(notes, &deactivated);
    EXPECT_EQ(NotesHeight(), 70) << "another window active";

    Input(1)->setFocus(Qt::TabFocusReason);
    notes->setPlainText(QStringLiteral("one line\n"));
    notes->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(NotesHeight(), 25) << "coming back with one line and a line break";
    EXPECT_THAT(platform.events, IsEmpty());
}

TEST_F(EntryTest, ANoteThatWrapsGrowsTheNotesAtTheNextKeyRelease) {
    QPlainTextEdit* notes = Notes();
    notes->setFocus(Qt::TabFocusReason);
    int wrappedAt = 0;
    const QString words = QStringLiteral("word ");
    for (int i = 0; i < 40 && wrappedAt == 0; ++i) {
        QTest::keyClicks(notes, words);
        if (DisplayedLineCount(*notes) > 1)
            wrappedAt = i;
        else
            EXPECT_EQ(NotesHeight(), 25) << i;
    }
    ASSERT_GT(wrappedAt, 0) << "the note never wrapped";
    EXPECT_EQ(NotesHeight(), 70);
    EXPECT_EQ(notes->toPlainText().count(QLatin1Char('\n')), 0);
}

TEST_F(EntryTest, DisplayedLinesFollowTheWordWrap) {
    QPlainTextEdit* notes = Notes();
    struct LinesCase {
        QString text;
        QStringList lines;
    };
    const LinesCase cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"\n", {""}},
        {"one\n\nthree", {"one", "", "three"}},
        {"one\ntwo\n\n", {"one", "two", ""}},
    };
    for (const LinesCase& c : cases) {
        notes->setPlainText(c.text);
        EXPECT_EQ(DisplayedLines(*notes), c.lines) << c.text.toStdString();
        EXPECT_EQ(DisplayedLineCount(*notes), c.lines.size()) << c.text.toStdString();
    }

    // A long paragraph breaks after blanks, into lines that each fit the field's width, and
    // the lines put together give the paragraph back.
    QString paragraph;
    for (int i = 0; i < 30; ++i)
        paragraph += QStringLiteral("word%1 ").arg(i);
    paragraph += QStringLiteral("end");
    notes->setPlainText(paragraph);
    const QStringList lines = DisplayedLines(*notes);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.join(QString()), paragraph);
    const QFontMetrics metrics(notes->font());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith(QLatin1Char(' '))) << lines[i].toStdString();
        EXPECT_LE(metrics.horizontalAdvance(lines[i].trimmed()), notes->viewport()->width());
        // The next word would not have fitted on the line.
        const QString next = lines[i + 1].section(QLatin1Char(' '), 0, 0);
        EXPECT_GT(metrics.horizontalAdvance(lines[i] + next),
                  notes->viewport()->width() - 2 * notes->document()->documentMargin())
            << lines[i].toStdString();
    }
}

}  // namespace
}  // namespace talvane::testing
