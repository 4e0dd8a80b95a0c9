#pragma once
#include "color.h"
#include "function.h"
#include "vector2.h"

#include <string>
#include <vector>

namespace ZK {
class LuaScript;
}

namespace AE {

class DataStream;

// The key-frame animation of one scene node: named tracks bound to the node's
// members, one sorted list of key frames (integer frames, 24 a second by
// default) and, per track, one key per frame. update() advances the time,
// finds the keys around it and writes the blended value of every track into
// its bound variables.
class SceneNodeAnimation
{
public:
    // One key of a track of T.
    template <class T>
    struct KeyFrame
    {
        T value{};
        T tangent{};
        float coeff = 0.5f;
        int frame = 0;
        bool bezier = false;
    };

    // One named track.
    class IContainer
    {
    public:
        explicit IContainer(const std::string& name) : mName(name) {}
        virtual ~IContainer();
        IContainer(const IContainer&) = delete;
        IContainer& operator=(const IContainer&) = delete;

        // Reads the track's value under its name from the open Lua table and
        // appends a key at `frame` (no sort). A value missing at the first
        // call disables the track for good; missing later is fatal.
        virtual void loadKeyFrame(ZK::LuaScript& table, int frame) = 0;
        // Writes the blend of keys keyA and keyB at fraction t into the targets.
        virtual void apply(int keyA, int keyB, float t) = 0;
        // Appends a key at `frame` holding the last key's value (zero without
        // keys); sorts unless noSort.
        virtual void addKeyFrame(int frame, bool noSort) = 0;
        virtual void clear() = 0;
        virtual void removeKeyFrame(unsigned index) = 0;
        // Same name, flags and keys; no targets, no callbacks.
        virtual IContainer* clone() const = 0;
        virtual bool moveKeyFrame(int from, int to) = 0;
        virtual void sortKeyFrames() = 0;
        virtual void save(DataStream& stream) const = 0;
        virtual void load(DataStream& stream) = 0;

        virtual size_t getKeyCount() const = 0;

        const std::string& getName() const { return mName; }
        // Takes ownership; run after every apply in update().
        void addCallback(ZK::IFunction* callback) { mCallbacks.push_back(callback); }
        void runCallbacks();
        void setSmooth(bool smooth) { mSmooth = smooth; }
        bool isSmooth() const { return mSmooth; }
        void setInterpolate(bool interpolate) { mInterpolate = interpolate; }
        bool& interpolateFlag() { return mInterpolate; }

    protected:
        // Copies name and flags (not callbacks) for clone().
        void copyBaseFrom(const IContainer& other);

        std::string mName;
        std::vector<ZK::IFunction*> mCallbacks;
        bool mSmooth = false;
        bool mInterpolate = true;
    };

    // A track of float, ZK::Vector2, ZK::Color, int or bool values.
    template <class T>
    class Container : public IContainer
    {
    public:
        explicit Container(const std::string& name) : IContainer(name) {}

        void loadKeyFrame(ZK::LuaScript& table, int frame) override;
        void apply(int keyA, int keyB, float t) override;
        void addKeyFrame(int frame, bool noSort) override;
        void clear() override { mKeys.clear(); }
        void removeKeyFrame(unsigned index) override;
        IContainer* clone() const override;
        bool moveKeyFrame(int from, int to) override;
        void sortKeyFrames() override;
        void save(DataStream& stream) const override;
        void load(DataStream& stream) override;
        size_t getKeyCount() const override { return mKeys.size(); }

        void addTarget(T* target) { mTargets.push_back(target); }
        void removeTarget(T* target);
        const std::vector<T*>& getTargets() const { return mTargets; }
        std::vector<KeyFrame<T>>& getKeys() { return mKeys; }
        const std::vector<KeyFrame<T>>& getKeys() const { return mKeys; }
        bool isEnabled() const { return mEnabled; }
        void setEnabled(bool enabled) { mEnabled = enabled; }

    private:
        std::vector<T*> mTargets;
        std::vector<KeyFrame<T>> mKeys;
        bool mEnabled = true;
        bool mFirstKey = true;
    };

    // With a lerp animation: a nested animation whose float track
    // "mLerpCoeff" eases the interpolation fraction.
    explicit SceneNodeAnimation(bool withLerpAnimation);
    SceneNodeAnimation(const SceneNodeAnimation& other);
    SceneNodeAnimation& operator=(const SceneNodeAnimation&) = delete;
    ~SceneNodeAnimation();
    SceneNodeAnimation* clone() const { return new SceneNodeAnimation(*this); }

