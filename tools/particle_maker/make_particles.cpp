// Writes the game's particle effects into media/particles/: the effect files
// (through the engine's XML writer), the sprite table they draw with and its
// two soft textures, and the package file that lists them.
//
//   zk_make_particles <media folder>
#include "color.h"
#include "object_factory.h"
#include "particle_affectors/particle_auto_rotate_affector.h"
#include "particle_affectors/particle_graphic_move_affector.h"
#include "particle_affectors/particle_gravity_affector.h"
#include "particle_affectors/particle_gravity_point_affector.h"
#include "particle_affectors/particle_linear_movement_affector.h"
#include "particle_affectors/particle_rotate_affector.h"
#include "particle_affectors/particle_rotate_sprite_affector.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "render_data.h"
#include "xml_oarchive.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using ZK::Color;
using ZK::Vector2;

// A straight line between two keys over the emitter's or particle's life.
void line(ZK::TimedValueInterval<float>& curve, float from, float to)
{
    curve.clear();
    curve.mLinesCount = 1;
    curve.addValue(0, 0, from);
    curve.addValue(0, 100, to);
    curve.mMinValue = std::min(from, to);
    curve.mMaxValue = std::max(from, to);
    curve.mCacheDirty = true;
}

void colours(ZK::TimedValueInterval<Color>& curve, const std::vector<std::pair<int, Color>>& keys)
{
    curve.clear();
    curve.mLinesCount = 1;
    for (const auto& key : keys)
        curve.addValue(0, key.first, key.second);
    curve.mCacheDirty = true;
}

constexpr int kGlowSize = 64;
constexpr int kSparkSize = 16;

struct EmitterLook
{
    const char* sprite = "spark";
    int count = 40;
    float rate = 40.0f;
    float lifeFrom = 0.6f;
    float lifeTo = 0.6f;
    float scaleFrom = 1.0f;
    float scaleTo = 0.2f;
    Color start{255, 255, 255, 255};
    Color end{255, 255, 255, 0};
    float emitterLife = 0.5f;
    bool looped = false;
    // Sparks and glows add their light to what lies under them. (The
    // colour mode, 1, darkens the destination by the source's colour over
    // the whole quad, so a light spark's soft edges would come out black.)
    int blend = ZK::RenderData::BM_ADDITIVE;
    bool global = false;
};

template <class E>
E* emitter(const EmitterLook& look)
{
    E* e = new E();
    e->mMaxParticlesCount = look.count;
    line(e->mEmitRate, look.rate, look.rate);
    e->mSpriteFileName = "particles_lua";
    e->mSpriteTableName = look.sprite;
    line(e->mInitialLifeTime, look.lifeFrom, look.lifeTo);
    colours(e->mParticleColor, {{0, look.start}, {100, look.end}});
    line(e->mInitialScaleX, look.scaleFrom, look.scaleTo);
    line(e->mInitialScaleY, look.scaleFrom, look.scaleTo);
    e->mEmitterLifeTime = look.emitterLife;
    e->mLooped = look.looped;
    e->mBlendMode = look.blend;
    e->mGlobalCoords = look.global;
    return e;
}

ZK::ParticleLinearMovementAffector* spread(Vector2 from, Vector2 to, float speedFrom, float speedTo)
{
    auto* a = new ZK::ParticleLinearMovementAffector();
    a->mInitialDirection = ZK::ValueRange<Vector2>(from, to);
    line(a->mInitialVelocity, speedFrom, speedTo);
    return a;
}

ZK::ParticleGravityAffector* gravity(float force, Vector2 direction)
{
    auto* a = new ZK::ParticleGravityAffector();
    line(a->mForce, force, force);
    a->mDirection = direction;
    return a;
}

