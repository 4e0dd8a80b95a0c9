#include "pool_allocator.h"
#include "pool_poison.h"
#include "sprite_fixture.h"

// Only the AddressSanitizer build poisons released pool slots.
#ifdef ZK_POOL_POISON

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace {

// An object of a voice's size and alignment.
struct Stand
{
    std::int64_t a = 0, b = 0, c = 0;
};

// Whether every byte of the region is poisoned.
bool wholePoisoned(const void* p, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < size; ++i)
        if (!__asan_address_is_poisoned(bytes + i))
            return false;
    return true;
}

bool nonePoisoned(void* p, std::size_t size)
{
    return __asan_region_is_poisoned(p, size) == nullptr;
}

// A slot is poisoned while it is free (from the pool's making on) and open
// while it is taken; the pool's own links in free slots keep working, and a
// taken neighbour of a released slot stays open.
TEST(PoolPoisonTest, FreeSlotsArePoisonedAndTakenOnesOpen)
{
    ZK::PoolAllocator<Stand> fixed;
    ZK::SlotPool<Stand> grown;
    struct Case {
        const char* pool;
        std::function<void*()> take;
        std::function<void(void*)> give;
        int slots; // taken and given back in a round, more than a grown pool's first block
    } cases[] = {
        {"PoolAllocator", [&] { return fixed.get(); }, [&](void* p) { fixed.put(p); },
         ZK::PoolAllocator<Stand>::kSlotCount},
        {"SlotPool", [&] { return grown.take(); }, [&](void* p) { grown.give(p); }, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        for (int round = 0; round < 2; ++round) {
            std::vector<void*> taken;
            for (int i = 0; i < c.slots; ++i) {
                void* slot = c.take();
                ASSERT_NE(slot, nullptr);
                EXPECT_TRUE(nonePoisoned(slot, sizeof(Stand))) << "slot " << i << " round " << round;
                new (slot) Stand{1, 2, 3};
                taken.push_back(slot);
                // A new pool's free slots: the one beside the first slot taken.
                if (round == 0 && i == 0)
                    EXPECT_TRUE(wholePoisoned(static_cast<Stand*>(slot) + 1, sizeof(Stand)));
            }
            // Given back every other one, then the rest: each one given is
            // poisoned whole while its neighbours stay open until their turn.
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = pass; i < c.slots; i += 2) {
                    c.give(taken[i]);
                    EXPECT_TRUE(wholePoisoned(taken[i], sizeof(Stand))) << "slot " << i;
                    if (pass == 0 && i + 1 < c.slots)
                        EXPECT_TRUE(nonePoisoned(taken[i + 1], sizeof(Stand))) << "slot " << i + 1;
                }
            }
        }
    }
}

// Both pools behind one face, for the tables of cases below.
struct AnyPool {
    const char* name;
    std::function<void*()> take;
    std::function<void(void*)> give;
};

// A slot given back is not the next one handed out, nor one of the next few:
// the pool takes fresh or older slots first.
TEST(PoolPoisonTest, ASlotGivenBackWaitsBehindTheOtherFreeSlots)
{
    ZK::PoolAllocator<Stand> fixed;
    ZK::SlotPool<Stand> grown;
    const AnyPool pools[] = {
        {"PoolAllocator", [&] { return fixed.get(); }, [&](void* p) { fixed.put(p); }},
        {"SlotPool", [&] { return grown.take(); }, [&](void* p) { grown.give(p); }},
    };
    for (const AnyPool& pool : pools) {
        SCOPED_TRACE(pool.name);
        std::vector<void*> live;
        for (int i = 0; i < 4; ++i)
            live.push_back(pool.take());
        void* released = live[1];
        pool.give(released);
        // The slots taken next, every other one given back at once: none is
        // the one given back first.
        for (int i = 0; i < 8; ++i) {
            void* slot = pool.take();
            EXPECT_NE(slot, released) << "take " << i;
            if (i % 2 == 0)
                pool.give(slot);
        }
    }
}

// The fixed pool still hands out every one of its slots: the slot given back
// last is handed out when no other is free, and a whole pool given back is
// taken whole again.
TEST(PoolPoisonTest, TheFixedPoolStillHandsOutEverySlot)
{
    constexpr int kSlots = ZK::PoolAllocator<Stand>::kSlotCount;
    ZK::PoolAllocator<Stand> pool;
    std::vector<void*> taken;
    for (int i = 0; i < kSlots; ++i)
        taken.push_back(pool.get());
    EXPECT_EQ(pool.get(), nullptr);
    pool.put(taken[7]);
    EXPECT_EQ(pool.get(), taken[7]);
    for (void* slot : taken)
        pool.put(slot);
    EXPECT_EQ(pool.getFreeCount(), kSlots);
    std::set<void*> again;
    for (int i = 0; i < kSlots; ++i) {
        void* slot = pool.get();
        ASSERT_NE(slot, nullptr) << "take " << i;
        again.insert(slot);
    }
    EXPECT_EQ(again, std::set<void*>(taken.begin(), taken.end()));
    EXPECT_EQ(pool.get(), nullptr);
}

