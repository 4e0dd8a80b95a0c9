/*
 * Exercises SpriteXmlCache, whose static calls share one set of entries, against small XML files
 * written to a temporary media root. A sprite file name is mapped to the id of its XML twin, the
 * file system resolves that id and a package to a path, and acquire hands out a reader that goes
 * back through release. Entries stay after a release, so the cache is purged around each test to
 * make the counts start from zero. The last test makes the same calls from three threads and
 * builds its surroundings without the fixture.
 */
#include "animationeditor/sprite_xml_cache.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "xml_data_reader.h"

#include "support/media_root.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

using AE::SpriteXmlCache;

class SpriteXmlCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Exact entry counts are compared below, so nothing from an earlier test may be left over.
        SpriteXmlCache::purge();
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        fileSystem = std::make_unique<ZK::FileSystem>();
    }
    void TearDown() override
    {
        // The cache is emptied while the file system and the allocators still exist; those then go
        // in the reverse order of their creation.
        SpriteXmlCache::purge();
        fileSystem.reset();
        allocators.reset();
    }
    // A twin holding one table whose "tag" value says which file it is.
    void addTwin(const std::string& id, const std::string& package, const std::string& tag,
                 std::string path = "")
    {
        // The package is part of the default file name, so "ui_sxml" in "default" and in "fr"
        // become default_ui_sxml.xml and fr_ui_sxml.xml and do not overwrite each other.
        if (path.empty())
            path = package + "_" + id + ".xml";
        root.write(path, "<root><table><tag v=\"" + tag + "\"/></table></root>");
        fileSystem->setFileLocation(id, "/" + path, package);
    }
    // Gives an empty string if there is no table to open. The node is closed again after reading,
    // so the same reader can be passed in repeatedly.
    static std::string tagOf(ZK::XmlDataReader* reader)
    {
        std::string tag;
        if (reader->openNode("table")) {
            reader->getString("tag", &tag);
            reader->closeNode();
        }
        return tag;
    }

    ZKTest::TempMediaRoot root;
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::FileSystem> fileSystem;
};

// The last "_sprites" is cut off together with whatever follows it: "a_sprites_b_sprites_c" loses
// "_sprites_c" and gains "_sxml". A name without that part just gets "_sxml" appended.
TEST_F(SpriteXmlCacheTest, TwinIdReplacesTheLastSpritesEnding)
{
    EXPECT_EQ(SpriteXmlCache::twinId("ui_sprites"), "ui_sxml");
    EXPECT_EQ(SpriteXmlCache::twinId("a_sprites_b_sprites_c"), "a_sprites_b_sxml");
    EXPECT_EQ(SpriteXmlCache::twinId("foo"), "foo_sxml");

    addTwin("ui_sxml", "default", "ui");
    addTwin("a_sprites_b_sxml", "default", "ab");
    addTwin("foo_sxml", "default", "foo");
    for (const auto& [name, tag] : {std::pair<std::string, std::string>{"ui_sprites", "ui"},
                                    {"a_sprites_b_sprites_c", "ab"},
                                    {"foo", "foo"}}) {
        // Acquired by sprite name while the file was registered under the twin id, so the right
        // tag shows that acquire uses the same mapping as twinId.
        ZK::XmlDataReader* reader = SpriteXmlCache::acquire(name, "default");
        EXPECT_EQ(tagOf(reader), tag) << name;
        SpriteXmlCache::release(reader);
    }
}

TEST_F(SpriteXmlCacheTest, EachUserHoldsItsOwnEntryUntilItReleases)
{
    addTwin("ui_sxml", "default", "ui");
    ZK::XmlDataReader* first = SpriteXmlCache::acquire("ui_sprites", "default");
    ZK::XmlDataReader* second = SpriteXmlCache::acquire("ui_sprites", "default");
    EXPECT_NE(first, second);
    EXPECT_EQ(tagOf(second), "ui");
    // The first entry is still held at the second acquire, so a second one has to be made for the
    // same name and package.
    EXPECT_EQ(SpriteXmlCache::getEntryCount(), 2);
    SpriteXmlCache::release(first);
    SpriteXmlCache::release(second);
    ZK::XmlDataReader* third = SpriteXmlCache::acquire("ui_sprites", "default");
    // Both entries are free at this point, and the one made first is handed out again.
    EXPECT_EQ(third, first);
    // Acquired again, the reader starts at the root whatever its last user left open.
    ASSERT_TRUE(third->openNode("table"));
    SpriteXmlCache::release(third);
    // This entry stays held until the release after the first purge, which leaves one held and one
    // free entry for that purge to tell apart.
    EXPECT_EQ(SpriteXmlCache::acquire("ui_sprites", "default"), first);
    EXPECT_EQ(tagOf(first), "ui");

    // A purge keeps the held entry and drops the free one.
    SpriteXmlCache::purge();
    EXPECT_EQ(SpriteXmlCache::getEntryCount(), 1);
    EXPECT_EQ(tagOf(first), "ui");
    // The release has to come before the second purge, since a held entry would survive it and the
    // count would stay at 1.
    SpriteXmlCache::release(first);
    SpriteXmlCache::purge();
    EXPECT_EQ(SpriteXmlCache::getEntryCount(), 0);
}

