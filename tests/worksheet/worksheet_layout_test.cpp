// The worksheet's window: where each control sits, what it says, its fonts and tab order.

#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>

#include "validation/texts.h"
#include "worksheet_fixture.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;

// Checks the worksheet window that the fixture's Create() builds: each named control's rectangle
// and parent, the sibling order that decides which of two overlapping controls is drawn on top,
// the captions and input labels, the fonts, and the tab cycle. Every test calls Create() first and
// then finds controls by object name through Find, so renaming a control in the form breaks these
// tests. The Placement records pair a control's name with its expected parent and rectangle, and
// one loop checks all of them.
struct Placement {
    QString name;
    // Compared with the objectName of the control's parentWidget, so the parent must carry exactly
    // this name.
    QString parent;
    // QWidget::geometry is in the parent's coordinates, so the children of Panel1 and GroupBox1
    // are measured from those panels and not from the window.
    QRect geometry;
};

TEST_F(WorksheetTest, ControlsSitWhereTheLayoutPutsThem) {
    Create();
    std::vector<Placement> placements = {
        {"DescripFld", "worksheetWindow", {12, 7, 768, 94}},
        {"Panel3", "worksheetWindow", {12, 106, 768, 33}},
        {"memoComments", "worksheetWindow", {112, 110, 666, 25}},
        {"Panel1", "worksheetWindow", {12, 143, 768, 346}},
        {"GroupBox1", "Panel1", {8, 16, 745, 57}},
        {"RadioButton1", "GroupBox1", {64, 16, 289, 33}},
        {"RadioButton2", "GroupBox1", {408, 16, 321, 33}},
        {"RadioGroup1", "worksheetWindow", {24, 232, 153, 105}},
        {"pan1", "worksheetWindow", {12, 500, 768, 49}},
        {"cmdCompute", "worksheetWindow", {28, 506, 165, 37}},
        {"btnclearData", "worksheetWindow", {220, 506, 161, 37}},
        {"ExitBtn", "worksheetWindow", {603, 506, 161, 37}},
        {"chkEffectSize", "worksheetWindow", {400, 515, 190, 20}},
        {"chkCalibratedPrior", "worksheetWindow", {28, 352, 155, 20}},
        {"chkDeficits", "worksheetWindow", {28, 378, 155, 36}},
    };
    // Eight label and input rows, 32 pixels apart. For k = 3, row is 64, so Label3 is at y 156 and
    // txtInput3 at y 152, four pixels above its label. The eighth input is named txtinput8, with a
    // lower-case i.
    for (int k = 1; k <= 8; ++k) {
        const int row = 32 * (k - 1);
        placements.push_back(
            {QStringLiteral("Label%1").arg(k), "Panel1", {192, 92 + row, 441, 16}});
        placements.push_back(
            {k == 8 ? QStringLiteral("txtinput8") : QStringLiteral("txtInput%1").arg(k),
             "Panel1",
             {640, 88 + row, 56, 24}});
    }
    for (const Placement& placement : placements) {
        const QWidget* control = Find(placement.name);
        // ASSERT stops the test before a missing name would be dereferenced below.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), placement.geometry) << placement.name.toStdString();
        EXPECT_EQ(control->parentWidget()->objectName(), placement.parent)
            << placement.name.toStdString();
    }
    // For lblComments only the position is checked, not the size.
    EXPECT_EQ(Find(QStringLiteral("lblComments"))->pos(), QPoint(6, 8));
    EXPECT_EQ(Find(QStringLiteral("lblComments"))->parentWidget()->objectName(),
              QStringLiteral("Panel3"));

    // The effect size is reported only when asked for.
    EXPECT_FALSE(
        qobject_cast<QAbstractButton*>(Find(QStringLiteral("chkEffectSize")))->isChecked());
    // It lies over the button bar, between Clear Data and Exit, touching neither.
    const QRect box = Find(QStringLiteral("chkEffectSize"))->geometry();
    // pan1 spans x 12..779 and y 500..548, and the box {400, 515, 190, 20} lies inside it.
    EXPECT_TRUE(QRect(12, 500, 768, 49).contains(box));
    // Clear Data ends at x 380 (220 + 161 - 1), before the box starts at 400; Exit starts at 603,
    // after the box ends at 589.
    EXPECT_FALSE(box.intersects(QRect(220, 506, 161, 37)));
    EXPECT_FALSE(box.intersects(QRect(603, 506, 161, 37)));
    // The prior's box lies in the free part of the left column: below the limits, left of
    // the input labels, above the button bar.
    for (const char* name : {"chkCalibratedPrior", "chkDeficits"}) {
        auto* check = qobject_cast<QAbstractButton*>(Find(QString::fromLatin1(name)));
        EXPECT_FALSE(check->isChecked()) << name;
        const QRect place = check->geometry();
        // RadioGroup1's bottom is 232 + 105 - 1 = 336, so chkCalibratedPrior, whose top is 352,
        // lies below it.
        EXPECT_GT(place.top(), QRect(24, 232, 153, 105).bottom()) << name;
        // In window coordinates, Panel1's left edge 12 plus the labels' x of 192 gives 204;
        // chkDeficits ends at x 182.
        EXPECT_LT(place.right(), 12 + 192) << name;  // Panel1's labels start there
        // 489 is Panel1's bottom edge; chkDeficits ends at y 413 (378 + 36 - 1).
        EXPECT_LT(place.bottom(), 143 + 346) << name;
        // Its caption fits its box: as wide, and as many lines high (a line is about 20 pixels).
        const QSize caption = check->sizeHint();
        EXPECT_LE(caption.width(), place.width()) << name;
        // The 2-pixel slack lets the two-line chkDeficits caption fit its 36-pixel box.
        EXPECT_LE(caption.height(), place.height() + 2) << name;
    }
    // chkCalibratedPrior covers y 352..371 and chkDeficits starts at 378, so there is a gap
    // between them.
    EXPECT_FALSE(Find(QStringLiteral("chkCalibratedPrior"))
                     ->geometry()
                     .intersects(Find(QStringLiteral("chkDeficits"))->geometry()));

    EXPECT_EQ(form->size(), QSize(792, 573));
    // Equal minimum and maximum sizes fix the window's size, and no maximize button is offered.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(WorksheetTest, OverlappingControlsLieOnTop) {
    Create();
    // Among siblings, a later child is drawn over an earlier one.
    const QObjectList children = form->children();
    const auto order = [&](const char* name) {
        // A control that is not a direct child of the form gives -1 here, so it can never compare
        // as lying on top.
        return children.indexOf(Find(QString::fromLatin1(name)));
    };
    EXPECT_GT(order("RadioGroup1"), order("Panel1"));
    EXPECT_GT(order("memoComments"), order("Panel1"));
    EXPECT_GT(order("memoComments"), order("Panel3"));
    // chkEffectSize lies inside pan1's rectangle, so it must follow pan1 to stay visible.
    for (const char* button : {"cmdCompute", "btnclearData", "ExitBtn", "chkEffectSize"}) {
        EXPECT_GT(order(button), order("pan1")) << button;
    }
}

