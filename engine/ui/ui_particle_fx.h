#pragma once
#include "ui/ui_widget.h"

namespace ZK {

class ParticleFX;

// A particle effect at the widget's place, faded with the widget. The effect
// goes back to the particle system with the widget.
class UIParticleFX : public UIWidget
{
public:
    UIParticleFX(const std::string& name, ParticleFX* effect, UIWidget* parent);
    ~UIParticleFX() override;

    int getType() const override { return 5; }
    // Drawn only while the transparency is above 0.01.
    void draw() override;
    // Advanced while the transparency is above 0: a hidden effect stands still.
    void update(float dt) override;

    ParticleFX* getEffect() const { return mEffect; }

private:
    ParticleFX* mEffect;
};

} // namespace ZK
