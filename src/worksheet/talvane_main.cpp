// The desktop program: the worksheet as main window and the results viewer, both living until
// the event loop ends.

#include <QApplication>
#include <QLocale>

#include <iostream>
#include <string_view>

#include "files/data_folder.h"
#include "platform/qt_platform.h"
#include "results/results_viewer.h"
#include "validation/decimal_separator.h"
#include "validation/version_text.h"
#include "worksheet/worksheet_window.h"
#include "worksheet/locale_separator.h"

int main(int argc, char** argv) {
    // --version prints the version without opening a window (nor needing a display). Any other
    // argument is ignored; Qt is given the program's name only.
    if (argc > 1 && std::string_view(argv[1]) == "--version") {
        std::cout << talvane::VersionText("talvane");
        return 0;
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    // Only closing the worksheet, or "Exit", ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // Reports and messages print numbers with the user's decimal separator; the inputs and the
    // control data file keep the point.
    talvane::SetDecimalSeparator(talvane::DecimalSeparatorOf(QLocale::system()));

    talvane::QtPlatform platform;

    int result = 0;
    {
        talvane::WorksheetWindow worksheet(platform,
                                           talvane::ControlDataFolder(platform.ProgramFolder()));
        talvane::ResultsViewer resultsViewer(platform, &worksheet);
        worksheet.SetViewer(&resultsViewer);

        worksheet.show();
        result = QApplication::exec();
    }
    return result;
}
