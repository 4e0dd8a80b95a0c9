/*
 * Keeps a node's named, typed tracks and writes their values for the current time into the fields
 * bound to them. mKeyFrames and the key lists of the tracks run in parallel: one index names the
 * same key in each, so key edits go through SceneNodeAnimation, which changes them together.
 * update moves the time, finds the current key, gets a blend factor from getInterpolationFactor,
 * which a nested one-track animation can scale, and applies it to the tracks. Tracks, track list
 * and nested animation lie in arena memory, so their destructors are called by hand and the memory
 * goes with its block.
 */
#include "animationeditor/scene_node_animation.h"

#include "animationeditor/color_bytes.h"
#include "animationeditor/vector_stream.h"
#include "lua_script_2.h"
#include "report_assert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace AE {

namespace {

// Frame rates and key distances no larger than this are treated as zero, so that nothing is
// divided by them.
constexpr float kEpsilon = 1.1920929e-7f;

// Blending of the value types that interpolate: scaling by a weight, sums and
// differences. Colours scale by the grey colour of the weight.
float scaled(float v, float w) { return v * w; }
ZK::Vector2 scaled(const ZK::Vector2& v, float w) { return v * w; }
// The grey colour of a weight, Color(w): its channel byte made once for the
// four channels.
ZK::Color grey(float w)
{
    return ZK::Color(colorChannelByte(w));
}
ZK::Color scaled(const ZK::Color& v, float w) { return v * grey(w); }

template <class T>
T linear(const T& a, const T& b, float t)
{
    return scaled(a, 1.0f - t) + scaled(b, t);
}

// The cubic blend; both handle weights use the coefficient of key A.
template <class T>
T cubic(const SceneNodeAnimation::KeyFrame<T>& a, const SceneNodeAnimation::KeyFrame<T>& b, float t)
{
    // The tangents are not used at full length throughout: w1 is 1 when t is 1 - coeff and w2 is 1
    // when t is coeff, and both fall off to either side. With coeff 0.25 and t = 0.25, w1 is 0.5
    // and w2 is 1.
    const float w1 = 1.0f - std::fabs((1.0f - a.coeff) - t);
    const float w2 = 1.0f - std::fabs(a.coeff - t);
    const T p0 = a.value;
    // A key without a handle puts its control point on its own value. The tangent of A is added
    // and that of B subtracted, so both point forward in time.
    const T p1 = a.bezier ? a.value + scaled(a.tangent, w1) : a.value;
    const T p2 = b.bezier ? b.value - scaled(b.tangent, w2) : b.value;
    const T p3 = b.value;
    const float u = 1.0f - t;
    // The four cubic Bernstein weights, which add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375
    // and 0.125.
    const float c0 = u * u * u;
    const float c1 = 3.0f * t * u * u;
    const float c2 = 3.0f * t * t * u;
    const float c3 = t * t * t;
    return scaled(p0, c0) + scaled(p1, c1) + scaled(p2, c2) + scaled(p3, c3);
}

// Thousandths of a fraction, truncated toward zero; a fraction outside
// [-1000, 1000] or not a number is held inside that range.
int64_t thousandths(float t)
{
    const double n = std::trunc(static_cast<double>(t) * 1000.0);
    // The negated comparison is also true for a NaN, which n != n then tells apart and turns into
    // 0. In range, 0.3337 gives 333.
    if (!(n >= -1.0e6))
        return n != n ? 0 : -1000000;
    if (n > 1.0e6)
        return 1000000;
    return static_cast<int64_t>(n);
}

template <class T>
using KeyList = typename SceneNodeAnimation::Container<T>::KeyList;

template <class T>
T blend(const KeyList<T>& keys, int keyA, int keyB, float t)
{
    const auto& a = keys[static_cast<size_t>(keyA)];
    const auto& b = keys[static_cast<size_t>(keyB)];
    // A handle on either key is enough for the cubic. The last key paired with itself stays
    // linear, so its tangent cannot pull the value away from the key.
    if ((!a.bezier && !b.bezier) || keys.size() < 2 || keyA == keyB)
        return linear(a.value, b.value, t);
    return cubic(a, b, t);
}

template <>
int blend<int>(const KeyList<int>& keys, int keyA, int keyB, float t)
{
    // Linear by thousandths, in 64 bits so large values do not overflow.
    const int64_t n = thousandths(t);
    const int64_t a = keys[static_cast<size_t>(keyA)].value;
    const int64_t b = keys[static_cast<size_t>(keyB)].value;
    // Between 10 and 20 at t = 0.25 the sum is 7500000 + 5000000, and dividing by 1000000 gives
    // 12, the fraction dropped. thousandths() holds n within a million, which keeps each product
    // below 2.2e18 and the sum inside 64 bits. Handles play no part for integers.
    return static_cast<int>(((1000 - n) * a * 1000 + n * b * 1000) / 1000000);
}

template <>
bool blend<bool>(const KeyList<bool>& keys, int keyA, int keyB, float t)
{
    const float a = keys[static_cast<size_t>(keyA)].value ? 1.0f : 0.0f;
    const float b = keys[static_cast<size_t>(keyB)].value ? 1.0f : 0.0f;
    // Any share of a true key gives true: from false to true the value turns at the first t above
    // 0, from true to false only when t reaches 1.
    return (1.0f - t) * a + t * b != 0.0f;
}

// Lua getters per value type.
bool readLua(ZK::LuaScript& table, const char* name, float* v) { return table.getFloat(name, v); }
bool readLua(ZK::LuaScript& table, const char* name, ZK::Vector2* v) { return table.getVector2(name, v); }
bool readLua(ZK::LuaScript& table, const char* name, ZK::Color* v) { return table.getColor(name, v); }
bool readLua(ZK::LuaScript& table, const char* name, int* v) { return table.getInt(name, v); }
bool readLua(ZK::LuaScript& table, const char* name, bool* v) { return table.getBool(name, v); }

// Key records in the stream: value, tangent, coeff, frame, bezier and padding
// to a multiple of four (20 bytes for 4-byte values, 28 for vectors, 16 for
// booleans, whose value and tangent take one byte each).
template <class T>
void writeKey(DataStream& s, const SceneNodeAnimation::KeyFrame<T>& key)
{
    // The frame goes out as 32 bits whatever the size of int. readKey mirrors this order.
    s << key.value << key.tangent << key.coeff << static_cast<int32_t>(key.frame) << key.bezier;
    const char pad[3] = {0, 0, 0};
    s.write(pad, 3);
}

template <>
void writeKey<bool>(DataStream& s, const SceneNodeAnimation::KeyFrame<bool>& key)
{
    const char pad[3] = {0, 0, 0};
    // The two one-byte values and two bytes of padding fill the first four bytes, so coeff starts
    // on a multiple of four.
    s << key.value << key.tangent;
    s.write(pad, 2);
    s << key.coeff << static_cast<int32_t>(key.frame) << key.bezier;
    s.write(pad, 3);
}

template <class T>
void readKey(DataStream& s, SceneNodeAnimation::KeyFrame<T>& key)
{
    char pad[3];
    int32_t frame = 0;
    s >> key.value >> key.tangent >> key.coeff >> frame >> key.bezier;
    // The padding is read and dropped so that the next record starts in the right place.
    s.read(pad, 3);
    key.frame = frame;
}

template <>
void readKey<bool>(DataStream& s, SceneNodeAnimation::KeyFrame<bool>& key)
{
    char pad[3];
    int32_t frame = 0;
    s >> key.value >> key.tangent;
    s.read(pad, 2);
    s >> key.coeff >> frame >> key.bezier;
    s.read(pad, 3);
    key.frame = frame;
}

// Frames are compared as unsigned, so negative ones come after the rest: -1, 0, 5 sorts as 0, 5,
// -1. The tracks and mKeyFrames both sort with this, which keeps their indices paired; changing it
// for one of them alone would break that.
bool frameBefore(int a, int b) { return static_cast<unsigned>(a) < static_cast<unsigned>(b); }

// Runs `f` on the track as its own type, chosen by its kind.
template <class F>
void withTrack(SceneNodeAnimation::IContainer* track, F&& f)
{
    using A = SceneNodeAnimation;
    // The static casts rely on getKind() naming the track's real type. A new value kind needs a
    // case here, or `f` is not run for its tracks.
    switch (track->getKind()) {
    case A::ValueKind::Float:
        f(*static_cast<A::Container<float>*>(track));
        break;
    case A::ValueKind::Vector2:
        f(*static_cast<A::Container<ZK::Vector2>*>(track));
        break;
    case A::ValueKind::Color:
        f(*static_cast<A::Container<ZK::Color>*>(track));
        break;
    case A::ValueKind::Int:
        f(*static_cast<A::Container<int>*>(track));
        break;
    case A::ValueKind::Bool:
        f(*static_cast<A::Container<bool>*>(track));
        break;
    }
}

// A stable sort by frame that needs no buffer: keys arrive nearly sorted (one
// new key at the end), so this is one short pass.
template <class Key>
void sortByFrame(Key* keys, size_t count)
{
    // Frames 0, 10, 20, 15: the last is below its neighbour, 20 moves one place right and 15 lands
    // at index 2.
    for (size_t i = 1; i < count; ++i) {
        if (!frameBefore(keys[i].frame, keys[i - 1].frame))
            continue;
        // Copied out, because the shifting below overwrites its place.
        const Key moving = keys[i];
        size_t j = i;
        while (j > 0 && frameBefore(moving.frame, keys[j - 1].frame)) {
            keys[j] = keys[j - 1];
            --j;
        }
        keys[j] = moving;
    }
}

// The room a track takes in a block (tracks start on 16 bytes).
constexpr size_t slotBytes(size_t bytes) { return (bytes + 15) / 16 * 16; }

// Room in the track list for the tracks of every kind of node.
constexpr size_t kTrackListRoom = 24;

// The first block holds the track list, the nested animation with its list
// and its one track, and the tracks every node binds (eleven float tracks,
// the pivot and the colour); the tracks a kind of node adds (nine at most)
// go into blocks of 1.5 KB.
constexpr size_t kTrackBlockBytes = 16 + slotBytes(kTrackListRoom * (sizeof(void*) + sizeof(uint16_t))) + 32 +
                                    slotBytes(sizeof(SceneNodeAnimation)) +
                                    12 * slotBytes(sizeof(SceneNodeAnimation::Container<float>)) +
                                    slotBytes(sizeof(SceneNodeAnimation::Container<ZK::Vector2>)) +
                                    slotBytes(sizeof(SceneNodeAnimation::Container<ZK::Color>));
// The size of a block after the first, unless a single request needs more.
constexpr size_t kLaterTrackBlockBytes = 1536;

} // namespace

