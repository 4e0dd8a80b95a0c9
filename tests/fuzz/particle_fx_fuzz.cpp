// Reads arbitrary documents as particle effects with the particle classes
// registered, writes each effect, reads that back (the second writing must give
// the same text), clones every emitter, evaluates every curve, then
// initialises every emitter without its sprite and runs it twenty steps of
// 0.05 s and one of 3 s. Malformed
// XML, class names that are unknown or out of place and oversized lists are
// fatal by design, so inputs that would hit them are filtered out here.
#include "object_factory.h"
#include "particle_affectors/particle_affector.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "tail.h"
#include "timed_value_interval.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ZK::nvp;

namespace {

bool isOneOf(const char* name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (std::strcmp(name, n) == 0)
            return true;
    }
    return false;
}

// A class name may stand only on an item of an emitter list (an emitter
// shape) or of an affector list (an affector); lists may name at most 64
// items beyond the elements they hold.
bool acceptable(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* className = child.attribute("class_name").value();
        if (className[0] != '\0') {
            bool emitter = std::strcmp(node.name(), "mParticleEmitters") == 0 &&
                           isOneOf(className, {"ParticlePointEmitter", "ParticleBoxEmitter", "ParticleQuadEmitter",
                                               "ParticleCircleEmitter"});
            bool affector = std::strcmp(node.name(), "mParticleAffectors") == 0 &&
                            isOneOf(className, {"ParticleLinearMovementAffector", "ParticleGraphicMoveAffector",
                                                "ParticleRotateAffector", "ParticleRotateSpriteAffector",
                                                "ParticleGravityAffector", "ParticleGravityPointAffector",
                                                "ParticleAutoRotateAffector"});
            if (!emitter && !affector)
                return false;
        }
        if (ZK::XmlIArchive::claimsTooManyItems(child) || !acceptable(child))
            return false;
    }
    return true;
}

// Walks the whole tree: descends into emitters and affectors and evaluates
// every curve over and beyond its range.
class CurveVisitor : public ZK::IArchiveVisitor
{
public:
    void visit(ZK::VisitorArchive&, nvp<ZK::TimedValueInterval<ZK::Color>> value) override
    {
        for (int t = -10; t <= 110; ++t)
            sink += value.value()->getValue(t).getValue();
    }
    void visit(ZK::VisitorArchive&, nvp<ZK::TimedValueInterval<float>> value) override
    {
        for (int t = -10; t <= 110; ++t)
            sinkFloat += value.value()->getValue(t);
    }
    void visit(ZK::VisitorArchive& ar, nvp<ZK::ParticleAffector> value) override { value.value()->serialize(ar); }
    void visit(ZK::VisitorArchive& ar, nvp<ZK::ParticleEmitter> value) override { value.value()->serialize(ar); }

    uint32_t sink = 0;
    float sinkFloat = 0.0f;
};

// Slot counts outside 0..1,000,000 are fatal at init by design. Larger
// counts, and trail rings that would hold more than a million segments in
// all, are left out too: they are legal but only measure the fuzzer's memory.
bool runnable(const ZK::ParticleEmitter& e)
{
    if (e.mMaxParticlesCount < 0 || e.mMaxParticlesCount > 4096)
        return false;
    if (e.mUseTails) {
        const int64_t ring = ZK::TailSettings::ringSizeFor(e.mTailSettings.mMaxSegments);
        if (ring * (e.mMaxParticlesCount + 1) > (int64_t{1} << 20))
            return false;
    }
    return true;
}

// Runs what the effect would do once handed out: no sprite and no animation
// (their names are cleared: drawing and the animation file need content this
// target does not have), every emitter initialised
// through the effect and stepped as a frame loop and a scene's time jump do.
void run(ZK::ParticleFX& fx)
{
    std::vector<ZK::ParticleEmitter*> kept;
    for (ZK::ParticleEmitter* emitter : fx.mParticleEmitters) {
        if (!runnable(*emitter)) {
            delete emitter;
            continue;
        }
        emitter->mSpriteFileName.clear();
        emitter->mSpriteTableName.clear();
        kept.push_back(emitter);
    }
    fx.mParticleEmitters = kept;
    fx.mAnimationFilename.clear();
    fx.init();
    for (int i = 0; i < 21; ++i) {
        for (ZK::ParticleEmitter* emitter : fx.mParticleEmitters)
            emitter->update(i < 20 ? 0.05f : 3.0f);
        for (ZK::ParticleEmitter* emitter : fx.mParticleEmitters)
            emitter->render(fx.mPosition);
        fx.isFinished();
    }
}

std::unique_ptr<ZK::ParticleFX> read(const char* text, size_t size)
{
    ZK::XmlIArchive archive(text, size, "fuzz_fx");
    ZK::ParticleFX* fx = nullptr;
    archive & nvp("ParticleFX", &fx);
    return std::unique_ptr<ZK::ParticleFX>(fx);
}

std::string write(ZK::ParticleFX& fx)
{
    ZK::XmlOArchive out;
    ZK::ParticleFX* pointer = &fx;
    out & nvp("ParticleFX", &pointer);
    return out.toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZK::ObjectFactory* factory = [] {
        auto* f = new ZK::ObjectFactory();
        ZK::ParticleSystem::registerFactories();
        return f;
    }();
    (void)factory;
    if (size == 0 || size > 0x100000)
        return 0;
    pugi::xml_document probe;
    if (!probe.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto) || !acceptable(probe))
        return 0;

    std::unique_ptr<ZK::ParticleFX> fx = read(reinterpret_cast<const char*>(data), size);
    const std::string first = write(*fx);
    std::unique_ptr<ZK::ParticleFX> again = read(first.data(), first.size());
    const std::string second = write(*again);
    if (second != first) {
        std::fprintf(stderr, "written effect reads back differently:\n%s\n---\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }

    for (ZK::ParticleEmitter* emitter : fx->mParticleEmitters)
        delete ZK::ObjectFactory::getInstance()->clone(emitter);

    CurveVisitor visitor;
    ZK::VisitorArchive archive(&visitor);
    fx->serialize(archive);

    run(*fx);
    return 0;
}
