#pragma once
#include <locale.h>

namespace ZKTest {

// Puts a numeric locale with a decimal comma (de_DE.UTF-8) in force on the
// calling thread while the object lives. available() is false when the
// locale is not installed (tools/install-deps.sh generates it).
class DecimalCommaLocale
{
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // The locale is in force: printf writes 0.5 as "0,5".
    bool available() const { return mAvailable; }

private:
    locale_t mLocale;
    locale_t mPrevious = static_cast<locale_t>(nullptr);
    bool mAvailable = false;
};

} // namespace ZKTest
