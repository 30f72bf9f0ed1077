/*
 * Holds one process-wide separator character, '.' until SetDecimalSeparator replaces it.
 */
#include "validation/decimal_separator.h"

namespace talvane {
namespace {

char separator = '.';

}  // namespace

char DecimalSeparator() {
    return separator;
}

void SetDecimalSeparator(char newSeparator) {
    separator = newSeparator;
}

}  // namespace talvane
