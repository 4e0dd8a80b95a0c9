/*
 * Keeps the goals of a level and the panel that shows them: up to two goals and the score, each
 * with a required count, a done count and a text. readLevel takes the goal kinds and the falling
 * targets still to come from the level's Lua table; reset relies on them when it counts tiles and
 * chips to set what each goal requires, so it has to run afterwards. Destroyed chips, hit tiles
 * and points raise the done counts, update rolls the shown numbers after them, and isComplete
 * compares done with required.
 */
#include "game_helpers/goals_helper.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "chip.h"
#include "chip_info.h"
#include "chip_manager.h"
#include "game_application.h"
#include "game_field.h"
#include "game_level/game_level.h"
#include "lua_script.h"
#include "report_assert.h"
#include "ui/ui_font.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <lua.h>
}

namespace {

// These three are behavior types looked up on chips, not goal kinds; chipGoalKind and
// onChipDestroyed turn them into kinds.
constexpr int kStrongWallType = 7;
constexpr int kFallingLevelGoalType = 8;
constexpr int kChipUpType = 9;
// Size of the table in which reset counts by kind, so a kind must stay below it to be a valid
// index.
constexpr int kKinds = 7;
// Bounds on a level's falling targets: a huge count would queue as many chip
// names at once (memory and time without end) or overflow the goal's count.
constexpr int kMostTargetsAtOnce = 1000;
constexpr int kMostTargets = 1000000;

// A number of the level's table, truncated and held within -1..`most`;
// `fallback` when it is no number.
int readInt(const ZK::LuaValue& value, int fallback, int most)
{
    if (!value.isNumber())
        return fallback;
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: 3000000000 with a
    // bound of 1000 gives 1000, and -5 gives -1.
    const long long number = ZK::luaNumberToInt64(lua_tonumber(value.getState(), value.getIndex()));
    return static_cast<int>(std::clamp<long long>(number, -1, most));
}

} // namespace

// The first match wins for a chip with several of these behaviors. A chip that counts as a level
// goal but has none of the three belongs to the walls, and one with a goal count of zero has no
// kind whatever its behaviors.
int chipGoalKind(const BehaviorsGroup& behaviors)
{
    if (behaviors.countLevelGoals() <= 0)
        return kGoalNone;
    if (behaviors.findBehavior(kFallingLevelGoalType) != nullptr)
        return kGoalFalling;
    if (behaviors.findBehavior(kStrongWallType) != nullptr)
        return kGoalStrongWalls;
    if (behaviors.findBehavior(kChipUpType) != nullptr)
        return kGoalChipUp;
    return kGoalWalls;
}

std::array<int, 2> readLevelGoals(const ZK::LuaValue& gameField)
{
    std::array<int, 2> kinds = {kGoalNone, kGoalNone};
    lua_State* L = gameField.getState();
    ZK::LuaStackGuard guard(L);
    const ZK::LuaValue goals = gameField.getField("LevelGoals");
    if (!goals.isTable())
        return kinds;
    for (int i = 0; i < 2; ++i) {
        // Lua lists start at 1. A missing entry is no number and so reads as none, which ends the
        // list; a number such as 50 is clamped to kKinds and then turned away by the test below.
        const int kind = readInt(goals.getAt(i + 1), kGoalNone, kKinds);
        // A kind the game does not know counts as none: the counting table
        // has room for the known kinds only. The list ends at a none or the
        // score.
        if (kind <= kGoalNone || kind >= kKinds || kind == kGoalScore)
            break;
        // The same kind twice is one goal: the second record would never
        // advance, so the level could not be won.
        if (i == 1 && kind == kinds[0])
            break;
        kinds[i] = kind;
    }
    return kinds;
}

GoalsHelper::GoalsHelper(const std::string& sceneId)
    : mScene(AE::ISceneNode::loadScene(sceneId.c_str())), mSceneId(sceneId)
{
    // The panel cannot show or count anything without these; say which are
    // missing rather than fail later on a null.
    if (mScene == nullptr)
        ZK_FATAL("Goals panel scene " + sceneId + " not found");
    std::string missing;
    const char* const texts[] = {"#text0", "#text1", "#score_text"};
    for (int i = 0; i < 3; ++i) {
        // The cast gives null both for a missing node and for one that is not a text, so either is
        // reported. Records 0 and 1 are the goals, record 2 is the score.
        mRecords[i].text = dynamic_cast<AE::TextSceneNode*>(mScene->findChild(texts[i]));
        if (mRecords[i].text == nullptr)
            missing += std::string(missing.empty() ? "" : ", ") + texts[i];
    }
    // reset uses goal1, goal2 and #score without testing them for null and relies on this check.
    for (const char* name : {"#icon0", "#icon1", "goal1", "goal2", "#score"})
        if (mScene->findChild(name) == nullptr)
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty()) {
        // Freed before the failure is raised: were that to throw, the destructor of the half-built
        // object would not run.
        delete mScene;
        mScene = nullptr;
        ZK_FATAL("Goals panel scene " + sceneId + " lacks the nodes " + missing);
    }
}

