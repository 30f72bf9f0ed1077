/*
 * Gives each worksheet test a temporary folder, a recording desktop platform and a worksheet
 * window built on both, plus helpers that find the worksheet's widgets by object name. A test
 * writes any control data it needs first and then calls Create, because the window reads that file
 * as it is built. Every helper after that goes through the form created last.
 */
#pragma once
// A worksheet on a recording desktop, with its control data file in a temporary folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <memory>

#include "files/control_data_file.h"
#include "support/fake_desktop_platform.h"
#include "support/temp_dir.h"
#include "validation/messages.h"
#include "worksheet/worksheet_window.h"

namespace talvane::testing {

class WorksheetTest : public ::testing::Test {
  protected:
    // Writes the raw bytes to the control data path in the temporary folder. This only affects a
    // worksheet created afterwards.
    void WriteControlData(const std::string& bytes) {
        WriteFileBytes(ControlDataPath(dir.path()), bytes);
    }

    // Creates the worksheet, which reads the control data file as it is created.
    WorksheetWindow& Create() {
        // Replaces any earlier form. The window records its messages and events on the shared
        // platform.
        form = std::make_unique<WorksheetWindow>(platform, dir.path());
        return *form;
    }

    template <typename T = QWidget>
    T* Find(const QString& name) {
        // A missing widget gives a non-fatal failure naming it, and the helper returns null.
        T* found = form->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QLineEdit* Input(int k) {
        // Input 8's object name is lower case, "txtinput8". Inputs 1 to 7 are "txtInput1" to
        // "txtInput7".
        return Find<QLineEdit>(k == 8 ? QStringLiteral("txtinput8")
                                      : QStringLiteral("txtInput%1").arg(k));
    }

    std::array<QString, 8> InputTexts() {
        std::array<QString, 8> texts;
        for (int k = 1; k <= 8; ++k)
            texts[k - 1] = Input(k)->text();
        return texts;
    }

    QPlainTextEdit* Notes() { return Find<QPlainTextEdit>(QStringLiteral("memoComments")); }

    // The items of the limits choice, in order.
    QList<QRadioButton*> LimitItems() {
        // Only direct children of RadioGroup1 are returned, in child order. This order is what
        // limitsItem indexes.
        return Find(QStringLiteral("RadioGroup1"))
            ->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    }

    QString FocusName() {
        QWidget* focus = form->focusWidget();
        // Gives "(none)" when the form has no focus widget, so comparisons still show something
        // readable.
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }

    void Click(const char* button) {
        QTest::mouseClick(Find<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    RecordedMessage ErrorBox(const std::string& text) {
        return {MessageKind::Error, ApplicationTitle(), text, MessageButtons::Ok};
    }

    // Members are destroyed in reverse order, so the form goes before the platform and folder it
    // was built on.
    TempDir dir;
    FakeDesktopPlatform platform;
    std::unique_ptr<WorksheetWindow> form;
};

}  // namespace talvane::testing
