// Lessons read from their data tables: every key and its default, the keys
// read only under a condition, the bonus names and the lesson factory.
#include "file_system.h"
#include "lua_script_2.h"
#include "support/media_root.h"
#include "tutorial/bonus_tutorial_lesson.h"
#include "tutorial/destroy_chip_tutorial_lesson.h"
#include "tutorial/info_tutorial_lesson.h"
#include "tutorial/multi_tutorial_lesson.h"
#include "tutorial/passive_bonus_tutorial_lesson.h"
#include "tutorial/tutorial_lesson_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class LessonDataTest : public testing::Test
{
protected:
    // `table` as the global "data" of a Lua file; the script enters it.
    ZK::LuaScript& data(const std::string& table)
    {
        const std::string id = "data" + std::to_string(mFiles++) + "_lua";
        mRoot.write(id + ".lua", "data = " + table + "\n");
        mFileSystem.setFileLocation(id, "/" + id + ".lua", "default");
        mScript = std::make_unique<ZK::LuaScript>();
        EXPECT_TRUE(mScript->load(id, "default"));
        EXPECT_TRUE(mScript->openTable("data"));
        return *mScript;
    }

    template <class Lesson>
    std::unique_ptr<Lesson> make(const std::string& table)
    {
        return std::make_unique<Lesson>(nullptr, data(table));
    }

    ZKTest::TempMediaRoot mRoot;
    ZK::FileSystem mFileSystem;
    std::unique_ptr<ZK::LuaScript> mScript;
    int mFiles = 0;
};

TEST_F(LessonDataTest, DestroyChipLessonReadsEveryKeyWithItsDefault)
{
    auto empty = make<DestroyChipTutorialLesson>("{}");
    EXPECT_EQ(empty->getLevel(), "");
    EXPECT_EQ(empty->getText(), "");
    EXPECT_TRUE(empty->getChips().empty());
    EXPECT_EQ(empty->getArrowMarker(0), "90");
    EXPECT_EQ(empty->getArrowMarker(1), "90");
    EXPECT_EQ(empty->getMaskFile(), "");
    EXPECT_EQ(empty->getMaskTable(), "");
    EXPECT_EQ(empty->getPadding(), ZK::Vector2());
    EXPECT_EQ(empty->getOffset(), ZK::Vector2());
    EXPECT_EQ(empty->getState(), TutorialLesson::Waiting);
    EXPECT_FALSE(empty->isArmed());

    auto full = make<DestroyChipTutorialLesson>(R"({
        level = "lv1_lua", text = "CLICK", chips = { { x = 4, y = 11 }, { x = 2, y = 12 }, "skipped", { y = 3 } },
        hor = "180", ver = "0", maskFile = "masks", maskTable = "s_hole", padding = { 16, 8 }, offset = { -2.5, 3 } })");
    EXPECT_EQ(full->getLevel(), "lv1_lua");
    EXPECT_EQ(full->getText(), "CLICK");
    // A chip entry that is no table is left out; a missing coordinate is 0.
    const std::vector<Point> chips = {{4, 11}, {2, 12}, {0, 3}};
    EXPECT_EQ(full->getChips(), chips);
    EXPECT_EQ(full->getArrowMarker(0), "180");
    EXPECT_EQ(full->getArrowMarker(1), "0");
    EXPECT_EQ(full->getMaskFile(), "masks");
    EXPECT_EQ(full->getMaskTable(), "s_hole");
    EXPECT_EQ(full->getPadding(), ZK::Vector2(16, 8));
    EXPECT_EQ(full->getOffset(), ZK::Vector2(-2.5f, 3));
}

