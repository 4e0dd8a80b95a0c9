#pragma once
// What the game's field targets share: a clock the target moves by hand, a
// mode that answers as the base does, a level that only holds the field, and
// content files written next to the inputs.
#include "file_system.h"
#include "fuzz_support.h"
#include "game_level/game_level.h"
#include "modes/mode.h"

#include <cstdint>
#include <string>

namespace ZKFuzz {

// A particle effect without emitters: the effects the content names.
inline const char* const kEmptyEffect = "<root><ParticleFX><mParticleEmitters sz=\"0\"/></ParticleFX></root>";

// The ticks the clock source reads; the target moves them.
inline int64_t gTicks = 1;
inline int64_t ticks()
{
    return gTicks;
}

// A mode that answers as the base does; the field's calls only need to land.
class QuietMode : public Mode
{
public:
    void save(AE::DataStream&) override {}
    void load(AE::DataStream&) override {}
    bool isLevelStarted() override { return false; }
};

class FuzzLevel : public GameLevel
{
public:
    void load() override {}
    void unload() override {}
    void update(float) override {}
    void render() override {}
    std::string getName() const override { return "GameLevel"; }
};

// Writes `text` as the file `name` and lists it as the resource `id`.
inline void writeContent(ZK::FileSystem* files, const std::string& id, const std::string& name,
                         const std::string& text)
{
    writeInput(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    files->setFileLocation(id, "/" + name, "default");
}

} // namespace ZKFuzz
