/*
 * Builds the locale, installs it on the calling thread, checks it with a trial print, and undoes
 * both steps on destruction.
 */
#include "support/decimal_comma_locale.h"

#include <cstdio>
#include <cstring>

namespace ZKTest {

DecimalCommaLocale::DecimalCommaLocale()
    : mLocale(newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr)))
{
    if (mLocale == static_cast<locale_t>(nullptr))
        return;
    mPrevious = uselocale(mLocale);
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
    mAvailable = std::strcmp(probe, "0,5") == 0;
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    if (mLocale == static_cast<locale_t>(nullptr))
        return;
    // The thread must leave the locale before it is freed.
    uselocale(mPrevious);
    freelocale(mLocale);
}

} // namespace ZKTest
