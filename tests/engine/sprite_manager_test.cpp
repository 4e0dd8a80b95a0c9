/*
 * Tests ZK::SpriteManager in two ways: with SpriteRecorder, a small recording object, for the
 * order of deletion, nested creation and the placing of objects in the pool, and with real sprites
 * through the managers that SpriteFixture sets up. The recorder reaches its test through two
 * static pointers, which a test sets before it creates anything and clears once its manager is
 * gone. The sprite tests watch getCount() and the reference count of one texture to tell whether
 * objects and what they hold were given back.
 */
#include "sprite_fixture.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace {

using ZK::Sprite;

// A stand-in object that records its deletion and can create through its own
// manager while being loaded.
struct SpriteRecorder
{
    // Null means that deletions are not recorded; otherwise this is a vector local to the running
    // test.
    static std::vector<std::string>* deleted;
    static ZK::SpriteManager<SpriteRecorder>* manager;

    virtual ~SpriteRecorder()
    {
        if (deleted)
            deleted->push_back(name);
    }
    void load(const std::string& script, const std::string&, const std::string& table)
    {
        name = script;
        // The table name arrives third here, though create() takes it second. The inner object is
        // "flat", which ends the recursion after one level.
        if (table == "nested")
            manager->create(script + ".inner", "flat");
    }
    std::string name;
};
std::vector<std::string>* SpriteRecorder::deleted = nullptr;
ZK::SpriteManager<SpriteRecorder>* SpriteRecorder::manager = nullptr;

TEST(SpriteManagerOrderTest, DeletesWhatIsLeftInCreationOrderAndReentersWithoutDeadlock)
{
    std::vector<std::string> deleted;
    SpriteRecorder::deleted = &deleted;
    {
        // Declared after `deleted` and in an inner block, so the manager's destructor, which
        // deletes the rest, still finds the vector alive.
        ZK::SpriteManager<SpriteRecorder> manager;
        SpriteRecorder::manager = &manager;
        manager.create("a", "flat");
        SpriteRecorder* b = manager.create("b", "flat");
        manager.create("c", "nested"); // creates "c.inner" inside its own creation
        manager.create("d", "flat");
        // These are a, b, c, c.inner and d.
        EXPECT_EQ(manager.getCount(), 5u);
        manager.release(b);
        EXPECT_EQ(deleted, std::vector<std::string>{"b"});
        deleted.clear();
    }
    // c.inner stands before c because an object takes its place in the order only when its load
    // has ended.
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "c.inner", "c", "d"}));
    SpriteRecorder::deleted = nullptr;
    SpriteRecorder::manager = nullptr;
}

TEST(SpriteManagerOrderTest, ObjectsMadeInARowLieSideBySideAndReleasedRoomIsTakenAgain)
{
    std::vector<std::string> deleted;
    SpriteRecorder::deleted = &deleted;
    {
        ZK::SpriteManager<SpriteRecorder> manager;
        SpriteRecorder::manager = &manager;
        std::vector<SpriteRecorder*> made;
        // More than the first blocks hold.
        for (int i = 0; i < 300; ++i)
            made.push_back(manager.create(std::to_string(i), "flat"));
        size_t adjacent = 0;
        for (size_t i = 1; i < made.size(); ++i) {
            EXPECT_NE(made[i], made[i - 1]);
            // One object further means that nothing lies between neighbours. Of 299 pairs at least
            // 294 must touch, which allows five block changes.
            if (made[i] == made[i - 1] + 1)
                ++adjacent;
        }
        // Each block's objects follow one another; only the block changes break the run.
        EXPECT_GE(adjacent, made.size() - 6);
        SpriteRecorder* gone = made[7];
        manager.release(gone);
        // Under AddressSanitizer its room waits until as many objects as the
        // pool's quarantine holds were released after it.
        if constexpr (ZK::kPoolPoison) {
            for (size_t i = 0; i < ZK::SlotPool<SpriteRecorder>::kQuarantine; ++i)
                manager.release(manager.create("passing", "flat"));
        }
        SpriteRecorder* again = manager.create("again", "flat");
        EXPECT_EQ(again, gone);
        EXPECT_EQ(again->name, "again");
        EXPECT_EQ(made[8]->name, "8");
        EXPECT_EQ(manager.getCount(), 300u);
        // Drops the names released so far, so that only the manager's own deletions are counted
        // below.
        deleted.clear();
    }
    EXPECT_EQ(deleted.size(), 300u);
    SpriteRecorder::deleted = nullptr;
    SpriteRecorder::manager = nullptr;
}

class SpriteManagerTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        tex = texture("tex", 16, 16);
        // The test keeps a reference, so the texture stays while threads release their sprites.
        tex->addRef();
        addScript("sprites", "plain = { Image0 = \"tex\" }\n");
    }
    ZK::Texture* tex = nullptr;
};

TEST_F(SpriteManagerTest, TryCreateReleaseAndForeignPointers)
{
    const size_t before = sprites->getCount(); // the renderer's own sprites
    EXPECT_EQ(sprites->tryCreate("sprites", "absent", "default"), nullptr);
    EXPECT_EQ(sprites->tryCreate("missing", "plain", "default"), nullptr);
    EXPECT_EQ(sprites->getCount(), before);

    Sprite* s = sprites->tryCreate("sprites", "plain", "default");
    ASSERT_NE(s, nullptr);
    // Taken while s already holds the texture, so a rise is due to the copy alone.
    const int refs = tex->getRefCount();
    Sprite* copy = sprites->clone(*s);
    EXPECT_GT(tex->getRefCount(), refs);
    EXPECT_EQ(sprites->getCount(), before + 2);
    sprites->release(copy);
    EXPECT_EQ(tex->getRefCount(), refs);
    sprites->destroy(copy); // already gone: nothing happens
    // The manager never made this one, and its destructor runs at the end of the test, so
    // release() must leave it alone.
    Sprite foreign;
    sprites->release(&foreign);
    sprites->release(nullptr);
    EXPECT_EQ(sprites->getCount(), before + 1);

    Sprite* fromTexture = sprites->createFromTexture(tex);
    EXPECT_EQ(fromTexture->getSize(), ZK::Vector2(16, 16));
    Sprite* fromImage = sprites->createFromImage("tex", "default");
    EXPECT_EQ(fromImage->getTexture(0), tex);
    EXPECT_EQ(sprites->getCount(), before + 3);
}

TEST_F(SpriteManagerTest, SpritesStartOnACacheLine)
{
    for (int i = 0; i < 3; ++i) {
        Sprite* s = sprites->create("sprites", "plain", "default");
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sprites->clone(*s)) % 64, 0u);
    }
}

TEST_F(SpriteManagerTest, DeletingTheManagerFreesWhatIsLeft)
{
    const int refs = tex->getRefCount();
    for (int i = 0; i < 5; ++i)
        sprites->create("sprites", "plain", "default");
    fastSprites->createFromImage("tex", "default");
    EXPECT_GT(tex->getRefCount(), refs);
    // The renderer has sprites of its own in `sprites`, so it is cleared before the managers go.
    renderer->clearRenderData();
    sprites.reset();
    fastSprites.reset();
    EXPECT_EQ(tex->getRefCount(), refs);
}

class SpriteManagerConcurrencyTest : public SpriteManagerTest
{
};

TEST_F(SpriteManagerConcurrencyTest, ThreadsCreateAndReleaseAtOnce)
{
    const size_t before = sprites->getCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                // Threads with odd and even t take opposite branches in the same round, which
                // mixes script loading with bare creation.
                Sprite* s = (i + t) % 2 == 0 ? sprites->create("sprites", "plain", "default")
                                             : sprites->createFromTexture(nullptr);
                ZK::FastSprite* f = fastSprites->createFromImage("tex", "default");
                // Rounds 0, 3, ..., 48 keep their sprite, which makes 17.
                if (i % 3 != 0)
                    sprites->release(s);
                fastSprites->release(f);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Every third of each thread's 50 sprites is kept.
    EXPECT_EQ(sprites->getCount(), before + 4 * 17);
    EXPECT_EQ(fastSprites->getCount(), 0u);
}

} // namespace
