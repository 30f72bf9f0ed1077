#include "validation/numeric_field.h"

#include <string>

#include "validation/number_reader.h"
#include "validation/platform.h"

namespace talvane {

bool InputError = false;

double ReadNumericField(std::string_view text, std::string_view label) {
    if (text.empty()) {
        InputError = true;
        ShowWarning("INPUT ERROR\r\r(  " + std::string(label) + "  " + ")" + "\r\r" +
                    "Data have not been entered in this field.");
        return 0;
    }
    InputError = false;
    const NumberReading reading = ReadNumber(text);
    if (!reading.accepted) {
        InputError = true;
        ShowWarning("INPUT ERROR\r(  " + std::string(label) + "  " + std::string(text) + "  )" +
                    "\r\r" + "Enter numeric data only.");
    }
    return reading.value;
}

}  // namespace talvane
