#include "validation/key_entry.h"

#include "validation/platform.h"

namespace talvane {

char FilterNumericKey(char key) {
    switch (key) {
        case '\b':
        case '\t':
        case '\r':
        case '-':
        case '.':
            return key;
        default:
            if (key >= '0' && key <= '9')
                return key;
    }
    CurrentPlatform().Beep();
    ShowWarning("INPUT ERROR\r\rEnter numeric data only.");
    return '\0';
}

std::string LimitFieldLength(std::string_view text) {
    if (text.empty())
        return {};
    CurrentPlatform().Beep();
    ShowWarning("Maximum length of input is 6 characters.");
    return std::string(text.substr(0, 6));
}

}  // namespace talvane
