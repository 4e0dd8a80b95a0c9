#pragma once
// The field's particle effects over the recording render device: the object
// factory and the particle system, one drawable sprite, and effect files
// written by the test under the names the field asks for.
#include "engine/sprite_fixture.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "support/fatal_answer.h"
#include "support/particle_setup.h"

#include <memory>
#include <string>

class FieldParticleFixture : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        factory = std::make_unique<ZK::ObjectFactory>();
        particles = std::make_unique<ZK::ParticleSystem>();
        // The game draws its effects itself.
        particles->setUpdateEnabled(false);
        texture("tex32", 32, 32)->addRef();
        addScript("sparks_lua", "spark = { Image0 = \"tex32\" }\n");
    }
    void TearDown() override
    {
        particles.reset();
        factory.reset();
        SpriteFixture::TearDown();
    }

    void addEffect(const std::string& id, const std::string& text)
    {
        root.write(id + ".xml", text);
        fileSystem->setFileLocation(id, "/" + id + ".xml", "default");
    }

    // Ten particles a second that live for ever, at most eight: never finishes.
    static std::string endlessEffect() { return ZKTest::pointEmitterEffect(8, 10, 100, "sparks_lua", "spark"); }

    // A burst of 0.2 s whose particles live 0.1 s: played out after 0.3 s.
    static std::string burstEffect()
    {
        auto curve = [](const char* name, const std::string& value) {
            return std::string("<") + name + "><mValues sz=\"1\"><e0 sz=\"1\"><e0><time v=\"0\"/>" + value +
                   "</e0></e0></mValues><mLinesCount v=\"1\"/></" + name + ">";
        };
        return "<root><ParticleFX><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
               "<mMaxParticlesCount v=\"4\"/>" +
               curve("mEmitRate", "<value v=\"20\"/>") + curve("mInitialLifeTime", "<value v=\"0.1\"/>") +
               curve("mParticleColor", "<value r=\"255\" g=\"255\" b=\"255\" a=\"255\"/>") +
               curve("mInitialScaleX", "<value v=\"1\"/>") + curve("mInitialScaleY", "<value v=\"1\"/>") +
               "<mSpriteFileName v=\"sparks_lua\"/><mSpriteTableName v=\"spark\"/>"
               "<mEmitterLifeTime v=\"0.2\"/><mLooped v=\"0\"/></e0></mParticleEmitters></ParticleFX></root>";
    }

    // Particles of the effect's emitters that are alive.
    static int aliveParticles(const ZK::ParticleFX* fx)
    {
        int alive = 0;
        for (const ZK::ParticleEmitter* emitter : fx->mParticleEmitters)
            alive += emitter->mAliveCount;
        return alive;
    }

    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleSystem> particles;
};
