/*
 * Reads one input's text through ReadNumber. When the text is empty or refused, it attaches the
 * warning naming the label's caption. ReadNumber's overflow_error passes through to the caller.
 */
#include "validation/numeric_field.h"

#include <string>

#include "validation/number_reader.h"

namespace talvane {

FieldReading ReadNumericField(std::string_view text, std::string_view label) {
    FieldReading field;
    // An empty text never reaches the reader, and its refusal's entry is "".
    if (text.empty()) {
        field.refusal = Refusal{"", "INPUT ERROR\r\r(  " + std::string(label) + "  " + ")" +
                                        "\r\r" + "Data have not been entered in this field."};
        return field;
    }
    const NumberReading reading = ReadNumber(text);
    // The value is copied even for a refused text, where it holds whatever the reader left, often
    // 0.
    field.value = reading.value;
    if (!reading.accepted) {
        field.refusal = Refusal{std::string(text), "INPUT ERROR\r(  " + std::string(label) + "  " +
                                                       std::string(text) + "  )" + "\r\r" +
                                                       "Enter numeric data only."};
    }
    return field;
}

}  // namespace talvane
