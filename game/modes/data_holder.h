#pragma once
#include <memory>
#include <string>

// A typed value of a parameter map (the marketing reports' parameters, a
// chip's named numbers). The base answers every getter with its empty value.
class IDataContainer
{
public:
    virtual ~IDataContainer() = default;
    virtual int getInt() const { return 0; }
    virtual float getFloat() const { return 0.0f; }
    virtual bool getBool() const { return false; }
    virtual std::string toString() const { return std::string(); }
    // A new copy, owned by the caller.
    virtual IDataContainer* clone() const = 0;
};

template <class T>
class TDataContainer;

// An integer value: as a float, as "not zero", and in decimal.
template <>
class TDataContainer<int> : public IDataContainer
{
public:
    explicit TDataContainer(int value) : mValue(value) {}

    int getInt() const override { return mValue; }
    float getFloat() const override { return static_cast<float>(mValue); }
    bool getBool() const override { return mValue != 0; }
    std::string toString() const override;
    IDataContainer* clone() const override;

private:
    int mValue;
};

// The value type of string-keyed maps: owns one container, or none (the
// holder a map lookup creates). Copies own copies of the value, so no two
// holders ever own the same container.
class DataHolder
{
public:
    DataHolder() = default;
    explicit DataHolder(int value);
    DataHolder(const DataHolder& other);
    DataHolder(DataHolder&& other) noexcept = default;
    DataHolder& operator=(const DataHolder& other);
    DataHolder& operator=(DataHolder&& other) noexcept = default;
    ~DataHolder();

    // The held value's integer; 0 for an empty holder.
    int getInt() const;

    bool isEmpty() const { return mValue == nullptr; }
    // The held container (still the holder's), or null.
    const IDataContainer* getValue() const { return mValue.get(); }
    // 1 for a holder made from a value; copied with the value.
    int getFlag() const { return mFlag; }

private:
    std::unique_ptr<IDataContainer> mValue;
    int mFlag = 0;
};
