#pragma once
// A field for the chain bombs, the chip generators and the rising chips:
// the field fixture at a size of the test's choosing with plain chips, chained
// chips, walls and goals, and the three special chips whose scenes record the
// animations the helpers play. Levels are drawn as maps, one string per
// playable row (top first), one character per cell:
//   R G B M Y O  a plain chip of that colour     C  a red chain bomb
//   N  a chip generator   U  a rising chip       S  a stuff chip
//   W  a wall (cannot fall)   F  a falling goal  .  an empty cell
//   #  a gap (no playable cell)
// A chain bomb and a generator take their data from the test.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "chip.h"
#include "drawable.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_level/game_field_effect.h"
#include "support/field_fixture.h"
#include "support/scene_writer.h"
#include "task_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ZKTest {

inline const char* const kHelperChipPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Chain", Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 },
                                 { Name = "Chain", CanFalling = 0, CanIterateWithGroup = 0, score = 20 } } },
  { Name = "Wall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, score = 20 } } },
  { Name = "FallingLevelGoal",
    Behavior = { { Name = "FallingLevelGoal", CanIterateWithGroup = 0, LevelGoal = 1, score = 100 } } },
  { Name = "StuffChip", Behavior = { { Name = "StuffChip", CanIterateWithGroup = 0, score = 10 } } },
}
)";

// The special chips, each with a scene drawn over it: loaded once their
// scenes are written.
inline const char* const kSceneChipPrototypes = R"(ChipPrototypes = {
  { Name = "ChainBomb", Behavior = { { Name = "ChainBomb", MultipleColors = 1, score = 50,
      OnIdleDrawables = { { "Scene", "count_scene_xml", "init", 6 } } } } },
  { Name = "ChipGenerator", Behavior = { { Name = "ChipGenerator", CanFalling = 0, CanIterateWithGroup = 0,
      LevelGoal = 1, OnIdleDrawables = { { "Scene", "look_scene_xml", "init", 6 } } } } },
  { Name = "ChipUp", Behavior = { { Name = "ChipUp", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1,
      OnIdleDrawables = { { "Scene", "look_scene_xml", "init", 6 } } } } },
}
)";

class HelperChipField
{
public:
    // A field of `width` x `height` playable cells; chains fly `flight` seconds.
    HelperChipField(int width, int height, float flight = 0.5f) : f(options(width, height))
    {
        SceneObject text;
        text.type = "Text";
        text.name = "#limit";
        text.filename = "no_fnt";
        text.parameters = visibleParameters(0, 0);
        text.frames = {{0, text.parameters}, {6, text.parameters}};
        f.addFile("count_scene_xml", "scenes/count.xml", writeScene({text}, markerElement("init", {{"#limit", 0, 6}})));
        SceneObject look = text;
        look.type = "Node";
        look.name = "look";
        std::string lookMarkers;
        for (const char* name : {"init", "generate", "up"})
            lookMarkers += markerElement(name, {{"look", 0, 6}});
        f.addFile("look_scene_xml", "scenes/look.xml", writeScene({look}, lookMarkers));
        SceneObject chain = look;
        chain.name = "chain";
        char time[32];
        std::snprintf(time, sizeof(time), "#time:%g", static_cast<double>(flight));
        f.addFile("chain_twining_scene_xml", "scenes/chain.xml",
                  writeScene({chain}, markerElement(time, {{"chain", 0, 1}}) +
                                          markerElement("init", {{"chain", 0, 6}})));
        f.addFile("scene_chips_lua", "chips/scene_chips.lua", kSceneChipPrototypes);
        f.chips().loadPrototypes("scene_chips_lua");
    }

    ~HelperChipField()
    {
        f.renderer().getEffectList()->clear();
        f.field().getTaskManager()->clear();
    }

