// Arbitrary bytes as the payload of a profile file, read the way the game
// reads its player's file: the entry table, the profile blob, a mode's blob
// and the tutorial's state. A payload that is refused leaves fresh values and
// is moved aside; one that is read saves back to bytes that read and save the
// same again.
#include "animationeditor/vector_stream.h"
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "game_properties.h"
#include "modes/mode.h"
#include "platform_config.h"
#include "save_file.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// A mode whose state is a list of numbers.
class FuzzMode : public Mode
{
public:
    void save(AE::DataStream& stream) override { stream << values; }
    void load(AE::DataStream& stream) override { stream >> values; }
    void reset(bool) override { values.clear(); }
    bool isLevelStarted() override { return false; }
    std::vector<int32_t> values;
};

Mode* makeMode(const std::string& className, std::map<std::string, std::string>&)
{
    return className == "MainMode" ? new FuzzMode() : nullptr;
}

class QuietLesson : public TutorialLesson
{
public:
    using TutorialLesson::TutorialLesson;
    void onGameEvent(GameEvent&) override {}
};

GameProperties* gProperties = nullptr;
std::string gFolder;

std::vector<char> savedPayload(const std::string& name)
{
    const int size = getSaveFileSize(name);
    std::vector<char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (size <= 0 || readSaveFile(name, bytes.data(), static_cast<unsigned>(size)) != size)
        __builtin_trap();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("XDG_DATA_HOME", ZKFuzz::scratchFolder().c_str(), 1);
    mediaRoot = ZKFuzz::scratchFolder() + "/";
    const char config[] = "platformCode = 1\nmodes = { { class = \"MainMode\" } }";
    ZKFuzz::writeInput("platform_config.lua", reinterpret_cast<const uint8_t*>(config), sizeof config - 1);
    auto* fileSystem = new ZK::FileSystem();
    fileSystem->setFileLocation("platform_config_lua", "/platform_config.lua", "default");
    new PlatformConfig();
    for (const char* name : {"tutorial_a_lua", "tutorial_b_lua"}) {
        auto* sequence = new TutorialSequence(name);
        for (int i = 0; i < 3; ++i)
            sequence->appendLesson(new QuietLesson(sequence));
        TutorialManager::getInstance()->addSequence(sequence);
    }
    gProperties = new GameProperties(makeMode);
    if (!getSaveFolder(gFolder))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (writeSaveFile("profile_0.dat", data, static_cast<int>(size)) != 0)
        return 0;
    // Refusals are reported on standard error, which the fuzzer's own
    // reports need: it is silenced for the load alone.
    static const int devNull = open("/dev/null", O_WRONLY);
    const int savedErr = dup(2);
    dup2(devNull, 2);
    const bool loaded = gProperties->load(UserId());
    dup2(savedErr, 2);
    close(savedErr);
    if (!loaded) {
        // Refused: fresh values and the file kept aside.
        if (gProperties->getProfile()->getGold() != 20 || access((gFolder + "profile_0.dat").c_str(), F_OK) == 0 ||
            access((gFolder + "profile_0.dat.refused").c_str(), F_OK) != 0)
            __builtin_trap();
        unlink((gFolder + "profile_0.dat.refused").c_str());
        return 0;
    }
    // Saved under the user id the profile holds.
    const UserId id = gProperties->getProfile()->getUserId();
    const std::string name = "profile_" + id.toString() + ".dat";
    if (!gProperties->save())
        __builtin_trap();
    const std::vector<char> first = savedPayload(name);
    if (!gProperties->load(id) || !gProperties->save() || savedPayload(name) != first)
        __builtin_trap();
    unlink((gFolder + name).c_str());
    unlink((gFolder + "profile_0.dat").c_str());
    return 0;
}
