// Writes the game's pictures into media/art/: the PNGs drawn from shapes and
// gradients, their sprite tables with the XML twins, and the package file
// media/packages/art.lua that lists them.
//
//   zk_make_art <media folder>
#include "art_maker.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zk_make_art <media folder>\n");
        return 2;
    }
    std::string error;
    if (!ZKArt::writeArt(argv[1], error)) {
        std::fprintf(stderr, "zk_make_art: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