TEST_F(SpriteXmlCacheTest, OneNameInTwoPackagesGivesTwoEntries)
{
    addTwin("ui_sxml", "default", "default");
    addTwin("ui_sxml", "fr", "french");
    ZK::XmlDataReader* a = SpriteXmlCache::acquire("ui_sprites", "default");
    // Released before the second acquire, so the two readers differ because of the package and not
    // because the first was in use.
    SpriteXmlCache::release(a);
    ZK::XmlDataReader* b = SpriteXmlCache::acquire("ui_sprites", "fr");
    SpriteXmlCache::release(b);
    EXPECT_NE(a, b);
    // A released entry keeps its loaded reader until a purge, so both can still be read here.
    EXPECT_EQ(tagOf(a), "default");
    EXPECT_EQ(tagOf(b), "french");
    EXPECT_EQ(SpriteXmlCache::getEntryCount(), 2);
}

TEST_F(SpriteXmlCacheTest, AMissingTwinIsLookedForOnce)
{
    // With no twin registered, acquire still returns a reader that can be used; it just has no
    // table to open.
    ZK::XmlDataReader* reader = SpriteXmlCache::acquire("late_sprites", "default");
    EXPECT_FALSE(reader->openNode("table"));
    SpriteXmlCache::release(reader);
    // The twin appearing afterwards is not read: the entry keeps its empty reader.
    addTwin("late_sxml", "default", "late");
    ZK::XmlDataReader* again = SpriteXmlCache::acquire("late_sprites", "default");
    EXPECT_EQ(again, reader);
    EXPECT_FALSE(again->openNode("table"));
    SpriteXmlCache::release(again);
    // After a purge the file system is asked again.
    SpriteXmlCache::purge();
    ZK::XmlDataReader* fresh = SpriteXmlCache::acquire("late_sprites", "default");
    EXPECT_EQ(tagOf(fresh), "late");
    SpriteXmlCache::release(fresh);
}

TEST_F(SpriteXmlCacheTest, LongNamesAreKeptWhole)
{
    const std::string stem(300, 'n');
    addTwin(stem + "_sxml", "default", "long", "long.xml");
    // As long as the stem, 300 characters, and different only in the last one.
    const std::string other = std::string(299, 'n') + "m";
    ZK::XmlDataReader* reader = SpriteXmlCache::acquire(stem + "_sprites", "default");
    EXPECT_EQ(tagOf(reader), "long");
    SpriteXmlCache::release(reader);
    // A name that differs only past the 127th character is another entry.
    ZK::XmlDataReader* different = SpriteXmlCache::acquire(other + "_sprites", "default");
    EXPECT_NE(different, reader);
    // No twin is registered for this name. If names were cut short, the two would share a key and
    // "long" would come back here.
    EXPECT_EQ(tagOf(different), "");
    SpriteXmlCache::release(different);
}

TEST(SpriteXmlCacheConcurrencyTest, ThreadsAcquireAndReleaseAtOnce)
{
    SpriteXmlCache::purge();
    ZKTest::TempMediaRoot root;
    ZK::EngineAllocators allocators;
    allocators.initialize();
    ZK::FileSystem fileSystem;
    root.write("ui.xml", "<root><table><tag v=\"ui\"/></table></root>");
    fileSystem.setFileLocation("ui_sxml", "/ui.xml", "default");
    // Atomic because all three threads count into it.
    std::atomic<int> good{0};
    auto work = [&] {
        for (int i = 0; i < 50; ++i) {
            ZK::XmlDataReader* reader = SpriteXmlCache::acquire("ui_sprites", "default");
            std::string tag;
            if (reader->openNode("table")) {
                reader->getString("tag", &tag);
                reader->closeNode();
            }
            if (tag == "ui")
                ++good;
            SpriteXmlCache::release(reader);
        }
    };
    std::thread a(work);
    std::thread b(work);
    // The main thread runs the same loop beside the two others, so 3 times 50 rounds give the 150
    // expected below.
    work();
    a.join();
    b.join();
    EXPECT_EQ(good.load(), 150);
    // Each thread holds at most one reader at a time and free entries are reused, so three is the
    // upper limit. Fewer are made if the threads happen not to overlap.
    EXPECT_LE(SpriteXmlCache::getEntryCount(), 3);
    SpriteXmlCache::purge();
    EXPECT_EQ(SpriteXmlCache::getEntryCount(), 0);
}

} // namespace
