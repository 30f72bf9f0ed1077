#pragma once
// The results viewer: the second window, holding the text of every report made since the
// program started or the user last cleared it. The user can edit that text, save it, print
// all or part of it, clear it, go back to the worksheet or leave the program.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plotdata/plot_data.h"

class QAction;
class QFrame;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace talvane {

class DesktopPlatform;
class PlotWindow;

class ResultsViewer : public QWidget {
    Q_OBJECT

  public:
    // `worksheet` is the window that "Return to Worksheet" shows again (may be null). The
    // viewer is created hidden and empty.
    ResultsViewer(DesktopPlatform& platform, QWidget* worksheet);
    ~ResultsViewer() override;

    void SetCaption(const std::string& caption);

    // The text as lines, as the report writer sees it: the text split at its line ends, the
    // empty remainder after a final line end not counted. An empty text has no lines.
    std::vector<std::string> Lines() const;

    // Adds each line at the end of the text, each followed by a line end. When the text does
    // not end with a line end (the user typed after the last report), a line end comes first.
    void AppendLines(const std::vector<std::string>& lines);

    // The whole text as it is saved: lines separated by "\r\n", UTF-8.
    std::string Text() const;

    // The plot of the latest analysis: "Show plot" opens it from now on, and a plot window
    // already open shows it at once. Without the plot drawing in this build, nothing.
    void SetPlot(PlotData plot);
    // The plot window, once there is a plot; null before.
    PlotWindow* PlotWindowShown() const { return plotWindow_.get(); }

    // The commands of the window, as its buttons and menu run them.
    void cmdSaveOutputClick();
    void cmdClearResultsClick();
    void cmdReturnClick();
    void cmdExitClick();
    void mnuPrintClick();
    void mnuPrintSelectionClick();
    void mnuShowPlotClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormCreate();
    void FormShow();
    void PrintOnDefaultPrinter(const QString& text);

    DesktopPlatform& platform_;
    QWidget* worksheet_;
    // The name the save dialog proposes: "results.txt", then the last one chosen.
    std::filesystem::path saveFileName_ = "results.txt";

    QMenuBar* MainMenu1 = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuPrintSelection = nullptr;
    // "Show plot", disabled until the first analysis; absent without the plot drawing.
    QAction* mnuShowPlot = nullptr;
    std::unique_ptr<PlotWindow> plotWindow_;
    QFrame* Panel1 = nullptr;
    QPlainTextEdit* memoResults = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* cmdSaveOutput = nullptr;
    QPushButton* cmdClearResults = nullptr;
    QPushButton* cmdReturn = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdOpenPreviousFile = nullptr;
};

}  // namespace talvane
