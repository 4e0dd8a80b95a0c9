#pragma once
#include "ui/ui_widget.h"

namespace ZK {

class FastSprite;

// One fast sprite drawn at the widget's place, tinted by the widget colour
// and clipped by its content rect. The layout's "size", "scale" and "color"
// act on the sprite itself.
class UISprite : public UIWidget
{
public:
    // An owned sprite goes back to the fast sprite manager with the widget.
    // The widget takes the sprite's size ((0, 0) without one).
    UISprite(const std::string& name, FastSprite* sprite, UIWidget* parent, bool ownsSprite);
    ~UISprite() override;

    // The widget size times the scale.
    Vector2 getSize() const override;
    int getType() const override { return 9; }
    void draw() override;
    void readProperties(LuaScript& script) override;

    FastSprite* getSprite() const { return mSprite; }
    bool ownsSprite() const { return mOwnsSprite; }
    const Vector2& getScale() const { return mScale; }
    void setScale(const Vector2& scale) { mScale = scale; }
    // What "scale" changes of states move.
    Vector2* getScaleMember() { return &mScale; }

private:
    FastSprite* mSprite;
    bool mOwnsSprite;
    Vector2 mScale{1.0f, 1.0f};
};

} // namespace ZK
