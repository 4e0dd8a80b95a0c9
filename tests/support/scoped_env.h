#pragma once
#include <optional>
#include <string>

namespace ZKTest {

// Sets (or, with a null value, unsets) an environment variable while the
// object lives; the previous value (or its absence) comes back afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

} // namespace ZKTest
