/*
 * Gives a chip its stacked behaviours: what each does when hit or left idle, how it looks, and how
 * it is loaded from Lua. BehaviorsGroup keeps the top of the stack at the back; detonate works on
 * that one alone, while idle actions, updates and drawing walk the whole stack and pass down to
 * the lists inside each Behavior. loadBehavior fills a Behavior from an open script table and also
 * stores a copy in a registry. createBehavior copies from that registry, so loading must come
 * first. ActionsGroup and BehaviorsGroup delete the raw pointers they hold.
 */
#include "behavior.h"

#include "alloc_operators.h"
#include "chip.h"
#include "chip_manager.h"
#include "game_field.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "report_assert.h"
#include "animationeditor/scenenode.h"
#include "sound_system/sound_manager.h"
#include "string_utils.h"

#include <cstring>
#include <vector>

// ActionsGroup

ActionsGroup::~ActionsGroup()
{
    ActionsGroup::clear();
}

void ActionsGroup::clear()
{
    for (Action* action : mObjects)
        delete action;
    mObjects.clear();
}

// Returns false when any action that ran failed; skipped actions and an empty list count as
// success. With a null timer, as on destruction, actions that have a delay never run.
bool ActionsGroup::execute(GameField* field, Chip* chip, float* timer)
{
    bool ok = true;
    for (Action* action : mObjects) {
        // A chip detonated outside a field (tools, tests) has no field for
        // the actions that act on one.
        if (field == nullptr && action->actsOnField())
            continue;
        if (action->getDelay() <= 0.0f) {
            // The call stands left of && so that an action still runs after an earlier one has
            // failed.
            ok = action->execute(field, chip) && ok;
        } else if (timer != nullptr && *timer > action->getDelay()) {
            // The delay must be exceeded, not just reached: with a delay of 2.0 and steps of 0.5
            // the action fires at 2.5. The timer then restarts, and since the whole list shares
            // it, later delayed actions in this pass see 0.
            ok = action->execute(field, chip) && ok;
            *timer = 0.0f;
        }
    }
    return ok;
}

// Expects the list's table to be open already. A keyword for which createAction returns null adds
// nothing, and loading goes on with the next.
void ActionsGroup::load(ZK::LuaScript& script)
{
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        std::string keyword;
        script.toString(&keyword);
        if (Action* action = createAction(keyword))
            add(action);
    }
}

// Behavior

Behavior::Behavior(const Behavior& other)
    : mCanFalling(other.mCanFalling), mCanIterateWithGroup(other.mCanIterateWithGroup), mLevelGoal(other.mLevelGoal),
      mScore(other.mScore), mType(other.mType), mDestroySound(other.mDestroySound)
{
    // The lists go through copyFrom because a plain copy of the action pointers would leave two
    // behaviours deleting the same actions.
    mOnDestroyActions.copyFrom(other.mOnDestroyActions);
    mOnIdleActions.copyFrom(other.mOnIdleActions);
    mOnIdleDrawables.copyFrom(other.mOnIdleDrawables);
    mOnDetonateDrawables.copyFrom(other.mOnDetonateDrawables);
    mOnSelectDrawables.copyFrom(other.mOnSelectDrawables);
    mOnDestroyDrawables.copyFrom(other.mOnDestroyDrawables);
    mHotspotDrawables.copyFrom(other.mHotspotDrawables);
    mInGroupDrawables.copyFrom(other.mInGroupDrawables);
}

// The sound is requested before the actions run, so it is played even when they fail and detonate
// keeps the behaviour. A mDestroySound of 0 means none.
bool Behavior::onDestroy(GameField* field, Chip* chip)
{
    if (mDestroySound != 0 && ZK::SoundManager::hasInstance())
        ZK::SoundManager::getInstance()->createAndPlay(mDestroySound);
    return mOnDestroyActions.execute(field, chip, nullptr);
}

bool Behavior::runIdleActions(GameField* field, Chip* chip, float* timer)
{
    return mOnIdleActions.execute(field, chip, timer);
}

// Hidden looks advance too, so an animation is not held back while another look is shown. The
// hotspot look is the exception: it stands still while the chip is marked.
void Behavior::update(Chip* chip, float dt)
{
    mOnIdleDrawables.update(dt);
    mOnSelectDrawables.update(dt);
    mInGroupDrawables.update(dt);
    mOnDetonateDrawables.update(dt);
    if (!chip->mMarked)
        mHotspotDrawables.update(dt);
}

