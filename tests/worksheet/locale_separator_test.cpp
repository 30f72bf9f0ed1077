// The decimal separator taken from the user's regional settings.

#include <gtest/gtest.h>

#include <QLocale>

#include "worksheet/locale_separator.h"

namespace talvane::testing {
namespace {

struct LocaleCase {
    const char* locale;
    char separator;
};

const LocaleCase localeCases[] = {
    {"C", '.'},
    {"en_US", '.'},
    {"en_GB", '.'},
    {"de_DE", ','},
    {"fr_FR", ','},
    {"pt_BR", ','},
    // Not an ASCII character: the Arabic decimal separator.
    {"ar_EG", '.'},
};

class LocaleSeparatorTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleSeparatorTest, TakesTheLocalesDecimalPointWhenItIsOneAsciiCharacter) {
    const QLocale locale(QString::fromLatin1(GetParam().locale));
    EXPECT_EQ(DecimalSeparatorOf(locale), GetParam().separator)
        << locale.decimalPoint().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleSeparatorTest, ::testing::ValuesIn(localeCases),
                         [](const auto& info) { return std::string(info.param.locale); });

}  // namespace
}  // namespace talvane::testing
