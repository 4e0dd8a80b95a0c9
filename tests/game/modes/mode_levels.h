#pragma once
// Every level of a main mode's tree, in id order (episodes, parts, levels).
#include "modes/main_mode.h"

#include <vector>

namespace ZKTest {

inline std::vector<LevelInfo*> allLevels(const MainMode& mode)
{
    std::vector<LevelInfo*> levels;
    for (int e = 0; e < mode.getEpisodeCount(); ++e)
        for (int p = 0; p < mode.getEpisode(e)->getPartCount(); ++p)
            for (int l = 0; l < mode.getEpisode(e)->getPart(p)->getLevelCount(); ++l)
                levels.push_back(mode.getEpisode(e)->getPart(p)->getLevel(l));
    return levels;
}

} // namespace ZKTest
