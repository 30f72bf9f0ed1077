/*
 * Gives a locale's decimal point as one ASCII character, or a point when it is longer or
 * non-ASCII.
 */
#include "worksheet/locale_separator.h"

#include <QLocale>

namespace talvane {

char DecimalSeparatorOf(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point.size() != 1 || point.front().unicode() > 0x7F)
        return '.';
    return static_cast<char>(point.front().unicode());
}

}  // namespace talvane