ZK::ParticleRotateSpriteAffector* spin(float degreesPerSecond)
{
    auto* a = new ZK::ParticleRotateSpriteAffector();
    line(a->mInitialAngleVelocity, degreesPerSecond, degreesPerSecond * 0.25f);
    a->mInitialMinAngle = 0.0f;
    a->mInitialMaxAngle = 360.0f;
    a->mInitialRotateCoeffMin = -1.0f;
    a->mInitialRotateCoeffMax = 1.0f;
    return a;
}

// A short band of sparks across one cell (of 43 pixels), pushed to both
// sides. A wave starts one of these on every cell it passes, a little later
// cell by cell, so a chain of waves keeps thousands alive at once: each
// stays a few large sparks, emitted at once, to keep such a frame cheap.
ZK::ParticleFX* wave(Vector2 along, Vector2 across)
{
    auto* fx = new ZK::ParticleFX();
    EmitterLook look;
    look.count = 4;
    look.rate = 250.0f;
    look.emitterLife = 0.1f;
    look.lifeFrom = 0.45f;
    look.lifeTo = 0.3f;
    look.scaleFrom = 1.8f;
    look.scaleTo = 0.5f;
    look.start = Color(255, 240, 200, 255);
    look.end = Color(255, 120, 40, 0);
    auto* band = emitter<ZK::ParticleQuadEmitter>(look);
    const Vector2 a = along * 21.5f;
    const Vector2 w = across * 6.0f;
    band->mPointLeftTop = a * -1.0f - w;
    band->mPointLeftBottom = a * -1.0f + w;
    band->mPointRightTop = a - w;
    band->mPointRightBottom = a + w;
    band->mParticleAffectors.push_back(spread(across * -1.0f, across, 20.0f, 60.0f));
    band->mParticleAffectors.push_back(new ZK::ParticleAutoRotateAffector());
    fx->mParticleEmitters.push_back(band);
    return fx;
}

struct Effect
{
    const char* name;
    std::function<ZK::ParticleFX*()> make;
};

