/*
 * Saves a variable's value on construction and restores it on destruction.
 */
#include "support/scoped_env.h"

#include <cstdlib>

namespace ZKTest {

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name)
{
    // Copied before the change, since setenv may invalidate what getenv returned.
    if (const char* old = std::getenv(name))
        mOld = old;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (mOld)
        setenv(mName.c_str(), mOld->c_str(), 1);
    else
        unsetenv(mName.c_str());
}

} // namespace ZKTest
