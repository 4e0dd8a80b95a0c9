#include "game_properties.h"

#include "modes/mode.h"
#include "platform_config.h"

GameProperties::GameProperties(ModeFactory factory)
{
    if (factory == nullptr)
        factory = createMode;
    if (!PlatformConfig::hasInstance())
        return;
    for (const PlatformConfig::ModeEntry& entry : PlatformConfig::getInstance()->getModeEntries()) {
        // The class may add the keys it looks up; the configuration keeps its own.
        std::map<std::string, std::string> params = entry.params;
        std::unique_ptr<Mode> mode(factory(entry.className, params));
        if (mode && mModes.find(entry.className) == mModes.end())
            mModes.emplace(entry.className, std::move(mode));
    }
}

GameProperties::~GameProperties()
{
    // The modes go in name order, before the profile, which they may still read
    // as they go.
    mCurrentMode = nullptr;
    while (!mModes.empty())
        mModes.erase(mModes.begin());
}

Mode* GameProperties::getMode(const std::string& className) const
{
    auto found = mModes.find(className);
    return found != mModes.end() ? found->second.get() : nullptr;
}

std::map<std::string, Mode*> GameProperties::getModes() const
{
    std::map<std::string, Mode*> modes;
    for (const auto& [name, mode] : mModes)
        modes.emplace(name, mode.get());
    return modes;
}

void GameProperties::createModeStates()
{
    for (const auto& [name, mode] : mModes)
        mode->createStates();
}
