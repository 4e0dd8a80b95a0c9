#pragma once
#include "vector2.h"

#include <cstdint>
#include <string>

namespace ZK {
class RenderData;
class Sprite;
} // namespace ZK

// A dimmer laid over the whole design area under a tutorial window, so that
// what the lesson points at stands out. Owned by the window's blackout
// renderer, which draws it among the UI's draws; main thread only.
class Blackout
{
public:
    Blackout() = default;
    virtual ~Blackout() = default;
    Blackout(const Blackout&) = delete;
    Blackout& operator=(const Blackout&) = delete;

    // The point the lesson shows (design space).
    virtual void setTarget(const ZK::Vector2& point) { (void)point; }
    virtual void render() = 0;
    virtual void update(float dt) { (void)dt; }

    // How dark the dimmed part is: 0.5.
    float getAlpha() const { return mAlpha; }

protected:
    float mAlpha = 0.5f;
};

// Dims everything but a hole: the mask sprite (an opaque border around a
// transparent hole) is drawn with its top-left corner at the target plus the
// orientation's mask offset minus the padding, and its border texels are
// stretched over the rest of the design area. 36 vertices, a 3 x 3 grid of
// quads, drawn on their own between two flushes of the render system.
class MaskBlackout : public Blackout
{
public:
    static constexpr unsigned kVertexCount = 36;
    // Texels left out on every side of the mask, so that the stretched outer
    // quads sample the border only, never the soft edge of the picture.
    static constexpr float kInset = 3.0f;

    // The mask is the sprite `maskTable` of the sprite file `maskFile`
    // (package "default"); one that cannot be loaded is the sprite loader's
    // fatal error. Offsets, padding and target start at (0, 0); nothing is
    // placed until the first setTarget.
    MaskBlackout(const std::string& maskFile, const std::string& maskTable);
    // Gives the mask back to the sprite manager; the textures go with the
    // render data.
    ~MaskBlackout() override;

    // Offsets of the hole's corner from the target, landscape and portrait.
    void setMaskOffsets(const ZK::Vector2& landscape, const ZK::Vector2& portrait);
    void setPadding(const ZK::Vector2& padding) { mPadding = padding; }
    // A size above (0, 0): the mask is stretched so that its hole (the
    // picture less the padding on every side) takes this size, centred on
    // the target; the offsets are not used.
    void setHoleSize(const ZK::Vector2& size) { mHoleSize = size; }
    // Places the grid for the game-state manager's orientation and design size.
    void setTarget(const ZK::Vector2& point) override;
    void render() override;

    const ZK::Vector2& getTarget() const { return mTarget; }
    ZK::Sprite* getMask() const { return mMask; }
    const ZK::RenderData* getRenderData() const { return mRenderData; }

private:
    ZK::Vector2 mMaskOffsets[2];
    ZK::Vector2 mPadding;
    ZK::Vector2 mHoleSize;
    ZK::Vector2 mTarget;
    ZK::Sprite* mMask = nullptr;
    ZK::RenderData* mRenderData = nullptr;
};

// Dims the whole design area evenly: an untextured sprite of the design
// size at (0, 0), black at the blackout's alpha.
class SolidBlackout : public Blackout
{
public:
    SolidBlackout();
    ~SolidBlackout() override;

    // The point does not matter: the sprite takes the design size again.
    void setTarget(const ZK::Vector2& point) override;
    void render() override;

    ZK::Sprite* getSprite() const { return mSprite; }

private:
    ZK::Sprite* mSprite = nullptr;
};

// A ring picture (a round glow, clear in its middle) stretched round a box:
// its four quarters stand at the box's corners and its middle row and column
// of texels fill the sides, so that a box wider or taller than the picture
// keeps the ring's thickness. 36 vertices, a 3 x 3 grid of quads, drawn on
// their own between two flushes of the render system. Main thread only.
class RingFrame
{
public:
    static constexpr unsigned kVertexCount = 36;
    // The shipped ring picture is clear (alpha 0, linear sampling included)
    // within this many texels of its middle; outside that it glows.
    static constexpr float kClearRadius = 28.0f;

    // The picture is the sprite `table` of the sprite file `file` (package
    // "default"); one that cannot be loaded is the sprite loader's fatal
    // error. Nothing is placed until the first place.
    RingFrame(const std::string& file, const std::string& table);
    ~RingFrame();
    RingFrame(const RingFrame&) = delete;
    RingFrame& operator=(const RingFrame&) = delete;

    // The ring's clear middle goes round the box, corners included, with
    // `spare` design units more on every side where the design area has room:
    // the grid's outer box is centred on the box, at least the picture's
    // size, and grown until the box's corners lie inside the quarters' clear
    // circles (kClearRadius texels round each quarter's inner corner). Next
    // to an edge of the design area the ring grows no further than that edge
    // and takes what its corners need from the other direction instead; a
    // box too near two edges for that keeps clear and the ring runs past them.
    void place(const ZK::Vector2& topLeft, const ZK::Vector2& bottomRight, float spare = 0.0f);
    // Drawn in this colour (ARGB).
    void render(uint32_t colour);

    // The grid's outer box, as placed.
    const ZK::Vector2& getTopLeft() const { return mTopLeft; }
    const ZK::Vector2& getBottomRight() const { return mBottomRight; }
    const ZK::RenderData* getRenderData() const { return mRenderData; }

private:
    ZK::Sprite* mPicture = nullptr;
    ZK::RenderData* mRenderData = nullptr;
    // Design units to a texel of the picture, across and down.
    ZK::Vector2 mTexelSize{1.0f, 1.0f};
    ZK::Vector2 mTopLeft;
    ZK::Vector2 mBottomRight;
};
