#pragma once
#include "color.h"

#include <vector>

namespace ZK {

class VisitorArchive;
class XmlIArchive;
class XmlOArchive;

// A value over a percentage t (as a rule 0..100): a list of lines, each a
// list of keys (time, value) with linear blending between them. Only line 0
// is ever evaluated, through a cache of 25 samples of it (t = 0, 4, ..., 96).
// Lines beyond the first may come from a file; they are kept, copied and
// written back but never read. Instances: float and Color.
template <class T>
class TimedValueInterval
{
public:
    // One key of a line.
    class timevalue
    {
    public:
        timevalue() = default;
        timevalue(int t, const T& v)
            : time(t)
            , value(v)
        {
        }
        timevalue(const timevalue&) = default;
        timevalue& operator=(const timevalue&) = default;
        virtual ~timevalue() = default;

        virtual void serialize(VisitorArchive& ar);
        virtual void serialize(XmlIArchive& ar);
        virtual void serialize(XmlOArchive& ar);

        int time = 0;
        T value{};
    };

    using Line = std::vector<timevalue*>;
    static constexpr int kCacheSize = 25;

    // No lines; one line counted; bounds 0 and 100 (per channel for colours).
    TimedValueInterval();
    // count constant lines between lower and upper (see rebuildLines).
    TimedValueInterval(int count, const T& lower, const T& upper);
    TimedValueInterval(const TimedValueInterval& other);
    TimedValueInterval& operator=(const TimedValueInterval& other);
    ~TimedValueInterval();

    // The mean over getLinesCount() lines, which is line 0's value. A curve
    // without lines, or with a line count of 0 or less, gives 0 (transparent
    // black).
    T getValue(int t);
    // The value at t through the sample cache (which the first call fills
    // from the line it is asked for).
    T getLineValue(int line, int t);
    // The value at t computed from the keys of one line.
    T computeLineValue(int line, int t) const;
    // 1 at most when mSingleLine is set, else mLinesCount.
    int getLinesCount() const;
    // Appends a key to a line; only line 0 is allowed (fatal otherwise).
    void addValue(int line, int time, const T& value);
    // Replaces the keys with mLinesCount constant lines built from the bounds.
    void rebuildLines();
    // Deletes every key and every line.
    void clear();

    virtual void serialize(VisitorArchive& ar);
    virtual void serialize(XmlIArchive& ar);
    virtual void serialize(XmlOArchive& ar);

    std::vector<Line> mValues;
    int mLinesCount = 1;
    T mMinValue{};
    T mMaxValue{};
    bool mSingleLine = false;
    T mCache[kCacheSize]{};
    bool mCacheDirty = true;

private:
    template <class A>
    void members(A& ar);
};

extern template class TimedValueInterval<float>;
extern template class TimedValueInterval<Color>;

} // namespace ZK
