/*
 * Sets up a playable game field without a window and drives it frame by frame for tests. The
 * constructor writes the configuration and effect files, loads the chips, hooks the recording mode
 * to the level and, unless told not to, builds the field. A test then loads a level text, steps
 * the field until it has begun or come to rest, and compares the text picture of its cells. The
 * tick count is shared by the whole program, while the field, renderer and particles belong to the
 * fixture and are taken down in a set order.
 */
#include "support/field_fixture.h"

#include "chip.h"
#include "chip_selector.h"
#include "file_system.h"
#include "task_manager.h"
#include "timer_manager.h"

#include <atomic>

namespace ZKTest {

const char* const kFieldPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, score = 20 } } },
  { Name = "ChainBomb", Behavior = { { Name = "ChainBomb", MultipleColors = 1, score = 50 } } },
  { Name = "ChipGenerator", Behavior = { { Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0 } } },
  { Name = "FallingLevelGoal",
    Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1, score = 100 } } },
}
)";

const char* const kOpenLevel = R"(GameField = {
  Grid = {},
  AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_M", "Simple_Y", "Simple_O" },
}
)";

namespace {

// Set by the main thread, read by loading jobs too.
std::atomic<int64_t> gTicks{1};

int64_t pinnedTicks()
{
    return gTicks;
}

// An effect without emitters: finished as soon as it is made.
const char* const kEmptyEffect = "<root><ParticleFX><mParticleEmitters sz=\"0\"/></ParticleFX></root>";

} // namespace

FieldFixture::FieldFixture() : FieldFixture(Options()) {}

// The clock is the fixture's first member, so it is pinned before the other members are made and
// released after they are gone.
FieldFixture::PinnedClock::PinnedClock()
{
    // The count outlives a fixture, so it goes back to 1 here; otherwise a value left by setTicks
    // would carry into the next test.
    gTicks = 1;
    ZK::setClockSource(&pinnedTicks, 1000);
}

FieldFixture::PinnedClock::~PinnedClock()
{
    ZK::setClockSource(nullptr, 0);
}

FieldFixture::FieldFixture(const Options& options)
{
    addFile("gamefield_lua", "gamefield.lua", options.config);
    for (const char* effect : {"wave_hor_fx", "wave_ver_fx", "wave_tl_fx", "wave_tr_fx", "hint_fx",
                               "explosion_orange_tile_fx"})
        addFile(effect, std::string("particles/") + effect + ".xml", kEmptyEffect);
    mParticles = std::make_unique<ZK::ParticleSystem>();
    mParticles->setUpdateEnabled(false);
    for (const std::string& sound : options.sounds)
        mContent.addSound(sound);
    mContent.load(options.prototypes);
    mLevel.setMode(&mMode);
    if (options.buildField)
        buildField();
}

FieldFixture::~FieldFixture()
{
    // The level holds a plain pointer to the field, so it is cleared before the field is freed.
    mLevel.setField(nullptr);
    mField.reset();
    mRenderer.reset();
    mLevel.setMode(nullptr);
    // The chip manager goes with the content; its selectors go with it.
    ChipManager::destroyInstance();
    ChipSelector::clearRegistry();
    mParticles.reset();
}

void FieldFixture::buildField()
{
    mField = std::make_unique<GameField>(&mLevel);
    // The renderer takes its cell size from the field, so the field has to exist first.
    mRenderer = std::make_unique<GameFieldRenderer>(mField.get(), mField->getCellSize());
    mField->setRenderer(mRenderer.get());
    mLevel.setField(mField.get());
}

void FieldFixture::addFile(const std::string& resourceId, const std::string& relative, const std::string& bytes)
{
    mContent.root().write(relative, bytes);
    // The location is the relative path with a slash in front: "test_level_lua" is listed at
    // "/levels/test_level_lua.lua".
    ZK::FileSystem::getInstance()->setFileLocation(resourceId, "/" + relative, "default");
}

bool FieldFixture::loadLevel(const std::string& text, const std::string& resourceId)
{
    addFile(resourceId, "levels/" + resourceId + ".lua", text);
    return mField->loadLevel(resourceId);
}

void FieldFixture::step(int frames, float dt)
{
    // Time passes for the field through dt alone; the pinned ticks stay put, even over 60 steps of
    // 1/60 s.
    for (int i = 0; i < frames; ++i)
        mField->update(dt);
}

bool FieldFixture::finishAppearance(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        if (mField->hasBegun())
            return true;
        step();
    }
    // The loop looks before it steps, so the outcome of the last step is checked here.
    return mField->hasBegun();
}

bool FieldFixture::settle(int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        // Steps before looking, so even a field at rest gets one update.
        step();
        if (mField->hasBegun() && !mField->isFalling() && !mField->hasEmptyOrFallingCells() &&
            !mField->getTaskManager()->hasTasks())
            return true;
    }
    return false;
}

std::string FieldFixture::dump()
{
    static const char kColors[] = "RGBMYO";
    std::string text;
    // Rows run from 1 to the height inclusive and columns from 0 to width - 1, so row 0 is left
    // out of the picture.
    for (int y = 1; y <= mField->getHeight(); ++y) {
        for (int x = 0; x < mField->getWidth(); ++x) {
            const Cell* cell = mField->getCell(x, y);
            char c = '.';
            if (cell == nullptr || cell->mSolidity <= 0) {
                c = '#';
            } else if (const Chip* chip = cell->mChip) {
                // A second behaviour, or a colour of 6 or more, sends a chip on to the tests
                // below.
                if (chip->hasBehavior(1) && chip->mBehaviors.getCount() == 1 && chip->mColor < 6)
                    c = kColors[chip->mColor];
                else if (chip->hasBehavior(8))
                    c = 'F';
                else if (!chip->mBehaviors.canFall())
                    c = 'W';
                else
                    c = '*';
                if (chip->mMoving != 0)
                    c = static_cast<char>(c - 'A' + 'a');
            }
            text += c;
        }
        text += '\n';
    }
    return text;
}

void FieldFixture::setTicks(int64_t ticks)
{
    gTicks = ticks;
}

} // namespace ZKTest
