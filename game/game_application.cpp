#include "game_application.h"

#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "benchmarker.h"
#include "facebook/facebook_data_saver.h"
#include "game_properties.h"
#include "particle_system.h"
#include "render_system.h"
#include "string_utils.h"
#include "ui/text_manager.h"

GameApplication::GameApplication()
{
    gApplication = this;
    // The window title, localised.
    mName = ZK::wstringToString(ZK::TextManager::getInstance()->getText("APP_WINDOW_TITLE"));
    mBenchmarker->registerCounter("total update", &mTotalUpdateCounterId);
    mBenchmarker->registerCounter("total render", &mTotalRenderCounterId);
    // Sprite nodes read the XML twins and looped play windows loop.
    AE::setSpriteXmlCacheMode(1);
}

GameApplication::~GameApplication() = default;

void GameApplication::create()
{
    GameProperties::createInstance();
    FacebookDataSaver::createInstance();
    // Effects are updated by their owners; the system updates layer entries only.
    ZK::ParticleSystem::getInstance()->setUpdateEnabled(false);
}

void GameApplication::destroy()
{
    // Parsed sprite descriptions nobody holds any more.
    AE::SpriteSceneNode::clearXmlCache();
    FacebookDataSaver::destroyInstance();
    GameProperties::destroyInstance();
    // The platform configuration is main's: it was made before the window and
    // the save-file tag reads it until the process ends.
}

void GameApplication::onRender()
{
    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    if (!renderer->beginFrame())
        return;
    renderer->endFrame();
    renderer->present();
}
