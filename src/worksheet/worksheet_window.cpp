/*
 * Builds the worksheet window and answers its buttons. The constructor fixes the window's size and
 * font, then runs BuildControls, which creates every child at fixed pixel positions, sets the tab
 * order, installs the entry filters and connects the three buttons. FormCreate runs next, because
 * it fills the inputs_ and labels_ that BuildControls creates: it sets the captions and the
 * description, then loads the saved control values. Each non-spontaneous show runs FormShow, which
 * picks the input that gets the focus. Clear Data empties the fields and deletes the saved data,
 * Exit asks before quitting, and closing the window quits at once.
 */
#include "worksheet/worksheet_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <utility>

#include "files/control_data_file.h"
#include "platform/desktop_platform.h"
#include "platform/fonts.h"
#include "platform/handler_errors.h"
#include "platform/qt_strings.h"
#include "platform/text_limit.h"
#include "platform/window_placement.h"
#include "validation/texts.h"

namespace talvane {

namespace {

// The client size in pixels. setFixedSize makes the window unresizable, so the absolute geometries
// in BuildControls always fit inside it.
constexpr int ClientWidth = 792;
constexpr int ClientHeight = 573;
constexpr int NotesMaxLength = NotesMaxCharacters;
// A description longer than this gets a vertical scroll bar.
constexpr int DescriptionScrollLength = 550;

// WorksheetDescription joins this text and the two that follow around the quoted button caption.
constexpr std::string_view DescriptionIntroduction =
    "Talvane implements Bayesian methods for comparing a single case with a control sample "
    "summarised by its statistics (see the file docs/method.md that comes with it).";

constexpr std::string_view DescriptionBeforeClearData =
    "The program is used to draw inferences concerning the difference between a "
    "patient's scores on two tasks.  It provides a point estimate of the percentage of "
    "the control population that would exhibit a larger difference than the patient; it "
    "also provides an interval estimate of this quantity.  In order for the analysis of "
    "a patient's difference to be meaningful, it is often necessary to first standardize "
    "a patient's scores on the two tasks (i.e., if the tasks differ in their means and "
    "standard deviations).  When this situation holds, use the Bayesian standardized "
    "difference test(see paper for guidance). The user must select the test to be used "
    "by clicking on the radio buttons; by default the Bayesian standardized difference "
    "test is applied .  The control sample data are saved to file. These data are read "
    "back in to the program when it is re-run (so it can be used with additional "
    "patients).  If you want to enter new control data then click on ";

constexpr std::string_view DescriptionAfterClearData =
    ". The methods are computationally intensive, so there will typically be a few "
    "seconds delay before the results are displayed. The results can be viewed on "
    "screen, printed, or saved to file.";

// autoDefault is off, so a button that has the focus does not become the default button, and
// pressing Enter elsewhere clicks nothing.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                        const QRect& geometry) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(SansPixels(13, true));
    button->setAutoDefault(false);
    return button;
}

// Gives "txtInput1" to "txtInput7" and "txtinput8"; only the object name depends on it.
QString InputName(int k) {
    // The eighth input has always been spelt with a lower-case i.
    return k == 8 ? QStringLiteral("txtinput8") : QStringLiteral("txtInput%1").arg(k);
}

}  // namespace

// The joined text is far longer than DescriptionScrollLength, so when FormCreate sets it,
// DescripFldChange switches on the field's vertical scroll bar.
std::string WorksheetDescription() {
    std::string text(DescriptionIntroduction);
    text += "  ";
    text += DescriptionBeforeClearData;
    text += "\"Clear Data\"";
    text += DescriptionAfterClearData;
    return text;
}