GoalsHelper::~GoalsHelper()
{
    delete mScene;
}

void GoalsHelper::readLevel(ZK::LuaState& level)
{
    lua_State* L = level.getState();
    ZK::LuaStackGuard guard(L);
    // Cleared before anything is read, so a level without a GameField table keeps no goals from
    // the one before and is played for score alone.
    mTargetsToCome = 0;
    mLevelGoals = {kGoalNone, kGoalNone};
    const ZK::LuaValue field = level.getGlobal("GameField");
    if (!field.isTable())
        return;
    mLevelGoals = readLevelGoals(field);
    const ZK::LuaValue targets = field.getField("TargetChips");
    if (targets.isNumber()) {
        mTargetsToCome = readInt(targets, 0, kMostTargets);
        const ZK::LuaValue allowed = field.getField("TargetsInField");
        if (allowed.isNumber())
            mTargetsAllowed = readInt(allowed, mTargetsAllowed, kMostTargetsAtOnce);
    }
}

void GoalsHelper::startLevel(int scoreTarget)
{
    GoalRecord& score = mRecords[2];
    score.kind = kGoalScore;
    score.required = scoreTarget;
    score.done = 0;
    score.shown = 0;
    // A countdown of -1 asks for one redraw. update skips a record only at exactly 0; it raises -1
    // to 0, writes the text (0/5000 for a target of 5000) and leaves the counter at rest.
    score.countdown = -1.0f;
    update(0.0f);
}

void GoalsHelper::reset()
{
    // Without a level the field is null: no tiles are counted, but the chip manager's live chips
    // still are.
    reset(getLevel() != nullptr ? getLevel()->getField() : nullptr);
}

void GoalsHelper::reset(GameField* field)
{
    int counts[kKinds] = {};
    if (field != nullptr) {
        for (int y = 0; y <= field->getHeight(); ++y)
            for (int x = 0; x < field->getWidth(); ++x) {
                const Cell* cell = field->getCell(x, y);
                // A cell above 1 counts once, however solid it is: one at 3 adds one tile, just
                // like one at 2.
                if (cell != nullptr && cell->mSolidity > 1)
                    ++counts[kGoalTiles];
            }
    }
    if (ChipManager* chips = ChipManager::getInstance()) {
        for (Chip* chip : chips->getChips()) {
            if (chip == nullptr || chip->mDead)
                continue;
            const int kind = chipGoalKind(chip->mBehaviors);
            if (kind != kGoalNone)
                ++counts[kind];
        }
    }
    // Targets already lying in the field take up places under mTargetsAllowed, so queueing starts
    // from their number.
    mTargetsInField = counts[kGoalFalling];
    mField = field;
    mTargetsHeld = false;

    int goals = 0;
    for (; goals < 2; ++goals) {
        const int kind = mLevelGoals[goals];
        if (kind == kGoalNone || kind == kGoalScore)
            break;
        placeIcon(goals, kind);
        GoalRecord& record = mRecords[goals];
        record.done = 0;
        record.shown = 0;
        record.kind = kind;
        record.countdown = -1.0f;
        record.text->setVisible(true);
        record.required = counts[kind];
        // Queued now, the targets would be the field's first fill (or the
        // refill after a passive bonus): they would land on the bottom row
        // and count before the player's first move. They wait for it.
        if (kind == kGoalFalling) {
            // The goal asks for the targets in the field and those still to come: 2 chips present
            // and 3 to come make 5.
            record.required += mTargetsToCome;
            mTargetsHeld = true;
        }
    }
    // After the loop goals is the number of slots in use, so the marker is goals0 for a level
    // played for score alone and goals2 for a full panel.
    mScene->playMarkerIfExists("goals" + std::to_string(goals), true);
    for (int i = goals; i < 2; ++i) {
        mRecords[i].kind = kGoalNone;
        mRecords[i].done = mRecords[i].required = mRecords[i].shown = 0;
        mRecords[i].countdown = 0.0f;
    }
    mScene->findChild("goal1")->setVisible(mRecords[0].kind != kGoalNone);
    mScene->findChild("goal2")->setVisible(mRecords[1].kind != kGoalNone);
    mScene->findChild("#score")->setVisible(isScoreOnly());
    // Writes the new texts at once, since the countdowns were set to -1. With a null field it also
    // lets the held targets go.
    update(0.0f);
}

