#pragma once
#include "color.h"
#include "function.h"
#include "vector2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ZK {
class LuaScript;
}

namespace AE {

class DataStream;

// A list of plain values whose first N live inside the list itself: a track's
// few keys and its one target need no allocation of their own, and sit next
// to the rest of the track in memory. Past N the values move to the heap (the
// list is in place exactly while its capacity is N).
template <class E, unsigned N>
class InlineList
{
    static_assert(std::is_trivially_copyable_v<E>, "values are moved as bytes");
    static_assert(N > 0, "at least one value in place");

public:
    InlineList() = default;
    InlineList(const InlineList& other) { append(other.data(), other.size()); }
    InlineList& operator=(const InlineList& other)
    {
        if (this != &other) {
            mSize = 0;
            append(other.data(), other.size());
        }
        return *this;
    }
    ~InlineList()
    {
        if (!isInline())
            std::free(mStore.heap);
    }

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    E* data() { return isInline() ? reinterpret_cast<E*>(mStore.inPlace) : mStore.heap; }
    const E* data() const { return isInline() ? reinterpret_cast<const E*>(mStore.inPlace) : mStore.heap; }
    E* begin() { return data(); }
    E* end() { return data() + mSize; }
    const E* begin() const { return data(); }
    const E* end() const { return data() + mSize; }
    E& operator[](size_t i) { return data()[i]; }
    const E& operator[](size_t i) const { return data()[i]; }
    E& back() { return data()[mSize - 1]; }
    const E& back() const { return data()[mSize - 1]; }

    void clear() { mSize = 0; }
    void pop_back() { --mSize; }
    void push_back(const E& value)
    {
        // The value may live in this list: copy it before the storage moves.
        const E copy = value;
        if (mSize == mCapacity)
            grow(static_cast<size_t>(mSize) + 1);
        new (data() + mSize) E(copy);
        ++mSize;
    }
    void erase(size_t index)
    {
        E* values = data();
        std::memmove(static_cast<void*>(values + index), values + index + 1, (mSize - index - 1) * sizeof(E));
        --mSize;
    }
    void reserve(size_t count)
    {
        if (count > mCapacity)
            grow(count);
    }

private:
    bool isInline() const { return mCapacity == N; }
    void append(const E* values, size_t count)
    {
        reserve(static_cast<size_t>(mSize) + count);
        if (count > 0)
            std::memcpy(static_cast<void*>(data() + mSize), values, count * sizeof(E));
        mSize += static_cast<uint32_t>(count);
    }
    // Always past N, so a list that left its place never comes back to it.
    void grow(size_t needed)
    {
        size_t capacity = static_cast<size_t>(mCapacity) * 2;
        if (capacity < needed)
            capacity = needed;
        if (capacity > UINT32_MAX)
            throw std::bad_alloc();
        auto* moved = static_cast<E*>(std::malloc(capacity * sizeof(E)));
        if (moved == nullptr)
            throw std::bad_alloc();
        if (mSize > 0)
            std::memcpy(static_cast<void*>(moved), data(), mSize * sizeof(E));
        if (!isInline())
            std::free(mStore.heap);
        mStore.heap = moved;
        mCapacity = static_cast<uint32_t>(capacity);
    }

    uint32_t mSize = 0;
    uint32_t mCapacity = N;
    union Store
    {
        E* heap;
        alignas(E) unsigned char inPlace[N * sizeof(E)];
    } mStore;
};

// The key-frame animation of one scene node: named tracks bound to the node's
// members, one sorted list of key frames (integer frames, 24 a second by
// default) and, per track, one key per frame. update() advances the time,
// finds the keys around it and writes the blended value of every track into
// its bound variables.
//
// The tracks of one animation live side by side in memory blocks that the
// animation owns, each with its first few keys and its first target inside
// it, so one update walks the animation's memory in order.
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

    // The value type of a track, for dispatch without virtual calls.
    enum class ValueKind : uint8_t
    {
        Float,
        Vector2,
        Color,
        Int,
        Bool,
    };

    class TrackArena;

    // One named track. What an update reads (kind, flags, targets, the first
    // keys) comes first in a track, its name last.
    class IContainer
    {
    public:
        explicit IContainer(ValueKind kind) : mKind(kind) {}
        // Deletes the callbacks.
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
        // Same name, flags and keys; no targets, no callbacks. clone() makes a
        // standalone track; cloneIn() places the copy in an animation's block.
        virtual IContainer* clone() const = 0;
        virtual IContainer* cloneIn(TrackArena& arena) const = 0;
        virtual bool moveKeyFrame(int from, int to) = 0;
        virtual void sortKeyFrames() = 0;
        virtual void save(DataStream& stream) const = 0;
        virtual void load(DataStream& stream) = 0;

        virtual size_t getKeyCount() const = 0;
        virtual const std::string& getName() const = 0;

