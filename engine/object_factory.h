#pragma once
#include "alloc_operators.h"
#include "report_assert.h"
#include "singleton.h"

#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace ZK {

// Makes objects of one class for the factory. Objects cross this interface as
// untyped pointers to the complete object of the creator's class.
class ObjectCreatorInterface
{
public:
    virtual ~ObjectCreatorInterface() = default;
    // A new default-constructed object.
    virtual void* create() = 0;
    // A new copy-constructed object from an existing object of the creator's class.
    virtual void* clone(const void* object) = 0;
    // The run-time type name of the creator's class.
    virtual std::string getTypeName() = 0;
    // Throws the object as a pointer to the creator's class, so that a catch
    // clause can test whether it converts to a given base class.
    [[noreturn]] virtual void throwAsTyped(void* object) = 0;
    // Deletes an object that create() or clone() made.
    virtual void destroy(void* object) = 0;
};

template <class T>
class ObjectCreator : public ObjectCreatorInterface
{
public:
    void* create() override { return ZK_NEW T(); }
    void* clone(const void* object) override { return ZK_NEW T(*static_cast<const T*>(object)); }
    std::string getTypeName() override { return typeid(T).name(); }
    [[noreturn]] void throwAsTyped(void* object) override { throw static_cast<T*>(object); }
    void destroy(void* object) override { delete static_cast<T*>(object); }
};

// Maps registered class names to creators. Registrations happen during
// start-up; afterwards the map is only read, so the factory takes no lock.
class ObjectFactory : public Singleton<ObjectFactory>
{
public:
    ObjectFactory() = default;
    ~ObjectFactory() override;

    // Registers T under name; a name that is already taken keeps its first creator.
    template <class T>
    void registerCreator(const std::string& name)
    {
        ObjectCreatorInterface* creator = ZK_NEW ObjectCreator<T>();
        if (!mCreators.emplace(name, creator).second)
            delete creator;
    }

    bool hasCreator(const std::string& className) const { return mCreators.count(className) != 0; }

    // A new object of the class registered under className, as an untyped
    // pointer to the complete object; null when the name is not registered.
    void* create(const std::string& className);

    // A new object of the class registered under className seen as a Base;
    // null when the name is not registered or its class is not a Base.
    template <class Base>
    Base* create(const std::string& className)
    {
        auto found = mCreators.find(className);
        if (found == mCreators.end())
            return nullptr;
        ObjectCreatorInterface* creator = found->second;
        void* object = creator->create();
        Base* typed = asBase<Base>(creator, object);
        if (typed == nullptr)
            creator->destroy(object);
        return typed;
    }

    // A new object of the same run-time class as object, copied from it. An
    // object whose class is not registered is copied as the declared class T.
    template <class T>
    T* clone(const T* object)
    {
        if (object == nullptr)
            return nullptr;
        if constexpr (std::is_polymorphic_v<T>) {
            ObjectCreatorInterface* creator = findByTypeName(typeid(*object).name());
            if (creator != nullptr) {
                // Complete objects of one class share one layout, so the T part
                // of the copy lies at the same offset as in the original.
                const char* complete = static_cast<const char*>(dynamic_cast<const void*>(object));
                std::ptrdiff_t offset = reinterpret_cast<const char*>(object) - complete;
                char* copy = static_cast<char*>(creator->clone(complete));
                return reinterpret_cast<T*>(copy + offset);
            }
        }
        if constexpr (std::is_abstract_v<T>) {
            ZK_FATAL(std::string("ObjectFactory::clone(): no creator for ") + typeid(*object).name());
        } else {
            return ZK_NEW T(*object);
        }
    }

    // The registered name whose creator makes objects of the given run-time
    // type name (first in name order); empty when none does.
    std::string getClassName(const std::string& typeName) const;

private:
    template <class Base>
    static Base* asBase(ObjectCreatorInterface* creator, void* object)
    {
        try {
            creator->throwAsTyped(object);
        } catch (Base* typed) {
            return typed;
        } catch (...) {
        }
        return nullptr;
    }

    ObjectCreatorInterface* findByTypeName(const std::string& typeName) const;

    std::map<std::string, ObjectCreatorInterface*> mCreators;
};

} // namespace ZK