// The info lesson reads its slot only without "isCell", its targets only
// without a slot, and its mask only when it points somewhere.
TEST_F(LessonDataTest, InfoLessonReadsItsKeysUnderTheirConditions)
{
    struct Case
    {
        const char* table;
        bool isCell;
        const char* slot;
        Point landscape, portrait;
        const char* maskFile;
        ZK::Vector2 padding, landscapeOffset, portraitOffset;
    } cases[] = {
        {"{}", false, "", {}, {}, "", {}, {}, {}},
        // Nowhere to point: no mask is read.
        {R"({ maskFile = "m", padding = { 1, 2 }, maskOffset = { 3, 4 } })", false, "", {}, {}, "", {}, {}, {}},
        // "target" serves both orientations and wins over the pair.
        {R"({ target = { 5, 6 }, targetH = { 1, 1 }, targetV = { 2, 2 }, maskFile = "m", maskOffset = { 3, 4 },
              horMaskOffset = { 9, 9 }, padding = { 1, 2 } })",
         false, "", {5, 6}, {5, 6}, "m", {1, 2}, {3, 4}, {3, 4}},
        {R"({ targetH = { 7, 8 }, targetV = { 9, 10 }, maskFile = "m", horMaskOffset = { 1, 2 },
              verMaskOffset = { 3, 4 } })",
         false, "", {7, 8}, {9, 10}, "m", {}, {1, 2}, {3, 4}},
        // A slot hides the targets; a slot alone is a place to point at.
        {R"({ slot = "goals", target = { 5, 6 }, maskFile = "m" })", false, "goals", {}, {}, "m", {}, {}, {}},
        // Cells ignore a slot; the condition on the mask is the landscape target.
        {R"({ isCell = 1, slot = "goals", targetH = { 2, 3 }, maskFile = "m" })", true, "", {2, 3}, {}, "m", {}, {}, {}},
        {R"({ isCell = 1, targetV = { 2, 3 }, maskFile = "m" })", true, "", {}, {2, 3}, "", {}, {}, {}},
        // Booleans are numbers: a Lua true reads as missing.
        {R"({ isCell = true, slot = "goals" })", false, "goals", {}, {}, "", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto lesson = make<InfoTutorialLesson>(c.table);
        EXPECT_EQ(lesson->isCell(), c.isCell);
        EXPECT_EQ(lesson->getSlot(), c.slot);
        EXPECT_EQ(lesson->getTarget(0), c.landscape);
        EXPECT_EQ(lesson->getTarget(1), c.portrait);
        EXPECT_EQ(lesson->getMaskFile(), c.maskFile);
        EXPECT_EQ(lesson->getPadding(), c.padding);
        EXPECT_EQ(lesson->getMaskOffset(0), c.landscapeOffset);
        EXPECT_EQ(lesson->getMaskOffset(1), c.portraitOffset);
    }
    auto keys = make<InfoTutorialLesson>(R"({ level = "lv2_lua", text = "READ", hor = "0", ver = "270",
                                              slot = "moves", maskTable = "s_round" })");
    EXPECT_EQ(keys->getLevel(), "lv2_lua");
    EXPECT_EQ(keys->getText(), "READ");
    EXPECT_EQ(keys->getArrowMarker(0), "0");
    EXPECT_EQ(keys->getArrowMarker(1), "270");
    EXPECT_EQ(keys->getMaskTable(), "s_round");
    auto defaults = make<InfoTutorialLesson>("{}");
    EXPECT_EQ(defaults->getArrowMarker(0), "90");
    EXPECT_EQ(defaults->getArrowMarker(1), "90");

    // A slot's offsets to the panel's middle and to the arrow's tip: one for
    // both orientations (it wins over the pair), or one each; the slot's
    // offset is read only with a slot, the arrow's wherever the lesson
    // points.
    struct OffsetCase
    {
        const char* table;
        ZK::Vector2 slot[2], arrow[2];
    } offsetCases[] = {
        {R"({ slot = "goals", slotOffset = { 5, 6 }, horSlotOffset = { 9, 9 }, arrowOffset = { 7, 8 } })",
         {{5, 6}, {5, 6}},
         {{7, 8}, {7, 8}}},
        {R"({ slot = "moves", horSlotOffset = { 1, 2 }, verSlotOffset = { 3, 4 }, horArrowOffset = { 5, 0 },
              verArrowOffset = { 0, 6 } })",
         {{1, 2}, {3, 4}},
         {{5, 0}, {0, 6}}},
        {R"({ target = { 5, 6 }, slotOffset = { 5, 6 }, arrowOffset = { 7, 8 } })", {{}, {}}, {{7, 8}, {7, 8}}},
        {R"({ isCell = 1, target = { 3, 12 }, verArrowOffset = { 0, -28 } })", {{}, {}}, {{}, {0, -28}}},
        {R"({ slotOffset = { 5, 6 }, arrowOffset = { 7, 8 } })", {{}, {}}, {{}, {}}},
    };
    for (const OffsetCase& c : offsetCases) {
        SCOPED_TRACE(c.table);
        auto lesson = make<InfoTutorialLesson>(c.table);
        for (int orientation = 0; orientation < 2; ++orientation) {
            EXPECT_EQ(lesson->getSlotOffset(orientation), c.slot[orientation]);
            EXPECT_EQ(lesson->getArrowOffset(orientation), c.arrow[orientation]);
        }
    }
}