// The growing pool hands the slots it held back out again once later ones
// took their place in the quarantine: an object made and released over and
// over takes the room of a few blocks, not a new block now and then.
TEST(PoolPoisonTest, TheGrowingPoolReusesItsSlotsAfterTheirQuarantine)
{
    ZK::SlotPool<Stand> pool;
    std::set<void*> used;
    for (int i = 0; i < 1000; ++i) {
        void* slot = pool.take();
        used.insert(slot);
        pool.give(slot);
    }
    EXPECT_LE(used.size(), 2 * ZK::SlotPool<Stand>::kQuarantine);
}

// Objects whose size is not a whole number of the sanitizer's 8-byte granules.
struct Odd12
{
    std::int32_t a = 0, b = 0, c = 0;
};
struct Odd20
{
    std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
};

// Writes the object's last four bytes, which share a granule with the next slot.
template <class T>
void writeLastWord(void* slot)
{
    auto* last = reinterpret_cast<volatile std::int32_t*>(static_cast<unsigned char*>(slot) + sizeof(T) - 4);
    *last = 7;
}

// A released slot of an odd size is closed to its last byte, while the slot
// after it, still taken, stays open to its first; a stale write to the last
// bytes of the released one is reported.
TEST(PoolSlotDeathTest, TheLastBytesOfAReleasedSlotOfAnOddSizeAreReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ZK::PoolAllocator<Odd12> fixed12;
    ZK::SlotPool<Odd12> grown12;
    ZK::PoolAllocator<Odd20> fixed20;
    ZK::SlotPool<Odd20> grown20;
    struct Case {
        const char* pool;
        std::size_t size;
        std::function<void*()> take;
        std::function<void(void*)> give;
        void (*write)(void*);
    } cases[] = {
        {"PoolAllocator, 12 bytes", sizeof(Odd12), [&] { return fixed12.get(); }, [&](void* p) { fixed12.put(p); },
         writeLastWord<Odd12>},
        {"SlotPool, 12 bytes", sizeof(Odd12), [&] { return grown12.take(); }, [&](void* p) { grown12.give(p); },
         writeLastWord<Odd12>},
        {"PoolAllocator, 20 bytes", sizeof(Odd20), [&] { return fixed20.get(); }, [&](void* p) { fixed20.put(p); },
         writeLastWord<Odd20>},
        {"SlotPool, 20 bytes", sizeof(Odd20), [&] { return grown20.take(); }, [&](void* p) { grown20.give(p); },
         writeLastWord<Odd20>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        void* first = c.take();
        void* second = c.take();
        c.write(first);
        c.write(second);
        c.give(first);
        EXPECT_TRUE(wholePoisoned(first, c.size));
        EXPECT_TRUE(nonePoisoned(second, c.size));
        c.write(second);
        EXPECT_DEATH(c.write(first), "use-after-poison");
        c.give(second);
        EXPECT_TRUE(wholePoisoned(second, c.size));
    }
}

class PoolPoisonDeathTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // Kept by the test, so the fast sprites find it.
        texture("tex", 16, 16)->addRef();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// A sprite or fast sprite released to its manager is reported when a stale
// pointer writes to it, also after later ones were made (and some of them
// released): they are made elsewhere, and are usable.
TEST_F(PoolPoisonDeathTest, AWriteToAReleasedSpriteIsReportedAfterLaterCreations)
{
    for (int later : {0, 3, 8}) {
        SCOPED_TRACE(later);
        ZK::Sprite* sprite = sprites->createFromTexture(nullptr);
        sprite->setPos(1.0f, 2.0f);
        sprites->release(sprite);
        for (int i = 0; i < later; ++i) {
            ZK::Sprite* next = sprites->createFromTexture(nullptr);
            EXPECT_NE(next, sprite);
            next->setPos(3.0f, 4.0f);
            if (i % 2 == 1)
                sprites->release(next);
        }
        EXPECT_DEATH(sprite->setPos(3.0f, 4.0f), "use-after-poison");

        ZK::FastSprite* fast = fastSprites->createFromImage("tex", "default");
        fast->setPosition(1.0f, 2.0f);
        fastSprites->release(fast);
        for (int i = 0; i < later; ++i) {
            ZK::FastSprite* next = fastSprites->createFromImage("tex", "default");
            EXPECT_NE(next, fast);
            next->setPosition(3.0f, 4.0f);
            if (i % 2 == 1)
                fastSprites->release(next);
        }
        EXPECT_DEATH(fast->setPosition(3.0f, 4.0f), "use-after-poison");
    }
}

} // namespace

#endif
