/*
 * Records singleton creations and deletions through a lifetime hook while an application is
 * constructed and shut down, then compares them with two fixed lists. The hook appends to a shared
 * event list, which the test copies and clears between the two phases. Each copy is filtered down
 * to the listed services and compared with the same names put in list order. The check is
 * therefore of relative order: a listed service that was not created does not fail it.
 */
#include "application.h"
#include "singleton.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LifetimeEvent
{
    // Compared as a whole string, so the lists must spell a name just as readableTypeName gives
    // it, "class " included.
    std::string name;
    bool created;
};
// At file level because the hook receives only a type and a flag, with nowhere to pass a test's
// own list.
std::vector<LifetimeEvent> gEvents;

void record(const std::type_info& type, bool created)
{
    gEvents.push_back({ZK::readableTypeName(type), created});
}

// The services in the order the application creates them.
const std::vector<std::string> kCreationOrder = {
    "class ZK::EngineNotificationDispatcher",
    "class ZK::Benchmarker",
    "class ZK::ObjectFactory",
    "class ZK::LogSystem",
    "class ZK::EngineAllocators",
    "class ZK::LexBindedFunctionManager",
    "class ZK::JobManager",
    "class ZK::TimerManager",
    "class ZK::FileSystem",
    "class ZK::TextManager",
    "class ZK::ConfigManager",
    "class ZK::RenderSystem",
    "class ZK::SoundManager",
    "class ZK::ParticleSystem",
    "class ZK::InputManager",
    "class ZK::SpriteManager<ZK::Sprite>",
    "class ZK::SpriteManager<ZK::FastSprite>",
    "class ZK::TextureManager",
    "class ZK::UIManager",
    "class ZK::UIFontManager",
    "class ZK::VideoSurfaceStreamer",
    "class ZK::VideoPlayer",
    "class ZK::XmlCachedFilesManager",
};

// ... and the order shutdown deletes them in.
const std::vector<std::string> kDeletionOrder = {
    "class ZK::VideoPlayer",
    "class ZK::VideoSurfaceStreamer",
    "class ZK::UIManager",
    "class ZK::UIFontManager",
    "class ZK::ParticleSystem",
    "class ZK::SpriteManager<ZK::Sprite>",
    "class ZK::SpriteManager<ZK::FastSprite>",
    "class ZK::TextureManager",
    "class ZK::SoundManager",
    "class ZK::RenderSystem",
    "class ZK::InputManager",
    "class ZK::ConfigManager",
    "class ZK::FileSystem",
    "class ZK::TextManager",
    "class ZK::TimerManager",
    "class ZK::JobManager",
    "class ZK::ObjectFactory",
    "class ZK::LogSystem",
    "class ZK::LexBindedFunctionManager",
    "class ZK::XmlCachedFilesManager",
    "class ZK::EngineAllocators",
    "class ZK::Benchmarker",
    "class ZK::EngineNotificationDispatcher",
};

// The services among `events` of one kind, in the order they happened.
std::vector<std::string> servicesIn(const std::vector<LifetimeEvent>& events, bool created,
                                    const std::vector<std::string>& services)
{
    // Singletons outside the list are dropped, but repeats are kept: a service recorded twice
    // comes out twice and fails the comparison.
    std::vector<std::string> out;
    for (const LifetimeEvent& event : events) {
        if (event.created != created)
            continue;
        for (const std::string& service : services)
            if (event.name == service)
                out.push_back(event.name);
    }
    return out;
}

// `services` keeping only the names seen, in the listed order.
std::vector<std::string> expectedOrder(const std::vector<std::string>& services,
                                       const std::vector<std::string>& seen)
{
    std::vector<std::string> out;
    for (const std::string& service : services)
        for (const std::string& name : seen)
            if (name == service) {
                out.push_back(service);
                // Takes a listed name once however often it was seen: a list A, B, C with B, A, A
                // seen gives A, B.
                break;
            }
    return out;
}

} // namespace

TEST(ApplicationOrderTest, ServicesAreCreatedAndDeletedInTheFixedOrder)
{
    ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    gEvents.clear();
    // Set before the application exists, since its constructor already creates services.
    ZK::setSingletonLifetimeHook(&record);
    std::vector<LifetimeEvent> creation;
    std::vector<LifetimeEvent> deletion;
    {
        Application app;
        // Copied and cleared before shutdown, so that the two phases can be judged apart.
        creation = gEvents;
        gEvents.clear();
        app.shutdown();
        deletion = gEvents;
    }
    // Later tests in the same process would otherwise keep adding events.
    ZK::setSingletonLifetimeHook(nullptr);

    const std::vector<std::string> created = servicesIn(creation, true, kCreationOrder);
    // Both lists must name the same services: one missing from kDeletionOrder would drop out of
    // both sides below and go unnoticed.
    const std::vector<std::string> deleted = servicesIn(deletion, false, kDeletionOrder);
    // Without a minimum, an empty recording would pass the order checks.
    ASSERT_GE(created.size(), 4u) << "at least the services of the frame itself";
    EXPECT_EQ(created, expectedOrder(kCreationOrder, created));
    EXPECT_EQ(deleted, expectedOrder(kDeletionOrder, deleted));
    // Every service created is deleted by shutdown, once.
    EXPECT_EQ(expectedOrder(kDeletionOrder, created), deleted);
    EXPECT_TRUE(servicesIn(creation, false, kCreationOrder).empty()) << "no service deleted during init";
    EXPECT_TRUE(servicesIn(deletion, true, kCreationOrder).empty()) << "no service created during shutdown";
}
