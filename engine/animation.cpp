/*
 * Keyframe animation: each parameter holds one value per frame, and update turns the running time
 * into a frame, its follower and a fraction, from which the parameter computes a value and writes
 * it to its bound targets. Frames come from a Lua table, an XML node or insertFrame, and the
 * per-frame lists and the parameters' values have to grow together, since they share one index.
 * Parameters are bound before loading, because only those already present take values from the
 * frames read.
 */
#include "animation.h"

#include "lua_script_2.h"
#include "string_utils.h"
#include "xml_data_reader.h"

#include <lua.hpp>

#include <cmath>

namespace ZK {

namespace {

// Value reading per type, in the Lua and the XML forms.
bool readValue(LuaScript& s, const char* key, float* v) { return s.getFloat(key, v); }
bool readValue(LuaScript& s, const char* key, Vector2* v) { return s.getVector2(key, v); }
bool readValue(LuaScript& s, const char* key, Rect* v) { return s.getRect(key, v); }
bool readValue(LuaScript& s, const char* key, Color* v) { return s.getColor(key, v); }
bool readValue(XmlDataReader& r, const char* key, float* v) { return r.getFloat(key, v); }
bool readValue(XmlDataReader& r, const char* key, Vector2* v) { return r.getVector2(key, v); }
bool readValue(XmlDataReader& r, const char* key, Rect* v) { return r.getRect(key, v); }
bool readValue(XmlDataReader& r, const char* key, Color* v) { return r.getColor(key, v); }

// Float, vector and rectangle arithmetic.
template <class T>
T mix(const T& a, const T& b, float t)
{
    return a * (1.0f - t) + b * t;
}
template <class T>
T midpoint(const T& a, const T& b)
{
    return a + (b - a) * 0.5f;
}
// Quadratic curve from p0 to p2, pulled towards p1 without generally reaching it: at t = 0.5 the
// weights are 0.25, 0.5 and 0.25.
template <class T>
T bezier(const T& p0, const T& p1, const T& p2, float t)
{
    const float s = 1.0f - t;
    return p0 * (s * s) + p1 * (2.0f * s * t) + p2 * (t * t);
}

// Colours go through the channel operators, C(x) being the colour of x.
template <>
Color mix<Color>(const Color& a, const Color& b, float t)
{
    return a * Color(1.0f - t) + b * Color(t);
}
template <>
Color midpoint<Color>(const Color& a, const Color& b)
{
    return a + (b - a) * Color(0.5f);
}
template <>
Color bezier<Color>(const Color& p0, const Color& p1, const Color& p2, float t)
{
    const Color s(1.0f - t);
    const Color c(t);
    return ((p0 * s) * s + ((p1 * s) * Color(2.0f)) * c) + (p2 * c) * c;
}

} // namespace

// The container owns its callbacks, so a callback may be registered with one container only.
Animation::IContainer::~IContainer()
{
    for (IFunction* f : callbacks)
        delete f;
}

void Animation::IContainer::runCallbacks()
{
    for (IFunction* f : callbacks)
        f->call();
}

// The first frame decides whether the parameter is animated at all: if the value is missing there,
// the parameter is switched off quietly. Once the first frame had it, a later frame without it is
// fatal, as the values would no longer line up with the frames.
template <class T>
void Animation::Container<T>::takeFrameValue(bool found, const T& value)
{
    enabled = enabled && found;
    if (!enabled && !firstFrame)
        ZK_FATAL(formatString("Failed to load animation parameter %s", name.c_str()));
    if (enabled)
        values.push_back(value);
    firstFrame = false;
}

template <class T>
void Animation::Container<T>::loadFromTable(LuaScript& script)
{
    // A parameter switched off by the first frame must not reach takeFrameValue again, which would
    // treat it as a fatal gap.
    if (!enabled)
        return;
    T value{};
    const bool found = readValue(script, name.c_str(), &value);
    takeFrameValue(found, value);
}

template <class T>
void Animation::Container<T>::loadFromXml(XmlDataReader& reader)
{
    if (!enabled)
        return;
    T value{};
    const bool found = readValue(reader, name.c_str(), &value);
    takeFrameValue(found, value);
}

// The caller has to pass indices within values; apply checks this. Without interpolation the key
// holds for its whole frame.
template <class T>
T Animation::Container<T>::compute(int frame, unsigned next, float t) const
{
    const size_t f = static_cast<size_t>(frame);
    const size_t n = next;
    if (!interpolate)
        return values[f];
    const size_t count = values.size();
    // Smoothing needs three keys. On the last frame f equals n, and mixing a key with itself holds
    // it.
    if (!smooth || count < 3 || f == n)
        return mix(values[f], values[n], t);
    // The curve is controlled by the midpoint of the two keys and joins its neighbours halfway
    // between adjacent midpoints, so frames meet without a jump. For keys 0, 10, 0 the first frame
    // runs from 0 to 5 and the second from 5 to 0: the inner key 10 is rounded off, while the
    // first and last keys are met exactly.
    const T mfn = midpoint(values[f], values[n]);
    T p0 = values[0];
    if (f != 0) {
        const T mpf = midpoint(values[f - 1], values[f]);
        p0 = midpoint(mpf, mfn);
    }
    const T p2 = n < count - 1 ? midpoint(mfn, midpoint(values[n], values[n + 1])) : values[n];
    return bezier(p0, mfn, p2, t);
}

template <class T>
void Animation::Container<T>::apply(int frame, unsigned next, float t)
{
    if (!enabled || frame < 0)
        return;
    // A parameter bound after frames were read has fewer values than frames.
    if (static_cast<size_t>(frame) >= values.size() || next >= values.size())
        return;
    const T value = compute(frame, next, t);
    // Targets are written through plain pointers, so they have to outlive their binding.
    for (T* target : targets)
        *target = value;
}

// The new key repeats the one at the index, or the last one when appending, so it brings in no new
// value: inserting at 1 into 1, 5 gives 1, 5, 5. With no keys yet it starts from a default value.
template <class T>
void Animation::Container<T>::addKey(int index)
{
    if (values.empty())
        values.push_back(T{});
    else if (index < 0 || static_cast<size_t>(index) >= values.size())
        values.push_back(T(values.back()));
    else
        values.insert(values.begin() + index, T(values[static_cast<size_t>(index)]));
}

// Targets and callbacks are left out: the callbacks belong to the source and would be deleted
// twice, and the copy has to be bound to its own targets.
template <class T>
Animation::IContainer* Animation::Container<T>::clone() const
{
    auto* copy = ZK_NEW Container<T>(name);
    copy->smooth = smooth;
    copy->interpolate = interpolate;
    copy->enabled = enabled;
    copy->firstFrame = firstFrame;
    copy->values = values;
    return copy;
}

// The template bodies are in this source file, so each value type has to be instantiated here. A
// further type also needs its readValue overloads.
template class Animation::Container<float>;
template class Animation::Container<Vector2>;
template class Animation::Container<Rect>;
template class Animation::Container<Color>;

Animation::Animation(const Animation& other)
    : mDurations(other.mDurations)
    , mLoopCoeffs(other.mLoopCoeffs)
    , mTime(other.mTime)
    , mLength(other.mLength)
    , mLoop(other.mLoop)
    , mPlaying(other.mPlaying)
    , mSpeedCoef(other.mSpeedCoef)
    , mSmooth(other.mSmooth)
{
    mParameters.reserve(other.mParameters.size());
    for (const IContainer* p : other.mParameters)
        mParameters.push_back(p->clone());
}

Animation::~Animation()
{
    for (IContainer* p : mParameters)
        delete p;
}

Animation::IContainer* Animation::findParameter(const std::string& name) const
{
    for (IContainer* p : mParameters)
        if (p->name == name)
            return p;
    return nullptr;
}

// Takes ownership of the callback in either case; with no parameter of that name it is deleted at
// once, so the caller must not use it afterwards.
void Animation::addCallback(const std::string& name, IFunction* callback)
{
    if (IContainer* p = findParameter(name))
        p->callbacks.push_back(callback);
    else
        delete callback;
}

bool Animation::load(const std::string& scriptId, const std::string& table, const std::string& package)
{
    LuaScript script;
    if (!script.load(scriptId, package))
        return false;
    // With an empty table name the Animation table is looked up at the script's top level.
    if (table.empty())
        return readTable(script);
    if (!script.openTable(table.c_str()))
        return false;
    const bool result = readTable(script);
    script.closeTable();
    return result;
}

// Frames are appended to those already held, and frames read before a failure stay.
bool Animation::readTable(LuaScript& script)
{
    if (!script.openTable("Animation"))
        return false;
    bool loop = false;
    script.getBool("loop", &loop);
    mLoop = loop;
    float speed = 1.0f;
    // The default is set again so that nothing depends on what a failed read leaves in the
    // variable.
    if (!script.getFloat("speedCoef", &speed))
        speed = 1.0f;
    mSpeedCoef = speed;
    if (!script.openTable("Frames")) {
        script.closeTable();
        return false;
    }
    for (auto it = script.begin(); it != script.end(); ++it) {
        if (!script.openIteratedTable()) {
            // Leave the iteration: its key and value are on the stack.
            lua_pop(script.getState(), 2);
            script.closeTable();
            script.closeTable();
            return false;
        }
        float duration = 0.0f;
        if (!script.getFloat("duration", &duration))
            duration = 0.0f;
        mDurations.push_back(duration);
        mLength += duration;
        float loopCoeff = 1.0f;
        if (!script.getFloat("loopCoeff", &loopCoeff))
            loopCoeff = 1.0f;
        mLoopCoeffs.push_back(loopCoeff);
        for (IContainer* p : mParameters)
            p->loadFromTable(script);
        script.closeTable();
    }
    script.closeTable();
    script.closeTable();
    return true;
}

bool Animation::readXml(XmlDataReader& reader)
{
    if (!reader.openNode("Animation"))
        return false;
    int loop = 0;
    reader.getInt("loop", &loop);
    mLoop = loop != 0;
    float speed = 1.0f;
    if (!reader.getFloat("speedCoef", &speed))
        speed = 1.0f;
    mSpeedCoef = speed;
    if (!reader.openNode("Frames")) {
        reader.closeNode();
        return false;
    }
    // Values are read through the reader as it iterates; unlike the Lua form, no frame is opened
    // or closed.
    for (auto it = reader.begin(); it != reader.end(); ++it) {
        float duration = 0.0f;
        if (!reader.getFloat("duration", &duration))
            duration = 0.0f;
        mDurations.push_back(duration);
        mLength += duration;
        float loopCoeff = 1.0f;
        if (!reader.getFloat("loopCoeff", &loopCoeff))
            loopCoeff = 1.0f;
        mLoopCoeffs.push_back(loopCoeff);
        for (IContainer* p : mParameters)
            p->loadFromXml(reader);
    }
    reader.closeNode();
    reader.closeNode();
    return true;
}

// Frames are half-open intervals: with durations 1, 2, 1 a time of 1.0 is already frame 1. A frame
// of zero duration is never matched, a time outside all intervals gives the last frame, and no
// frames give -1.
int Animation::getCurrentFrame() const
{
    float start = 0.0f;
    const int count = getFramesCount();
    for (int i = 0; i < count; ++i) {
        const float end = start + mDurations[static_cast<size_t>(i)];
        if (mTime >= start && mTime < end)
            return i;
        start = end;
    }
    return count - 1;
}

// Sums in the same order as getCurrentFrame, so both get the same start for a frame.
float Animation::getFrameStart(int frame) const
{
    float start = 0.0f;
    for (int i = 0; i < frame && i < getFramesCount(); ++i)
        start += mDurations[static_cast<size_t>(i)];
    return start;
}

float Animation::getFrameDuration(int frame) const
{
    if (frame < 0 || frame >= getFramesCount())
        return 0.0f;
    return mDurations[static_cast<size_t>(frame)];
}

// A paused animation still applies its values and runs its callbacks; only the time stands still.
void Animation::update(float seconds)
{
    if (mDurations.empty())
        return;
    const float step = seconds * mSpeedCoef;
    if (mPlaying)
        mTime += step;
    // Whole lengths are taken off in one go, so a long step is fine: time 5 with length 2 becomes
    // 1. A time exactly at the length is kept and shows the end of the last frame.
    if (mLoop && mTime > mLength) {
        if (mLength > 0.0f)
            mTime -= std::trunc(mTime / mLength) * mLength;
        else
            mTime = 0.0f;
    }
    const int frame = getCurrentFrame();
    const int last = getFramesCount() - 1;
    const unsigned next = static_cast<unsigned>(frame + 1 < last ? frame + 1 : last);
    const float duration = mDurations[static_cast<size_t>(frame)];
    // A zero duration would divide by zero, so such a frame counts as finished. Without looping
    // the time runs on past the end, and the limit of 1 holds the final value.
    float t = 1.0f;
    if (duration > 0.0f) {
        t = (mTime - getFrameStart(frame)) / duration;
        if (t > 1.0f)
            t = 1.0f;
    }
    for (IContainer* p : mParameters) {
        // Callbacks run right after their own parameter is written; parameters later in the list
        // still have their previous values then.
        p->apply(frame, next, t);
        p->runCallbacks();
    }
}

void Animation::insertFrame(float duration, int index)
{
    if (index < 0 || index >= getFramesCount()) {
        mDurations.push_back(duration);
        mLoopCoeffs.push_back(1.0f);
        // An index out of range means appending; -1 makes addKey append as well.
        index = -1;
    } else {
        mDurations.insert(mDurations.begin() + index, duration);
        mLoopCoeffs.insert(mLoopCoeffs.begin() + index, 1.0f);
    }
    mLength += duration;
    for (IContainer* p : mParameters)
        p->addKey(index);
}

void Animation::reserveFrames(size_t count)
{
    mDurations.reserve(count);
    mLoopCoeffs.reserve(count);
    for (IContainer* p : mParameters)
        p->reserve(count);
}

void Animation::clearFrames()
{
    mDurations.clear();
    for (IContainer* p : mParameters)
        p->clear();
    // The length is a running sum of the durations, so it is reset with them.
    mLength = 0.0f;
}

void Animation::setSmooth(bool on)
{
    mSmooth = on;
    // compute reads the container's own flag, so the setting has to be passed on to each one.
    for (IContainer* p : mParameters)
        p->smooth = on;
}

} // namespace ZK
