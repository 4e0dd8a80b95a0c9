#pragma once
#include "alloc_operators.h"
#include "color.h"
#include "function.h"
#include "rect.h"
#include "report_assert.h"
#include "vector2.h"

#include <string>
#include <vector>

namespace ZK {

class LuaScript;
class XmlDataReader;

// A small timeline: frames with durations in seconds and named parameters
// (tracks) holding one value per frame. An update advances the time, picks
// the current frame, interpolates every parameter towards the next frame,
// writes the value into the variables bound to it and runs its callbacks.
class Animation
{
public:
    // One named parameter, whatever its value type.
    class IContainer
    {
    public:
        explicit IContainer(const std::string& name) : name(name) {}
        // Deletes the callbacks.
        virtual ~IContainer();
        IContainer(const IContainer&) = delete;
        IContainer& operator=(const IContainer&) = delete;

        // Read this parameter's value for one frame: the element or key named
        // after the parameter in the open frame.
        virtual void loadFromXml(XmlDataReader& reader) = 0;
        virtual void loadFromTable(LuaScript& script) = 0;
        // Computes the value between frames `frame` and `next` at t in [0, 1]
        // and writes it into every target.
        virtual void apply(int frame, unsigned next, float t) = 0;
        // A value for a new frame: a negative index appends a copy of the last
        // value (the zero value when there is none); otherwise a copy of the
        // value at the index is inserted before it.
        virtual void addKey(int index) = 0;
        virtual void clear() = 0;
        virtual void removeKey(unsigned index) = 0;
        // Room for `count` values without moving them again.
        virtual void reserve(size_t count) = 0;
        // A copy of the name, flags and values, without targets or callbacks.
        virtual IContainer* clone() const = 0;

        void setInterpolate(bool on) { interpolate = on; }
        void runCallbacks();

        std::string name;
        std::vector<IFunction*> callbacks; // owned
        bool smooth = false;
        bool interpolate = true;
    };

    // The parameter of one value type: float, Vector2, Rect or Color.
    template <class T>
    class Container : public IContainer
    {
    public:
        explicit Container(const std::string& name) : IContainer(name) {}

        void loadFromXml(XmlDataReader& reader) override;
        void loadFromTable(LuaScript& script) override;
        void apply(int frame, unsigned next, float t) override;
        void addKey(int index) override;
        void clear() override { values.clear(); }
        void reserve(size_t count) override { values.reserve(count); }
        void removeKey(unsigned index) override
        {
            if (index < values.size())
                values.erase(values.begin() + index);
        }
        IContainer* clone() const override;

        std::vector<T*> targets; // not owned
        std::vector<T> values;
        bool enabled = true;
        bool firstFrame = true;

    private:
        // One frame's value read; a parameter missing from its first frame is
        // switched off for good, one missing from a later frame is fatal.
        void takeFrameValue(bool found, const T& value);
        T compute(int frame, unsigned next, float t) const;
    };

    Animation() = default;
    // Clones every parameter (values and flags, no targets or callbacks): the
    // copy drives nothing until its parameters are bound again.
    Animation(const Animation& other);
    Animation& operator=(const Animation&) = delete;
    ~Animation();

    // Binds `target` to the parameter `name`, creating the parameter when it
    // does not exist. An existing parameter of another type is fatal.
    template <class T>
    void addParameter(const std::string& name, T* target, bool interpolate);

    // The value of the parameter for one frame.
    template <class T>
    T& getKeyValue(const std::string& name, int frame);
    template <class T>
    T& getValue(const std::string& name, int frame)
    {
        return getKeyValue<T>(name, frame);
    }
    // The same for a parameter already found (a bad frame is fatal as above).
    template <class T>
    static T& getKeyValue(Container<T>& parameter, int frame);

    // The first parameter of that name takes ownership of the callback; with
    // no such parameter the callback is deleted.
    void addCallback(const std::string& name, IFunction* callback);

    // Reads the "Animation" table of the global table `table` (or of the
    // global space for an empty name) in a Lua data file.
    bool load(const std::string& scriptId, const std::string& table, const std::string& package);
    // Reads "Animation" from the open table; frames are appended.
    bool readTable(LuaScript& script);
    // The same form in an XML reader whose current element holds "Animation".
    bool readXml(XmlDataReader& reader);

    void update(float seconds);
    void setTime(float time) { mTime = time > 0.0f ? time : 0.0f; }
    float getTime() const { return mTime; }
    float getLength() const { return mLength; }
    // A negative index, or one at or past the frame count, appends.
    void insertFrame(float duration, int index);
    // Room for `count` frames in the frame list and every parameter.
    void reserveFrames(size_t count);
    void clearFrames();
    void setSmooth(bool on);
    void setLoop(bool on) { mLoop = on; }
    bool isLooped() const { return mLoop; }
    void setSpeedCoef(float coef) { mSpeedCoef = coef; }
    float getSpeedCoef() const { return mSpeedCoef; }
    void play() { mPlaying = true; }
    void pause() { mPlaying = false; }
    void stop() { pause(); }
    bool isFinished() const { return !mLoop && mTime >= mLength; }
    bool isPlaying() const { return mPlaying && mTime < mLength; }

    int getFramesCount() const { return static_cast<int>(mDurations.size()); }
    int getCurrentFrame() const;
    float getFrameStart(int frame) const;
    float getFrameDuration(int frame) const;

    const std::vector<IContainer*>& getParameters() const { return mParameters; }
    IContainer* findParameter(const std::string& name) const;

private:
    std::vector<IContainer*> mParameters;
    std::vector<float> mDurations;
    std::vector<float> mLoopCoeffs;
    float mTime = 0.0f;
    float mLength = 0.0f;
    bool mLoop = false;
    bool mPlaying = true;
    float mSpeedCoef = 1.0f;
    bool mSmooth = false;
};

template <class T>
void Animation::addParameter(const std::string& name, T* target, bool interpolate)
{
    if (IContainer* existing = findParameter(name)) {
        existing->setInterpolate(interpolate);
        auto* typed = dynamic_cast<Container<T>*>(existing);
        if (typed == nullptr)
            ZK_FATAL("Bad type specified");
        typed->targets.push_back(target);
        return;
    }
    auto* created = ZK_NEW Container<T>(name);
    mParameters.push_back(created);
    created->setInterpolate(interpolate);
    created->targets.push_back(target);
    created->smooth = mSmooth;
}

template <class T>
T& Animation::getKeyValue(const std::string& name, int frame)
{
    IContainer* found = findParameter(name);
    if (found == nullptr)
        ZK_FATAL("Failed to find parameter with specified name");
    auto* typed = dynamic_cast<Container<T>*>(found);
    if (typed == nullptr)
        ZK_FATAL("Bad type specified");
    return getKeyValue(*typed, frame);
}

template <class T>
T& Animation::getKeyValue(Container<T>& parameter, int frame)
{
    if (frame < 0 || static_cast<size_t>(frame) >= parameter.values.size())
        ZK_FATAL("Bad frameid specified");
    return parameter.values[static_cast<size_t>(frame)];
}

} // namespace ZK