TEST_F(WorksheetTest, CaptionsAreTheOnesUsersKnow) {
    Create();
    const std::pair<const char*, const char*> captions[] = {
        {"lblComments", "User's Notes:"},
        {"GroupBox1", "Apply..."},
        {"RadioButton1", "Bayesian STANDARDIZED difference test"},
        {"RadioButton2", "Bayesian UNSTANDARDIZED difference test"},
        {"RadioGroup1", "Reqired 95% limits..."},
        {"cmdCompute", "Compute"},
        {"btnclearData", "Clear Data "},
        {"ExitBtn", "Exit"},
        {"chkEffectSize", "Report effect size (Z-DCC)"},
        {"chkCalibratedPrior", "Calibrated prior"},
        {"chkDeficits", "Report deficits and\ndissociation"},
    };
    // Each control is read through whichever of the three text properties its type has; a control
    // of none of these types leaves text empty and fails the comparison.
    for (const auto& [name, caption] : captions) {
        QWidget* control = Find(QString::fromLatin1(name));
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            text = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(control))
            text = group->title();
        EXPECT_EQ(text, QString::fromLatin1(caption)) << name;
    }
    std::vector<QString> items;
    // LimitItems gives RadioGroup1's items in display order.
    for (const QRadioButton* item : LimitItems())
        items.push_back(item->text());
    EXPECT_THAT(items, ElementsAre("two-sided", "one-sided lower", "one-sided upper"));

    const char* labels[] = {
        "Mean of the control or normative sample on Test X:",
        "Standard deviation for the normative sample on Test X:",
        "Mean of the control or normative sample on Test Y:",
        "Standard deviation for the normative sample on Test Y:",
        "Correlation between Tests X and Y in normative sample:",
        "Sample size of the normative sample:",
        "Individual's test score on Test X:",
        "Individual's test score on Test Y:",
    };
    for (int k = 1; k <= 8; ++k) {
        // The labels array is 0-based while the controls are numbered from 1.
        const QString label = QString::fromLatin1(labels[k - 1]);
        EXPECT_EQ(Find<QLabel>(QStringLiteral("Label%1").arg(k))->text(), label) << k;
        // InputLabel and Input are the form's 1-based accessors, and they must return the same
        // widgets as the names Label k and txtInput k.
        EXPECT_EQ(form->InputLabel(k), Find<QLabel>(QStringLiteral("Label%1").arg(k)));
        // A screen reader names each input by its label.
        EXPECT_EQ(Input(k)->accessibleName(), label) << k;
        EXPECT_EQ(form->Input(k), Input(k));
    }
}

