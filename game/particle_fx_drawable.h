#pragma once
#include "drawable.h"

#include <string>

namespace ZK {
class ParticleFX;
}

// A particle effect of the particle system shown as a drawable: behaviours
// show their effects through it, and the field keeps clones of it as
// one-shot field effects (destroy effects, waves). The effect comes from the
// particle system's cache and goes back to it with the drawable. A clone
// takes its effect only when it is first used, so prototypes that are cloned
// but never shown cost no effect. Main thread, or a loading job building a
// level before the main thread uses it.
class ParticleFXDrawable : public Drawable
{
public:
    // Takes an effect of that name from the particle system (which must
    // exist); a name that gives no effect is a fatal error.
    ParticleFXDrawable(const std::string& effectName, int layer);
    // Gives the effect back to the particle system.
    ~ParticleFXDrawable() override;
    ParticleFXDrawable(const ParticleFXDrawable&) = delete;
    ParticleFXDrawable& operator=(const ParticleFXDrawable&) = delete;

    // Restarts the effect when the drawable has just turned visible, then
    // draws it at (x, y) with the drawable's alpha, visible or not.
    void draw(const FieldDrawContext* context, int x, int y) override;
    // The same effect name, layer and restart flag; hidden, alpha 1, and no
    // effect until the clone is first used.
    Drawable* clone() const override;
    // False once the effect has played out.
    bool isAlive() const override;
    // Advances the effect, only while the drawable is visible.
    void update(float dt) override;

    const std::string& getEffectName() const { return mEffectName; }
    // The effect, or null while a clone has not been used yet.
    ZK::ParticleFX* getEffect() const { return mEffect; }

private:
    struct Unstarted
    {
    };
    ParticleFXDrawable(const std::string& effectName, int layer, Unstarted);

    // The effect, taken from the particle system at the first use.
    ZK::ParticleFX* effect() const;

    std::string mEffectName;
    // From the particle system's cache; given back by the destructor.
    mutable ZK::ParticleFX* mEffect = nullptr;
};