const Effect kEffects[] = {
    {"hint_fx",
     [] {
         // A slow ring of glints circling the hinted group, for as long as it shows.
         auto* fx = new ZK::ParticleFX();
         EmitterLook look;
         look.count = 24;
         look.rate = 12.0f;
         look.lifeFrom = look.lifeTo = 1.5f;
         look.emitterLife = 2.0f;
         look.looped = true;
         look.scaleFrom = 0.6f;
         look.scaleTo = 0.1f;
         look.start = Color(255, 255, 180, 220);
         look.end = Color(255, 255, 255, 0);
         auto* ring = emitter<ZK::ParticleCircleEmitter>(look);
         ring->mRadius = 24.0f;
         auto* orbit = new ZK::ParticleRotateAffector();
         line(orbit->mInitialAngleVelocity, 2.0f, 2.0f);
         orbit->mInitialRotateCoeffMin = 0.5f;
         orbit->mInitialRotateCoeffMax = 1.0f;
         ring->mParticleAffectors.push_back(orbit);
         ring->mParticleAffectors.push_back(spin(90.0f));
         fx->mParticleEmitters.push_back(ring);
         return fx;
     }},
    {"explosion_orange_tile_fx",
     [] {
         // A burst of orange shards that fall away, and a short flash.
         auto* fx = new ZK::ParticleFX();
         EmitterLook look;
         look.count = 30;
         look.rate = 150.0f;
         look.emitterLife = 0.2f;
         look.lifeFrom = 0.7f;
         look.lifeTo = 0.4f;
         look.start = Color(255, 200, 80, 255);
         look.end = Color(255, 80, 0, 0);
         look.global = true;
         auto* shards = emitter<ZK::ParticleBoxEmitter>(look);
         shards->mRect = ZK::Rect(-16.0f, -16.0f, 16.0f, 16.0f);
         shards->mParticleAffectors.push_back(spread(Vector2(-1.0f, -1.0f), Vector2(1.0f, -0.2f), 80.0f, 40.0f));
         shards->mParticleAffectors.push_back(gravity(400.0f, Vector2(0.0f, 1.0f)));
         shards->mParticleAffectors.push_back(spin(360.0f));
         fx->mParticleEmitters.push_back(shards);
         EmitterLook flash;
         flash.sprite = "glow";
         flash.count = 2;
         flash.rate = 20.0f;
         flash.emitterLife = 0.1f;
         flash.lifeFrom = flash.lifeTo = 0.25f;
         flash.scaleFrom = 1.5f;
         flash.scaleTo = 2.5f;
         flash.start = Color(255, 220, 150, 200);
         flash.end = Color(255, 120, 0, 0);
         fx->mParticleEmitters.push_back(emitter<ZK::ParticlePointEmitter>(flash));
         return fx;
     }},
    {"wave_hor_fx", [] { return wave(Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f)); }},
    {"wave_ver_fx", [] { return wave(Vector2(0.0f, 1.0f), Vector2(1.0f, 0.0f)); }},
    {"wave_tl_fx", [] { return wave(Vector2(0.7071f, 0.7071f), Vector2(-0.7071f, 0.7071f)); }},
    {"wave_tr_fx", [] { return wave(Vector2(0.7071f, -0.7071f), Vector2(0.7071f, 0.7071f)); }},
    {"light_fx",
     [] {
         // A column of light with motes rising through it.
         auto* fx = new ZK::ParticleFX();
         EmitterLook glow;
         glow.sprite = "glow";
         glow.count = 6;
         glow.rate = 8.0f;
         glow.emitterLife = 0.6f;
         glow.lifeFrom = glow.lifeTo = 0.8f;
         glow.scaleFrom = 1.0f;
         glow.scaleTo = 3.0f;
         glow.start = Color(200, 230, 255, 180);
         glow.end = Color(255, 255, 255, 0);
         fx->mParticleEmitters.push_back(emitter<ZK::ParticlePointEmitter>(glow));
         EmitterLook motes;
         motes.count = 60;
         motes.rate = 80.0f;
         motes.emitterLife = 0.7f;
         motes.lifeFrom = 0.9f;
         motes.lifeTo = 0.5f;
         motes.scaleFrom = 0.5f;
         motes.scaleTo = 0.1f;
         motes.start = Color(220, 240, 255, 255);
         auto* column = emitter<ZK::ParticleBoxEmitter>(motes);
         column->mRect = ZK::Rect(-20.0f, -10.0f, 20.0f, 10.0f);
         auto* rise = new ZK::ParticleGraphicMoveAffector();
         line(rise->mAngleGraphic, 0.0f, 20.0f);
         line(rise->mVelocityGraphic, 120.0f, 20.0f);
         column->mParticleAffectors.push_back(rise);
         fx->mParticleEmitters.push_back(column);
         // The graphic move heads along the particle's angle: start them upwards.
         auto* up = new ZK::ParticleRotateSpriteAffector();
         line(up->mInitialAngleVelocity, 0.0f, 0.0f);
         up->mInitialMinAngle = 260.0f;
         up->mInitialMaxAngle = 280.0f;
         up->mInitialRotateCoeffMin = up->mInitialRotateCoeffMax = 1.0f;
         column->mParticleAffectors.insert(column->mParticleAffectors.begin(), up);
         return fx;
     }},
    {"meteorite_fx",
     [] {
         // A trail of fire and smoke left in the world behind the flying stone.
         auto* fx = new ZK::ParticleFX();
         EmitterLook fire;
         fire.count = 80;
         fire.rate = 120.0f;
         fire.looped = true;
         fire.emitterLife = 1.0f;
         fire.lifeFrom = fire.lifeTo = 0.5f;
         fire.scaleFrom = 1.2f;
         fire.scaleTo = 0.3f;
         fire.start = Color(255, 220, 120, 255);
         fire.end = Color(200, 40, 0, 0);
         fire.global = true;
         auto* tail = emitter<ZK::ParticleCircleEmitter>(fire);
         tail->mRadius = 8.0f;
         tail->mParticleAffectors.push_back(spread(Vector2(-0.3f, -1.0f), Vector2(0.3f, -1.0f), 30.0f, 30.0f));
         tail->mParticleAffectors.push_back(spin(180.0f));
         fx->mParticleEmitters.push_back(tail);
         EmitterLook smoke;
         smoke.sprite = "glow";
         smoke.count = 30;
         smoke.rate = 30.0f;
         smoke.looped = true;
         smoke.emitterLife = 1.0f;
         smoke.lifeFrom = smoke.lifeTo = 0.9f;
         smoke.scaleFrom = 0.6f;
         smoke.scaleTo = 1.6f;
         smoke.blend = ZK::RenderData::BM_ALPHA;
         smoke.start = Color(90, 80, 70, 160);
         smoke.end = Color(60, 60, 60, 0);
         smoke.global = true;
         auto* puff = emitter<ZK::ParticlePointEmitter>(smoke);
         puff->mParticleAffectors.push_back(gravity(-40.0f, Vector2(0.0f, 1.0f)));
         fx->mParticleEmitters.push_back(puff);
         return fx;
     }},
    {"chip_pop_fx",
     [] {
         // A chip bursting into sparks. Chip drawables are placed at the top-left
         // corner of their cell: the burst starts half a cell (of 43 pixels) in.
         auto* fx = new ZK::ParticleFX();
         EmitterLook look;
         look.count = 18;
         look.rate = 180.0f;
         look.emitterLife = 0.1f;
         look.lifeFrom = 0.4f;
         look.lifeTo = 0.25f;
         look.scaleFrom = 0.9f;
         look.scaleTo = 0.1f;
         look.start = Color(255, 250, 220, 255);
         look.end = Color(255, 200, 120, 0);
         auto* burst = emitter<ZK::ParticlePointEmitter>(look);
         burst->mPosition = Vector2(21.5f, 21.5f);
         burst->mParticleAffectors.push_back(spread(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 140.0f, 40.0f));
         fx->mParticleEmitters.push_back(burst);
         return fx;
     }},
    {"bonus_blast_fx",
     [] {
         // A bonus chip going off: a hot flash and a ring of embers, from the
         // middle of its cell (of 43 pixels).
         auto* fx = new ZK::ParticleFX();
         EmitterLook flash;
         flash.sprite = "glow";
         flash.count = 3;
         flash.rate = 30.0f;
         flash.emitterLife = 0.1f;
         flash.lifeFrom = flash.lifeTo = 0.35f;
         flash.scaleFrom = 1.0f;
         flash.scaleTo = 3.0f;
         flash.start = Color(255, 240, 190, 230);
         flash.end = Color(255, 100, 20, 0);
         auto* glow = emitter<ZK::ParticlePointEmitter>(flash);
         glow->mPosition = Vector2(21.5f, 21.5f);
         fx->mParticleEmitters.push_back(glow);
         // Few, large embers: a chain of bombs sets off dozens of these at once.
         EmitterLook look;
         look.count = 12;
         look.rate = 120.0f;
         look.emitterLife = 0.1f;
         look.lifeFrom = 0.6f;
         look.lifeTo = 0.4f;
         look.scaleFrom = 1.6f;
         look.scaleTo = 0.3f;
         look.start = Color(255, 210, 90, 255);
         look.end = Color(255, 60, 0, 0);
         auto* embers = emitter<ZK::ParticlePointEmitter>(look);
         embers->mPosition = Vector2(21.5f, 21.5f);
         embers->mParticleAffectors.push_back(spread(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 220.0f, 80.0f));
         embers->mParticleAffectors.push_back(spin(360.0f));
         fx->mParticleEmitters.push_back(embers);
         return fx;
     }},
    {"remove_mark_effect_fx",
     [] {
         // Sparks drawn in to the mark, then gone.
         auto* fx = new ZK::ParticleFX();
         EmitterLook look;
         look.count = 30;
         look.rate = 90.0f;
         look.emitterLife = 0.3f;
         look.lifeFrom = look.lifeTo = 0.5f;
         look.scaleFrom = 0.8f;
         look.scaleTo = 0.1f;
         look.start = Color(180, 255, 200, 255);
         look.end = Color(255, 255, 255, 0);
         auto* ring = emitter<ZK::ParticleCircleEmitter>(look);
         ring->mRadius = 40.0f;
         auto* pull = new ZK::ParticleGravityPointAffector();
         line(pull->mForce, 300.0f, 300.0f);
         ring->mParticleAffectors.push_back(pull);
         ring->mParticleAffectors.push_back(new ZK::ParticleAutoRotateAffector());
         fx->mParticleEmitters.push_back(ring);
         return fx;
     }},
};

