/*
 * Builds the drawables of the field from script entries and runs them in groups.
 * DrawablesGroup::load goes through a script list, createDrawableFromLua reads one entry, and
 * createDrawable picks the class by type name. A group hands the queue bare pointers, so it must
 * outlive the pass that draws them. Restarting an animation depends on the visibility set before
 * the draw. A clone starts from the layer-only constructor and is then given its own copy of the
 * sprite, animation or scene.
 */
#include "drawable.h"

#include "alloc_operators.h"
#include "animation.h"
#include "animationeditor/scenenode.h"
#include "chip_manager.h"
#include "color.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "number_text.h"
#include "particle_fx_drawable.h"
#include "report_assert.h"
#include "sprite_manager.h"

#include <algorithm>

DrawablesGroup::~DrawablesGroup()
{
    DrawablesGroup::clear();
}

void DrawablesGroup::clear()
{
    for (Drawable* drawable : mObjects)
        delete drawable;
    // Without this the destructor's own clear would delete the same pointers again after an
    // explicit clear.
    mObjects.clear();
}

// Call once before each draw: a second call with the same value makes mWasVisible equal mVisible,
// and AnimSpriteDrawable::draw then sees no change to restart on.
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

void DrawablesGroup::draw(DrawableQueue* queue, Chip*, int x, int y)
{
    for (Drawable* drawable : mObjects)
        queue->addDrawable(drawable, static_cast<float>(x), static_cast<float>(y));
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

// With suffix "_red", the values "Sprite", "chips", "gem", 3, 1 give a sprite of table "gem" on
// layer 3; a fifth value of 0 gives table "gem_red".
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
    if (type == "Sprite")
        return ZK_NEW SpriteDrawable(file, table + suffix, layer);
    if (type == "AnimSprite")
        return ZK_NEW AnimSpriteDrawable(file, table + suffix, layer);
    // The table and the colour suffix play no part in an effect: the file names it.
    if (type == "ParticleFX")
        return ZK_NEW ParticleFXDrawable(file, layer);
    // The table names no sprite here: it is the scene's event text.
    if (type == "Scene")
        return ZK_NEW SceneDrawable(file, table, suffix, layer);
    return nullptr;
}

// SpriteDrawable

namespace {

ZK::Sprite* spriteFromTable(const std::string& file, const std::string& table)
{
    ZK::LuaScript* script = ChipManager::getInstance()->getScript(file);
    if (!script->openTable(table.c_str()))
        ZK_FATAL("\nthe sprite file " + file + " has no table '" + table + "'");
    ZK::Sprite* sprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->createFromTable(*script);
    // AnimSpriteDrawable's constructor opens the same table of the same script next, so this one
    // must be closed first.
    script->closeTable();
    return sprite;
}

} // namespace

SpriteDrawable::SpriteDrawable(const std::string& file, const std::string& table, int layer)
    : Drawable(layer), mSprite(spriteFromTable(file, table))
{
}

SpriteDrawable::~SpriteDrawable()
{
    ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(mSprite);
}

void SpriteDrawable::drawSprite(const FieldDrawContext* context, int x, int y)
{
    mSprite->setClipEnabled(false);
    const ZK::Color white(1.0f, 1.0f, 1.0f, mAlpha);
    // Bit 0 of the number is the first index and bit 1 the second: 0 to 3 give (0,0), (1,0),
    // (0,1), (1,1).
    for (unsigned corner = 0; corner < 4; ++corner)
        mSprite->setVertexColor(white, corner & 1u, corner >> 1u);
    if (context != nullptr) {
        const float size = static_cast<float>(context->cellSize);
        mSprite->setSize(ZK::Vector2(size, size));
    }
    mSprite->setPos(static_cast<float>(x), static_cast<float>(y));
    mSprite->render();
}

void SpriteDrawable::draw(const FieldDrawContext* context, int x, int y)
{
    drawSprite(context, x, y);
}

Drawable* SpriteDrawable::clone() const
{
    auto* copy = ZK_NEW SpriteDrawable(mLayer);
    copy->mSprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->clone(*mSprite);
    copy->mRestartOnShow = mRestartOnShow;
    return copy;
}

// AnimSpriteDrawable

AnimSpriteDrawable::AnimSpriteDrawable(const std::string& file, const std::string& table, int layer)
    : SpriteDrawable(file, table, layer), mAnimation(ZK_NEW ZK::Animation())
{
    mSprite->bindAnimation(*mAnimation);
    // The same table of the same file, through the chip manager's cache (the
    // sprite's construction found it there).
    ZK::LuaScript* script = ChipManager::getInstance()->getScript(file);
    if (script->openTable(table.c_str())) {
        mAnimation->readTable(*script);
        script->closeTable();
    }
    mAnimation->setLoop(true);
    mAnimation->play();
}

AnimSpriteDrawable::~AnimSpriteDrawable()
{
    delete mAnimation;
}

