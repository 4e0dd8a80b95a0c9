#include "modes/data_holder.h"

#include "alloc_operators.h"

std::string TDataContainer<int>::toString() const
{
    return std::to_string(mValue);
}

IDataContainer* TDataContainer<int>::clone() const
{
    return ZK_NEW TDataContainer<int>(mValue);
}

DataHolder::DataHolder(int value) : mValue(ZK_NEW TDataContainer<int>(value)), mFlag(1)
{
}

// A copy clones the value: sharing the container would delete it twice.
DataHolder::DataHolder(const DataHolder& other)
    : mValue(other.mValue ? other.mValue->clone() : nullptr), mFlag(other.mFlag)
{
}

DataHolder& DataHolder::operator=(const DataHolder& other)
{
    // Assigning a holder to itself keeps its value rather than deleting it first.
    if (this == &other)
        return *this;
    mValue.reset(other.mValue ? other.mValue->clone() : nullptr);
    mFlag = other.mFlag;
    return *this;
}

DataHolder::~DataHolder() = default;

int DataHolder::getInt() const
{
    // An empty holder (a map entry never assigned) reads as 0 instead of crashing.
    return mValue ? mValue->getInt() : 0;
}
