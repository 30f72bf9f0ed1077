/*
 * Two pure string functions with no shared state: the error box's text and the title derived from
 * an executable name.
 */
#include "validation/messages.h"

#include <cctype>

namespace talvane {

std::string ErrorBoxText(const std::string& message) {
    // The last byte is compared as unsigned. "File not found" ends in 'd' and gains a full stop,
    // while "Done." and "Failed!" ('!' sorts before '.') stay as they are.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

std::string ApplicationTitle(const std::string& executableName) {
    // Without a point, find gives npos and substr keeps the whole name.
    std::string name = executableName.substr(0, executableName.find('.'));
    for (std::size_t i = 1; i < name.size(); ++i) {
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    return name;
}

std::string ApplicationTitle() {
    return ApplicationTitle("Talvane");
}

}  // namespace talvane