TEST_F(WorksheetTest, ComputeIsEnabledAndRunsTheComputeCommand) {
    Create();
    auto* compute = Find<QPushButton>(QStringLiteral("cmdCompute"));
    EXPECT_TRUE(compute->isEnabled());
    EXPECT_TRUE(compute->font().bold());
    // The form is shown before the click so that the button can receive it.
    form->show();
    QTest::mouseClick(compute, Qt::LeftButton);
    // With every input empty the command stops at input 1 with its message.
    EXPECT_THAT(
        platform.events,
        ElementsAre("INPUT ERROR\r\r(  Mean of the control or normative sample on Test X:  )"
                    "\r\rData have not been entered in this field."));
    // The input error leaves the window open.
    EXPECT_TRUE(form->isVisible());
}

TEST_F(WorksheetTest, FontsStandInForTheWindowsOnes) {
    Create();
    for (const char* bold :
         {"lblComments", "txtInput1", "txtinput8", "cmdCompute", "btnclearData", "ExitBtn"}) {
        EXPECT_TRUE(Find(QString::fromLatin1(bold))->font().bold()) << bold;
    }
    EXPECT_FALSE(Find(QStringLiteral("Label1"))->font().bold());
    // QFontInfo reports the family that was actually resolved, so this passes only where
    // Liberation Sans is installed.
    EXPECT_EQ(QFontInfo(form->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(form->font().pixelSize(), 13);
    const QFont notes = Notes()->font();
    // Either monospace family is accepted, whichever one the system resolves.
    EXPECT_TRUE(QFontInfo(notes).family() == QStringLiteral("Courier New") ||
                QFontInfo(notes).family() == QStringLiteral("Liberation Mono"))
        << QFontInfo(notes).family().toStdString();
    EXPECT_EQ(notes.pixelSize(), 12);
    EXPECT_EQ(Notes()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(WorksheetTest, TabGoesThroughInputsChoicesNotesAndButtons) {
    Create();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Focus starts on the first input.
    ASSERT_EQ(QApplication::focusWidget(), Input(1));

    std::vector<QString> visited;
    // Starting from txtInput1, the sixteenth press comes back to it, so the cycle has 16 stops;
    // the last two presses show that the cycle repeats.
    for (int i = 0; i < 18; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // A focused widget without an object name is one of RadioGroup1's unnamed items, read as a
        // button and recorded as parent/text, for example "RadioGroup1/two-sided".
        visited.push_back(focus->objectName().isEmpty() && focus->parentWidget()
                              ? focus->parentWidget()->objectName() + "/" +
                                    qobject_cast<QAbstractButton*>(focus)->text()
                              : focus->objectName());
    }
    // The description is no tab stop.
    EXPECT_THAT(visited, ElementsAre("txtInput2", "txtInput3", "txtInput4", "txtInput5",
                                     "txtInput6", "txtInput7", "txtinput8", "RadioButton1",
                                     "memoComments", "chkCalibratedPrior", "chkDeficits",
                                     "chkEffectSize",
                                     "cmdCompute", "btnclearData", "ExitBtn",
                                     "RadioGroup1/two-sided", "txtInput1", "txtInput2"));
}

}  // namespace
}  // namespace talvane::testing
