#pragma once
// A field for the active bonuses: the field fixture at a size of the test's
// choosing, the game properties (whose profile owns the bonus counts), a
// recording boosters panel in the level's list, the announcement and effect
// scenes, and particle effects for the flights. The clock is stepped by the
// test: field and effect list together.
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_helpers/bonuses/bonus.h"
#include "game_level/game_field_effect.h"
#include "game_properties.h"
#include "profile.h"
#include "support/field_fixture.h"
#include "task_manager.h"

#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

// The panel as the bonuses see it, recording what they ask of it.
class RecordingPanel : public BonusPanel
{
public:
    std::vector<std::string> calls;
    bool enabled = true;

    void setEnabled(bool on) override
    {
        enabled = on;
        calls.push_back(on ? "on" : "off");
    }
    void refreshButtons() override { calls.push_back("refresh"); }
};

// Simple chips, a wall, a strong wall, a rising chip, a chip generator, a
// falling level goal and a bomb.
extern const char* const kBonusPrototypes;

class BonusField
{
public:
    // A field of `width` x `height` playable cells; `sounds` are loaded with the chips.
    BonusField(int width, int height, const std::vector<std::string>& sounds = {});
    ~BonusField();

    // A level of the grid: the chips given (Lua entries), the cells given,
    // and, when `refill`, the six simple chips offered for every other cell.
    static std::string level(const std::string& chips, const std::string& cells = "", bool refill = true);
    // Loads the level and lets it come to rest (full, when it refills);
    // false when it does not.
    bool load(const std::string& text);

    // `frames` steps of dt: the field, then its effects.
    void step(int frames = 1, float dt = FieldFixture::kStep);
    // Steps until the level is unlocked and no task is queued; the seconds
    // that took, or -1 past `limit` seconds.
    float runUntilUnlocked(float limit = 30.0f, float dt = FieldFixture::kStep);

    // The queued chip destructions, in queue order.
    struct Hit
    {
        int x, y;
        float delay;
    };
    std::vector<Hit> hits();
    // The delay of the queued unlocker; -1 without one.
    float unlockDelay();
    // The effects of the list of that type.
    template <class T> std::vector<T*> effects()
    {
        std::vector<T*> found;
        for (GameFieldEffect* effect : f.renderer().getEffectList()->getEffects())
            if (auto* typed = dynamic_cast<T*>(effect))
                found.push_back(typed);
        return found;
    }

    Profile& profile() { return *properties->getProfile(); }
    GameField& field() { return f.field(); }
    GameLevel& level() { return f.level(); }
    TaskManager& tasks() { return *f.field().getTaskManager(); }

    FieldFixture f;
    std::unique_ptr<GameProperties> properties;
    RecordingPanel panel;

    // The announcement's markers each play a quarter second.
    static constexpr float kAnnouncement = 0.25f;

private:
    static FieldFixture::Options options(int width, int height, const std::vector<std::string>& sounds);
};

} // namespace ZKTest