// Shows one main look, chosen in this order: selected, in group, hotspot wave, idle. Each branch
// must set both `shown` and the visibility of the looks it replaces, since the flags persist from
// the previous frame.
void Behavior::render(DrawableQueue* renderer, const FieldDrawContext& field, Chip* chip, int x, int y)
{
    const float alpha = field.alpha;
    DrawablesGroup* shown = nullptr;
    if (chip->mMarked && field.marksLit) {
        if (!mOnSelectDrawables.isEmpty()) {
            mOnSelectDrawables.setVisible(true);
            mHotspotDrawables.setVisible(false);
            mOnIdleDrawables.setVisible(false);
            mInGroupDrawables.setVisible(false);
            shown = &mOnSelectDrawables;
        } else {
            // The in-group look keeps its visibility here.
            mOnSelectDrawables.setVisible(false);
            mOnIdleDrawables.setVisible(true);
            mHotspotDrawables.setVisible(false);
            shown = &mOnIdleDrawables;
        }
    } else {
        mOnSelectDrawables.setVisible(false);
        if (chip->mInGroup && !mInGroupDrawables.isEmpty()) {
            mInGroupDrawables.setVisible(true);
            mHotspotDrawables.setVisible(false);
            mOnIdleDrawables.setVisible(false);
            shown = &mInGroupDrawables;
        } else {
            mInGroupDrawables.setVisible(false);
            // The wave reaches a chip later the further it lies from the top-left corner.
            const float d = field.hotspotSpeed;
            const float t = field.hotspotTimer;
            // Positions are cell centres, so 0.5 is taken off each axis. With d = 0.4, a
            // coefficient of 1 and a chip at (2.5, 3.5), o is (2 + 3) * 0.2 = 1.0, and the hotspot
            // shows from t = 1.0 up to, but not including, 1.4. A d of 0 leaves no such span.
            const float o = ((chip->mPosition.x - 0.5f) + (chip->mPosition.y - 0.5f)) * (d / 2.0f) *
                            field.hotspotDelayCoeff;
            if (!mHotspotDrawables.isEmpty() && o <= t && t < o + d) {
                mHotspotDrawables.setVisible(true);
                mOnIdleDrawables.setVisible(false);
                shown = &mHotspotDrawables;
            } else {
                mOnIdleDrawables.setVisible(true);
                mHotspotDrawables.setVisible(false);
                shown = &mOnIdleDrawables;
            }
        }
    }
    shown->setAlpha(alpha);
    shown->draw(renderer, chip, x, y);
    // The detonation look is drawn in addition to the main one, and after it, for as long as a
    // destruction is scheduled.
    if (chip->mDestroyScheduled > 0) {
        mOnDetonateDrawables.setVisible(true);
        mOnDetonateDrawables.setAlpha(alpha);
        mOnDetonateDrawables.draw(renderer, chip, x, y);
    } else {
        mOnDetonateDrawables.setVisible(false);
    }
}

void Behavior::playIdleSceneAnimation(const std::string& marker)
{
    for (Drawable* drawable : mOnIdleDrawables)
        if (auto* scene = dynamic_cast<SceneDrawable*>(drawable))
            scene->getScene()->playMarkerIfExists(marker, true);
}

// BehaviorsGroup

BehaviorsGroup::~BehaviorsGroup()
{
    BehaviorsGroup::clear();
}

// Takes ownership: the group deletes the behaviour in clear or detonate. The newcomer becomes the
// top, so it is the next to be detonated.
void BehaviorsGroup::add(Behavior* behavior)
{
    mTimers.emplace(behavior, 0.0f);
    mObjects.push_back(behavior);
}

// Does not delete the behaviour; ownership goes back to the caller. One that is not in the group
// is ignored.
void BehaviorsGroup::remove(Behavior* behavior)
{
    const auto it = std::find(mObjects.begin(), mObjects.end(), behavior);
    if (it == mObjects.end())
        return;
    mObjects.erase(it);
    // The timer goes with the behaviour: one added later at the same address starts at 0.
    mTimers.erase(behavior);
}

void BehaviorsGroup::clear()
{
    mTimers.clear();
    for (Behavior* behavior : mObjects)
        delete behavior;
    mObjects.clear();
}

