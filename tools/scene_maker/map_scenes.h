#pragma once
// The episode map's scenes and interface, written from code.
//
// The fixed scenes: "level_scene_xml" (the node "level", the template of
// every level button), "blocker_scene_xml" (the gate before a closed part),
// "player_scene_xml" (the avatar), "award_star_xml" and "award_silver_xml"
// (what flies to the top panel after a win), and the top panel
// "map_interface_scene_xml" with its layout "map_interface_ui" (table
// "MapInterface").
//
// One map scene per episode of the main mode's level list
// (media/main_mode.lua): a placeholder node "#<level file>" where each
// level's button goes, "#blocker:<i>" where the blocker of part record i
// stands, the parts' open markers, the camera "#camera" with its bounds and
// over-scroll margins, and the arrows "@prevEpisode" / "@nextEpisode" where
// such an episode exists. The placeholders follow the level list, so a rerun
// after levels were added places them too.
#include <filesystem>
#include <string>
#include <vector>

namespace ZKScene {

std::string levelButtonScene();
std::string blockerScene();
std::string playerScene();
std::string awardStarScene();
std::string awardSilverScene();
std::string mapInterfaceScene();
std::string mapInterfaceLayout();

// The main mode's level list, as the map needs it.
struct MapPart
{
    std::string openMarker;
    // The levels' file names, in order.
    std::vector<std::string> levels;
};
struct MapEpisode
{
    // The resource id of the episode's map scene.
    std::string sceneId;
    std::vector<MapPart> parts;
};

// Reads the episodes of a main-mode level list; false with a reason when the
// file is missing, does not run, or lacks a scene name or a level's file.
bool readMapEpisodes(const std::filesystem::path& mainModeLua, std::vector<MapEpisode>& episodes, std::string& error);

// The file name under media/scenes/ of a map scene id: "map_1_scene_xml"
// gives "map_1_scene.xml".
std::string mapSceneFile(const std::string& sceneId);

// The map scene of episode `index`.
std::string mapScene(const std::vector<MapEpisode>& episodes, std::size_t index);

// The package file listing the episodes' map scenes
// (media/packages/map_scenes.lua); each scene once.
std::string mapScenesPackage(const std::vector<MapEpisode>& episodes);

// Reads <media>/main_mode.lua and writes every episode's map scene into
// <media>/scenes/ and the package file into <media>/packages/; false with a
// reason on failure.
bool writeMapScenes(const std::filesystem::path& media, std::string& error);

} // namespace ZKScene
