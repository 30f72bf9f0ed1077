/*
 * Reads a PDF back through the poppler command-line tools, each run by RunTool as a child process
 * whose standard output becomes the laid-out text, the font list, the placed words or the page
 * count. Any tool that fails, hangs or crashes becomes a std::runtime_error carrying its error
 * output.
 */
#include "support/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace talvane::testing {
namespace {

std::string RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A run longer than 30 seconds, a crash and a non-zero exit code all throw.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error(program.toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    }
    return process.readAllStandardOutput().toStdString();
}

QString PathArgument(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

std::string PdfText(const std::filesystem::path& pdf) {
    // The output file "-" makes pdftotext write to standard output, which RunTool returns.
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), PathArgument(pdf), QStringLiteral("-")});
}

std::string PdfFonts(const std::filesystem::path& pdf) {
    return RunTool(QStringLiteral("pdffonts"), {PathArgument(pdf)});
}

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
    const QString html = QString::fromStdString(
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), PathArgument(pdf), QStringLiteral("-")}));
    // The attributes must appear in this order with single blanks; captures 1 to 4 are the
    // coordinates and 5 the word as written in the HTML. A word element in any other form is
    // skipped without error.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        words.push_back({match.captured(5).toStdString(), match.captured(1).toDouble(),
                         match.captured(2).toDouble(), match.captured(3).toDouble(),
                         match.captured(4).toDouble()});
    }
    return words;
}

int PdfPageCount(const std::filesystem::path& pdf) {
    const QString info =
        QString::fromStdString(RunTool(QStringLiteral("pdfinfo"), {PathArgument(pdf)}));
    // MultilineOption lets ^ and $ match at each line, so a line "Pages:    12" anywhere in the
    // report gives 12.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace talvane::testing