// Returns a default BehaviorInfo when the group is empty or the behaviour refuses to go. With
// `forced` the behaviour goes even if its actions fail.
BehaviorInfo BehaviorsGroup::detonate(GameField* field, Chip* chip, bool forced)
{
    BehaviorInfo info;
    if (mObjects.empty())
        return info;
    Behavior* behavior = mObjects.back();
    // Off the list while its actions run, so they see the group without it and a clear() from one
    // of them cannot delete it midway.
    mObjects.pop_back();
    const bool ok = behavior->onDestroy(field, chip);
    if (ok || forced) {
        // Must be built before the delete below, as it is made from the live behaviour.
        info = BehaviorInfo(behavior);
        // The timer goes with the behaviour: one added later at the same address starts at 0.
        mTimers.erase(behavior);
        delete behavior;
    } else {
        // Back on top, above anything its actions added meanwhile. Its timer entry was left alone
        // and keeps its value.
        mObjects.push_back(behavior);
    }
    return info;
}

// The group is emptied first, so `source` must be a different group. Timers are keyed by address,
// so each value is moved over to the new copy's key; delayed idle actions then carry on from the
// same point.
void BehaviorsGroup::buildFromPrototype(const BehaviorsGroup& source)
{
    clear();
    for (const Behavior* original : source.mObjects) {
        Behavior* copy = ZK_NEW Behavior(*original);
        const auto timer = source.mTimers.find(original);
        if (timer != source.mTimers.end())
            mTimers[copy] = timer->second;
        mObjects.push_back(copy);
    }
}

// The last table read ends up on top of the stack. The table is closed again before the iterator
// moves on.
void BehaviorsGroup::load(ZK::LuaScript& script, const std::string& suffix)
{
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // Only tables describe behaviours.
        if (!script.openIteratedTable())
            continue;
        Behavior* behavior = loadBehavior(script, suffix);
        script.closeTable();
        add(behavior);
    }
}

// Works from the top down, and one failure does not stop the behaviours below from running.
bool BehaviorsGroup::runIdleActions(GameField* field, Chip* chip, float dt)
{
    bool ok = true;
    // An idle action may append a behaviour; the walk keeps to those there
    // when it began.
    const std::vector<Behavior*> behaviors(mObjects.rbegin(), mObjects.rend());
    for (Behavior* behavior : behaviors) {
        // Creates the entry at 0 if the behaviour has none yet. ActionsGroup::execute resets it
        // through the pointer when a delayed action fires.
        float& timer = mTimers[behavior];
        timer += dt;
        ok = behavior->runIdleActions(field, chip, &timer) && ok;
    }
    // An idle action that fails ends the chip, forced, with neighbour hits.
    if (!ok && field != nullptr)
        field->destroyChip(chip, true, true);
    return ok;
}

void BehaviorsGroup::update(Chip* chip, float dt)
{
    for (Behavior* behavior : mObjects)
        behavior->update(chip, dt);
}

void BehaviorsGroup::render(DrawableQueue* renderer, const FieldDrawContext& field, Chip* chip, int x, int y)
{
    for (Behavior* behavior : mObjects)
        behavior->render(renderer, field, chip, x, y);
}

// Looks the timer up without creating an entry, unlike the indexing in runIdleActions.
float BehaviorsGroup::getTimer(const Behavior* behavior) const
{
    const auto it = mTimers.find(behavior);
    return it != mTimers.end() ? it->second : 0.0f;
}

// The search starts at the bottom, so among several of one type the lowest is returned; null when
// there is none.
Behavior* BehaviorsGroup::findBehavior(int type) const
{
    for (Behavior* behavior : mObjects)
        if (behavior->getType() == type)
            return behavior;
    return nullptr;
}

int BehaviorsGroup::countLevelGoals() const
{
    int count = 0;
    for (const Behavior* behavior : mObjects)
        if (behavior->isLevelGoal())
            ++count;
    return count;
}

// A single behaviour that cannot fall holds the whole chip; an empty group can fall.
bool BehaviorsGroup::canFall() const
{
    for (const Behavior* behavior : mObjects)
        if (!behavior->canFalling())
            return false;
    return true;
}

bool BehaviorsGroup::canIterateWithGroup() const
{
    for (const Behavior* behavior : mObjects)
        if (!behavior->canIterateWithGroup())
            return false;
    return true;
}

bool BehaviorsGroup::hasInGroupDrawables() const
{
    for (const Behavior* behavior : mObjects)
        if (behavior->hasInGroupDrawables())
            return true;
    return false;
}