        ValueKind getKind() const { return mKind; }
        // Takes ownership; run after every apply in update().
        void addCallback(ZK::IFunction* callback);
        void runCallbacks();
        bool hasCallbacks() const { return mCallbacks != nullptr; }
        void setSmooth(bool smooth) { mSmooth = smooth; }
        bool isSmooth() const { return mSmooth; }
        void setInterpolate(bool interpolate) { mInterpolate = interpolate; }
        bool& interpolateFlag() { return mInterpolate; }
        bool isEnabled() const { return mEnabled; }
        void setEnabled(bool enabled) { mEnabled = enabled; }

    protected:
        // Copies the flags (not callbacks) for clone().
        void copyBaseFrom(const IContainer& other);

        const ValueKind mKind;
        bool mSmooth = false;
        bool mInterpolate = true;
        bool mEnabled = true;
        bool mFirstKey = true;
        // A short hash of the name: look-ups compare names only where it matches.
        uint16_t mNameHash = 0;
        // Made with the first callback (no scene node registers any).
        std::unique_ptr<std::vector<ZK::IFunction*>> mCallbacks;

        friend class SceneNodeAnimation;
    };

    // A track of float, ZK::Vector2, ZK::Color, int or bool values.
    template <class T>
    class Container : public IContainer
    {
    public:
        // Keys kept inside the track (the three of an out-and-back move);
        // more go to the heap.
        static constexpr unsigned kInlineKeys = 3;
        using KeyList = InlineList<KeyFrame<T>, kInlineKeys>;

        explicit Container(std::string_view name) : Container(name, SceneNodeAnimation::nameHash(name)) {}
        // With the hash of the name already known.
        Container(std::string_view name, uint16_t nameHash) : IContainer(kindOf()), mName(name)
        {
            mNameHash = nameHash;
        }

        void loadKeyFrame(ZK::LuaScript& table, int frame) override;
        void apply(int keyA, int keyB, float t) override { applyKeys(keyA, keyB, t); }
        void addKeyFrame(int frame, bool noSort) override;
        void clear() override { mKeys.clear(); }
        void removeKeyFrame(unsigned index) override;
        IContainer* clone() const override;
        IContainer* cloneIn(TrackArena& arena) const override;
        bool moveKeyFrame(int from, int to) override;
        void sortKeyFrames() override;
        void save(DataStream& stream) const override;
        void load(DataStream& stream) override;
        size_t getKeyCount() const override { return mKeys.size(); }
        const std::string& getName() const override { return mName; }

        // apply() and addKeyFrame() without the virtual call, for the
        // animation's own loops.
        void applyKeys(int keyA, int keyB, float t);
        void addKeyFrameDirect(int frame, bool noSort);
        void addTarget(T* target) { mTargets.push_back(target); }
        void removeTarget(T* target);
        const T* const* targetsBegin() const { return mTargets.begin(); }
        size_t getTargetCount() const { return mTargets.size(); }
        KeyList& getKeys() { return mKeys; }
        const KeyList& getKeys() const { return mKeys; }
        void reserveKeys(size_t count) { mKeys.reserve(count); }

        static constexpr ValueKind kindOf()
        {
            if constexpr (std::is_same_v<T, float>)
                return ValueKind::Float;
            else if constexpr (std::is_same_v<T, ZK::Vector2>)
                return ValueKind::Vector2;
            else if constexpr (std::is_same_v<T, ZK::Color>)
                return ValueKind::Color;
            else if constexpr (std::is_same_v<T, int>)
                return ValueKind::Int;
            else
                return ValueKind::Bool;
        }

    private:
        void copyFrom(const Container& other);

        InlineList<T*, 1> mTargets;
        KeyList mKeys;
        std::string mName;
    };

    // Memory blocks for an animation's tracks, freed with the animation (a
    // track is never taken out of its animation).
    class TrackArena
    {
    public:
        // The first block and the later ones may differ in size; a request
        // larger than a block gets a block of its own size.
        TrackArena(size_t firstBlockBytes, size_t laterBlockBytes)
            : mBlockBytes(firstBlockBytes), mLaterBlockBytes(laterBlockBytes)
        {
        }
        TrackArena(const TrackArena&) = delete;
        TrackArena& operator=(const TrackArena&) = delete;
        ~TrackArena();
        // Takes `bytes` at `block`, which the caller owns and frees after
        // the arena, as the first block; later ones are the arena's own.
        void useFirstBlock(unsigned char* block, size_t bytes)
        {
            mNext = block;
            mEnd = block + bytes;
            mBlockBytes = mLaterBlockBytes;
        }
        void* allocate(size_t bytes, size_t alignment);
        void* allocateTrack(size_t bytes) { return allocate(bytes, 16); }

    private:
        struct Block
        {
            Block* next;
        };
        Block* mBlocks = nullptr;
        unsigned char* mNext = nullptr;
        unsigned char* mEnd = nullptr;
        size_t mBlockBytes;
        size_t mLaterBlockBytes;
    };

