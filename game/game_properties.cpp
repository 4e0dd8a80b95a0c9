#include "game_properties.h"
#include "log_system.h"

#include "animationeditor/vector_stream.h"
#include "facebook/facebook_message.h"
#include "modes/mode.h"
#include "platform_config.h"
#include "save_file.h"
#include "tutorial/tutorial_manager.h"

#include <algorithm>
#include <vector>

namespace {

const char* const kLastProfileFile = "last_profile.dat";

std::string profileFileName(const UserId& id)
{
    return "profile_" + id.toString() + ".dat";
}

} // namespace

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
    loadLastProfile();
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

void GameProperties::registerSocialListener()
{
    auto* listener = dynamic_cast<FacebookMessageListener*>(getMode("MainMode"));
    if (listener == nullptr)
        return;
    if (!FacebookMessageDispatcher::hasInstance()) {
        ZK::logMessage("GameProperties: no social message dispatcher for the main mode");
        return;
    }
    FacebookMessageDispatcher::getInstance()->addListener(listener);
}

void GameProperties::refuseFile(const std::string& name, const std::string& reason)
{
    if (!setSaveFileAside(name, reason))
        mBlockedFiles.insert(name);
}

void GameProperties::loadLastProfile()
{
    const int size = getSaveFileSize(kLastProfileFile);
    if (size == -1 && !saveFileExists(kLastProfileFile))
        return;
    // A refused file, or one too short for a user id, reads as user id 0;
    // the buffer holds at least the id's 8 bytes whatever the file gave.
    std::vector<char> buffer(static_cast<size_t>(std::max(size, 8)), 0);
    const int read = size == -1 ? -1 : readSaveFile(kLastProfileFile, buffer.data(), static_cast<unsigned>(size));
    if (read < 8) {
        refuseFile(kLastProfileFile, read == -1 ? "its header does not match its contents, or it is cut short"
                                                : "it holds no whole user id");
        std::fill(buffer.begin(), buffer.end(), 0);
    }
    UserId id;
    AE::VectorStream stream(buffer);
    stream >> id;
    load(id);
}

bool GameProperties::save()
{
    // Without a platform configuration the files have no tag to carry.
    if (!PlatformConfig::hasInstance())
        return false;
    const UserId id = mProfile.getUserId();
    if (mBlockedFiles.count(kLastProfileFile) == 0) {
        std::vector<char> last;
        AE::VectorStream lastStream(last);
        lastStream << id;
        writeSaveFileLater(kLastProfileFile, last.data(), static_cast<int>(last.size()));
    }

    std::map<std::string, std::vector<char>> blobs;
    {
        AE::VectorStream stream(blobs["profile"]);
        mProfile.save(stream);
    }
    for (const auto& [name, mode] : mModes) {
        AE::VectorStream stream(blobs[name]);
        mode->save(stream);
    }
    {
        AE::VectorStream stream(blobs["tutorial"]);
        TutorialManager::getInstance()->save(stream);
    }
    std::vector<char> payload;
    AE::VectorStream stream(payload);
    stream << static_cast<int32_t>(blobs.size());
    for (const auto& [name, blob] : blobs) {
        stream << name;
        writeSaveBlob(stream, blob);
    }

    const std::string name = profileFileName(id);
    // A refused file that is still in place is never replaced.
    if (mBlockedFiles.count(name) != 0)
        return false;
    return writeSaveFileLater(name, payload.data(), static_cast<int>(payload.size())) == 0;
}

bool GameProperties::load(const UserId& id)
{
    resetAll();
    if (!PlatformConfig::hasInstance())
        return false;
    const std::string name = profileFileName(id);
    // Nothing of a file that turns out bad stays: any failure resets again,
    // and the player goes on under the id of the file asked for, never one
    // that a damaged blob carried (or half carried) before it broke off.
    const auto refuse = [&](const std::string& reason) {
        refuseFile(name, reason);
        resetAll();
        // A fresh profile stands in: it starts as a first start's does.
        mProfile.setNewProfileOptions();
        mProfile.getUserId() = id;
        return false;
    };
    const int size = getSaveFileSize(name);
    if (size == -1) {
        if (saveFileExists(name))
            return refuse("it is shorter than its header or larger than a save file can be");
        mProfile.setNewProfileOptions();
        return false;
    }
    std::vector<char> payload(static_cast<size_t>(size));
    if (readSaveFile(name, payload.data(), static_cast<unsigned>(size)) != size)
        return refuse("its header does not match its contents, or it is empty");

    AE::VectorStream stream(payload);
    int32_t count = 0;
    stream >> count;
    if (count < 0)
        stream.markFailed();
    std::map<std::string, std::vector<char>> entries;
    for (int32_t i = 0; i < count && !stream.isFailed(); ++i) {
        std::string entry;
        std::vector<char> blob;
        stream >> entry;
        if (readSaveBlob(stream, blob))
            entries[entry] = std::move(blob);
    }
    if (stream.isFailed())
        return refuse("its table of entries is cut short");

    // A file without a profile entry (cut by hand or written elsewhere) keeps
    // the fresh profile under the id it is named for, and the rest loads.
    auto profileBlob = entries.find("profile");
    if (profileBlob == entries.end()) {
        mProfile.setNewProfileOptions();
        mProfile.getUserId() = id;
    } else {
        AE::VectorStream profileStream(profileBlob->second);
        if (!mProfile.load(profileStream))
            return refuse("its profile is cut short or malformed");
    }
    for (const auto& [modeName, mode] : mModes) {
        auto found = entries.find(modeName);
        if (found == entries.end())
            continue;
        AE::VectorStream modeStream(found->second);
        mode->load(modeStream);
        if (modeStream.isFailed())
            return refuse("its " + modeName + " state is cut short or malformed");
    }
    auto tutorial = entries.find("tutorial");
    if (tutorial != entries.end()) {
        AE::VectorStream tutorialStream(tutorial->second);
        if (!TutorialManager::getInstance()->load(tutorialStream))
            return refuse("its tutorial state is cut short or malformed");
    }
    return true;
}

void GameProperties::resetProgress()
{
    mProfile.resetProgress();
    for (const auto& [name, mode] : mModes)
        mode->reset(true);
}

void GameProperties::resetAll()
{
    mProfile.reset();
    for (const auto& [name, mode] : mModes)
        mode->reset(false);
}
