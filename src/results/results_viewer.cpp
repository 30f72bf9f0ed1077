/*
 * Builds and runs the output window, which gathers report text in an editable plain-text control.
 * The report writer reads that text through Lines and adds to it through AppendLines. Text gives
 * the saved form, with "\r\n" line ends. Buttons and menu actions connect to the cmd and mnu
 * methods, and most of those run their work inside RunCommand. The window cannot be closed from
 * its frame; "Return to Worksheet" hides it and shows the worksheet again. With plot drawing
 * compiled in, SetPlot creates the plot window on the first plot and enables "Show plot".
 */
#include "results/results_viewer.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include "files/safe_file_writer.h"
#include "platform/desktop_platform.h"
#include "platform/fonts.h"
#include "platform/handler_errors.h"
#include "platform/qt_strings.h"
#include "platform/text_printer.h"
#include "platform/window_placement.h"
#ifdef TALVANE_HAS_PLOT
#include "results/plot_window.h"
#else
namespace talvane {
// Never made in a build without the plot drawing.
class PlotWindow {};
}  // namespace talvane
#endif

namespace talvane {
namespace {

// The fixed pixel size of the client area below the menu. With the layout's fixed size constraint,
// the window's size is this area plus the menu bar.
constexpr int ClientWidth = 792;
constexpr int ClientHeight = 554;
// The point size of printed text, whatever size the screen font has.
constexpr qreal PrintPointSize = 8;

// Every button gets the same 161 by 37 pixel size and font; only the position and caption differ.
// Auto-default is off, so no button becomes a default button.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, 161, 37);
    button->setFont(SansPixels(13, true));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

ResultsViewer::ResultsViewer(DesktopPlatform& platform, QWidget* worksheet)
    // A fixed border and a title, but no system menu and so no close, minimise or maximise box.
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      platform_(platform),
      worksheet_(worksheet) {
    setObjectName(QStringLiteral("resultsViewer"));
    setWindowTitle(QStringLiteral("Output"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes exactly the size of its contents, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);
    QMenu* File1 = MainMenu1->addMenu(QStringLiteral("Printer options..."));
    File1->setObjectName(QStringLiteral("File1"));
    mnuPrint = File1->addAction(QStringLiteral("Print All"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintSelection = File1->addAction(QStringLiteral("Print Selection"));
    mnuPrintSelection->setObjectName(QStringLiteral("mnuPrintSelection"));
#ifdef TALVANE_HAS_PLOT
    mnuShowPlot = MainMenu1->addAction(QStringLiteral("Show plot"));
    mnuShowPlot->setObjectName(QStringLiteral("mnuShowPlot"));
    // Stays disabled until SetPlot supplies the first plot.
    mnuShowPlot->setEnabled(false);
    connect(mnuShowPlot, &QAction::triggered, this, &ResultsViewer::mnuShowPlotClick);
#endif

    // The client area below the menu, where the controls sit at fixed pixel positions.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    client->setFont(SansPixels(11));
    layout->addWidget(client);

    Panel1 = MakePanel(client, QStringLiteral("Panel1"), QRect(12, 2, 765, 468), QFrame::Raised);

    // The text control is a child of Panel1, so its geometry is relative to the panel, 8 pixels
    // inside each edge.
    memoResults = new QPlainTextEdit(Panel1);
    memoResults->setObjectName(QStringLiteral("memoResults"));
    memoResults->setGeometry(8, 8, 749, 452);
    memoResults->setFont(CourierNewPixels(12));
    memoResults->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A narrow margin, like the text controls of the platform the window was designed on, so
    // that the widest report line fits without wrapping.
    memoResults->document()->setDocumentMargin(2);
    // Lines wrap at the widget's width, so only the vertical scroll bar is ever needed.
    memoResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves focus on to the buttons instead of typing a tab into the text.
    memoResults->setTabChangesFocus(true);
    QPalette memoPalette = memoResults->palette();
    memoPalette.setColor(QPalette::Text, Qt::black);
    memoResults->setPalette(memoPalette);
    KeepSelectionVisible(*memoResults);

    Panel2 = MakePanel(client, QStringLiteral("Panel2"), QRect(12, 482, 765, 49), QFrame::Sunken);

    // Created after Panel2, so that they lie over it.
    cmdSaveOutput = MakeButton(client, "cmdSaveOutput", "Save Output", 28, 488);
    cmdClearResults = MakeButton(client, "cmdClearResults", "Clear Results", 220, 488);
    cmdReturn = MakeButton(client, "cmdReturn", "Return to Worksheet", 411, 488);
    cmdExit = MakeButton(client, "cmdExit", "Exit", 603, 488);
    // Lies over the lower part of Panel1, but FormCreate hides it at once, and no signal of it is
    // connected.
    cmdOpenPreviousFile = MakeButton(client, "cmdOpenPreviousFile", "Open Results File", 28, 440);

    // Tab order runs from the text through the bottom buttons left to right, then to the hidden
    // button.
    setTabOrder(memoResults, cmdSaveOutput);
    setTabOrder(cmdSaveOutput, cmdClearResults);
    setTabOrder(cmdClearResults, cmdReturn);
    setTabOrder(cmdReturn, cmdExit);
    setTabOrder(cmdExit, cmdOpenPreviousFile);

    connect(cmdSaveOutput, &QPushButton::clicked, this, &ResultsViewer::cmdSaveOutputClick);
    connect(cmdClearResults, &QPushButton::clicked, this,
            &ResultsViewer::cmdClearResultsClick);
    connect(cmdReturn, &QPushButton::clicked, this, &ResultsViewer::cmdReturnClick);
    connect(cmdExit, &QPushButton::clicked, this, &ResultsViewer::cmdExitClick);
    connect(mnuPrint, &QAction::triggered, this, &ResultsViewer::mnuPrintClick);
    connect(mnuPrintSelection, &QAction::triggered, this,
            &ResultsViewer::mnuPrintSelectionClick);

    // Runs only after every control exists, because it uses cmdOpenPreviousFile and memoResults.
    FormCreate();

    // The layout is activated so that the fixed size is computed before CentreOnScreen uses it.
    cmdReturn->setFocus();
    layout->activate();
    CentreOnScreen(*this);
}

ResultsViewer::~ResultsViewer() = default;

void ResultsViewer::FormCreate() {
    cmdOpenPreviousFile->hide();
    memoResults->clear();
}

void ResultsViewer::FormShow() {
    platform_.BringToFront(*this);
}

void ResultsViewer::showEvent(QShowEvent* event) {
    // A spontaneous show is the desktop restoring the window, not the program showing it.
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

void ResultsViewer::closeEvent(QCloseEvent* event) {
    // The window has no close box; the user leaves it by "Return to Worksheet" or "Exit".
    event->ignore();
}

void ResultsViewer::SetCaption(const std::string& caption) {
    setWindowTitle(ToQString(caption));
}

// Example: "a\nb\n" splits into "a", "b" and "", and the final empty part is dropped, giving two
// lines. "a\n\n" gives "a" and "", because only one empty remainder is removed. An empty text
// returns before splitting, which would otherwise yield one empty line.
std::vector<std::string> ResultsViewer::Lines() const {
    std::vector<std::string> lines;
    const QString text = memoResults->toPlainText();
    if (text.isEmpty())
        return lines;
    QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.back().isEmpty())
        parts.removeLast();
    lines.reserve(static_cast<std::size_t>(parts.size()));
    for (const QString& part : parts)
        lines.push_back(ToStdString(part));
    return lines;
}

// An empty list adds nothing, not even the separating line end.
void ResultsViewer::AppendLines(const std::vector<std::string>& lines) {
    if (lines.empty())
        return;
    QString added;
    const QString current = memoResults->toPlainText();
    // Example: after the user types "abc" with no line end, appending {"x"} adds "\nx\n", and the
    // text becomes "abc\nx\n".
    if (!current.isEmpty() && !current.endsWith(QLatin1Char('\n')))
        added += QLatin1Char('\n');
    for (const std::string& line : lines) {
        added += ToQString(line);
        added += QLatin1Char('\n');
    }
    // Inserts at the document's end through a cursor of its own, wherever the user's caret is.
    QTextCursor cursor(memoResults->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(added);
    // As in a text control that takes added lines at its caret: the caret ends after them.
    memoResults->moveCursor(QTextCursor::End);
    memoResults->ensureCursorVisible();
}

// The plain text separates lines with '\n', and each becomes "\r\n" in the saved form.
std::string ResultsViewer::Text() const {
    QString text = memoResults->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ToStdString(text);
}

// A cancelled dialog changes nothing. The chosen name is remembered before the write, so it is
// proposed next time even if the write fails.
void ResultsViewer::cmdSaveOutputClick() {
    RunCommand(platform_, [this] {
        const auto chosen = platform_.ChooseSaveFile(saveFileName_, "*.txt");
        if (!chosen)
            return;
        saveFileName_ = *chosen;
        WriteFileReplacing(*chosen, Text());
    });
}

// Clears the whole text, the user's own edits included, without asking.
void ResultsViewer::cmdClearResultsClick() {
    memoResults->clear();
}

// Hides instead of closing, since closeEvent refuses to close; the text stays for the next time
// the viewer is shown.
void ResultsViewer::cmdReturnClick() {
    hide();
    if (worksheet_ != nullptr)
        worksheet_->show();
}

// The program quits only when the user confirms.
void ResultsViewer::cmdExitClick() {
    if (AskConfirmation(platform_, "Exit from program?"))
        platform_.Quit();
}

void ResultsViewer::mnuPrintClick() {
    // The whole text, as the control shows it, goes to the default printer.
    RunCommand(platform_, [this] { PrintOnDefaultPrinter(memoResults->toPlainText()); });
}

void ResultsViewer::mnuPrintSelectionClick() {
    const QTextCursor cursor = memoResults->textCursor();
    // With nothing selected, only a warning appears and no printer is opened.
    if (!cursor.hasSelection()) {
        ShowWarning(platform_, "You have not selected any text.");
        return;
    }
    QString selected = cursor.selectedText();
    // selectedText marks line breaks with Unicode paragraph or line separator characters; both
    // become '\n' so the printed text has ordinary line ends.
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
    RunCommand(platform_, [this, &selected] { PrintOnDefaultPrinter(selected); });
}

// The first plot creates the plot window, and later plots replace the one it holds. This method
// never shows the window; "Show plot" does that.
void ResultsViewer::SetPlot(PlotData plot) {
#ifdef TALVANE_HAS_PLOT
    if (!plotWindow_)
        plotWindow_ = std::make_unique<PlotWindow>(platform_);
    plotWindow_->SetPlot(std::move(plot));
    mnuShowPlot->setEnabled(true);
#else
    (void)plot;
#endif
}

// Before the first plot there is no window, so this does nothing; the menu item is disabled then
// anyway.
void ResultsViewer::mnuShowPlotClick() {
#ifdef TALVANE_HAS_PLOT
    if (!plotWindow_)
        return;
    plotWindow_->show();
    platform_.BringToFront(*plotWindow_);
#endif
}

// With no default printer, the user gets an error box. Otherwise the text is printed in the text
// control's font at PrintPointSize, with one line end added at its end.
void ResultsViewer::PrintOnDefaultPrinter(const QString& text) {
    std::unique_ptr<QPagedPaintDevice> printer = platform_.OpenDefaultPrinter();
    if (!printer) {
        ShowErrorBox(platform_, std::string(NoDefaultPrinterMessage));
        return;
    }
    QFont font = memoResults->font();
    font.setPointSizeF(PrintPointSize);
    PrintText(*printer, font, text + QLatin1Char('\n'));
}

}  // namespace talvane
