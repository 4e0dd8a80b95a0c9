#pragma once
#include "vector2.h"

namespace ZK {

class VisitorArchive;
class XmlIArchive;
class XmlOArchive;

// A range between two values from which random values are drawn. Used with
// Vector2: one fraction serves both components, so the draws lie on the
// segment from mMinVal to mMaxVal.
template <class T>
class ValueRange
{
public:
    ValueRange() = default;
    ValueRange(const T& minVal, const T& maxVal)
        : mMinVal(minVal)
        , mMaxVal(maxVal)
    {
    }
    ValueRange(const ValueRange&) = default;
    ValueRange& operator=(const ValueRange&) = default;
    virtual ~ValueRange() = default;

    virtual void serialize(VisitorArchive& ar);
    virtual void serialize(XmlIArchive& ar);
    virtual void serialize(XmlOArchive& ar);

    // mMinVal + (mMaxVal - mMinVal) * u, with u = rand() / 32767 (one draw).
    T getRandom() const;

    T mMinVal{};
    T mMaxVal{};

private:
    template <class A>
    void members(A& ar);
};

extern template class ValueRange<Vector2>;

} // namespace ZK
