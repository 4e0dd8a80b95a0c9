#pragma once
// The dialogs the level's end and its menu open, written from code with the
// dialog-scene writer: the exit and quit questions, the help pages, the
// credits, the in-game menu, the lost level and the out-of-moves offer. Each
// has its scene (listed with the made scenes) and its layout.
#include "scene_maker.h"

#include <vector>

namespace ZKScene {

const std::vector<MadeScene>& levelEndDialogScenes();
const std::vector<MadeLayout>& levelEndDialogLayouts();

} // namespace ZKScene
