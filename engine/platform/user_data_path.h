#pragma once
#include <string>

namespace ZK {

// The folder where the game keeps its save files: the user's data folder
// ($XDG_DATA_HOME, else $HOME/.local/share) + subFolder (default
// "BrannowayEntertainment/Zorkel"; '\' and '/' both separate levels) + name,
// ending with '/'. Every level of it is created.
// Returns 0 with the path in out; 1 with out empty when no data folder is
// known or the folder cannot be made: callers must not save anywhere then.
int getUserDataPath(std::string& out, const std::string& name, const char* subFolder);

} // namespace ZK
