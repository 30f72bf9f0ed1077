// The printer's text device, printing into a PDF file.

#include "platform/text_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <map>
#include <tuple>

#include "platform/fonts.h"
#include "support/pdf_pages.h"
#include "support/temp_dir.h"

namespace talvane::testing {
namespace {

using ::testing::ElementsAre;

class TextPrinterTest : public ::testing::Test {
  protected:
    // Prints `text` into an A4 portrait PDF with 15 mm margins in 8-point Courier New, then
    // returns the PDF's lines as read back.
    std::vector<std::string> Print(const QString& text) {
        {
            QPdfWriter writer(QString::fromStdString(pdf.string()));
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                             QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
            PrintText(writer, CourierNewPoints(8), text);
        }
        return AllLines(PdfPages(pdf));
    }

    TempDir dir;
    // Declared after `dir`, so it is built from the temporary folder's path.
    std::filesystem::path pdf = dir / "out.pdf";
};

TEST_F(TextPrinterTest, ATabAdvancesToTheNextMultipleOfEightColumns) {
    Print(QStringLiteral("ab\tc\n\tx\nabcdefgh\ty\n"));
    std::map<std::string, PdfWord> words;
    for (const PdfWord& word : PdfWords(pdf))
        words.emplace(word.text, word);
    // The map is keyed by text, so five entries means each word was found once.
    ASSERT_EQ(words.size(), 5u);
    const PdfWord& ab = words.at("ab");
    // "ab" is two monospaced characters, so half its width is one column: a width of 9.6 gives
    // 4.8.
    const double column = (ab.xMax - ab.xMin) / 2;
    // Word, its column, its line.
    const std::tuple<std::string, int, int> placed[] = {
        {"c", 8, 0}, {"x", 8, 1}, {"abcdefgh", 0, 2}, {"y", 16, 2}};
    // "c" after "ab" jumps from column 2 to 8; "y" after eight characters jumps from 8 to 16, a
    // full stop even when already on a multiple.
    for (const auto& [text, columnIndex, lineIndex] : placed) {
        const PdfWord& word = words.at(text);
        EXPECT_NEAR(word.xMin, ab.xMin + columnIndex * column, 0.05 * column) << text;
        // Each line is one "ab" box height below the last.
        EXPECT_NEAR(word.yMin, ab.yMin + lineIndex * (ab.yMax - ab.yMin), 0.1 * column) << text;
    }
}

TEST_F(TextPrinterTest, TheLastLineIsPrintedWithoutALineEnd) {
    EXPECT_THAT(Print(QStringLiteral("one\ntwo")), ElementsAre("one", "two"));
}

TEST_F(TextPrinterTest, EmptyLinesKeepTheirPlace) {
    // Read back line by line as laid out, blank lines included.
    Print(QStringLiteral("top\n\n\nbottom\n"));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("top\n\n\nbottom"), std::string::npos) << text;
}

TEST_F(TextPrinterTest, ADeviceThatCannotStartTheJobRaises) {
    // A folder cannot be opened as an output file, so starting the job fails.
    QPdfWriter writer(QString::fromStdString(dir.path().string()));  // a folder: not writable
    EXPECT_THROW(PrintText(writer, CourierNewPoints(8), QStringLiteral("text\n")),
                 std::runtime_error);
}

}  // namespace
}  // namespace talvane::testing
