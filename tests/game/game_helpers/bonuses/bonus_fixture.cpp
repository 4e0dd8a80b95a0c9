/*
 * Sets up a small playable field for the bonus tests, with its own chip prototypes, plain scenes
 * and empty particle effects in place of real assets. A test builds level text with level, passes
 * it to load, which runs frames until the field rests, and then triggers a bonus. The result can
 * be read from the field's task queue through hits and unlockDelay, or played out with step and
 * runUntilUnlocked.
 */
#include "bonus_fixture.h"

#include "game_helpers/bonuses/bonus.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

namespace ZKTest {

// Kinds with MultipleColors are named in levels with a colour letter, as in 'Simple_R'; the others
// go by the bare name, as in 'Wall'. Kinds with CanFalling = 0 keep their cell while the field
// settles.
const char* const kBonusPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, score = 20 } } },
  { Name = "StrongWall", Behavior = { { Name = "StrongWall", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "ChipUp", Behavior = { { Name = "ChipUp", CanIterateWithGroup = 0, LevelGoal = 1 } } },
  { Name = "ChipGenerator", Behavior = { { Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "FallingLevelGoal",
    Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1, score = 100 } } },
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1, score = 30 } } },
}
)";

namespace {

// A flight's particle effect: no emitters, so it draws nothing.
const char* const kFlightEffect = "<root><ParticleFX><mParticleEmitters sz=\"0\"/></ParticleFX></root>";

// A node playing frames 0 to 6 (a quarter second) for each marker.
std::string markerScene(const std::vector<std::string>& markers)
{
    // Both key frames hold the same parameters, so nothing moves; they only give the markers a
    // length to play. All markers share that range and differ by name alone.
    SceneObject fx;
    fx.type = "Node";
    fx.name = "fx";
    fx.parameters = visibleParameters(0, 0);
    fx.frames = {{0, fx.parameters}, {6, fx.parameters}};
    std::string list;
    for (const std::string& name : markers)
        list += markerElement(name, {{"fx", 0, 6}});
    return writeScene({fx}, list);
}

} // namespace

// Called while f is being initialised, before the constructor's body runs, so it must work from
// its arguments alone.
FieldFixture::Options BonusField::options(int width, int height, const std::vector<std::string>& sounds)
{
    FieldFixture::Options o;
    o.config = "Parameters = { gridWidth = " + std::to_string(width) + ", gridHeight = " + std::to_string(height) +
               " }\n";
    o.prototypes = kBonusPrototypes;
    o.sounds = sounds;
    return o;
}

BonusField::BonusField(int width, int height, const std::vector<std::string>& sounds)
    : f(options(width, height, sounds))
{
    properties = std::make_unique<GameProperties>();
    f.addFile("bonus_effects_scene_xml", "scenes/bonus_effects.xml",
              markerScene({"meteor", "group", "light", "artem", "ares"}));
    f.addFile("bonus_arrow_effect_xml", "scenes/bonus_arrow.xml", markerScene({"init_0", "init_1", "init_2"}));
    f.addFile("bonus_detonate_effect_xml", "scenes/bonus_detonate.xml", markerScene({"init"}));
    f.addFile("meteorite_fx", "particles/meteorite_fx.xml", kFlightEffect);
    f.addFile("light_fx", "particles/light_fx.xml", kFlightEffect);
    // The level is given a pointer to a member of this fixture, which the destructor has to take
    // back.
    f.level().addHelper(&panel);
}

BonusField::~BonusField()
{
    // The panel is unhooked first, then effects and tasks are dropped while the field still
    // exists; properties goes last, so none of them outlives it.
    f.level().removeHelper(&panel);
    f.renderer().getEffectList()->clear();
    f.field().getTaskManager()->clear();
    properties.reset();
}

// Both strings are pasted as they are into Lua tables, so they must be comma-separated entries.
// Without refill no AvailableChips are listed, and gaps stay open.
std::string BonusField::level(const std::string& chips, const std::string& cells, bool refill)
{
    std::string text = "GameField = { Grid = { Cells = {" + cells + "} }, Chips = {" + chips + "}";
    if (refill)
        text += ", AvailableChips = { 'Simple_R', 'Simple_G', 'Simple_B', 'Simple_M', 'Simple_Y', 'Simple_O' }";
    return text + " }\n";
}

bool BonusField::load(const std::string& text)
{
    if (!f.loadLevel(text))
        return false;
    // A level without refill keeps its empty cells: resting is enough.
    for (int i = 0; i < 3000; ++i) {
        f.step();
        // With refill on, the field must also be full, but after frame 600 remaining gaps are
        // accepted, since some cells may never fill. A field that keeps moving fails after 3000
        // frames.
        if (f.field().hasBegun() && !f.field().isFalling() && !f.field().getTaskManager()->hasTasks() &&
            (!f.field().isRefillEnabled() || !f.field().hasEmptyOrFallingCells() || i > 600))
            return true;
    }
    return false;
}

void BonusField::step(int frames, float dt)
{
    for (int i = 0; i < frames; ++i) {
        f.field().update(dt);
        f.renderer().getEffectList()->update(dt);
    }
}

// Waits for both the unlock and an empty task queue, as hits may still be pending when the lock
// goes. The check comes before the step, so an idle field returns 0; running past the limit
// returns -1.
float BonusField::runUntilUnlocked(float limit, float dt)
{
    float elapsed = 0.0f;
    while (elapsed <= limit) {
        if (!f.level().isLocked() && !f.field().getTaskManager()->hasTasks())
            return elapsed;
        step(1, dt);
        elapsed += dt;
    }
    return -1.0f;
}

// Keeps the queue's order, which tests rely on to see which target goes first. mDelay is read as
// it stands now, so call this before stepping to get the full delays.
std::vector<BonusField::Hit> BonusField::hits()
{
    std::vector<Hit> list;
    for (Task* task : f.field().getTaskManager()->getTasks())
        if (auto* hit = dynamic_cast<DestroyChipInCellTask*>(task))
            list.push_back({hit->getX(), hit->getY(), hit->mDelay});
    return list;
}

// Gives the delay of the first unlock task in the queue, or -1 if there is none.
float BonusField::unlockDelay()
{
    for (Task* task : f.field().getTaskManager()->getTasks())
        if (auto* unlocker = dynamic_cast<UnlockerTask*>(task))
            return unlocker->mDelay;
    return -1.0f;
}

} // namespace ZKTest
