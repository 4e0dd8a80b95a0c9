#include "timed_value_interval.h"

#include "alloc_operators.h"
#include "report_assert.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <algorithm>
#include <cstdint>

namespace ZK {

namespace {

// The colour whose four channels are x * 255, truncated, modulo 256.
Color channelWeight(float x)
{
    return Color(x);
}

// a weighted by wa plus b weighted by wb: plain arithmetic for floats; for
// colours the channel product ((a * b) >> 8) with the weights as colours and
// the wrapping sum.
float blend(float a, float wa, float b, float wb)
{
    return a * wa + b * wb;
}

Color blend(const Color& a, float wa, const Color& b, float wb)
{
    return a * channelWeight(wa) + b * channelWeight(wb);
}

float defaultUpperBound(float)
{
    return 100.0f;
}

Color defaultUpperBound(const Color&)
{
    return Color(static_cast<unsigned char>(100));
}

// The constant value of line i of count lines between lower and upper.
float lineValue(float lower, float upper, int count, int i)
{
    const float range = upper - lower;
    const float step = range / static_cast<float>(count);
    return lower + (range / 2.0f - static_cast<float>(i) * step);
}

Color lineValue(const Color& lower, const Color& upper, int count, int i)
{
    const Color range = upper - lower;
    const Color step = range / Color(static_cast<unsigned char>(count));
    const Color half = range / Color(static_cast<unsigned char>(2));
    return lower + (half - step * Color(static_cast<unsigned char>(i)));
}

} // namespace

template <class T>
template <class A>
void TimedValueInterval<T>::members(A& ar)
{
    ar & nvp("mValues", &mValues) & nvp("mLinesCount", &mLinesCount) & nvp("mMinValue", &mMinValue) &
        nvp("mMaxValue", &mMaxValue) & nvp("mSingleLine", &mSingleLine);
}

template <class T>
void TimedValueInterval<T>::timevalue::serialize(VisitorArchive& ar)
{
    ar & nvp("time", &time) & nvp("value", &value);
}

template <class T>
void TimedValueInterval<T>::timevalue::serialize(XmlIArchive& ar)
{
    ar & nvp("time", &time) & nvp("value", &value);
}

template <class T>
void TimedValueInterval<T>::timevalue::serialize(XmlOArchive& ar)
{
    ar & nvp("time", &time) & nvp("value", &value);
}

template <class T>
TimedValueInterval<T>::TimedValueInterval()
    : mMaxValue(defaultUpperBound(T{}))
{
}

template <class T>
TimedValueInterval<T>::TimedValueInterval(int count, const T& lower, const T& upper)
    : mLinesCount(count)
    , mMinValue(lower)
    , mMaxValue(upper)
{
    rebuildLines();
}

template <class T>
TimedValueInterval<T>::TimedValueInterval(const TimedValueInterval& other)
{
    *this = other;
}

template <class T>
TimedValueInterval<T>& TimedValueInterval<T>::operator=(const TimedValueInterval& other)
{
    if (this == &other)
        return *this;
    mLinesCount = other.mLinesCount;
    mMinValue = other.mMinValue;
    mMaxValue = other.mMaxValue;
    mSingleLine = other.mSingleLine;
    mCacheDirty = true;
    clear();
    // The copy holds exactly the source's lines: also lines beyond
    // mLinesCount that a file may hold, and no padding for a count above the
    // lines held (a line that is not there reads like an empty one), so a
    // damaged count costs nothing.
    mValues.resize(other.mValues.size());
    for (size_t k = 0; k < other.mValues.size(); ++k) {
        mValues[k].reserve(other.mValues[k].size());
        for (const timevalue* key : other.mValues[k]) {
            if (key != nullptr)
                mValues[k].push_back(ZK_NEW timevalue(key->time, key->value));
        }
    }
    return *this;
}

template <class T>
TimedValueInterval<T>::~TimedValueInterval()
{
    clear();
}

template <class T>
int TimedValueInterval<T>::getLinesCount() const
{
    return mSingleLine ? std::min(1, mLinesCount) : mLinesCount;
}

template <class T>
T TimedValueInterval<T>::getValue(int t)
{
    // Every line reads the samples of line 0, so the mean over the lines is
    // line 0's value. It is taken as that value: summing the lines would wrap
    // a colour past 255, and a damaged count could ask for billions of terms.
    if (getLinesCount() <= 0)
        return T{};
    return getLineValue(0, t);
}

template <class T>
T TimedValueInterval<T>::getLineValue(int line, int t)
{
    if (mLinesCount <= 0)
        return T{};
    if (mCacheDirty) {
        for (int k = 0; k < kCacheSize; ++k)
            mCache[k] = computeLineValue(line, 4 * k);
        mCacheDirty = false;
    }
    const int lo = std::clamp(t >> 2, 0, kCacheSize - 1);
    const int hi = std::clamp(lo + 1, 0, kCacheSize - 1);
    const float f = lo == hi ? 1.0f : static_cast<float>((t - 4 * lo) * 0.25);
    return blend(mCache[lo], 1.0f - f, mCache[hi], f);
}

template <class T>
T TimedValueInterval<T>::computeLineValue(int line, int t) const
{
    if (mLinesCount > 0 && line >= mLinesCount)
        ZK_FATAL("");
    // A line the curve does not hold reads like an empty one.
    if (line < 0 || static_cast<size_t>(line) >= mValues.size())
        return T{};
    const Line& keys = mValues[static_cast<size_t>(line)];
    if (keys.empty())
        return T{};
    if (keys.size() == 1)
        return keys.front()->value;

    const timevalue* first = keys.front();
    for (const timevalue* key : keys) {
        if (key->time < first->time)
            first = key;
    }
    // The latest key at or before t (the later one on ties), else the first.
    const timevalue* lo = first;
    for (const timevalue* key : keys) {
        if (key->time <= t && key->time >= lo->time)
            lo = key;
    }
    // The earliest key after t (the earlier one on ties), else lo.
    const timevalue* hi = nullptr;
    for (const timevalue* key : keys) {
        if (key->time > t && (hi == nullptr || key->time < hi->time))
            hi = key;
    }
    if (hi == nullptr)
        hi = lo;

    const int64_t span = static_cast<int64_t>(hi->time) - lo->time;
    if (span == 0)
        return lo->value;
    const float f = static_cast<float>(static_cast<int64_t>(hi->time) - t) / static_cast<float>(span);
    return blend(lo->value, f, hi->value, 1.0f - f);
}

template <class T>
void TimedValueInterval<T>::addValue(int line, int time, const T& value)
{
    if (line != 0)
        ZK_FATAL("[TimedValueInterval] Only one line supported");
    while (mValues.size() < static_cast<size_t>(line) + 1)
        mValues.emplace_back();
    mValues[static_cast<size_t>(line)].push_back(ZK_NEW timevalue(time, value));
}

template <class T>
void TimedValueInterval<T>::rebuildLines()
{
    clear();
    if (mLinesCount > 0)
        mValues.resize(static_cast<size_t>(mLinesCount));
    for (int i = 0; i < mLinesCount; ++i) {
        const T v = lineValue(mMinValue, mMaxValue, mLinesCount, i);
        addValue(i, 0, v);
        addValue(i, 100, v);
    }
}

template <class T>
void TimedValueInterval<T>::clear()
{
    for (Line& line : mValues) {
        for (timevalue* key : line)
            delete key;
    }
    mValues.clear();
}

template <class T>
void TimedValueInterval<T>::serialize(VisitorArchive& ar)
{
    members(ar);
}

template <class T>
void TimedValueInterval<T>::serialize(XmlIArchive& ar)
{
    // Reading starts from an empty curve whose samples are taken anew.
    if (!ar.isSaving()) {
        clear();
        mCacheDirty = true;
    }
    members(ar);
}

template <class T>
void TimedValueInterval<T>::serialize(XmlOArchive& ar)
{
    members(ar);
}

template class TimedValueInterval<float>;
template class TimedValueInterval<Color>;

} // namespace ZK
