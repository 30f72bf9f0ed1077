#pragma once
// What a PDF file holds, as the poppler tools read it back.

#include <filesystem>
#include <string>
#include <vector>

namespace talvane::testing {

// The text of every page in reading order, laid out as on the page (pdftotext -layout); pages
// end with a form feed.
std::string PdfText(const std::filesystem::path& pdf);

// The list of fonts the file uses (pdffonts).
std::string PdfFonts(const std::filesystem::path& pdf);

// One word as placed on a page, in points from the page's top left corner.
struct PdfWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// Every word of every page in reading order (pdftotext -bbox).
std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf);

// The number of pages (the "Pages:" line of pdfinfo); 0 when it cannot be read.
int PdfPageCount(const std::filesystem::path& pdf);

}  // namespace talvane::testing
