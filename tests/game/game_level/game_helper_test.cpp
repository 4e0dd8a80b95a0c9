#include "game_level/game_helper.h"

#include "game/game_state_fixture.h"
#include "game_level/game_level.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The level's helper list, under a state whose slots do nothing.
class HelperLevel : public GameLevel
{
public:
    void load() override { setLoaded(true); }
    void unload() override { setLoaded(false); }
    void update(float) override {}
    void render() override {}
    std::string getName() const override { return "GameLevel"; }

    using GameLevel::clearHelpers;
};

class NamedHelper : public GameHelper
{
public:
    NamedHelper(std::string name, int priority) : name(std::move(name)) { setPriority(priority); }
    std::string name;
};

std::string order(const GameLevel& level)
{
    std::string names;
    for (const GameHelper* helper : level.getHelpers())
        names += static_cast<const NamedHelper*>(helper)->name + " ";
    return names;
}

TEST(GameHelperTest, TheListRunsGreatestPriorityFirstAndKeepsEqualOnesInOrderOfAddition)
{
    HelperLevel level;
    NamedHelper a("a", 5), b("b", 10), c("c", 5);
    level.addHelper(&a);
    level.addHelper(&b);
    level.addHelper(&c);
    EXPECT_EQ(order(level), "b a c ");

    level.addHelper(&a);
    EXPECT_EQ(order(level), "b a c ") << "a helper is listed once";
    level.addHelper(nullptr);
    EXPECT_EQ(level.getHelpers().size(), 3u);

    // A changed priority sorts the list again; the new place among equals
    // follows the earlier order, not the time of the change.
    c.setPriority(20);
    EXPECT_EQ(order(level), "c b a ");
    b.setPriority(5);
    EXPECT_EQ(order(level), "c a b ");
    a.setPriority(5);
    EXPECT_EQ(order(level), "c a b ");
    c.setPriority(-1);
    EXPECT_EQ(order(level), "a b c ");
    EXPECT_EQ(c.getPriority(), -1);
}

TEST(GameHelperTest, AHelperStartsAtPriorityZeroOfKindZeroAndItsBaseSlotsDoNothing)
{
    GameHelper helper;
    EXPECT_EQ(helper.getPriority(), 0);
    EXPECT_EQ(helper.getType(), 0);
    EXPECT_EQ(helper.getLevel(), nullptr);
    helper.update(0.5f);
    helper.drawUnderField();
    helper.drawOverField();
    helper.reset();
    helper.setPriority(3);
    EXPECT_EQ(helper.getPriority(), 3) << "a helper in no level keeps its priority";
}

TEST(GameHelperTest, ADeletedHelperLeavesTheListAndAHelperOutlivesItsLevelHarmlessly)
{
    auto level = std::make_unique<HelperLevel>();
    NamedHelper kept("kept", 1);
    auto gone = std::make_unique<NamedHelper>("gone", 2);
    level->addHelper(&kept);
    level->addHelper(gone.get());
    EXPECT_EQ(gone->getLevel(), level.get());
    gone.reset();
    EXPECT_EQ(order(*level), "kept ");

    level->removeHelper(&kept);
    EXPECT_TRUE(level->getHelpers().empty());
    EXPECT_EQ(kept.getLevel(), nullptr);
    level->removeHelper(&kept);

    // At shutdown the level goes before the mode that owns the helpers: the
    // helpers then neither sort nor leave a level that is gone.
    auto late = std::make_unique<NamedHelper>("late", 4);
    level->addHelper(late.get());
    level->addHelper(&kept);
    level.reset();
    EXPECT_EQ(late->getLevel(), nullptr);
    late->setPriority(9);
    late.reset();

    // The same once the level only emptied its list (its deactivation).
    HelperLevel again;
    NamedHelper dropped("dropped", 0);
    again.addHelper(&dropped);
    again.clearHelpers();
    EXPECT_EQ(dropped.getLevel(), nullptr);
    dropped.setPriority(2);
    EXPECT_TRUE(again.getHelpers().empty());
}

TEST(GameHelperTest, AHelperAddedToASecondLevelLeavesTheFirst)
{
    HelperLevel first, second;
    NamedHelper helper("h", 0);
    first.addHelper(&helper);
    second.addHelper(&helper);
    EXPECT_TRUE(first.getHelpers().empty());
    EXPECT_EQ(order(second), "h ");
    EXPECT_EQ(helper.getLevel(), &second);
}

using GameHelperShutdownTest = ZKTest::GameStateTest;

TEST_F(GameHelperShutdownTest, HelpersDeletedAfterTheStateManagerWithTheLevelCurrentTouchNothing)
{
    GameStateManager& manager = makeManager();
    GameLevel* level = manager.getLevel();
    if (level == nullptr) {
        auto* own = new HelperLevel;
        ASSERT_TRUE(manager.addState(own));
        manager.switchTo(own);
        ASSERT_EQ(manager.getCurrentState(), own);
        level = own;
    }
    auto first = std::make_unique<NamedHelper>("first", 1);
    auto second = std::make_unique<NamedHelper>("second", 2);
    level->addHelper(first.get());
    level->addHelper(second.get());

    // The application's destroy step: the states go with the manager, the
    // mode with its helpers after them.
    this->manager.reset();
    EXPECT_EQ(first->getLevel(), nullptr);
    second->setPriority(7);
    first.reset();
    second.reset();
}

} // namespace