// Swaps the named icon node for a sprite of the goal's kind. The sprite takes over the name along
// with the place, depth and scale, so the next reset finds it as the placeholder and replaces it
// in turn.
void GoalsHelper::placeIcon(int index, int kind)
{
    AE::ISceneNode* placeholder = mScene->findChild(("#icon" + std::to_string(index)).c_str());
    if (placeholder == nullptr || placeholder->getParent() == nullptr)
        return;
    auto* icon = ZK_NEW AE::SpriteSceneNode(nullptr);
    icon->loadSprite("targets_sprites", getTargetSpriteName(static_cast<unsigned>(kind)));
    icon->setPosition(placeholder->getPosition());
    icon->setName(placeholder->getName());
    icon->setPosZ(placeholder->getPosZ());
    icon->setScaleX(placeholder->getScaleX());
    icon->setScaleY(placeholder->getScaleY());
    AE::ISceneNode* parent = placeholder->getParent();
    // A marker playing the placeholder would keep a pointer to a deleted node.
    for (int i = 0; i < mScene->getMarkersCount(); ++i)
        mScene->getMarkerAt(i)->removeNode(placeholder);
    // Detached before it is deleted, so the parent keeps no link to freed memory. The parent was
    // read beforehand because the sprite is added after the placeholder has gone.
    parent->removeChild(placeholder, true);
    delete placeholder;
    parent->addChild(icon, true);
}

void GoalsHelper::releaseTargets()
{
    // Must be cleared first: queueFallingTargets does nothing while the targets are held.
    mTargetsHeld = false;
    queueFallingTargets();
}

void GoalsHelper::onMoveMade()
{
    // Only the first move after a reset finds the targets held; later calls change nothing.
    if (mTargetsHeld)
        releaseTargets();
}

// Fills the free places. With 3 to come, 1 in the field and 2 allowed it queues one and leaves 2
// to come. A target counts as in the field from the moment it is queued, not when it lands, so
// chips still waiting cannot push the number past the limit.
void GoalsHelper::queueFallingTargets()
{
    ChipManager* chips = ChipManager::getInstance();
    while (!mTargetsHeld && chips != nullptr && mTargetsToCome > 0 && mTargetsInField < mTargetsAllowed) {
        chips->queueChip("FallingLevelGoal");
        --mTargetsToCome;
        ++mTargetsInField;
    }
}

void GoalsHelper::advance(int index)
{
    GoalRecord& record = mRecords[index];
    ++record.done;
    // Starts a roll only when the counter is at rest. A step made during a roll joins it without
    // prolonging it, and a pending redraw at -1 is left alone.
    if (record.countdown == 0.0f)
        record.countdown = kCounterTime;
    if (record.kind == kGoalFalling) {
        // A target gone from the field frees its place for the next one, which is queued at once
        // unless the targets are still held.
        --mTargetsInField;
        queueFallingTargets();
    }
}

void GoalsHelper::onChipDestroyed(const ChipInfo& info)
{
    if (info.mLevelGoalCount <= 0)
        return;
    int kind = kGoalWalls;
    if (info.hasAnyBehavior({kFallingLevelGoalType}))
        kind = kGoalFalling;
    else if (info.hasAnyBehavior({kChipUpType}))
        kind = kGoalChipUp;
    else if (info.hasAnyBehavior({kStrongWallType}))
        kind = kGoalStrongWalls;
    // A goal chip of a kind the level does not ask for changes nothing. At most one record can
    // match, as readLevelGoals drops a repeated kind.
    for (int i = 0; i < 2; ++i)
        if (mRecords[i].kind == kind) {
            advance(i);
            return;
        }
}

void GoalsHelper::onTileHit(const Cell& cell)
{
    // Matches the count made in reset, where a cell above 1 is one tile: a tile that began at 3
    // adds nothing at 2 and counts when its solidity is 1.
    if (cell.mSolidity != 1)
        return;
    for (int i = 0; i < 2; ++i)
        if (mRecords[i].kind == kGoalTiles) {
            advance(i);
            return;
        }
}

void GoalsHelper::addScore(int points)
{
    GoalRecord& score = mRecords[2];
    score.done += points;
    // Points added while the number is rolling join that roll, as in advance.
    if (score.countdown == 0.0f)
        score.countdown = kCounterTime;
}

bool GoalsHelper::isScoreOnly() const
{
    return mRecords[0].kind == kGoalNone && mRecords[1].kind == kGoalNone;
}

// The score decides only when there are no other goals. A goal that requires 0 is met from the
// start.
bool GoalsHelper::isComplete() const
{
    if (isScoreOnly())
        return mRecords[2].done >= mRecords[2].required;
    // At or past the count: a goal overshot (a chip counted twice, a target
    // added during play) stays met.
    for (int i = 0; i < 2; ++i)
        if (mRecords[i].kind != kGoalNone && mRecords[i].done < mRecords[i].required)
            return false;
    return true;
}

