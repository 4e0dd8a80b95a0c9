/*
 * Creates objects by class name through registered creators, which the factory owns and deletes.
 */
#include "object_factory.h"

namespace ZK {

ObjectFactory::~ObjectFactory()
{
    for (auto& entry : mCreators)
        delete entry.second;
    mCreators.clear();
}

void* ObjectFactory::create(const std::string& className)
{
    auto found = mCreators.find(className);
    if (found == mCreators.end())
        return nullptr;
    // The result is untyped, so the caller must know which type the name stands for.
    return found->second->create();
}

ObjectCreatorInterface* ObjectFactory::findByTypeName(const std::string& typeName) const
{
    // The map is keyed by class name, so a type name needs a linear scan; the first match wins.
    for (const auto& entry : mCreators) {
        if (entry.second->getTypeName() == typeName)
            return entry.second;
    }
    return nullptr;
}

std::string ObjectFactory::getClassName(const std::string& typeName) const
{
    for (const auto& entry : mCreators) {
        if (entry.second->getTypeName() == typeName)
            return entry.first;
    }
    return std::string();
}

} // namespace ZK
