#include "pool_allocator.h"
#include "pool_poison.h"
#include "sprite_fixture.h"

// Only the AddressSanitizer build poisons released pool slots.
#ifdef ZK_POOL_POISON

#include <cstdint>
#include <functional>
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
// pointer writes to it; the one made next in its place is usable.
TEST_F(PoolPoisonDeathTest, AWriteToAReleasedSpriteIsReported)
{
    ZK::Sprite* sprite = sprites->createFromTexture(nullptr);
    sprite->setPos(1.0f, 2.0f);
    sprites->release(sprite);
    EXPECT_DEATH(sprite->setPos(3.0f, 4.0f), "use-after-poison");
    ZK::Sprite* next = sprites->createFromTexture(nullptr);
    EXPECT_EQ(next, sprite);
    next->setPos(3.0f, 4.0f);

    ZK::FastSprite* fast = fastSprites->createFromImage("tex", "default");
    fast->setPosition(1.0f, 2.0f);
    fastSprites->release(fast);
    EXPECT_DEATH(fast->setPosition(3.0f, 4.0f), "use-after-poison");
    ZK::FastSprite* nextFast = fastSprites->createFromImage("tex", "default");
    EXPECT_EQ(nextFast, fast);
    nextFast->setPosition(3.0f, 4.0f);
}

} // namespace

#endif
