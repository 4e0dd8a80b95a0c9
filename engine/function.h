#pragma once
#include <string>

namespace ZK {

// An owned callback object. run() is what a job's thread calls; it runs call().
class IFunction
{
public:
    virtual ~IFunction() = default;
    virtual void call() = 0;
    virtual void run() { call(); }
};

// Binds an object and one of its member functions without arguments; without
// both, call() runs the plain fallback function when one is set.
template <class T>
class Function : public IFunction
{
public:
    using Method = void (T::*)();
    using Plain = void (*)();

    Function(T* object, Method method) : mObject(object), mMethod(method) {}
    explicit Function(Plain plain) : mPlain(plain) {}
    Function(const Function&) = default;
    Function& operator=(const Function&) = default;

    void call() override
    {
        if (mObject != nullptr && mMethod != nullptr)
            (mObject->*mMethod)();
        else if (mPlain != nullptr)
            mPlain();
    }

    T* getObject() const { return mObject; }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
    Plain mPlain = nullptr;
};

// Binds an object, one of its member functions with one argument and the
// stored argument that call() passes. Copies keep object, member and argument.
template <class T, class A = std::string>
class Function1 : public IFunction
{
public:
    using Method = void (T::*)(const A&);
    using MethodByValue = void (T::*)(A);

    Function1(T* object, Method method, const A& argument = A())
        : mObject(object), mMethod(method), mArgument(argument)
    {
    }
    Function1(T* object, MethodByValue method, const A& argument = A())
        : mObject(object), mMethodByValue(method), mArgument(argument)
    {
    }
    Function1(const Function1&) = default;
    Function1& operator=(const Function1&) = default;

    void call() override
    {
        if (mObject == nullptr)
            return;
        if (mMethod != nullptr)
            (mObject->*mMethod)(mArgument);
        else if (mMethodByValue != nullptr)
            (mObject->*mMethodByValue)(mArgument);
    }

    const A& getArgument() const { return mArgument; }
    void setArgument(const A& argument) { mArgument = argument; }
    T* getObject() const { return mObject; }

private:
    T* mObject = nullptr;
    Method mMethod = nullptr;
    MethodByValue mMethodByValue = nullptr;
    A mArgument;
};

} // namespace ZK
