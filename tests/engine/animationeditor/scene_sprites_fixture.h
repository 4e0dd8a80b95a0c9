#pragma once
// A sprite fixture whose file system holds the "things" sprite description
// (Lua table "things_sprites" and XML "things_sxml") over two textures, with
// the sprite XML cache switched on, as the scene loader tests need it.
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "engine/sprite_fixture.h"
#include "support/scene_writer.h"

#include <vector>

class SceneSpritesFixture : public SpriteFixture
{
protected:
    void setUpSprites(const std::vector<ZKTest::SpriteTable>& tables)
    {
        SpriteFixture::SetUp();
        AE::SpriteXmlCache::purge();
        AE::setSpriteXmlCacheMode(1);
        texture("tex64", 64, 32)->addRef();
        texture("tex128", 128, 64)->addRef();
        addScript("things_sprites", ZKTest::spriteDescriptionLua(tables));
        root.write("things.xml", ZKTest::spriteDescriptionXml(tables));
        fileSystem->setFileLocation("things_sxml", "/things.xml", "default");
    }
    void tearDownSprites()
    {
        AE::SpriteXmlCache::purge();
        AE::setSpriteXmlCacheMode(0);
        SpriteFixture::TearDown();
    }
};
