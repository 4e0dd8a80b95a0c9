#pragma once
#include "alloc_operators.h"
#include "fast_sprite.h"
#include "mutex.h"
#include "pool_poison.h"
#include "singleton.h"
#include "sprite.h"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace ZK {

class LuaScript;
class Texture;
class XmlDataReader;

// Room for objects of type T, in blocks the pool owns, so that objects made
// one after another lie side by side and a frame drawing them walks memory in
// order. A slot given back is handed out again before a new block is made.
// Blocks grow from 16 to 256 slots and are freed with the pool; the caller
// constructs and destroys the objects in them. Under AddressSanitizer a slot
// is poisoned from its release (or its block's making) until it is taken,
// and the last kQuarantine slots given back wait in a quarantine before they
// join the free slots: the pool makes a new block rather than hand one of
// them out, so a stale pointer still finds its slot poisoned after objects
// were made since.
template <class T>
class SlotPool
{
public:
    static constexpr size_t kQuarantine = 32;

    SlotPool() = default;
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;
    ~SlotPool()
    {
        for (size_t i = 0; i < mBlocks.size(); ++i) {
            // The blocks go back to the heap as they were given.
            unpoisonSlot(mBlocks[i], blockSlots(i) * kStride);
            ::operator delete(mBlocks[i], std::align_val_t(kAlign));
        }
    }

    void* take()
    {
        if (mFree.empty())
            grow();
        void* slot = mFree.back();
        mFree.pop_back();
        // Only the object's own bytes: a write past its end into the slot's
        // rounding is reported too.
        unpoisonSlot(slot, sizeof(T));
        return slot;
    }
    void give(void* slot)
    {
        poisonSlot(slot, kStride);
        if constexpr (kPoolPoison) {
            slot = mQuarantine.hold(slot);
            if (slot == nullptr)
                return;
        }
        mFree.push_back(slot);
    }

private:
    // A slot's alignment and the distance between slots: T's own, except
    // under AddressSanitizer, where each slot spans whole granules.
    static constexpr size_t kAlign = kPoolSlotAlign<T>;
    static constexpr size_t kStride = kPoolSlotSize<T>;

    // The slots of the index-th block.
    static size_t blockSlots(size_t index) { return index < 4 ? size_t{16} << index : 256; }

    void grow()
    {
        const size_t count = blockSlots(mBlocks.size());
        auto* block = static_cast<unsigned char*>(
            ::operator new(count * kStride, std::align_val_t(kAlign), __FILE__, __LINE__));
        mBlocks.push_back(block);
        // Taken from the back: the block's slots in address order.
        mFree.reserve(mFree.size() + count);
        for (size_t i = count; i-- > 0;)
            mFree.push_back(block + i * kStride);
        poisonSlot(block, count * kStride);
    }

    std::vector<void*> mBlocks;
    std::vector<void*> mFree;
    [[no_unique_address]] SlotQuarantine<kQuarantine> mQuarantine;
};

// Creates, owns and deletes the sprites (T = Sprite) or fast sprites
// (T = FastSprite) of the whole program. Every operation holds the manager's
// recursive mutex for its whole duration, the loading included, so loading
// jobs and the main thread may create and release at once. Whatever is never
// released is deleted with the manager, in creation order. The objects live
// in the manager's slot pool: they are given back with release, never with
// delete.
template <class T>
class SpriteManager : public Singleton<SpriteManager<T>>
{
public:
    SpriteManager() { mMutex.initialize(1); }
    ~SpriteManager() override
    {
        {
            ScopedLock lock(&mMutex);
            destroyAll();
        }
        mMutex.destroy();
    }

    // Loads table `table` of a Lua file; a missing file or table is fatal.
    T* create(const std::string& scriptId, const std::string& table, const std::string& package = "default")
    {
        return make([&](T& object) { object.load(scriptId, package, table); });
    }

    // The same, null (and nothing kept) when the file or the table is missing.
    T* tryCreate(const std::string& scriptId, const std::string& table, const std::string& package = "default")
        requires std::is_same_v<T, Sprite>
    {
        ScopedLock lock(&mMutex);
        T* object = new (mSlots.take()) T();
        if (object->tryLoad(scriptId, package, table) != 0) {
            dispose(object);
            return nullptr;
        }
        mObjects.push_back(object);
        return object;
    }

    T* createFromTable(LuaScript& script)
        requires std::is_same_v<T, Sprite>
    {
        return make([&](T& object) { object.loadFromTable(script); });
    }

    T* createFromXml(XmlDataReader& reader)
        requires std::is_same_v<T, Sprite>
    {
        return make([&](T& object) { object.loadFromXml(reader); });
    }

    T* clone(const T& original)
        requires std::is_same_v<T, Sprite>
    {
        ScopedLock lock(&mMutex);
        T* object = new (mSlots.take()) T(original);
        mObjects.push_back(object);
        return object;
    }

    // A plain quad over an image; fatal when the texture manager gives none.
    T* createFromImage(const std::string& imageId, const std::string& package = "default")
    {
        return make([&](T& object) {
            if constexpr (std::is_same_v<T, Sprite>)
                object.loadTexture(imageId, package);
            else
                object.loadImage(imageId, package);
        });
    }

    // A plain quad over the texture (32 x 32 without one).
    T* createFromTexture(Texture* texture)
        requires std::is_same_v<T, Sprite>
    {
        return make([&](T& object) { object.setTexture(texture); });
    }

    // Deletes an object this manager holds; anything else (null, a pointer
    // already released, another manager's object) is ignored.
    void release(T* object)
    {
        ScopedLock lock(&mMutex);
        auto it = std::find(mObjects.begin(), mObjects.end(), object);
        if (it == mObjects.end() || object == nullptr)
            return;
        dispose(*it);
        *it = nullptr;
        mObjects.erase(it);
    }
    void destroy(T* object) { release(object); }

    // Deletes every object in creation order.
    void destroyAll()
    {
        ScopedLock lock(&mMutex);
        for (T*& object : mObjects) {
            dispose(object);
            object = nullptr;
        }
        mObjects.clear();
    }

    size_t getCount()
    {
        ScopedLock lock(&mMutex);
        return mObjects.size();
    }

private:
    // A new object loaded by `load` under the lock, kept at the end of the list.
    template <class Load>
    T* make(Load&& load)
    {
        ScopedLock lock(&mMutex);
        T* object = new (mSlots.take()) T();
        load(*object);
        mObjects.push_back(object);
        return object;
    }
    void dispose(T* object)
    {
        object->~T();
        mSlots.give(object);
    }

    std::vector<T*> mObjects;
    SlotPool<T> mSlots;
    Mutex mMutex;
};

using SpriteManagerS = SpriteManager<Sprite>;
using FastSpriteManager = SpriteManager<FastSprite>;

} // namespace ZK
