#pragma once
// The worksheet: the program's main window, where the user enters the control sample's
// summary values and the case's two scores, picks the test and the kind of limits, and
// starts the analysis.

#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/read_inputs.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace talvane {

class DesktopPlatform;
class ResultsViewer;
struct AnalysisResult;
enum class TestKind : std::int32_t;

// The worksheet's inputs: all eight are shown and read; the first six, the control sample's,
// are kept in the control data file.
inline constexpr int InputCount = 8;
inline constexpr int SavedInputCount = 6;

// The text of the description field at the top of the worksheet.
std::string WorksheetDescription();

class WorksheetWindow : public QWidget {
    Q_OBJECT

  public:
    // Builds the window and runs FormCreate, which reads the control data file kept in
    // `controlDataFolder`; a read error is shown in the standard error box and creation goes on.
    WorksheetWindow(DesktopPlatform& platform, std::filesystem::path controlDataFolder);

    // The results viewer, created after the worksheet.
    void SetViewer(ResultsViewer* viewer) { resultsViewer_ = viewer; }
    ResultsViewer* Viewer() const { return resultsViewer_; }

    const std::filesystem::path& ControlDataFolder() const { return controlDataFolder_; }

    // Input k and its label, k from 1 to 8.
    QLineEdit* Input(int k) const;
    QLabel* InputLabel(int k) const;

    // The selected item of the limits choice: 0 two-sided, 1 one-sided lower, 2 one-sided upper.
    int LimitsItemIndex() const;

    // Reads and checks the inputs, saves the control values, runs the analysis and shows its
    // report in the results viewer. A rejected input gets the focus; an error is shown in the
    // standard error box and leaves the worksheet in view.
    void cmdComputeClick();
    void ExitBtnClick();
    void btnclearDataClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The key and focus events of the inputs and the notes (entry_behaviour.cpp).
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void FormCreate();
    void FormShow();
    void DescripFldChange();

    // compute_command.cpp
    void Compute();
    void ShowReport(const AnalysisResult& result, TestKind testKind,
                    std::vector<std::string> closingLines);
    // The inputs as the report and the plot list them: each text with its label.
    std::vector<InputEntry> InputLines() const;
    // The prior the check box chooses.
    Prior ChosenPrior() const;

    // entry_behaviour.cpp. A key press handler returns true when it swallows the key.
    void InstallEntryBehaviour();
    bool txtInputKeyPress(const QKeyEvent& event);
    void txtInputKeyUp(QLineEdit& input);
    void memoCommentsEnter();
    void memoCommentsKeyUp(const QKeyEvent& event);
    void memoCommentsExit();
    void SetNotesHeight(int height);

    DesktopPlatform& platform_;
    std::filesystem::path controlDataFolder_;
    ResultsViewer* resultsViewer_ = nullptr;

    QPlainTextEdit* DescripFld = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* lblComments = nullptr;
    QPlainTextEdit* memoComments = nullptr;
    QFrame* Panel1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    std::array<QLabel*, 8> labels_{};
    std::array<QLineEdit*, 8> inputs_{};
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup1Items = nullptr;
    QFrame* pan1 = nullptr;
    QPushButton* cmdCompute = nullptr;
    QPushButton* btnclearData = nullptr;
    QPushButton* ExitBtn = nullptr;
    QCheckBox* chkEffectSize = nullptr;
    QCheckBox* chkCalibratedPrior = nullptr;
    QCheckBox* chkDeficits = nullptr;
};

}  // namespace talvane