// ---- TrackArena ----

SceneNodeAnimation::TrackArena::~TrackArena()
{
    while (mBlocks != nullptr) {
        // The link lies inside the block, so it is read before the block is freed.
        Block* next = mBlocks->next;
        std::free(mBlocks);
        mBlocks = next;
    }
}

void* SceneNodeAnimation::TrackArena::allocate(size_t bytes, size_t alignment)
{
    auto aligned = [alignment](unsigned char* p) {
        const uintptr_t v = reinterpret_cast<uintptr_t>(p);
        // Rounds the address up to the alignment, which must be a power of two: 35 with alignment
        // 16 gives 48.
        return reinterpret_cast<unsigned char*>((v + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1));
    };
    unsigned char* at = mNext != nullptr ? aligned(mNext) : nullptr;
    // When the request does not fit, a new block is started and the rest of the old one stays
    // unused.
    if (at == nullptr || at + bytes > mEnd) {
        // The header is rounded up so that the space after it suits a type of the strictest
        // standard alignment.
        const size_t header = (sizeof(Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        // The extra alignment bytes leave room for rounding the start. A large request makes its
        // own block larger: 2000 bytes with alignment 16 needs 2016 even when blocks are 1536.
        const size_t size = header + std::max(bytes + alignment, mBlockBytes);
        mBlockBytes = mLaterBlockBytes;
        auto* block = static_cast<Block*>(std::malloc(size));
        if (block == nullptr)
            throw std::bad_alloc();
        // Linked in so that the destructor finds it. Earlier blocks stay where they are, and
        // pointers into them remain valid.
        block->next = mBlocks;
        mBlocks = block;
        mNext = reinterpret_cast<unsigned char*>(block) + header;
        mEnd = reinterpret_cast<unsigned char*>(block) + size;
        at = aligned(mNext);
    }
    mNext = at + bytes;
    return at;
}

// ---- IContainer ----

namespace {
// The callbacks the tracks of every animation hold.
std::atomic<long> gTrackCallbacks{0};
} // namespace

// A track owns its callbacks. The global count goes down by as many as are deleted, so it matches
// the callbacks still held.
SceneNodeAnimation::IContainer::~IContainer()
{
    if (mCallbacks == nullptr)
        return;
    for (ZK::IFunction* callback : *mCallbacks)
        delete callback;
    gTrackCallbacks -= static_cast<long>(mCallbacks->size());
}

// Takes ownership of the callback. The list is made at the first one, so a track without callbacks
// holds just an empty pointer.
void SceneNodeAnimation::IContainer::addCallback(ZK::IFunction* callback)
{
    if (mCallbacks == nullptr)
        mCallbacks = std::make_unique<std::vector<ZK::IFunction*>>();
    mCallbacks->push_back(callback);
    ++gTrackCallbacks;
}

bool SceneNodeAnimation::anyTrackHasCallbacks()
{
    // One count lets zeroUpdateRepeats skip its walk over the tracks. Relaxed order is enough,
    // since no other memory is read on the strength of it.
    return gTrackCallbacks.load(std::memory_order_relaxed) != 0;
}

void SceneNodeAnimation::IContainer::runCallbacks()
{
    if (mCallbacks != nullptr)
        for (ZK::IFunction* callback : *mCallbacks)
            callback->call();
}

void SceneNodeAnimation::IContainer::copyBaseFrom(const IContainer& other)
{
    // Callbacks stay with the source: each track deletes its own, so sharing them would delete
    // them twice.
    mSmooth = other.mSmooth;
    mInterpolate = other.mInterpolate;
}

// ---- Container<T> ----


template <class T>
void SceneNodeAnimation::Container<T>::loadKeyFrame(ZK::LuaScript& table, int frame)
{
    // A track that the first table does not name is switched off here, and later tables then pass
    // it by.
    if (!mEnabled)
        return;
    T value{};
    const bool found = readLua(table, mName.c_str(), &value);
    mEnabled = mEnabled && found;
    // Absence is accepted for the first key only. A gap after that would leave this track with
    // fewer keys than the others and unpair the indices.
    if (!found && !mFirstKey) {
        ZK_FATAL("Failed to load animation parameter " + mName);
    }
    if (mEnabled) {
        // The key is appended without a sort, so the tables should come in frame order.
        KeyFrame<T> key;
        key.value = value;
        key.frame = frame;
        mKeys.push_back(key);
    }
    mFirstKey = false;
}

template <class T>
void SceneNodeAnimation::Container<T>::applyKeys(int keyA, int keyB, float t)
{
    if (!mEnabled)
        return;
    // Keys that do not pair with the animation's key list (a track made
    // after keys existed, or a damaged snapshot) are never read.
    if (keyA < 0 || keyB < 0 || static_cast<size_t>(keyA) >= mKeys.size() ||
        static_cast<size_t>(keyB) >= mKeys.size())
        return;
    // Without interpolation the value of key A holds until the next key: with 0 at A and 1 at B, t
    // = 0.9 still writes 0.
    const T v = mInterpolate ? blend<T>(mKeys, keyA, keyB, t) : mKeys[static_cast<size_t>(keyA)].value;
    for (T* target : mTargets)
        *target = v;
}

template <class T>
void SceneNodeAnimation::Container<T>::addKeyFrame(int frame, bool noSort)
{
    addKeyFrameDirect(frame, noSort);
}

template <class T>
void SceneNodeAnimation::Container<T>::addKeyFrameDirect(int frame, bool noSort)
{
    KeyFrame<T> key;
    // The new key starts with the value of the last key in the list, not of its neighbour in time:
    // with 1 at frame 0 and 5 at frame 30, a key added at 10 starts as 5. Tangent, coefficient and
    // handle flag keep their defaults.
    if (!mKeys.empty())
        key.value = mKeys.back().value;
    key.frame = frame;
    mKeys.push_back(key);
    // With noSort the key waits at the end of the list until a later sort.
    if (!noSort)
        Container<T>::sortKeyFrames();
}

template <class T>
void SceneNodeAnimation::Container<T>::removeKeyFrame(unsigned index)
{
    if (index < mKeys.size())
        mKeys.erase(index);
    sortKeyFrames();
}

template <class T>
void SceneNodeAnimation::Container<T>::copyFrom(const Container& other)
{
    // Targets are not copied, since they point at fields of the source's owner. Whoever copies a
    // track binds its own fields with addParameter.
    copyBaseFrom(other);
    mName = other.mName;
    mKeys = other.mKeys;
    mEnabled = other.mEnabled;
    mFirstKey = other.mFirstKey;
}

template <class T>
SceneNodeAnimation::IContainer* SceneNodeAnimation::Container<T>::clone() const
{
    // This copy lives on the heap and belongs to the caller, unlike the one from cloneIn.
    auto* copy = new Container<T>(mName, mNameHash);
    copy->copyFrom(*this);
    return copy;
}

template <class T>
SceneNodeAnimation::IContainer* SceneNodeAnimation::Container<T>::cloneIn(TrackArena& arena) const
{
    // The memory belongs to the arena, so this copy must end with a direct destructor call and
    // never with delete.
    auto* copy = new (arena.allocateTrack(sizeof(Container<T>))) Container<T>(mName, mNameHash);
    copy->copyFrom(*this);
    return copy;
}

template <class T>
bool SceneNodeAnimation::Container<T>::moveKeyFrame(int from, int to)
{
    for (KeyFrame<T>& key : mKeys) {
        if (key.frame == from) {
            key.frame = to;
            // The sort moves keys about under the loop, so the method returns right after it.
            sortKeyFrames();
            return true;
        }
    }
    return false;
}

template <class T>
void SceneNodeAnimation::Container<T>::sortKeyFrames()
{
    sortByFrame(mKeys.data(), mKeys.size());
}

template <class T>
void SceneNodeAnimation::Container<T>::removeTarget(T* target)
{
    for (size_t i = 0; i < mTargets.size();) {
        if (mTargets[i] == target) {
            // The last target fills the gap, and `i` stays put because that one is still to be
            // checked. This drops every entry equal to `target`, but the order of the others may
            // change.
            mTargets[i] = mTargets.back();
            mTargets.pop_back();
        } else {
            ++i;
        }
    }
}

template <class T>
void SceneNodeAnimation::Container<T>::save(DataStream& stream) const
{
    // Neither the name nor the targets are written, so load must run on a track of the same type
    // already bound to its fields.
    stream << static_cast<uint32_t>(mKeys.size());
    for (const KeyFrame<T>& key : mKeys)
        writeKey(stream, key);
    stream << mEnabled << mFirstKey;
}

template <class T>
void SceneNodeAnimation::Container<T>::load(DataStream& stream)
{
    mKeys.clear();
    uint32_t count = 0;
    stream >> count;
    // Keys are read one by one, so a count larger than the bytes fails the
    // stream instead of reserving memory.
    for (uint32_t i = 0; i < count && !stream.isFailed(); ++i) {
        KeyFrame<T> key;
        readKey(stream, key);
        // A key that was only partly read is not added.
        if (stream.isFailed())
            break;
        mKeys.push_back(key);
    }
    stream >> mEnabled >> mFirstKey;
}

// The member bodies are in this file, so these lines make them available elsewhere. Another value
// type needs a line here and below, a kind in withTrack and an overload of readLua.
template class SceneNodeAnimation::Container<float>;
template class SceneNodeAnimation::Container<ZK::Vector2>;
template class SceneNodeAnimation::Container<ZK::Color>;
template class SceneNodeAnimation::Container<int>;
template class SceneNodeAnimation::Container<bool>;

// ---- SceneNodeAnimation ----

void SceneNodeAnimation::TrackList::reserve(size_t count, TrackArena& arena)
{
    if (count <= mCapacity)
        return;
    // The capacity is kept in 32 bits.
    if (count > UINT32_MAX)
        throw std::bad_alloc();
    // The arena frees no single piece, so outgrown arrays stay in their block until the arena
    // goes. Reserving enough room at the start avoids that waste.
    auto** moved = static_cast<IContainer**>(arena.allocate(count * sizeof(IContainer*), alignof(IContainer*)));
    auto* hashes = static_cast<uint16_t*>(arena.allocate(count * sizeof(uint16_t), alignof(uint16_t)));
    // While the list is empty there may be no old arrays, and memcpy must not be given null even
    // for zero bytes.
    if (mSize > 0) {
        std::memcpy(static_cast<void*>(moved), mData, mSize * sizeof(IContainer*));
        std::memcpy(hashes, mHashes, mSize * sizeof(uint16_t));
    }
    // Both arrays are replaced together, because hash i belongs to track i.
    mData = moved;
    mHashes = hashes;
    mCapacity = static_cast<uint32_t>(count);
}

SceneNodeAnimation::SceneNodeAnimation(bool withLerpAnimation) : SceneNodeAnimation(withLerpAnimation, nullptr) {}

SceneNodeAnimation::SceneNodeAnimation(bool withLerpAnimation, TrackArena* tracksIn, unsigned char* firstBlock,
                                       size_t firstBlockBytes)
    : mArena(withLerpAnimation ? kTrackBlockBytes : 0, withLerpAnimation ? kLaterTrackBlockBytes : 0)
    , mTrackArena(tracksIn != nullptr ? tracksIn : &mArena)
{
    // This has to come before the reserve below, which makes the first request; otherwise the
    // arena would allocate a block of its own and the one supplied would go unused.
    if (firstBlock != nullptr)
        mArena.useFirstBlock(firstBlock, firstBlockBytes);
    mContainers.reserve(withLerpAnimation ? kTrackListRoom : 1, *mTrackArena);
    if (withLerpAnimation) {
        // The nested animation lives in this one's block, ahead of the tracks.
        mLerpAnimation = new (mArena.allocateTrack(sizeof(SceneNodeAnimation))) SceneNodeAnimation(false, &mArena);
        // The mark makes clone() give a nested animation separate blocks and makes load() refuse a
        // further nesting level.
        mLerpAnimation->mNested = true;
        mLerpAnimation->setSmooth(true);
        bindLerpAnimation();
    }
}

SceneNodeAnimation::SceneNodeAnimation(const SceneNodeAnimation& other) : SceneNodeAnimation(other, nullptr) {}

// Copies keys, settings and tracks but no bindings: the owner has to bind its fields again. The
// memory comes from the given arena, or from this object's own when there is none.
SceneNodeAnimation::SceneNodeAnimation(const SceneNodeAnimation& other, TrackArena* tracksIn,
                                       unsigned char* firstBlock, size_t firstBlockBytes)
    : mArena(other.mNested ? 0 : kTrackBlockBytes, other.mNested ? 0 : kLaterTrackBlockBytes)
    , mTrackArena(tracksIn != nullptr ? tracksIn : &mArena)
    , mKeyFrames(other.mKeyFrames)
    , mLoop(other.mLoop)
    , mRunning(other.mRunning)
    , mFps(other.mFps)
    , mSmooth(other.mSmooth)
    , mTime(other.mTime)
    , mCurrentFrame(other.mCurrentFrame)
    , mLength(other.mLength)
    , mFrameTime(other.mFrameTime)
    , mNested(other.mNested)
{
    if (firstBlock != nullptr)
        mArena.useFirstBlock(firstBlock, firstBlockBytes);
    if (other.mLerpAnimation != nullptr) {
        mLerpAnimation = new (mArena.allocateTrack(sizeof(SceneNodeAnimation)))
            SceneNodeAnimation(*other.mLerpAnimation, &mArena);
        // The cloned track has no target, so it is bound to the mLerpCoeff of this object and not
        // to that of the source.
        bindLerpAnimation();
    }
    // The tracks are cloned in their present order, which save() and load() depend on.
    mContainers.reserve(std::max(other.mContainers.size(), other.mNested ? size_t{1} : kTrackListRoom), *mTrackArena);
    for (const IContainer* container : other.mContainers)
        mContainers.push_back(container->cloneIn(*mTrackArena), *mTrackArena);
}

// Single objects and the joint blocks of allocateWithTrackBlock both come from here, so the same
// operator delete suits either.
void* SceneNodeAnimation::operator new(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

unsigned char* SceneNodeAnimation::allocateWithTrackBlock(size_t trackBytes, unsigned char** firstBlock)
{
    // The object comes first, rounded up to 16 bytes, and the first track block follows in the
    // same allocation. The result is raw memory; the caller constructs the object in it.
    constexpr size_t head = slotBytes(sizeof(SceneNodeAnimation));
    auto* block = static_cast<unsigned char*>(operator new(head + trackBytes));
    *firstBlock = block + head;
    return block;
}

SceneNodeAnimation* SceneNodeAnimation::create(size_t extraTrackBytes)
{
    // Extra room for a node's own tracks is rounded to whole slots: 100 bytes become 112.
    const size_t trackBytes = kTrackBlockBytes + slotBytes(extraTrackBytes);
    unsigned char* tracks = nullptr;
    unsigned char* block = allocateWithTrackBlock(trackBytes, &tracks);
    try {
        return new (block) SceneNodeAnimation(true, nullptr, tracks, trackBytes);
    } catch (...) {
        // Placement new does not give the memory back when the constructor throws, so it is done
        // here.
        operator delete(block);
        throw;
    }
}

SceneNodeAnimation* SceneNodeAnimation::clone() const
{
    // A nested animation's tracks live in its owner's blocks: its copy gets blocks of its own.
    if (mNested)
        return new SceneNodeAnimation(*this);
    unsigned char* tracks = nullptr;
    // The copy gets a standard first block; tracks that do not fit go into later blocks.
    unsigned char* block = allocateWithTrackBlock(kTrackBlockBytes, &tracks);
    try {
        return new (block) SceneNodeAnimation(*this, nullptr, tracks, kTrackBlockBytes);
    } catch (...) {
        operator delete(block);
        throw;
    }
}

SceneNodeAnimation::~SceneNodeAnimation()
{
    // The tracks live in the arena: destroyed here, their memory freed with it.
    for (IContainer* container : mContainers)
        container->~IContainer();
    // The nested animation was built in the arena, so it is destroyed but not deleted. Members go
    // after this body, so the arena's memory is still there for these calls.
    if (mLerpAnimation != nullptr)
        mLerpAnimation->~SceneNodeAnimation();
}

void SceneNodeAnimation::bindLerpAnimation()
{
    // The nested animation's one track writes mLerpCoeff, which getInterpolationFactor multiplies
    // into the blend factor.
    mLerpAnimation->addParameter<float>("mLerpCoeff", &mLerpCoeff, true);
}

uint16_t SceneNodeAnimation::nameHash(std::string_view name)
{
    // The 32-bit FNV-1a hash, its upper half folded into the lower 16 bits. The cast to unsigned
    // char gives the same hash whether char is signed or not.
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<uint16_t>(hash ^ (hash >> 16));
}

SceneNodeAnimation::IContainer* SceneNodeAnimation::findContainer(std::string_view name) const
{
    return findContainer(name, nameHash(name));
}

SceneNodeAnimation::IContainer* SceneNodeAnimation::findContainer(std::string_view name, uint16_t hash) const
{
    // The hash rules out most tracks without touching them. Different names can share a hash, so
    // the name itself decides.
    for (size_t i = 0; i < mContainers.size(); ++i)
        if (mContainers.hashAt(i) == hash && mContainers[i]->getName() == name)
            return mContainers[i];
    return nullptr;
}

template <class T>
SceneNodeAnimation::Container<T>* SceneNodeAnimation::createContainer(std::string_view name, uint16_t hash)
{
    // No search for the name is made here; addParameter does that first, which keeps names unique.
    auto* container = new (mTrackArena->allocateTrack(sizeof(Container<T>))) Container<T>(name, hash);
    mContainers.push_back(container, *mTrackArena);
    return container;
}

template <class T>
SceneNodeAnimation::Container<T>* SceneNodeAnimation::requireContainer(const std::string& name) const
{
    // For callers that cannot go on without the track: an unknown name and a track of another type
    // both end in ZK_FATAL. Asking for an int track as float is such a mismatch.
    IContainer* found = findContainer(name);
    if (found == nullptr) {
        ZK_FATAL("Failed to find parameter with specified name");
    }
    auto* typed = dynamic_cast<Container<T>*>(found);
    if (typed == nullptr) {
        ZK_FATAL("Bad type specified");
    }
    return typed;
}

template <class T>
SceneNodeAnimation::Container<T>* SceneNodeAnimation::addParameter(std::string_view name, T* target,
                                                                   bool interpolate)
{
    const uint16_t hash = nameHash(name);
    IContainer* found = findContainer(name, hash);
    // Binding a known name adds a target to its track, so several fields can follow one track. The
    // interpolate flag of the latest call then holds for all of them.
    if (found != nullptr) {
        auto* typed = dynamic_cast<Container<T>*>(found);
        if (typed == nullptr) {
            ZK_FATAL("Bad type specified");
        }
        typed->setInterpolate(interpolate);
        typed->addTarget(target);
        return typed;
    }
    Container<T>* created = createContainer<T>(name, hash);
    created->setInterpolate(interpolate);
    created->addTarget(target);
    // setSmooth reaches only the tracks that exist when it runs, so a later track takes the
    // setting here.
    created->setSmooth(mSmooth);
    return created;
}

template <class T>
void SceneNodeAnimation::removeParameter(const std::string& name, T* target)
{
    IContainer* found = findContainer(name);
    if (found == nullptr)
        return;
    auto* typed = dynamic_cast<Container<T>*>(found);
    if (typed == nullptr) {
        ZK_FATAL("Bad type specified");
    }
    // Only the binding goes; the track keeps its keys and its place in the list. An unknown name
    // is ignored, while a wrong type is fatal.
    typed->removeTarget(target);
}

// Returns the track's own flag by reference, so writing to it switches the track between blending
// and stepping.
bool& SceneNodeAnimation::getInterpolateFlag(const std::string& name)
{
    IContainer* found = findContainer(name);
    if (found == nullptr) {
        ZK_FATAL("Failed to find parameter with specified name");
    }
    return found->interpolateFlag();
}

template <class T>
SceneNodeAnimation::KeyFrame<T>& SceneNodeAnimation::keyOf(Container<T>* track, unsigned index)
{
    // The reference returned below points into the key list, so adding, removing or sorting keys
    // can leave it stale.
    if (index >= track->getKeys().size()) {
        ZK_FATAL("Bad frameIndex specified");
    }
    return track->getKeys()[index];
}

namespace {

template <class T>
SceneNodeAnimation::KeyFrame<T>& keyAt(SceneNodeAnimation::Container<T>* container, unsigned index)
{
    return SceneNodeAnimation::keyOf(container, index);
}

} // namespace

template <class T>
T& SceneNodeAnimation::getValue(const std::string& name, unsigned index)
{
    // The lookup by name runs on each call. The three accessors below work the same way on the
    // other parts of a key.
    return keyAt(requireContainer<T>(name), index).value;
}

template <class T>
T& SceneNodeAnimation::getTangent(const std::string& name, unsigned index)
{
    return keyAt(requireContainer<T>(name), index).tangent;
}

template <class T>
float& SceneNodeAnimation::getCoefficient(const std::string& name, unsigned index)
{
    return keyAt(requireContainer<T>(name), index).coeff;
}

template <class T>
bool& SceneNodeAnimation::getBezierFlag(const std::string& name, unsigned index)
{
    return keyAt(requireContainer<T>(name), index).bezier;
}

// Instantiates the member templates for each value type that a track can have; use with a type not
// listed below fails at link time.
#define AE_ANIMATION_INSTANCES(T)                                                                  \
    template SceneNodeAnimation::Container<T>* SceneNodeAnimation::addParameter<T>(std::string_view, T*, bool); \
    template SceneNodeAnimation::KeyFrame<T>& SceneNodeAnimation::keyOf<T>(Container<T>*, unsigned);  \
    template void SceneNodeAnimation::removeParameter<T>(const std::string&, T*);                   \
    template T& SceneNodeAnimation::getValue<T>(const std::string&, unsigned);                      \
    template T& SceneNodeAnimation::getTangent<T>(const std::string&, unsigned);                    \
    template float& SceneNodeAnimation::getCoefficient<T>(const std::string&, unsigned);            \
    template bool& SceneNodeAnimation::getBezierFlag<T>(const std::string&, unsigned);

AE_ANIMATION_INSTANCES(float)
AE_ANIMATION_INSTANCES(ZK::Vector2)
AE_ANIMATION_INSTANCES(ZK::Color)
AE_ANIMATION_INSTANCES(int)
AE_ANIMATION_INSTANCES(bool)
#undef AE_ANIMATION_INSTANCES

bool SceneNodeAnimation::addKeyFrame(int frame, bool noSort)
{
    // With noSort neither a duplicate check nor a sort is made, so the caller must supply distinct
    // frames in order or sort them later.
    if (!noSort && findKeyFrame(frame, nullptr))
        return false;
    // Every track gets a key, also those with nothing to change at this frame, because one index
    // has to fit all the lists.
    for (IContainer* container : mContainers)
        withTrack(container, [&](auto& track) { track.addKeyFrameDirect(frame, noSort); });
    mKeyFrames.push_back(frame);
    if (!noSort)
        sortKeyFrames();
    return true;
}

void SceneNodeAnimation::removeKeyFrame(unsigned index)
{
    if (index < mKeyFrames.size()) {
        mKeyFrames.erase(mKeyFrames.begin() + index);
        // The same index is removed from each track, so the lists stay paired. An index past the
        // end removes nothing.
        for (IContainer* container : mContainers)
            container->removeKeyFrame(index);
    }
    sortKeyFrames();
}

bool SceneNodeAnimation::moveKeyFrame(int from, int to)
{
    if (from == to)
        return false;
    auto entry = std::find(mKeyFrames.begin(), mKeyFrames.end(), from);
    if (entry == mKeyFrames.end())
        return false;
    // A taken frame is stepped over rather than merged: moving 10 to 20 with keys 10, 20 and 21
    // puts it at 22.
    while (findKeyFrame(to, nullptr))
        ++to;
    *entry = to;
    // The tracks get the `to` settled on above, so they move to the same free frame as the list.
    for (IContainer* container : mContainers)
        container->moveKeyFrame(from, to);
    sortKeyFrames();
    return true;
}

void SceneNodeAnimation::sortKeyFrames()
{
    // Uses the tracks' comparison, so index i means the same key here and there.
    std::sort(mKeyFrames.begin(), mKeyFrames.end(), frameBefore);
}

bool SceneNodeAnimation::getKeyFrame(unsigned index, int* frame) const
{
    if (index >= mKeyFrames.size())
        return false;
    if (frame != nullptr)
        *frame = mKeyFrames[index];
    return true;
}

bool SceneNodeAnimation::findKeyFrame(int frame, int* index) const
{
    // A plain search, since keys added with noSort may be out of order. `index` may be null when
    // only the answer matters, and it is left alone when nothing is found.
    for (size_t i = 0; i < mKeyFrames.size(); ++i) {
        if (mKeyFrames[i] == frame) {
            if (index != nullptr)
                *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

float SceneNodeAnimation::getKeyDuration(unsigned index) const
{
    // The last key has no successor and so no duration, which getInterpolationFactor turns into a
    // factor of 1.
    if (index + 1 >= mKeyFrames.size())
        return 0.0f;
    // In 64 bits: frames read from a damaged snapshot would overflow an int.
    const int64_t frames = static_cast<int64_t>(mKeyFrames[index + 1]) - mKeyFrames[index];
    // Frames 10 and 25 at 30 frames per second give 15 / 30 = 0.5 seconds.
    return static_cast<float>(frames) * mFrameTime;
}

float SceneNodeAnimation::getLength() const
{
    if (mKeyFrames.empty())
        return 0.0f;
    // Measured from frame 0 and not from the first key: keys 30 and 60 at 30 frames per second
    // give 2 seconds.
    return static_cast<float>(mKeyFrames.back()) * mFrameTime;
}

int SceneNodeAnimation::getKeyIndexAtFrame(int frame) const
{
    if (mKeyFrames.empty())
        return -1;
    // Starts at 0, so a frame before the first key also gets the first one: with keys 10, 20 and
    // 30, frame 25 gives 1 and frame 5 gives 0. Only an empty list gives -1.
    int index = 0;
    for (size_t i = 0; i < mKeyFrames.size(); ++i)
        if (mKeyFrames[i] <= frame)
            index = static_cast<int>(i);
    return index;
}

int SceneNodeAnimation::getCurrentKeyIndex() const
{
    // With keys at 1 and 2 seconds, time 0.5 gives -1, 1.5 gives 0 and 2.5 gives 1. A lone key is
    // never compared with the time and gives 0.
    const int count = static_cast<int>(mKeyFrames.size());
    for (int i = 0; i + 1 < count; ++i) {
        const float ta = static_cast<float>(mKeyFrames[static_cast<size_t>(i)]) * mFrameTime;
        const float tb = static_cast<float>(mKeyFrames[static_cast<size_t>(i) + 1]) * mFrameTime;
        if (ta <= mTime && mTime < tb)
            return i;
        if (ta > mTime)
            return -1;
    }
    return count - 1;
}

void SceneNodeAnimation::setFps(float fps)
{
    mFps = fps;
    // A zero, negative or NaN rate gives one second per frame instead of a division by zero; a
    // rate of 25 gives 0.04.
    mFrameTime = fps > kEpsilon ? 1.0f / fps : 1.0f;
}

void SceneNodeAnimation::setSmooth(bool smooth)
{
    mSmooth = smooth;
    for (IContainer* container : mContainers)
        container->setSmooth(smooth);
}

float SceneNodeAnimation::getInterpolationFactor(int k, bool before)
{
    // Measured from mCurrentFrame, so update() must have set it to the frame of key k.
    const float elapsed = mTime - static_cast<float>(mCurrentFrame) * mFrameTime;
    const float d = getKeyDuration(static_cast<unsigned>(k));
    float f = std::fabs(d) > kEpsilon ? std::min(elapsed / d, 1.0f) : 1.0f;
    // Before the first key the elapsed time is negative; 0 holds that key's value.
    if (before)
        f = 0.0f;
    if (mLerpAnimation != nullptr) {
        // The nested animation follows the time of this one and keeps none of its own, so it is
        // set and then applied with a zero step.
        mLerpAnimation->setTime(mTime);
        mLerpAnimation->update(0.0f);
        // Without keys the nested update returns before writing, so mLerpCoeff would keep an old
        // value; 1 leaves the factor as it is.
        if (mLerpAnimation->getKeyFramesCount() == 0)
            mLerpCoeff = 1.0f;
        // Halfway between two keys with a coefficient of 0.5, the factor is 0.25. The clamp also
        // covers coefficients above 1 and below 0.
        f = std::max(0.0f, std::min(1.0f, f * mLerpCoeff));
    }
    return f;
}

void SceneNodeAnimation::update(float dt)
{
    if (mKeyFrames.empty())
        return;
    updateLength();
    // A stopped animation keeps its time but still goes through the steps below, so update(0.0f)
    // applies the present time again.
    mTime += mRunning ? dt : 0.0f;
    // Takes off whole lengths: with length 2, time 5.5 becomes 1.5. A time exactly at the length
    // is not wrapped, so the last key can be reached.
    if (mLoop && mTime > mLength) {
        if (mLength > 0.0f)
            mTime -= std::trunc(mTime / mLength) * mLength;
        else
            mTime = 0.0f;
    }
    const int count = static_cast<int>(mKeyFrames.size());
    int k = getCurrentKeyIndex();
    // Worked out while k may still be -1, so before the first key both ends are key 0. Past the
    // last key the cap makes both ends that key.
    const int next = std::min(k + 1, count - 1);
    const bool before = k < 0;
    k = std::max(0, k);
    // Set before the factor is computed, because getInterpolationFactor measures from it.
    mCurrentFrame = mKeyFrames[static_cast<size_t>(k)];
    const float t = getInterpolationFactor(k, before);
    applyTracks(k, next, t);
}

bool SceneNodeAnimation::zeroUpdateRepeats() const
{
    // The answer is whether update(0.0f) would only repeat what the last update wrote. Without
    // keys, update does nothing at all.
    if (mKeyFrames.empty())
        return true;
    // -0 would become +0; a time past the length may wrap, by the loop flag of the moment.
    if ((mTime == 0.0f && std::signbit(mTime)) || mTime > getLength())
        return false;
    // Callbacks run on every update, so a single one on a track here or in the nested animation
    // makes an update more than a repeat.
    if (!anyTrackHasCallbacks())
        return true;
    for (const SceneNodeAnimation* a = this; a != nullptr; a = a->mLerpAnimation)
        for (const IContainer* container : a->mContainers)
            if (container->hasCallbacks())
                return false;
    return true;
}

void SceneNodeAnimation::applyTracks(int k, int next, float t)
{
    // The same apply as the tracks' own, without the virtual call.
    for (IContainer* container : mContainers) {
        // A track's callbacks run right after its targets are written and before the next track is
        // applied, so they see new values only from this track and the ones ahead of it.
        withTrack(container, [&](auto& track) { track.applyKeys(k, next, t); });
        if (container->hasCallbacks())
            container->runCallbacks();
    }
}

void SceneNodeAnimation::reserveKeyFrames(size_t count)
{
    // This only makes room; no key is added to any list.
    mKeyFrames.reserve(count);
    for (IContainer* container : mContainers)
        withTrack(container, [&](auto& track) { track.reserveKeys(count); });
}

void SceneNodeAnimation::save(DataStream& stream) const
{
    // The tracks go out in list order with neither names nor a count, so load() must run on an
    // animation with the same tracks added in the same order.
    for (const IContainer* container : mContainers)
        container->save(stream);
    stream << static_cast<int32_t>(mKeyFrames.size());
    for (int frame : mKeyFrames)
        stream << static_cast<int32_t>(frame);
    stream << mLoop << mRunning << mFps << mSmooth << mTime << static_cast<int32_t>(mCurrentFrame) << mLength
           << mFrameTime << mLerpCoeff;
    // The flag tells load() whether a nested animation follows.
    stream << (mLerpAnimation != nullptr);
    if (mLerpAnimation != nullptr)
        mLerpAnimation->save(stream);
}

void SceneNodeAnimation::load(DataStream& stream)
{
    for (IContainer* container : mContainers)
        container->load(stream);
    int32_t count = 0;
    stream >> count;
    mKeyFrames.clear();
    // A negative count cannot come from save(); failing the stream also keeps the loop below from
    // running.
    if (count < 0)
        stream.markFailed();
    for (int32_t i = 0; i < count && !stream.isFailed(); ++i) {
        int32_t frame = 0;
        stream >> frame;
        // Stops before a frame that was not read is put in the list.
        if (stream.isFailed())
            break;
        mKeyFrames.push_back(frame);
    }
    int32_t currentFrame = 0;
    stream >> mLoop >> mRunning >> mFps >> mSmooth >> mTime >> currentFrame >> mLength >> mFrameTime >> mLerpCoeff;
    mCurrentFrame = currentFrame;
    bool hasLerp = false;
    stream >> hasLerp;
    // Without a nested record, the nested animation already here stays as it is.
    if (!hasLerp || stream.isFailed())
        return;
    if (mNested) {
        // A nested animation never holds one of its own: such bytes were not
        // written by save().
        stream.markFailed();
        return;
    }
    // A new nested animation, in the place of the old one when there is one.
    void* place = mLerpAnimation;
    // The old object's place is used again, because the arena would otherwise lose another slot
    // with each load.
    if (mLerpAnimation != nullptr)
        mLerpAnimation->~SceneNodeAnimation();
    else
        place = mArena.allocateTrack(sizeof(SceneNodeAnimation));
    // Built without an arena from its owner, so its track lives in blocks of its own that its
    // destructor frees.
    mLerpAnimation = new (place) SceneNodeAnimation(false);
    mLerpAnimation->mNested = true;
    mLerpAnimation->setSmooth(true);
    // The track has to exist before the load below, which fills existing tracks and creates none.
    bindLerpAnimation();
    mLerpAnimation->load(stream);
}

} // namespace AE