TEST_F(LessonDataTest, BonusLessonsReadTheirKeysAndBonusNames)
{
    auto empty = make<BonusTutorialLesson>("{}");
    EXPECT_EQ(empty->getBonus(), -1);
    EXPECT_EQ(empty->getPhase(), BonusTutorialLesson::FirstWindow);
    for (int window : {0, 1}) {
        EXPECT_EQ(empty->getText(window), "");
        for (int orientation : {0, 1})
            EXPECT_EQ(empty->getArrowMarker(window, orientation), "90");
    }
    EXPECT_EQ(empty->getMaskOffset(0), ZK::Vector2());

    auto full = make<BonusTutorialLesson>(R"({ bonusType = "detonator", level = "lv7_lua", text1 = "BUY", text2 = "USE",
        hor1 = "0", ver1 = "90", hor2 = "180", ver2 = "270", maskFile = "m", maskTable = "s", maskOffset = { -5, 6 } })");
    EXPECT_EQ(full->getBonus(), 4);
    EXPECT_EQ(full->getLevel(), "lv7_lua");
    EXPECT_EQ(full->getText(0), "BUY");
    EXPECT_EQ(full->getText(1), "USE");
    EXPECT_EQ(full->getArrowMarker(0, 0), "0");
    EXPECT_EQ(full->getArrowMarker(0, 1), "90");
    EXPECT_EQ(full->getArrowMarker(1, 0), "180");
    EXPECT_EQ(full->getArrowMarker(1, 1), "270");
    EXPECT_EQ(full->getMaskFile(), "m");
    EXPECT_EQ(full->getMaskTable(), "s");
    EXPECT_EQ(full->getMaskOffset(0), ZK::Vector2(-5, 6));
    EXPECT_EQ(full->getMaskOffset(1), ZK::Vector2(-5, 6));

    // The names of the data table and of the profile key; the arrows' key
    // keeps the spelling saved profiles hold.
    struct Case
    {
        const char* type;
        int id;
        const char* key;
    } cases[] = {
        {"comet", 0, "MoneyHasBeenIssued:gefest"}, {"group", 1, "MoneyHasBeenIssued:afrodita"},
        {"light", 2, "MoneyHasBeenIssued:zeus"},   {"arrow", 3, "MoneyHasBeenIssued:artemoda"},
        {"detonator", 4, "MoneyHasBeenIssued:ares"}, {"artemida", -1, ""}, {"", -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BonusTutorialLesson::bonusIdOf(c.type), c.id) << c.type;
        EXPECT_EQ(BonusTutorialLesson::issuedKeyOf(c.id), c.key) << c.type;
    }

    auto passive = make<PassiveBonusTutorialLesson>(R"({ bonus = "boom", text = "NEW", textTimed = "NEW_TIMED",
        hor = "0", ver = "180", maskFile = "m", maskTable = "s" })");
    EXPECT_EQ(passive->getBonus(), 2);
    EXPECT_EQ(passive->getText(), "NEW");
    EXPECT_EQ(passive->getTimedText(), "NEW_TIMED");
    EXPECT_EQ(passive->getArrowMarker(0), "0");
    EXPECT_EQ(passive->getArrowMarker(1), "180");
    EXPECT_EQ(passive->getMaskFile(), "m");
    EXPECT_EQ(passive->getMaskTable(), "s");
    auto passiveDefaults = make<PassiveBonusTutorialLesson>("{}");
    EXPECT_EQ(passiveDefaults->getBonus(), -1);
    EXPECT_EQ(passiveDefaults->getTimedText(), "");
    EXPECT_EQ(passiveDefaults->getArrowMarker(0), "90");
    EXPECT_EQ(passiveDefaults->getArrowMarker(1), "90");
    for (const auto& [name, id] : {std::pair{"color", 0}, {"moves", 1}, {"boom", 2}, {"time", -1}})
        EXPECT_EQ(PassiveBonusTutorialLesson::bonusIdOf(name), id) << name;
}

