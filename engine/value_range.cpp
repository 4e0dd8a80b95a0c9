/*
 * Draws random values between two stored bounds and passes both bounds, under fixed names, to
 * whichever of three archive types visits them.
 */
#include "value_range.h"

#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

namespace ZK {

template <class T>
template <class A>
void ValueRange<T>::members(A& ar)
{
    ar & nvp("mMinVal", &mMinVal) & nvp("mMaxVal", &mMaxVal);
}

template <class T>
void ValueRange<T>::serialize(VisitorArchive& ar)
{
    members(ar);
}

template <class T>
void ValueRange<T>::serialize(XmlIArchive& ar)
{
    members(ar);
}

template <class T>
void ValueRange<T>::serialize(XmlOArchive& ar)
{
    members(ar);
}

template <class T>
T ValueRange<T>::getRandom() const
{
    const float u = static_cast<float>(static_cast<double>(ZK::rand()) / RANDOM_MAX);
    return mMinVal + (mMaxVal - mMinVal) * u;
}

// The templates are defined in this source, so a range of another type needs its own instantiation
// line here.
template class ValueRange<Vector2>;

} // namespace ZK