// By the table in getBehaviorType these are Simple, Bomb, WaveDSide, WaveVer and WaveHor. Cross,
// at 14, falls just outside the range.
bool BehaviorsGroup::hasSimpleOrBombBehavior() const
{
    for (const Behavior* behavior : mObjects) {
        const int type = behavior->getType();
        if (behavior->canIterateWithGroup() && (type == 1 || (type >= 10 && type <= 13)))
            return true;
    }
    return false;
}

// Types and loading

int getBehaviorType(const std::string& name)
{
    struct TypeName
    {
        const char* name;
        int type;
    };
    // The numbers are also used as a range: hasSimpleOrBombBehavior tests for 10 to 13, so
    // renumbering here must keep that in step. Two names may share a number, as SuperWaveVer and
    // SuperWaveVerF do.
    static const TypeName kTypes[] = {
        {"Simple", 1},          {"Wall", 4},           {"DWall", 5},           {"CWall", 6},
        {"StrongWall", 7},      {"Chain", 2},          {"DChain", 3},          {"FallingLevelGoal", 8},
        {"ChipUp", 9},          {"Bomb", 10},          {"WaveDSide", 11},      {"WaveHor", 13},
        {"WaveVer", 12},        {"Cross", 14},         {"SuperBomb", 15},      {"SuperWaveDSide", 16},
        {"SuperWaveHor", 18},   {"SuperWaveVer", 17},  {"SuperWaveVerF", 17},  {"SuperCross", 19},
        {"Star", 20},           {"SuperStar", 21},     {"Storm", 22},          {"Ice", 24},
        {"IceChip1", 25},       {"IceChip2", 26},      {"IceChip3", 27},       {"ChainBomb", 28},
        {"ChipGenerator", 29},  {"StuffChip", 30},     {"AnyBonus", 31},
    };
    for (const TypeName& entry : kTypes)
        if (name == entry.name)
            return entry.type;
    // Any name that starts with "Cell" shares one type, so "Cell" and "Cell2" both give 23.
    if (name.compare(0, 4, "Cell") == 0)
        return 23;
    // An unknown name, or an empty one, is treated as Simple.
    return 1;
}

namespace {

// A flag of the behaviour table: a number (nonzero is true); any other value,
// a Lua boolean included, leaves the default.
bool readFlag(ZK::LuaScript& script, const char* key, bool defaultValue)
{
    bool value = false;
    return script.getBool(key, &value) ? value : defaultValue;
}

} // namespace

// Needs the behaviour's own table to be open in the script. The caller owns the result; the
// registry keeps a separate copy.
Behavior* loadBehavior(ZK::LuaScript& script, const std::string& suffix)
{
    // 1.
    Behavior* behavior = ZK_NEW Behavior();
    // 2.
    std::string name;
    script.getString("Name", &name);
    behavior->mType = getBehaviorType(name);
    // 3.
    const std::string drawableSuffix = readFlag(script, "MultipleColors", true) ? suffix : std::string();
    // 4.
    const struct
    {
        const char* key;
        ActionsGroup* group;
    } actionLists[] = {
        {"OnDestroyActions", &behavior->mOnDestroyActions},
        {"OnIdleActions", &behavior->mOnIdleActions},
    };
    for (const auto& list : actionLists) {
        // A list missing from the table leaves its group empty. closeTable is paired with a
        // successful openTable only, which keeps the script's nesting balanced.
        if (script.openTable(list.key)) {
            list.group->load(script);
            script.closeTable();
        }
    }
    // 5.
    const struct
    {
        const char* key;
        DrawablesGroup* group;
    } drawableLists[] = {
        {"OnIdleDrawables", &behavior->mOnIdleDrawables},
        {"OnSelectDrawables", &behavior->mOnSelectDrawables},
        {"OnDestroyDrawables", &behavior->mOnDestroyDrawables},
        {"HotspotDrawables", &behavior->mHotspotDrawables},
        {"InGroupDrawables", &behavior->mInGroupDrawables},
        {"OnDetonateDrawables", &behavior->mOnDetonateDrawables},
    };
    for (const auto& list : drawableLists) {
        if (script.openTable(list.key)) {
            // With MultipleColors set to 0 the drawables load without the colour suffix, though
            // the prototype is still registered under the colour from the original one.
            list.group->load(script, drawableSuffix);
            script.closeTable();
        }
    }
    // Sprites and scenes never end: placed as the effects of a detonation they would stay on the field.
    for (const Drawable* drawable : behavior->mOnDestroyDrawables)
        if (dynamic_cast<const SpriteDrawable*>(drawable) != nullptr ||
            dynamic_cast<const SceneDrawable*>(drawable) != nullptr)
            ZK::logMessage("Behaviour '" + name + "': a destroy drawable that is not a particle effect never ends");
    // 6.
    behavior->mCanFalling = readFlag(script, "CanFalling", true);
    behavior->mCanIterateWithGroup = readFlag(script, "CanIterateWithGroup", true);
    behavior->mLevelGoal = readFlag(script, "LevelGoal", false);
    int score = 0;
    // Without a readable score the behaviour keeps the default from its class.
    if (script.getInt("score", &score))
        behavior->mScore = score;
    // 7. Only sounds loaded already (the chip manager's sound list) are found.
    std::string sound;
    script.getString("onDestroySound", &sound);
    if (!sound.empty() && ZK::SoundManager::hasInstance())
        behavior->mDestroySound = ZK::SoundManager::getInstance()->retainResource(SoundDescription(sound, 0, 1.0f, false, 0));
    // 8. The registry's copy is taken before the restart flags change below.
    registerBehaviorPrototype(behavior, colorFromSuffix(suffix));
    // 9.
    behavior->mOnIdleDrawables.setRestartOnShow(false);
    // Hotspot and destroy drawables are left out of this step and keep the setting they were
    // loaded with.
    behavior->mOnSelectDrawables.setRestartOnShow(false);
    behavior->mInGroupDrawables.setRestartOnShow(false);
    behavior->mOnDetonateDrawables.setRestartOnShow(false);
    // 10.
    return behavior;
}

