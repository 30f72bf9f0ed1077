#pragma once
// A results viewer on a recording desktop, with a plain window standing for the worksheet,
// and a temporary folder for the files a test saves or prints.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "results/results_viewer.h"
#include "support/fake_desktop_platform.h"
#include "support/temp_dir.h"

namespace talvane::testing {

class ResultsViewerTest : public ::testing::Test {
  protected:
    ResultsViewerTest() { worksheet.setObjectName(QStringLiteral("worksheet")); }

    QPlainTextEdit* Memo() { return Find<QPlainTextEdit>("memoResults"); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    QAction* MenuItem(const char* name) { return Find<QAction>(name); }

    template <typename T>
    T* Find(const char* name) {
        T* found = viewer.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Shows the viewer as Compute does: the viewer in view, the worksheet hidden.
    void ShowViewer() {
        viewer.show();
        worksheet.hide();
    }

    void Click(const char* button) { QTest::mouseClick(Button(button), Qt::LeftButton); }

    // Types `text` at the end of the viewer's text, as the user would.
    void TypeAtEnd(const QString& text) {
        Memo()->setFocus();
        Memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Memo(), text);
    }

    TempDir dir;
    FakeDesktopPlatform platform;
    QWidget worksheet;
    ResultsViewer viewer{platform, &worksheet};
};

}  // namespace talvane::testing
