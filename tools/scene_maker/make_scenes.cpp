// Writes the game's made scenes into media/scenes/, the dialogs' layouts into
// media/ui/ and the package file media/packages/made_scenes.lua that lists
// them.
//
//   zk_make_scenes <media folder>
#include "scene_maker.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zk_make_scenes <media folder>\n");
        return 2;
    }
    std::string error;
    if (!ZKScene::writeScenes(argv[1], error)) {
        std::fprintf(stderr, "zk_make_scenes: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
