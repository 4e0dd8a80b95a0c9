#pragma once
#include "report_assert.h"
#include "alloc_operators.h"

#include <string>
#include <typeinfo>

namespace ZK {

// "class ZK::TimerManager" for ZK::TimerManager: the readable type name used in
// the fatal text of a singleton that does not exist.
std::string readableTypeName(const std::type_info& type);

[[noreturn]] void singletonNotInitialized(const std::type_info& type);

// Tests follow the lifetimes of the services: while a hook is set it is called
// with T's type and true when a singleton is constructed, false when it is
// destroyed.
using SingletonLifetimeHook = void (*)(const std::type_info& type, bool created);
void setSingletonLifetimeHook(SingletonLifetimeHook hook);
void notifySingletonLifetime(const std::type_info& type, bool created);

// Base of every service: one static instance pointer per T, set by the
// constructor and cleared by the destructor.
template <class T>
class Singleton
{
public:
    Singleton()
    {
        sInstance = this;
        notifySingletonLifetime(typeid(T), true);
    }
    virtual ~Singleton()
    {
        if (sInstance == this)
            sInstance = nullptr;
        notifySingletonLifetime(typeid(T), false);
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* getInstance()
    {
        checkInstance();
        return static_cast<T*>(sInstance);
    }
    static void checkInstance()
    {
        if (sInstance == nullptr)
            singletonNotInitialized(typeid(T));
    }
    static bool hasInstance() { return sInstance != nullptr; }
    static void createInstance()
    {
        if (sInstance == nullptr)
            ZK_NEW T();
    }
    static void destroyInstance()
    {
        if (sInstance != nullptr) {
            delete static_cast<T*>(sInstance);
            sInstance = nullptr;
        }
    }

private:
    static inline Singleton<T>* sInstance = nullptr;
};

} // namespace ZK
