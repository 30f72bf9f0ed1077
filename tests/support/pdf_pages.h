#pragma once
// The text of a printed PDF as pages of lines, trailing blanks and blank lines dropped.

#include <sstream>
#include <string>
#include <vector>

#include "support/pdf_text.h"

namespace talvane::testing {

inline std::vector<std::vector<std::string>> PdfPages(const std::filesystem::path& pdf) {
    std::vector<std::vector<std::string>> pages(1);
    std::istringstream text(PdfText(pdf));
    std::string line;
    while (std::getline(text, line)) {
        std::size_t feed;
        while ((feed = line.find('\f')) != std::string::npos) {
            // A form feed ends a page; what follows it starts the next one.
            const std::string before = line.substr(0, feed);
            if (before.find_first_not_of(' ') != std::string::npos)
                pages.back().push_back(before);
            pages.emplace_back();
            line.erase(0, feed + 1);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty())
            pages.back().push_back(line);
    }
    if (pages.size() > 1 && pages.back().empty())
        pages.pop_back();
    return pages;
}

inline std::vector<std::string> AllLines(const std::vector<std::vector<std::string>>& pages) {
    std::vector<std::string> lines;
    for (const auto& page : pages)
        lines.insert(lines.end(), page.begin(), page.end());
    return lines;
}

}  // namespace talvane::testing