// The registry

namespace {

// One prototype for a pair of type and colour. The registry owns it until clearBehaviorPrototypes.
struct BehaviorPrototypeEntry
{
    int type;
    unsigned char color;
    Behavior* prototype;
};

std::vector<BehaviorPrototypeEntry>& behaviorPrototypes()
{
    // A local static is built on first use, so the registry is ready whichever caller comes first.
    static std::vector<BehaviorPrototypeEntry> entries;
    return entries;
}

} // namespace

// The first registration of a type and colour wins; loading the same pair again changes nothing.
// Because a copy is stored, the caller may go on to change or delete its own behaviour.
void registerBehaviorPrototype(const Behavior* behavior, int color)
{
    std::vector<BehaviorPrototypeEntry>& entries = behaviorPrototypes();
    const unsigned char byte = static_cast<unsigned char>(color);
    for (const BehaviorPrototypeEntry& entry : entries)
        if (entry.type == behavior->getType() && entry.color == byte)
            return;
    entries.push_back({behavior->getType(), byte, ZK_NEW Behavior(*behavior)});
}

// Returns a new behaviour that the caller owns. A type with no prototype at all is a fatal error,
// while a missing colour is not.
Behavior* createBehavior(int type, int color)
{
    const BehaviorPrototypeEntry* candidate = nullptr;
    for (const BehaviorPrototypeEntry& entry : behaviorPrototypes()) {
        if (entry.type != type)
            continue;
        // The first entry of the type is the fallback, and an exact colour replaces it. With
        // colours 0, 2 and 3 registered, asking for 2 gives 2, and asking for 5 gives 0.
        if (candidate == nullptr || entry.color == color)
            candidate = &entry;
    }
    if (candidate == nullptr)
        ZK_FATAL(ZK::formatString("Failed to create behavior\nno behaviour of type %i (colour %i) was loaded from "
                                  "the chip prototypes",
                                  type, color));
    return ZK_NEW Behavior(*candidate->prototype);
}

// Lets a caller find out beforehand whether createBehavior would end in the fatal error; the
// colour does not matter for that.
bool hasBehaviorPrototype(int type)
{
    for (const BehaviorPrototypeEntry& entry : behaviorPrototypes())
        if (entry.type == type)
            return true;
    return false;
}

// Behaviours handed out by createBehavior are objects of their own and stay with their owners.
// Until prototypes are loaded again, createBehavior has nothing to copy.
void clearBehaviorPrototypes()
{
    for (BehaviorPrototypeEntry& entry : behaviorPrototypes())
        delete entry.prototype;
    behaviorPrototypes().clear();
}