// A soft round dot of `size` pixels drawn at (left, top) into a white RGBA
// sheet `width` pixels wide: its alpha falls from the centre; `hard` keeps
// more of the disc opaque.
void drawDot(std::vector<unsigned char>& rgba, int width, int left, int top, int size, float hard)
{
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            float a = d >= 1.0f ? 0.0f : (d <= hard ? 1.0f : 1.0f - (d - hard) / (1.0f - hard));
            a = a * a;
            rgba[static_cast<size_t>(((top + y) * width + left + x) * 4 + 3)] =
                static_cast<unsigned char>(a * 255.0f + 0.5f);
        }
    }
}

// Both sprites on one sheet (the glow at the left, the spark beside it), so
// effects that mix them draw in one batch rather than one per texture switch.
bool writeSheet(const std::filesystem::path& path)
{
    const int width = kGlowSize + kSparkSize;
    const int height = kGlowSize;
    std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4), 255);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0;
    drawDot(rgba, width, 0, 0, kGlowSize, 0.0f);
    drawDot(rgba, width, kGlowSize, 0, kSparkSize, 0.3f);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

bool writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zk_make_particles <media folder>\n");
        return 2;
    }
    const std::filesystem::path media = argv[1];
    const std::filesystem::path folder = media / "particles";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(media / "packages");

    ZK::ObjectFactory factory;
    ZK::ParticleSystem::registerFactories();

    std::string list = "-- The game's particle effects, their sprite table and textures, in package\n"
                       "-- \"default\" (made by tools/particle_maker).\n"
                       "name = \"default\"\nfilelist = {\n";
    for (const Effect& effect : kEffects) {
        ZK::ParticleFX* fx = effect.make();
        ZK::XmlOArchive out;
        out & ZK::nvp("ParticleFX", &fx);
        const std::string file = std::string(effect.name) + ".xml";
        if (!writeText(folder / file, out.toString())) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        delete fx;
        list += "  { name = \"" + std::string(effect.name) + "\", filename = \"/particles/" + file + "\" },\n";
    }

    const std::string sprites = "-- The sprites the particle effects draw with (made by tools/particle_maker).\n"
                                "spark = { Image0 = \"particle_sheet_image\", SrcRect0 = { " +
                                std::to_string(kGlowSize) + ", 0, " + std::to_string(kSparkSize) + ", " +
                                std::to_string(kSparkSize) + " } }\n"
                                "glow = { Image0 = \"particle_sheet_image\", SrcRect0 = { 0, 0, " +
                                std::to_string(kGlowSize) + ", " + std::to_string(kGlowSize) + " } }\n";
    if (!writeText(folder / "particles.lua", sprites) || !writeSheet(folder / "particles.png")) {
        std::fprintf(stderr, "cannot write the sprites\n");
        return 1;
    }
    list += "  { name = \"particles_lua\", filename = \"/particles/particles.lua\" },\n"
            "  { name = \"particle_sheet_image\", filename = \"/particles/particles.png\" },\n}\n";
    if (!writeText(media / "packages" / "particles.lua", list)) {
        std::fprintf(stderr, "cannot write the package file\n");
        return 1;
    }
    return 0;
}
