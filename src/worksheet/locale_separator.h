#pragma once
// The decimal separator of the user's regional settings.

class QLocale;

namespace talvane {

// The first character of `locale`'s decimal point when that is one ASCII character, else a
// point.
char DecimalSeparatorOf(const QLocale& locale);

}  // namespace talvane
