#include "action.h"
#include "behavior.h"
#include "chip.h"
#include "support/chip_content.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(ActionTest, KeywordsBuildTheirActions)
{
    struct Case
    {
        const char* keyword;
        const char* kind;  // "none", "keep" (CanNotBeDestoyed) or "add"
        int type;          // of an added behaviour
    } cases[] = {
        {"CanNotBeDestoyed", "keep", 0},
        {"CanNotBeDestoyedX", "none", 0},
        {"canNotBeDestoyed", "none", 0},
        {"AddBehavior:IceChip1", "add", 25},
        {"AddBehaviorX:IceChip1", "add", 25},
        {"AddBehavior:Ice:Chip", "add", 1},
        {"AddBehavior:CellBlue", "add", 23},
        {"AddBehavior:Nope", "add", 1},
        {"AddBehavior:", "add", 1},
        {"AddBehavior", "none", 0},
        {"AddBehaviorIceChip1", "none", 0},
        {"XAddBehavior:IceChip1", "none", 0},
        {"", "none", 0},
        {"Nope", "none", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Action> action(createAction(c.keyword));
        const std::string kind = c.kind;
        if (kind == "none") {
            EXPECT_EQ(action, nullptr) << c.keyword;
            continue;
        }
        ASSERT_NE(action, nullptr) << c.keyword;
        EXPECT_LT(action->getDelay(), 0.0f) << c.keyword;
        if (kind == "keep") {
            EXPECT_NE(dynamic_cast<CanNotBeDestoyed*>(action.get()), nullptr) << c.keyword;
            EXPECT_FALSE(action->execute(nullptr, nullptr));
        } else {
            auto* add = dynamic_cast<AddBehavior*>(action.get());
            ASSERT_NE(add, nullptr) << c.keyword;
            EXPECT_EQ(add->getBehaviorType(), c.type) << c.keyword;
        }
        std::unique_ptr<Action> copy(action->clone());
        EXPECT_EQ(typeid(*copy), typeid(*action)) << c.keyword;
        EXPECT_EQ(copy->getDelay(), action->getDelay());
    }
}

TEST(ActionTest, AddBehaviorAppendsAnOutermostBehaviourOfColourZero)
{
    ZKTest::ChipContent content;
    ChipManager& manager = content.load(R"(ChipPrototypes = {
        { Name = "Simple", Behavior = { { Name = "Simple", MultipleColors = 1 } } },
        { Name = "IceChip1", Behavior = { { Name = "Simple", MultipleColors = 1 },
                                          { Name = "IceChip1", MultipleColors = 1, score = 30,
                                            OnDestroyActions = { "AddBehavior:Simple" } } } },
    })");
    manager.getAvailablePrototypes()["Simple_B"] = manager.findPrototype("Simple_B");
    manager.buildSimpleList();
    Chip* chip = manager.createChipByName("Simple_B", 1, 1, 0, {});
    ASSERT_NE(chip, nullptr);
    std::unique_ptr<Action> action(createAction("AddBehavior:IceChip1"));
    EXPECT_TRUE(action->execute(nullptr, chip));
    ASSERT_EQ(chip->mBehaviors.getCount(), 2);
    EXPECT_EQ(chip->mBehaviors.getObjects().back()->getType(), 25);
    EXPECT_EQ(chip->mBehaviors.getObjects().back()->getScore(), 30);
    EXPECT_EQ(chip->mBehaviors.getTimer(chip->mBehaviors.getObjects().back()), 0.0f);

    // The added ice, hit, adds a simple layer of its own in turn.
    const BehaviorInfo info = chip->mBehaviors.detonate(nullptr, chip, false);
    EXPECT_EQ(info.type, 25);
    ASSERT_EQ(chip->mBehaviors.getCount(), 2);
    EXPECT_EQ(chip->mBehaviors.getObjects().back()->getType(), 1);
}

} // namespace
