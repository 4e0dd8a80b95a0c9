/*
 * Records the active mode in GameProperties and builds modes by looking their class name up in a
 * table of factories.
 */
#include "modes/mode.h"

#include "alloc_operators.h"
#include "game_properties.h"
#include "modes/main_mode.h"

#include <string_view>

void Mode::activate()
{
    GameProperties::getInstance()->setCurrentMode(this);
}

void Mode::deactivate()
{
    // Clears the current mode whichever it is, without checking that it is this one.
    GameProperties::getInstance()->setCurrentMode(nullptr);
}

namespace {

using ModeParams = std::map<std::string, std::string>;

struct ModeClass
{
    std::string_view name;
    // A plain function pointer, so a row's lambda can capture nothing.
    Mode* (*create)(ModeParams& params);
};

// The mode classes by name, one row each.
const ModeClass kModeClasses[] = {
    {"MainMode", [](ModeParams& p) -> Mode* { return ZK_NEW MainMode(p["suffix"]); }},
};

} // namespace

Mode* createMode(const std::string& className, ModeParams& params)
{
    // The match is exact, case included: "mainmode" finds no row.
    for (const ModeClass& modeClass : kModeClasses)
        if (modeClass.name == className)
            return modeClass.create(params);
    return nullptr;
}
