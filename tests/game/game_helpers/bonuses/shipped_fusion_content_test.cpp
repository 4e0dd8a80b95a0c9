// The shipped fusion content: the rules parse, every chip they and the
// developer's digit keys can make is a shipped chip kind, and the sound is
// there.
#include "behavior.h"
#include "chip_manager.h"
#include "chip_selector.h"
#include "config_manager.h"
#include "file_system.h"
#include "game_helpers/bonuses/bonus_chip_helper.h"
#include "log_system.h"
#include "object_factory.h"
#include "particle_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "support/command_output.h"
#include "support/media_root.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The -p option makes luac parse the script without writing a compiled file; what it prints is
// kept for the failure message.
TEST(ShippedFusionContentTest, TheRulesParseWithLuac)
{
    std::string output;
    EXPECT_EQ(ZKTest::runCommand("luac5.1 -p '" + std::string(ZK_MEDIA_DIR) + "/main_mode_bonus.lua'", &output), 0)
        << output;
}

TEST(ShippedFusionContentTest, EveryChipTheRulesAndTheDigitKeysMakeIsAShippedKind)
{
    // Declared first, so the override is in place before the file system loads its locations and
    // is undone after the managers below are destroyed.
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::LogSystem log;
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
    files.loadLocations();
    ZK::SoundManager sound;
    ZK::ObjectFactory factory;
    ZK::ParticleSystem particles;
    ZK::TextureManager textures;
    ZK::SpriteManager<ZK::Sprite> sprites;
    ChipManager::createInstance();
    const ChipManager& manager = *ChipManager::getInstance();

    // The multicolour kinds come in the six colours of the chip names.
    auto check = [&](const FusionChipType& chipType) {
        // A plain kind is looked up under its bare name, such as Storm. A multicolour one needs a
        // prototype for each letter, so Bomb stands for Bomb_R to Bomb_O.
        if (!chipType.multicolor) {
            EXPECT_NE(manager.findPrototype(chipType.type), nullptr) << chipType.type;
            return;
        }
        for (const char* letter : {"R", "G", "B", "M", "Y", "O"})
            EXPECT_NE(manager.findPrototype(chipType.type + "_" + letter), nullptr) << chipType.type << "_" << letter;
    };
    {
        // The inner block ends the helper's life before the chip manager is destroyed below, and
        // keeps it alive while the sound is checked.
        BonusChipHelper helper("main_mode_bonus_lua");
        ASSERT_FALSE(helper.getRules().empty());
        for (const FusionRule& rule : helper.getRules()) {
            EXPECT_FALSE(rule.needs.empty()) << "a shipped rule asks something of the group";
            for (const FusionChipType& chipType : rule.chipTypes)
                check(chipType);
        }
        const unsigned id = sound.retainResource(SoundDescription("fusion_chip_effect_sound", 0, 1.0f, false, 0));
        EXPECT_NE(id, 0u) << "the helper holds the fusion sound";
        // Gives back the reference the check took, so that the helper's own hold is all that
        // remains.
        sound.releaseResource(id);
    }
    // The list is written out here, so a kind added to the keys is checked once it is added here
    // as well.
    const FusionChipType digitKeys[] = {{"Bomb", true},           {"WaveDSide", true}, {"Cross", true},
                                        {"SuperCross", true},     {"SuperWaveDSide", true},
                                        {"SuperBomb", true},      {"Star", true},      {"SuperStar", true},
                                        {"Storm", false}};
    for (const FusionChipType& chipType : digitKeys)
        check(chipType);

    // Destroyed by hand while the sprite, texture and sound managers are still alive, since those
    // locals end when the test returns. The behaviour prototypes and the selector registry are
    // cleared too, so that no later test finds them filled.
    ChipManager::destroyInstance();
    clearBehaviorPrototypes();
    ChipSelector::clearRegistry();
}

} // namespace
