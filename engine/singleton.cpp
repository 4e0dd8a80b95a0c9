/*
 * Reports singleton lifetimes to an optional hook and turns access to a missing singleton into a
 * fatal error that names its type.
 */
#include "singleton.h"
#include "string_utils.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace ZK {

namespace {
std::atomic<SingletonLifetimeHook> gLifetimeHook{nullptr};
} // namespace

void setSingletonLifetimeHook(SingletonLifetimeHook hook)
{
    gLifetimeHook.store(hook);
}

void notifySingletonLifetime(const std::type_info& type, bool created)
{
    // Loaded once, so a hook removed by another thread between the test and the call cannot leave
    // a null call.
    if (SingletonLifetimeHook hook = gLifetimeHook.load())
        hook(type, created);
}

std::string readableTypeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free. If it fails, the raw type name is
    // used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return std::string("class ") + (status == 0 && demangled ? demangled.get() : type.name());
}

void singletonNotInitialized(const std::type_info& type)
{
    // The text and line are those the singleton header has always reported.
    reportAssert("ZK", formatString("Singleton not initialized: %s", readableTypeName(type).c_str()), "singleton.h", 40);
    breakpointTrap();
}

} // namespace ZK