// The lessons that point with an arrow read the offset from the point they
// show to the arrow's tip: one for both orientations (it wins over the
// pair), or one each, (0, 0) when missing.
TEST_F(LessonDataTest, PointingLessonsReadTheirArrowOffsets)
{
    struct Case
    {
        const char* table;
        ZK::Vector2 arrow[2];
    } cases[] = {
        {"{}", {{}, {}}},
        {R"({ arrowOffset = { 0, -28 }, horArrowOffset = { 9, 9 } })", {{0, -28}, {0, -28}}},
        {R"({ horArrowOffset = { -42, 0 }, verArrowOffset = { 0, -42 } })", {{-42, 0}, {0, -42}}},
        {R"({ verArrowOffset = { 0, 36 } })", {{}, {0, 36}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto chips = make<DestroyChipTutorialLesson>(c.table);
        auto bonus = make<BonusTutorialLesson>(c.table);
        auto passive = make<PassiveBonusTutorialLesson>(c.table);
        for (int orientation : {0, 1}) {
            EXPECT_EQ(chips->getArrowOffset(orientation), c.arrow[orientation]);
            EXPECT_EQ(bonus->getArrowOffset(orientation), c.arrow[orientation]);
            EXPECT_EQ(passive->getArrowOffset(orientation), c.arrow[orientation]);
        }
    }
}

// The factory builds the five classes by name and nothing else; a multi
// lesson nests only the level's and the boosters' lessons, and one without
// any is not built at all (it would never finish and hold its sequence up).
TEST_F(LessonDataTest, FactoryBuildsTheFiveClassesAndSkipsWhatHasNothingToTeach)
{
    struct Case
    {
        const char* className;
        const char* table;
        bool built;
    } cases[] = {
        {"DestroyChipLesson", "{}", true},
        {"InfoLesson", "{}", true},
        {"BonusLesson", "{}", true},
        {"PassiveBonusLesson", "{}", true},
        {"MultiLesson", R"({ { class = "InfoLesson", data = {} } })", true},
        {"MultiLesson", "{}", false},
        {"MultiLesson", R"({ { class = "PassiveBonusLesson", data = {} }, { class = "MultiLesson", data = {
            { class = "InfoLesson", data = {} } } }, { class = "Nonsense", data = {} }, { class = "InfoLesson" } })",
         false},
        {"DestroyChipTutorialLesson", "{}", false},
        {"", "{}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.table);
        std::unique_ptr<TutorialLesson> lesson(createTutorialLesson(c.className, nullptr, data(c.table)));
        EXPECT_EQ(lesson != nullptr, c.built);
        EXPECT_EQ(mScript->getDepth(), 1) << "the script is left in the data table";
    }

    std::unique_ptr<TutorialLesson> lesson(createTutorialLesson("MultiLesson", nullptr, data(R"({
        { class = "InfoLesson", data = { text = "FIRST" } },
        { class = "PassiveBonusLesson", data = {} },
        "not a lesson",
        { class = "DestroyChipLesson", data = { chips = { { x = 1, y = 2 } } } },
        { class = "BonusLesson", data = { bonusType = "light" } } })")));
    auto* multi = dynamic_cast<MultiTutorialLesson*>(lesson.get());
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->getLessonCount(), 3);
    EXPECT_EQ(multi->getIndex(), 0);
    auto* info = dynamic_cast<InfoTutorialLesson*>(multi->getLesson(0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getText(), "FIRST");
    EXPECT_EQ(info->getListener(), multi);
    auto* destroy = dynamic_cast<DestroyChipTutorialLesson*>(multi->getLesson(1));
    ASSERT_NE(destroy, nullptr);
    EXPECT_EQ(destroy->getChips().size(), 1u);
    auto* bonus = dynamic_cast<BonusTutorialLesson*>(multi->getLesson(2));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->getBonus(), 2);
    EXPECT_EQ(multi->getState(), TutorialLesson::Waiting);
}

} // namespace