WorksheetWindow::WorksheetWindow(DesktopPlatform& platform, std::filesystem::path controlDataFolder)
    // A fixed single border with system menu, minimise and close boxes; no maximise box.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      platform_(platform),
      controlDataFolder_(std::move(controlDataFolder)) {
    setObjectName(QStringLiteral("worksheetWindow"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(SansPixels(13));
    // CentreOnScreen runs last, once the fixed size is known.
    BuildControls();
    FormCreate();
    CentreOnScreen(*this);
}

void WorksheetWindow::BuildControls() {
    // The description is read-only and takes the focus only on a click, so it stays out of the tab
    // chain. Its base colour is the button colour, so it looks like part of the panel.
    DescripFld = new QPlainTextEdit(this);
    DescripFld->setObjectName(QStringLiteral("DescripFld"));
    DescripFld->setGeometry(12, 7, 768, 94);
    DescripFld->setReadOnly(true);
    DescripFld->setFocusPolicy(Qt::ClickFocus);
    DescripFld->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    DescripFld->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette descriptionPalette = DescripFld->palette();
    descriptionPalette.setColor(QPalette::Base, descriptionPalette.color(QPalette::Button));
    DescripFld->setPalette(descriptionPalette);
    // This is connected before FormCreate sets the text, so the scroll-bar policy is decided when
    // the description is filled.
    connect(DescripFld, &QPlainTextEdit::textChanged, this, &WorksheetWindow::DescripFldChange);

    Panel3 = MakePanel(this, QStringLiteral("Panel3"), QRect(12, 106, 768, 33), QFrame::Raised);
    lblComments = new QLabel(ToQString(NotesCaption), Panel3);
    lblComments->setObjectName(QStringLiteral("lblComments"));
    QFont bold = font();
    bold.setBold(true);
    lblComments->setFont(bold);
    lblComments->move(6, 8);
    lblComments->adjustSize();

    Panel1 = MakePanel(this, QStringLiteral("Panel1"), QRect(12, 143, 768, 346), QFrame::Raised);

    GroupBox1 = new QGroupBox(QStringLiteral("Apply..."), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 16, 745, 57);
    RadioButton1 =
        new QRadioButton(QStringLiteral("Bayesian STANDARDIZED difference test"), GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(64, 16, 289, 33);
    RadioButton1->setChecked(true);
    RadioButton2 =
        new QRadioButton(QStringLiteral("Bayesian UNSTANDARDIZED difference test"), GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(408, 16, 321, 33);

    QFont boldInput = font();
    boldInput.setBold(true);
    // Each row is 32 pixels below the last: for k = 1 the label is at y 92 and the input at 88,
    // and for k = 8 they are at 316 and 312. Slot k - 1 holds control k, which Input(k) and
    // InputLabel(k) rely on.
    for (int k = 1; k <= 8; ++k) {
        const int row = 32 * (k - 1);
        auto* label = new QLabel(Panel1);
        label->setObjectName(QStringLiteral("Label%1").arg(k));
        label->setGeometry(192, 92 + row, 441, 16);
        labels_[k - 1] = label;

        auto* input = new QLineEdit(Panel1);
        input->setObjectName(InputName(k));
        input->setGeometry(640, 88 + row, 56, 24);
        input->setFont(boldInput);
        // As the buddy, the input is what the label's mnemonic gives the focus to.
        label->setBuddy(input);
        inputs_[k - 1] = input;
    }

    // Over the left part of Panel1, so created after it.
    RadioGroup1 = new QGroupBox(QStringLiteral("Reqired 95% limits..."), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(24, 232, 153, 105);
    // The ids 0, 1 and 2 given here are what LimitsItemIndex returns through checkedId.
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    const char* items[] = {"two-sided", "one-sided lower", "one-sided upper"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(items[i]), RadioGroup1);
        item->setGeometry(8, 20 + 27 * i, 137, 25);
        RadioGroup1Items->addButton(item, i);
    }
    // Two-sided is checked from the start, so checkedId has a real item before the user picks one.
    RadioGroup1Items->button(0)->setChecked(true);

    // Over Panel3 and, once it grows, over the top of Panel1: so created after both.
    memoComments = new QPlainTextEdit(this);
    memoComments->setObjectName(QStringLiteral("memoComments"));
    // The starting height, 25, is the one-line height that memoCommentsExit restores whenever the
    // notes lose the focus to another control.
    memoComments->setGeometry(112, 110, 666, 25);
    memoComments->setFont(CourierNewPixels(12));
    memoComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoComments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus to the next control in the chain instead of typing a tab character into
    // the notes.
    memoComments->setTabChangesFocus(true);
    memoComments->setAccessibleName(ToQString(NotesCaption));
    LimitTextLength(*memoComments, NotesMaxLength);

    pan1 = MakePanel(this, QStringLiteral("pan1"), QRect(12, 500, 768, 49), QFrame::Sunken);
    // Over pan1, so created after it.
    cmdCompute = MakeButton(this, "cmdCompute", "Compute", QRect(28, 506, 165, 37));
    btnclearData = MakeButton(this, "btnclearData", "Clear Data ", QRect(220, 506, 161, 37));
    ExitBtn = MakeButton(this, "ExitBtn", "Exit", QRect(603, 506, 161, 37));
    // In the free part of the button bar, so that every other control keeps its place.
    chkEffectSize = new QCheckBox(QStringLiteral("Report effect size (Z-DCC)"), this);
    chkEffectSize->setObjectName(QStringLiteral("chkEffectSize"));
    chkEffectSize->setGeometry(400, 515, 190, 20);
    chkEffectSize->setChecked(false);
    // Below the limits, in the free part of the left column.
    chkCalibratedPrior = new QCheckBox(QStringLiteral("Calibrated prior"), this);
    chkCalibratedPrior->setObjectName(QStringLiteral("chkCalibratedPrior"));
    chkCalibratedPrior->setGeometry(28, 352, 155, 20);
    chkCalibratedPrior->setChecked(false);
    // Its caption is too wide for the column, so it takes two lines.
    chkDeficits = new QCheckBox(QStringLiteral("Report deficits and\ndissociation"), this);
    chkDeficits->setObjectName(QStringLiteral("chkDeficits"));
    chkDeficits->setAccessibleName(QStringLiteral("Report deficits and dissociation"));
    chkDeficits->setGeometry(28, 378, 155, 36);
    chkDeficits->setChecked(false);

    // Panel1 (inputs 1 to 8, then GroupBox1), the notes, the three buttons, RadioGroup1.
    QWidget* previous = inputs_[0];
    // Each call places `next` after `previous` in the tab order, then makes `next` the new anchor,
    // so the calls build one chain in call order.
    auto chain = [&previous](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (int k = 2; k <= 8; ++k)
        chain(inputs_[k - 1]);
    chain(RadioButton1);
    chain(RadioButton2);
    chain(memoComments);
    chain(chkCalibratedPrior);
    chain(chkDeficits);
    chain(chkEffectSize);
    chain(cmdCompute);
    chain(btnclearData);
    chain(ExitBtn);
    for (QAbstractButton* item : RadioGroup1Items->buttons())
        chain(item);

    // This runs after all eight inputs and the notes exist, because it walks inputs_ and installs
    // the filter on memoComments.
    InstallEntryBehaviour();

    connect(cmdCompute, &QPushButton::clicked, this, &WorksheetWindow::cmdComputeClick);
    connect(btnclearData, &QPushButton::clicked, this, &WorksheetWindow::btnclearDataClick);
    connect(ExitBtn, &QPushButton::clicked, this, &WorksheetWindow::ExitBtnClick);
}

void WorksheetWindow::FormCreate() {
    // The inputs are cleared before loading, so any input the file does not fill stays empty.
    memoComments->clear();
    for (QLineEdit* input : inputs_)
        input->clear();
    setWindowTitle(ToQString(ProgramTitle));
    DescripFld->setPlainText(ToQString(WorksheetDescription()));
    for (int k = 1; k <= 8; ++k) {
        const QString caption = ToQString(InputLabels[k - 1]);
        InputLabel(k)->setText(caption);
        Input(k)->setAccessibleName(caption);
    }
    // The load runs through RunCommand with the platform. Its callback writes each saved text into
    // Input(k) for the first SavedInputCount inputs.
    RunCommand(platform_, [this] {
        LoadPreviousData(
            controlDataFolder_, SavedInputCount,
            [this](int k, const std::string& text) { Input(k)->setText(ToQString(text)); });
    });

    // All InputCount inputs and their labels are made visible, whatever the loader filled.
    for (int k = 1; k <= InputCount; ++k) {
        Input(k)->setVisible(true);
        InputLabel(k)->setVisible(true);
    }
}

void WorksheetWindow::FormShow() {
    // An empty first input means no control values were loaded or they were cleared, so entry
    // starts at the first input.
    if (Input(1)->text().isEmpty()) {
        Input(1)->setFocus();
        return;
    }
    // Otherwise the window is brought to the front, and the focus goes to input SavedInputCount +
    // 1, that is input 7.
    platform_.BringToFront(*this);
    // The first input after the kept control values: the case's score on Test X.
    Input(SavedInputCount + 1)->setFocus();
}

void WorksheetWindow::DescripFldChange() {
    // The check is on length alone: a 600-character text gets an always-on vertical bar and a
    // 500-character text gets none. The horizontal bar stays off, because the text wraps at the
    // widget's width.
    const bool longText = DescripFld->toPlainText().size() > DescriptionScrollLength;
    DescripFld->setVerticalScrollBarPolicy(longText ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
}

void WorksheetWindow::ExitBtnClick() {
    if (AskConfirmation(platform_, "Exit from program?"))
        platform_.Quit();
}

// There is no confirmation here. All eight inputs and the notes are emptied, the saved control
// data is deleted, and the focus returns to the first input, as FormShow would choose for an empty
// worksheet.
void WorksheetWindow::btnclearDataClick() {
    for (QLineEdit* input : inputs_)
        input->clear();
    memoComments->clear();
    DeleteControlData(controlDataFolder_);
    Input(1)->setFocus();
}

void WorksheetWindow::showEvent(QShowEvent* event) {
    // A spontaneous show is the desktop restoring the window, not the program showing it.
    if (!event->spontaneous())
        FormShow();
    // The base handler runs after FormShow has set the focus.
    QWidget::showEvent(event);
}

void WorksheetWindow::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, without a question.
    event->accept();
    // Quitting has to be explicit, because main turns off quitting on the last window closed.
    platform_.Quit();
}

QLineEdit* WorksheetWindow::Input(int k) const {
    // at() throws std::out_of_range for any k outside 1 to 8; for k = 0, k - 1 becomes a huge
    // size_t.
    return inputs_.at(static_cast<std::size_t>(k - 1));
}

QLabel* WorksheetWindow::InputLabel(int k) const {
    return labels_.at(static_cast<std::size_t>(k - 1));
}

int WorksheetWindow::LimitsItemIndex() const {
    // The result would be -1 if no item were checked, but BuildControls checks item 0 from the
    // start.
    return RadioGroup1Items->checkedId();
}

}  // namespace talvane
