#pragma once
// The game's cut-scenes, written from code: the intro dialogue
// "dialog_1_xml" played after the intro video, and the cut-scene a level
// plays after its first win. Each is a backdrop with a panel and lines of
// text; "init" rests every line faded out, and the markers "#part:<n>" (a
// part that waits for a click) or "#part:<n>a" (one that runs on by itself,
// once the game has given its line's text its reading time) fade the
// previous line out and then the next one in.
#include <string>
#include <vector>

namespace ZKScene {

// One line of a cut-scene: its text key and whether its part runs on into
// the next by itself.
struct CutSceneLine
{
    std::string textKey;
    bool runsOn = false;
};

// The scene document of a cut-scene of these lines; `comment` says what it is.
std::string cutSceneXml(const std::vector<CutSceneLine>& lines, const std::string& comment);

std::string introDialogueScene();
std::string firstPartEndScene();

} // namespace ZKScene
