#pragma once
// The game's scenes written from code: the level's backdrop and field scene
// with the anchors the level places its panels at, the end effects, the score
// bar and the floating score text. Each scene is one entry of the scene
// table in scene_maker.cpp; a rerun writes the same bytes.
#include <filesystem>
#include <string>
#include <vector>

namespace ZKScene {

struct MadeScene
{
    // Resource id (package "default") and file name under media/scenes/.
    std::string id;
    std::string file;
    std::string (*write)();
};

const std::vector<MadeScene>& madeScenes();

// A dialog's Lua layout: resource id (package "default") and file name under
// media/ui/.
struct MadeLayout
{
    std::string id;
    std::string file;
    std::string (*write)();
};

const std::vector<MadeLayout>& madeLayouts();

// The package file that lists every made scene and layout
// (media/packages/made_scenes.lua).
std::string madeScenesPackage();

// Writes the scenes into <media>/scenes/, the layouts into <media>/ui/ and
// the package file into
// <media>/packages/; false with a reason on failure.
bool writeScenes(const std::filesystem::path& media, std::string& error);

} // namespace ZKScene