    // The level of a map; `data` is the Lua data table of every chain bomb
    // and generator ("{ limit = 3, chains = 1 }"); `refill` offers the three
    // colours R, G and B for the empty cells.
    static std::string level(const std::vector<std::string>& rows, const std::string& data = "{}", bool refill = false)
    {
        std::string cells;
        std::string chips;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const std::string at = "PosX = " + std::to_string(c) + ", PosY = " + std::to_string(r + 1);
                std::string type;
                switch (rows[r][c]) {
                case 'R': type = "Simple_R"; break;
                case 'G': type = "Simple_G"; break;
                case 'B': type = "Simple_B"; break;
                case 'M': type = "Simple_M"; break;
                case 'Y': type = "Simple_Y"; break;
                case 'O': type = "Simple_O"; break;
                case 'C': type = "ChainBomb_R"; break;
                case 'N': type = "ChipGenerator"; break;
                case 'U': type = "ChipUp"; break;
                case 'S': type = "StuffChip"; break;
                case 'W': type = "Wall"; break;
                case 'F': type = "FallingLevelGoal"; break;
                case '#': cells += "{ " + at + ", Solidity = 0 }, "; break;
                default: break;
                }
                if (type.empty())
                    continue;
                chips += "{ Type = '" + type + "', " + at;
                if (type == "ChainBomb_R" || type == "ChipGenerator")
                    chips += ", data = " + data;
                chips += " }, ";
            }
        }
        std::string text = "GameField = { Grid = { Cells = { " + cells + "} }, Chips = { " + chips + "}";
        if (refill)
            text += ", AvailableChips = { 'Simple_R', 'Simple_G', 'Simple_B' }";
        return text + " }\n";
    }

    // Loads the level and lets it come to rest (nothing falls, no task waits).
    bool load(const std::string& text)
    {
        if (!f.loadLevel(text) || !f.finishAppearance())
            return false;
        // A level without refill keeps its empty cells: resting is enough.
        int resting = 0;
        for (int i = 0; i < 600 && resting < 10; ++i) {
            step();
            resting = f.field().isFalling() || f.field().getTaskManager()->hasTasks() ? 0 : resting + 1;
        }
        return resting >= 10;
    }

    // `frames` steps of dt: the field, then its effects.
    void step(int frames = 1, float dt = FieldFixture::kStep)
    {
        for (int i = 0; i < frames; ++i) {
            f.field().update(dt);
            f.renderer().getEffectList()->update(dt);
        }
    }

    Chip* chipAt(int x, int y)
    {
        Cell* cell = f.field().getCell(x, y);
        return cell != nullptr ? cell->mChip : nullptr;
    }

    // The text of a chain bomb's count.
    static std::string count(Chip* bomb)
    {
        Behavior* behavior = bomb->mBehaviors.findBehavior(28);
        auto* scene = dynamic_cast<SceneDrawable*>(behavior->getOnIdleDrawables().getObjects().front());
        auto* node = static_cast<AE::TextSceneNode*>(scene->getScene()->findChild("#limit"));
        return std::string(node->getText().begin(), node->getText().end());
    }

    // Whether the chip's scene plays that marker now.
    static bool plays(Chip* chip, const char* marker)
    {
        for (const Behavior* behavior : chip->mBehaviors)
            for (Drawable* drawable : const_cast<Behavior*>(behavior)->getOnIdleDrawables())
                if (auto* scene = dynamic_cast<SceneDrawable*>(drawable))
                    if (AE::Marker* found = scene->getScene()->findMarker(marker); found != nullptr && found->isPlaying())
                        return true;
        return false;
    }

    template <class T> std::vector<T*> effects()
    {
        std::vector<T*> found;
        for (GameFieldEffect* effect : f.renderer().getEffectList()->getEffects())
            if (auto* typed = dynamic_cast<T*>(effect))
                found.push_back(typed);
        return found;
    }

    GameField& field() { return f.field(); }
    GameLevel& gameLevel() { return f.level(); }
    TaskManager& tasks() { return *f.field().getTaskManager(); }

    FieldFixture f;

private:
    static FieldFixture::Options options(int width, int height)
    {
        FieldFixture::Options o;
        o.config = "Parameters = { gridWidth = " + std::to_string(width) +
                   ", gridHeight = " + std::to_string(height) + " }\n";
        o.prototypes = kHelperChipPrototypes;
        return o;
    }
};

} // namespace ZKTest
