#include "drawable.h"

#include "alloc_operators.h"
#include "lua_script_2.h"
#include "particle_fx_drawable.h"

DrawablesGroup::~DrawablesGroup()
{
    DrawablesGroup::clear();
}

void DrawablesGroup::clear()
{
    for (Drawable* drawable : mObjects)
        delete drawable;
    mObjects.clear();
}

void DrawablesGroup::setVisible(bool visible)
{
    for (Drawable* drawable : mObjects)
        drawable->setVisible(visible);
}

void DrawablesGroup::setAlpha(float alpha)
{
    for (Drawable* drawable : mObjects)
        drawable->setAlpha(alpha);
}

void DrawablesGroup::setRestartOnShow(bool restart)
{
    for (Drawable* drawable : mObjects)
        drawable->setRestartOnShow(restart);
}

void DrawablesGroup::update(float dt)
{
    for (Drawable* drawable : mObjects)
        drawable->update(dt);
}

void DrawablesGroup::load(ZK::LuaScript& script, const std::string& suffix)
{
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        // An entry is a table of positional values; anything else describes nothing.
        if (!script.openIteratedTable())
            continue;
        Drawable* drawable = createDrawableFromLua(script, suffix);
        script.closeTable();
        if (drawable != nullptr)
            add(drawable);
    }
}

Drawable* createDrawableFromLua(ZK::LuaScript& script, const std::string& suffix)
{
    std::string type;
    std::string file;
    std::string table;
    int layer = 0;
    int noSuffix = 0;
    script.getStringAt(1, &type);
    script.getStringAt(2, &file);
    script.getStringAt(3, &table);
    script.getIntAt(4, &layer);
    script.getIntAt(5, &noSuffix);
    return createDrawable(type, file, table, noSuffix != 0 ? std::string() : suffix, layer);
}

Drawable* createDrawable(const std::string& type, const std::string& file, const std::string& table,
                         const std::string& suffix, int layer)
{
    // The table and the colour suffix play no part in an effect: the file names it.
    if (type == "ParticleFX")
        return ZK_NEW ParticleFXDrawable(file, layer);
    // The sprite and scene kinds are not drawn by this build of the field yet.
    (void)table;
    (void)suffix;
    return nullptr;
}
