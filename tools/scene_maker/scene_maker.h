#pragma once
// The game's scenes written from code: the level's backdrop and field scene
// with the anchors the level places its panels at, the end effects, the score
// bar and the floating score text. Each scene is one entry of the scene
// table in scene_maker.cpp; a rerun writes the same bytes.
#include "dialog_scene.h"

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

// A dialog the maker writes: its scene "<stem>_scene_xml" (scenes/<stem>_scene.xml)
// and its layout `layoutId` (ui/<stem>.lua, table `table`, the scene widget
// "gui" and a button per button of the scene). Each dialog is one entry of
// the dialog table in scene_maker.cpp.
struct MadeDialog
{
    std::string layoutId;
    std::string table;
    std::string stem;
    DialogScene (*describe)();
};

const std::vector<MadeDialog>& madeDialogs();

// The parts the game's dialogs are made of, with their layout letters after
// "#hor:" and "#ver:".
// A sprite of a sprite table of the art maker ("<table>_sprites").
DialogPart dialogSprite(const std::string& name, const std::string& table, const std::string& sprite,
                        const std::string& landscape, const std::string& portrait, float scale = 1.0f);
// A localised text (a key of the strings) centred in a box of w x h.
DialogPart dialogText(const std::string& name, const std::string& textKey, float w, float h,
                      const std::string& landscape, const std::string& portrait);
// A button: a sprite with a localised caption centred over it (w x h).
DialogPart dialogButton(const std::string& name, const std::string& table, const std::string& sprite,
                        const std::string& captionKey, float w, float h, const std::string& landscape,
                        const std::string& portrait);

// The package file that lists every made scene and dialog layout
// (media/packages/made_scenes.lua).
std::string madeScenesPackage();

// Writes the scenes into <media>/scenes/, the dialogs' layouts into
// <media>/ui/ and the package file into <media>/packages/; false with a
// reason on failure.
bool writeScenes(const std::filesystem::path& media, std::string& error);

} // namespace ZKScene