    // The tracks in creation order: pointers kept in the animation's blocks,
    // with the short hashes of their names side by side for look-ups that
    // touch no track until the hash matches.
    class TrackList
    {
    public:
        size_t size() const { return mSize; }
        bool empty() const { return mSize == 0; }
        IContainer* const* begin() const { return mData; }
        IContainer* const* end() const { return mData + mSize; }
        IContainer* operator[](size_t i) const { return mData[i]; }
        uint16_t hashAt(size_t i) const { return mHashes[i]; }
        void reserve(size_t count, TrackArena& arena);
        void push_back(IContainer* track, TrackArena& arena)
        {
            if (mSize == mCapacity)
                reserve(mCapacity < 4 ? 4 : static_cast<size_t>(mCapacity) * 2, arena);
            mData[mSize] = track;
            mHashes[mSize] = track->mNameHash;
            ++mSize;
        }

    private:
        IContainer** mData = nullptr;
        uint16_t* mHashes = nullptr;
        uint32_t mSize = 0;
        uint32_t mCapacity = 0;
    };

    // With a lerp animation: a nested animation whose float track
    // "mLerpCoeff" eases the interpolation fraction.
    explicit SceneNodeAnimation(bool withLerpAnimation);
    SceneNodeAnimation(const SceneNodeAnimation& other);
    SceneNodeAnimation& operator=(const SceneNodeAnimation&) = delete;
    ~SceneNodeAnimation();
    // A node's animation (with a lerp animation), made in one heap block
    // with the first block of its tracks, so that the animation and its
    // tracks take one allocation and lie together; deleted with delete.
    // `extraTrackBytes` more in the first block hold the tracks a kind of
    // node adds to those every node binds (see trackBytes).
    static SceneNodeAnimation* create(size_t extraTrackBytes = 0);
    // The room a track of T takes in a block.
    template <class T>
    static constexpr size_t trackBytes()
    {
        return (sizeof(Container<T>) + 15) / 16 * 16;
    }
    // A copy made the same way as create() makes an animation.
    SceneNodeAnimation* clone() const;

    // Animations on the heap are blocks of the C library, so that delete
    // frees one made by create() or clone() with its tracks' first block.
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept { std::free(block); }
    static void operator delete(void*, void*) noexcept {}

    // Binds `target` to the track `name` of T, creating the track on first use,
    // and returns the track. A track of that name with another type is fatal
    // ("Bad type specified").
    template <class T>
    Container<T>* addParameter(std::string_view name, T* target, bool interpolate);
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
    // Key `index` of a track already found (a bad index is fatal, as above).
    template <class T>
    static KeyFrame<T>& keyOf(Container<T>* track, unsigned index);

    // The track of that name, or null.
    IContainer* findContainer(std::string_view name) const;
    static uint16_t nameHash(std::string_view name);
    template <class T>
    Container<T>* findTypedContainer(const std::string& name) const
    {
        return dynamic_cast<Container<T>*>(findContainer(name));
    }
    const TrackList& getContainers() const { return mContainers; }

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
    // Room for `count` keys in the key list and in every track.
    void reserveKeyFrames(size_t count);
    float getKeyDuration(unsigned index) const;
    float getLength() const;
    // The key at or before the time; -1 before the first key.
    int getCurrentKeyIndex() const;

    // Whether a track of any animation holds a callback (none is registered
    // by the scene nodes themselves).
    static bool anyTrackHasCallbacks();

    // Time.
    void update(float dt);
    // Whether update(0) would leave the time as it is and run no callback:
    // then an update of +0 or -0 right after it writes the same values
    // again whatever the loop flag, and the first of the two may be left out.
    bool zeroUpdateRepeats() const;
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
    // An animation whose tracks go into `tracksIn` (its own blocks when null,
    // the first of them `firstBlock` when that is given).
    SceneNodeAnimation(bool withLerpAnimation, TrackArena* tracksIn, unsigned char* firstBlock = nullptr,
                       size_t firstBlockBytes = 0);
    // A copy whose tracks go into `tracksIn`, as above.
    SceneNodeAnimation(const SceneNodeAnimation& other, TrackArena* tracksIn, unsigned char* firstBlock = nullptr,
                       size_t firstBlockBytes = 0);
    // A block for an animation followed by the first block of its tracks,
    // and the place of the latter in it.
    static unsigned char* allocateWithTrackBlock(size_t trackBytes, unsigned char** firstBlock);
    // A new track of T appended to the list.
    template <class T>
    Container<T>* createContainer(std::string_view name, uint16_t hash);
    IContainer* findContainer(std::string_view name, uint16_t hash) const;
    // The track of T, or a fatal error.
    template <class T>
    Container<T>* requireContainer(const std::string& name) const;
    void bindLerpAnimation();
    float getInterpolationFactor(int k, bool before);
    void applyTracks(int k, int next, float t);

    // Declared first: the tracks are destroyed before their blocks go.
    TrackArena mArena;
    // Where new tracks go: mArena, or for a nested animation made with its
    // owner, the owner's blocks.
    TrackArena* mTrackArena = &mArena;
    TrackList mContainers;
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