void AnimSpriteDrawable::draw(const FieldDrawContext* context, int x, int y)
{
    // A change either way rewinds: hiding stops the animation at its start, showing plays it from
    // there. Two draws with no setVisible between them see the same flags and rewind twice, so
    // each draw needs its own setVisible call.
    if (mRestartOnShow && mVisible != mWasVisible) {
        mAnimation->setTime(0.0f);
        mAnimation->update(0.0f);
        if (mVisible)
            mAnimation->play();
        else
            mAnimation->stop();
    }
    drawSprite(context, x, y);
}

Drawable* AnimSpriteDrawable::clone() const
{
    auto* copy = ZK_NEW AnimSpriteDrawable(mLayer);
    copy->mSprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->clone(*mSprite);
    copy->mAnimation = ZK_NEW ZK::Animation(*mAnimation);
    // The copy is bound to its own animation, since the source deletes the one it holds and may go
    // first.
    copy->mSprite->bindAnimation(*copy->mAnimation);
    copy->mAnimation->setLoop(true);
    copy->mAnimation->play();
    copy->mRestartOnShow = mRestartOnShow;
    return copy;
}

void AnimSpriteDrawable::update(float dt)
{
    mAnimation->update(dt);
}

// SceneDrawable

SceneDrawable::SceneDrawable(const std::string& scene, const std::string& events, const std::string& suffix,
                             int layer)
    : Drawable(layer), mScene(AE::ISceneNode::loadScene(scene.c_str())), mEvents(parseEvents(events, suffix))
{
    if (mScene == nullptr)
        ZK_FATAL("Fail to load " + scene + " scene file");
    // Events may stand in any order in the text, so the largest time counts: 2, 0.5 and 1 give 2.
    for (const Event& event : mEvents)
        mLastEventTime = std::max(mLastEventTime, event.time);
}

SceneDrawable::~SceneDrawable()
{
    delete mScene;
}

// Each round reads a name up to the next ";" or "(", then an optional time: "glow%s(1.5);end(2)"
// with suffix "_red" gives glow_red at 1.5 and end at 2. The ";" after a time may be missing, so
// "a(1)b(2)" gives two events as well.
std::vector<SceneDrawable::Event> SceneDrawable::parseEvents(const std::string& text, const std::string& suffix)
{
    std::vector<Event> events;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(";(", at), text.size());
        const std::string name = text.substr(at, end - at);
        at = end;
        std::string time;
        if (at < text.size() && text[at] == '(') {
            ++at;
            while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.'))
                time += text[at++];
            // The closing parenthesis.
            if (at < text.size())
                ++at;
        }
        if (at < text.size() && text[at] == ';')
            ++at;
        // Content is never a format: only "%s" means the suffix, every other "%" stays as written.
        std::string marker;
        for (std::size_t i = 0; i < name.size(); ++i) {
            // At the last character compare sees one character only, so a trailing "%" cannot
            // match and is copied.
            if (name.compare(i, 2, "%s") == 0) {
                marker += suffix;
                ++i;
            } else {
                marker += name[i];
            }
        }
        // Over-long parts would not fit the names and times the scenes are made with.
        if (name.size() > kMaxTemplate || marker.size() > kMaxMarkerName || time.size() > kMaxTimeText) {
            // The limits are inclusive: a name of 31 characters is kept, one of 32 is dropped. The
            // position is already past the event, so the loop goes on with what follows.
            ZK::logMessage("Scene event '" + name + "' (" + time + ") is too long; it is left out");
            continue;
        }
        if (name.empty())
            continue;
        Event event;
        event.marker = marker;
        event.time = static_cast<float>(ZK::parseDouble(time.c_str()));
        events.push_back(event);
    }
    return events;
}

void SceneDrawable::update(float dt)
{
    // The clock runs until it is past the last event, not merely at it: with the last at 1.5 and
    // steps of 0.5 it reads 0.5, 1, 1.5, 2 and then stands. Every event has come due by then.
    if (mTime <= mLastEventTime) {
        mTime += dt;
        for (Event& event : mEvents) {
            if (!event.fired && event.time <= mTime) {
                mScene->playMarker(event.marker, true);
                event.fired = true;
            }
        }
    }
    // Outside the test above, because the scene goes on after the clock has stopped. A marker
    // played in this call gets this step too.
    mScene->update(dt);
}

void SceneDrawable::draw(const FieldDrawContext*, int x, int y)
{
    mScene->setPosition(ZK::Vector2(static_cast<float>(x), static_cast<float>(y)));
    mScene->setColor(1.0f, 1.0f, 1.0f, mAlpha);
    mScene->update(0.0f);
    mScene->renderTree();
}

Drawable* SceneDrawable::clone() const
{
    auto* copy = ZK_NEW SceneDrawable(mLayer);
    copy->mScene = mScene->clone(nullptr);
    copy->mVisible = mVisible;
    copy->mWasVisible = mWasVisible;
    copy->mRestartOnShow = mRestartOnShow;
    copy->mAlpha = mAlpha;
    // The layer-only constructor leaves this at 0, which would stop the copy's clock after its
    // first step above zero, and later events would never play.
    copy->mLastEventTime = mLastEventTime;
    copy->mEvents = mEvents;
    // The source may have played some already; the copy starts at time 0 and has to play them all.
    for (Event& event : copy->mEvents)
        event.fired = false;
    copy->update(0.0f);
    return copy;
}