const GoalRecord& GoalsHelper::getGoal(int index) const
{
    // An index out of range gives the nearest record: -1 the first goal, 7 the score.
    return mRecords[std::clamp(index, 0, 2)];
}

void GoalsHelper::update(float dt)
{
    // Without a field there is no first fill to wait for.
    if (mTargetsHeld && mField == nullptr)
        releaseTargets();
    for (GoalRecord& record : mRecords) {
        if (record.kind == kGoalNone || record.countdown == 0.0f)
            continue;
        record.countdown = std::max(record.countdown - dt, 0.0f);
        const float f = record.countdown / kCounterTime;
        // shown stays at the number the roll began from until value reaches done. With shown 4,
        // done 10 and half the time left, 3.5 is truncated to 3 and the text reads 7. At a
        // countdown of 0 the value is done itself.
        const int value =
            record.done - static_cast<int>(std::trunc(static_cast<float>(record.done - record.shown) * f + 0.5f));
        if (value == record.done)
            record.shown = record.done;
        // The counter never reads past the count it asks for.
        const int shownValue = std::min(value, record.required);
        record.text->setText(std::to_string(shownValue) + "/" + std::to_string(record.required));
    }
    mScene->update(dt);
}

void GoalsHelper::drawOverField()
{
    mScene->renderTree();
}

void GoalsHelper::setPosition(const ZK::Vector2& position)
{
    mScene->setPosition(position);
}

// Joins the boxes of the visible icons and texts, offset by the scene's own position. Returns
// false and leaves both corners untouched when nothing is shown.
bool GoalsHelper::getShownBox(ZK::Vector2& topLeft, ZK::Vector2& bottomRight) const
{
    bool any = false;
    auto take = [&](const ZK::Vector2& a, const ZK::Vector2& b) {
        // The first box is taken as it is, so whatever the caller left in the corners does not
        // widen the result.
        topLeft = any ? ZK::Vector2(std::min(topLeft.x, a.x), std::min(topLeft.y, a.y)) : a;
        bottomRight = any ? ZK::Vector2(std::max(bottomRight.x, b.x), std::max(bottomRight.y, b.y)) : b;
        any = true;
    };
    const char* const rows[3] = {"goal1", "goal2", "#score"};
    const char* const icons[3] = {"#icon0", "#icon1", nullptr};
    for (int i = 0; i < 3; ++i) {
        // The same conditions by which reset shows or hides the rows, so a hidden row adds
        // nothing.
        const bool shown = i < 2 ? mRecords[i].kind != kGoalNone : isScoreOnly();
        AE::ISceneNode* row = shown ? mScene->findChild(rows[i]) : nullptr;
        if (row == nullptr)
            continue;
        // The rows pop in through a larger scale: the box is the one they
        // rest at, with their children at their own places and scales.
        const ZK::Vector2 origin = mScene->getPosition() + row->getPosition();
        if (AE::ISceneNode* icon = icons[i] != nullptr ? mScene->findChild(icons[i]) : nullptr) {
            const ZK::Vector2 size = icon->getSize();
            const ZK::Vector2 corner = origin + icon->getPosition();
            // An icon without a size is left out; otherwise its bare corner could stretch the box.
            if (size.x > 0.0f && size.y > 0.0f)
                take(corner, corner + ZK::Vector2(size.x * icon->getScaleX(), size.y * icon->getScaleY()));
        }
        AE::TextSceneNode* text = mRecords[i].text;
        ZK::UIFont* font = text != nullptr ? text->getFont() : nullptr;
        const std::u16string& drawn = text != nullptr ? text->getText() : std::u16string();
        if (font == nullptr || drawn.empty())
            continue;
        // One line, aligned in its area as the font draws it.
        const ZK::Vector2 area = text->getTextArea();
        const float width = font->getWideTextWidth(drawn.data(), drawn.data() + drawn.size(), text->getXCoeff());
        const float height = font->getTextHeight(1, text->getYCoeff());
        const int h = text->getHAlign();
        const int v = text->getVAlign();
        // 1 centres the text, 2 moves it to the far side and other values leave it at the start:
        // in an area 100 wide a text of 40 begins at 30, 60 or 0. A text wider than its area gives
        // a negative offset when centred or moved, so the box follows it outside.
        const float left = h == 1 ? (area.x - width) / 2.0f : h == 2 ? area.x - width : 0.0f;
        const float top = v == 1 ? (area.y - height) / 2.0f : v == 2 ? area.y - height : 0.0f;
        const ZK::Vector2 corner = origin + text->getPosition() + ZK::Vector2(left, top);
        take(corner, corner + ZK::Vector2(width, height));
    }
    return any;
}
