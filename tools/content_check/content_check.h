#pragma once
// The content check: reads a media folder the way the game finds its content
// (the package file lists of "filelist.lua") and reports every name that does
// not resolve and every file that does not load.
//
// Names followed: every resource id that a Lua table or an XML attribute of
// the content holds (a lower-case name with a kind suffix such as "_xml",
// "_lua", "_ui", "_sprites", "_image"); the scenes of the layouts and the
// nodes of their "@parent<scene>/<node>/..." paths; the sprite tables that
// scenes, layouts, chip drawables (with their colour suffixes), lessons'
// masks, cell lists and logos name (in the sprite file and in its XML twin
// when it has one); the chip kinds the levels place and the fusion rules
// make, the layers the chips' actions add and the scenes they show; the
// levels of the main mode's list with their placeholders "#<file>" in their
// episode's map; the movies' font preset tables; the text keys of scenes'
// localised texts, movies' subtitles, lessons and levels' "#KEY" titles; and
// the ids and text keys the game's code names (given by the caller, see
// `codeReferences`).
//
// Scenes' texts shown as they stand (localisation off) hold no text key: the
// player would read the key.
//
// Layouts: the loader hides every widget it makes, so every widget that
// draws (sprite, label, scene, particle effect, progress bar, scene list)
// needs a state of its own or of a widget above it that raises its
// transparency.
//
// Files checked: every Lua file runs in Lua 5.1 with the base, table, string
// and math libraries alone; every XML file passes `xmllint --noout`, every
// PNG `identify -regard-warnings`, every Ogg file (".ogg", ".ogv")
// `ogginfo`. A program that is not installed is reported as a problem.
//
// Single-threaded; the check keeps nothing between calls.
#include <filesystem>
#include <string>
#include <vector>

namespace ZKContent {

// A name the game's code uses: a resource id or a text key, with the place
// ("game/main_menu.cpp:42") that names it.
struct CodeReference
{
    std::string name;
    std::string where;
    bool textKey = false;
};

// The resource ids and text keys named by string literals in the sources
// under `sources` (".cpp" and ".h", recursively): literals of a lower-case id
// with a kind suffix, and upper-case literals with an underscore as text keys.
// Literals built with a format ("combo%i_sound") are left out, and so are the
// few upper-case literals that are not text keys (environment variables).
std::vector<CodeReference> codeReferences(const std::filesystem::path& sources);

// Every problem found in the media folder `media`, one line each naming the
// id, key or file and where it was named; empty when the content is whole.
std::vector<std::string> checkContent(const std::filesystem::path& media,
                                      const std::vector<CodeReference>& code = {});

} // namespace ZKContent
