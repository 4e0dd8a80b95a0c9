#pragma once
#include "alloc_operators.h"
#include "function.h"
#include "singleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZK {

// A named command: owns one callback bound to the command's owner. bind()
// makes a new binder (owned by the caller) carrying the command's arguments.
class ILexBinder
{
public:
    explicit ILexBinder(IFunction* function) : mFunction(function) {}
    virtual ~ILexBinder() { delete mFunction; }
    ILexBinder(const ILexBinder&) = delete;
    ILexBinder& operator=(const ILexBinder&) = delete;

    virtual void call() = 0;
    virtual ILexBinder* bind(const std::vector<std::string>& arguments) = 0;

protected:
    IFunction* mFunction;
};

// A command without argument over a member function of T.
template <class T>
class LexBinder : public ILexBinder
{
public:
    LexBinder(T* owner, typename Function<T>::Method method) : ILexBinder(ZK_NEW Function<T>(owner, method)) {}
    // Takes ownership of the function.
    explicit LexBinder(Function<T>* function) : ILexBinder(function) {}

    void call() override { mFunction->call(); }
    // The arguments are ignored.
    ILexBinder* bind(const std::vector<std::string>&) override
    {
        return ZK_NEW LexBinder<T>(ZK_NEW Function<T>(*static_cast<Function<T>*>(mFunction)));
    }
};

// A command with one string argument over a member function of T. The
// argument is empty until bind() stores the first of the command's arguments.
template <class T>
class LexBinder1 : public ILexBinder
{
public:
    LexBinder1(T* owner, typename Function1<T>::Method method) : ILexBinder(ZK_NEW Function1<T>(owner, method)) {}
    LexBinder1(T* owner, typename Function1<T>::MethodByValue method)
        : ILexBinder(ZK_NEW Function1<T>(owner, method))
    {
    }
    // Takes ownership of the function.
    explicit LexBinder1(Function1<T>* function) : ILexBinder(function) {}

    void call() override { mFunction->call(); }
    ILexBinder* bind(const std::vector<std::string>& arguments) override
    {
        Function1<T>* copy = ZK_NEW Function1<T>(*static_cast<Function1<T>*>(mFunction));
        copy->setArgument(arguments.empty() ? std::string() : arguments.front());
        return ZK_NEW LexBinder1<T>(copy);
    }

    const std::string& getArgument() const { return static_cast<Function1<T>*>(mFunction)->getArgument(); }
    T* getOwner() const { return static_cast<Function1<T>*>(mFunction)->getObject(); }
};

// The callable a command binding hands to a widget: owns a bound binder and
// calls it when run. Made for a command name, it looks the name up again on
// every run: while the registration it was bound from holds, it calls its
// binder; a name registered anew since is bound again from the new binder;
// a name no longer registered runs nothing. So a widget never calls into an
// owner that has gone, whatever the order in which widgets and owners go.
class LexBindedFunction : public Function<LexBindedFunction>
{
public:
    // Takes ownership of the binder, which is called as it is.
    explicit LexBindedFunction(ILexBinder* binder)
        : Function<LexBindedFunction>(this, &LexBindedFunction::execute), mBinder(binder)
    {
    }
    // The command `name` with its arguments, bound from the registration
    // `registration` to `binder` (owned).
    LexBindedFunction(const std::string& name, const std::vector<std::string>& arguments,
                      std::uint64_t registration, ILexBinder* binder)
        : Function<LexBindedFunction>(this, &LexBindedFunction::execute), mBinder(binder), mName(name),
          mArguments(arguments), mRegistration(registration)
    {
    }
    ~LexBindedFunction() override { delete mBinder; }
    LexBindedFunction(const LexBindedFunction&) = delete;
    LexBindedFunction& operator=(const LexBindedFunction&) = delete;

    void execute();
    ILexBinder* getBinder() const { return mBinder; }

private:
    ILexBinder* mBinder;
    std::string mName; // empty: a fixed binder, not looked up
    std::vector<std::string> mArguments;
    std::uint64_t mRegistration = 0;
};

// The registry of named commands. Owns its binders; the first registration of
// a name wins. Every registration gets a number never given out again, so a
// name registered anew is told apart from the registration it replaces. Used
// on the main thread.
class LexBindedFunctionManager : public Singleton<LexBindedFunctionManager>
{
public:
    LexBindedFunctionManager() = default;
    ~LexBindedFunctionManager() override;

    // Stores the binder under a new name and returns the registration's
    // number; for a name already registered the given binder is deleted, the
    // registered one kept and 0 returned.
    std::uint64_t registerFunction(const std::string& name, ILexBinder* binder);
    void unregisterFunction(const std::string& name);
    ILexBinder* findFunction(const std::string& name) const;
    // The number of the name's registration; 0 when it is not registered.
    std::uint64_t getRegistration(const std::string& name) const;

    // Splits a command string "name:arg1,arg2": the name is the text before
    // the first colon (the whole string without one); the arguments are the
    // non-empty pieces between commas, each with every space removed.
    static void parseCommand(const std::string& command, std::string& name, std::vector<std::string>& arguments);
    // A new binder (owned by the caller) for a command string: the registered
    // command of its name bound to its arguments. Null for a name shorter than
    // two characters or one that is not registered.
    ILexBinder* bindCommand(const std::string& command) const;
    // The same as a function for a widget event (owned by the caller), which
    // looks its command up again whenever it runs. Null where bindCommand is.
    LexBindedFunction* bindFunction(const std::string& command) const;

private:
    struct Entry
    {
        ILexBinder* binder;
        std::uint64_t registration;
    };
    std::map<std::string, Entry> mFunctions;
};

// The commands of one owner, kept by the owner as a member: registers them
// and, when it goes (or on clear), unregisters those of its registrations the
// registry still holds, so none outlives its owner and the name is free for
// the next owner. A name another owner holds stays with that owner.
class LexCommandHolder
{
public:
    LexCommandHolder() = default;
    ~LexCommandHolder() { clear(); }
    LexCommandHolder(const LexCommandHolder&) = delete;
    LexCommandHolder& operator=(const LexCommandHolder&) = delete;

    // Registers the binder (takes ownership) under the name. False, with the
    // binder deleted, when there is no registry or the name is taken.
    bool add(const std::string& name, ILexBinder* binder);
    void clear();

private:
    std::vector<std::pair<std::string, std::uint64_t>> mRegistrations;
};

} // namespace ZK