    // Binds `target` to the track `name` of T, creating the track on first use.
    // A track of that name with another type is fatal ("Bad type specified").
    template <class T>
    void addParameter(const std::string& name, T* target, bool interpolate);
    // Removes every binding of `target` from the track `name`.
    template <class T>
    void removeParameter(const std::string& name, T* target);
    // The track's interpolation switch (fatal when no track has the name).
    bool& getInterpolateFlag(const std::string& name);

    // Key access by track name and key index; callers write through the
    // references. A bad index or name is fatal.
    template <class T>
    T& getValue(const std::string& name, unsigned index);
    template <class T = float>
    T& getTangent(const std::string& name, unsigned index);
    template <class T = float>
    float& getCoefficient(const std::string& name, unsigned index);
    template <class T = float>
    bool& getBezierFlag(const std::string& name, unsigned index);
    // The value of the current key (key 0 before the first key).
    template <class T>
    T& getCurrentValue(const std::string& name)
    {
        const int k = getCurrentKeyIndex();
        return getValue<T>(name, static_cast<unsigned>(k < 0 ? 0 : k));
    }

    // The track of that name, or null.
    IContainer* findContainer(const std::string& name) const;
    template <class T>
    Container<T>* findTypedContainer(const std::string& name) const
    {
        return dynamic_cast<Container<T>*>(findContainer(name));
    }
    const std::vector<IContainer*>& getContainers() const { return mContainers; }

    // Key frames.
    bool addKeyFrame(int frame, bool noSort = false);
    void removeKeyFrame(unsigned index);
    bool moveKeyFrame(int from, int to);
    int getKeyFramesCount() const { return static_cast<int>(mKeyFrames.size()); }
    const std::vector<int>& getKeyFrames() const { return mKeyFrames; }
    // The key serving `frame`: the key at or before it, else the first; -1
    // without keys.
    int getKeyIndexAtFrame(int frame) const;
    bool getKeyFrame(unsigned index, int* frame) const;
    bool findKeyFrame(int frame, int* index) const;
    // Sorts the key list (after adding keys with noSort).
    void sortKeyFrames();
    float getKeyDuration(unsigned index) const;
    float getLength() const;
    // The key at or before the time; -1 before the first key.
    int getCurrentKeyIndex() const;

    // Time.
    void update(float dt);
    void setTime(float seconds) { mTime = seconds > 0.0f ? seconds : 0.0f; }
    float getTime() const { return mTime; }
    void setFps(float fps);
    float getFps() const { return mFps; }
    float getFrameTime() const { return mFrameTime; }
    int getCurrentFrame() const { return mCurrentFrame; }
    bool isLooped() const { return !mKeyFrames.empty() && mLoop; }
    void setLoop(bool loop) { mLoop = loop; }
    bool getLoop() const { return mLoop; }
    void setRunning(bool running) { mRunning = running; }
    bool isRunning() const { return mRunning; }
    void setSmooth(bool smooth);
    bool isSmooth() const { return mSmooth; }
    void updateLength() { mLength = getLength(); }
    float getCachedLength() const { return mLength; }
    SceneNodeAnimation* getLerpAnimation() const { return mLerpAnimation; }
    float getLerpCoeff() const { return mLerpCoeff; }

    void save(DataStream& stream) const;
    void load(DataStream& stream);

private:
    // A new track of T appended to the list.
    template <class T>
    Container<T>* createContainer(const std::string& name);
    // The track of T, or a fatal error.
    template <class T>
    Container<T>* requireContainer(const std::string& name) const;
    void bindLerpAnimation();
    float getInterpolationFactor(int k, bool before);

    std::vector<IContainer*> mContainers;
    std::vector<int> mKeyFrames;
    bool mLoop = false;
    bool mRunning = true;
    float mFps = 24.0f;
    bool mSmooth = false;
    float mTime = 0.0f;
    int mCurrentFrame = 0;
    float mLength = 0.0f;
    float mFrameTime = 1.0f / 24.0f;
    SceneNodeAnimation* mLerpAnimation = nullptr;
    float mLerpCoeff = 1.0f;
    // A nested (lerp) animation never holds one of its own.
    bool mNested = false;
};

} // namespace AE
