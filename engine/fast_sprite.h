#pragma once
#include "color.h"
#include "matrix3.h"
#include "rect.h"
#include "vector2.h"

#include <string>
#include <vector>

namespace ZK {

class RenderData;
class Texture;

// The lightest drawable: one textured quad with its own four vertices,
// placed, sized, scaled, optionally turned about a centre and clipped to a
// rectangle by moving its corners. Made and deleted by
// SpriteManager<FastSprite>.
class FastSprite
{
public:
    FastSprite();
    FastSprite(const FastSprite&) = delete;
    FastSprite& operator=(const FastSprite&) = delete;
    virtual ~FastSprite();

    // Loads the Lua file and reads its table; missing ones are fatal.
    void load(const std::string& scriptId, const std::string& package, const std::string& table);
    // A texture from the texture manager (fatal when there is none), then setTexture.
    void loadImage(const std::string& imageId, const std::string& package);
    // Rebuilds the quad over the texture (32 x 32 without one).
    void setTexture(Texture* texture);

    FastSprite& setPosition(const Vector2& pos)
    {
        mPosition = pos;
        mQuadCurrent = false;
        return *this;
    }
    FastSprite& setPosition(float x, float y) { return setPosition(Vector2(x, y)); }
    FastSprite& setRotationCenter(const Vector2& center)
    {
        mRotationCenter = center;
        mQuadCurrent = false;
        return *this;
    }
    FastSprite& setScale(const Vector2& scale)
    {
        mScale = scale;
        mQuadCurrent = false;
        return *this;
    }
    FastSprite& setScale(float x, float y) { return setScale(Vector2(x, y)); }
    FastSprite& setSize(const Vector2& size)
    {
        mSize = size;
        mQuadCurrent = false;
        return *this;
    }
    FastSprite& setAngle(float degrees)
    {
        mAngle = degrees;
        mQuadCurrent = false;
        return *this;
    }
    FastSprite& setClipRect(const Rect& clip)
    {
        mClipRect = clip;
        mQuadCurrent = false;
        return *this;
    }
    FastSprite& setMirror(bool horizontal, bool vertical)
    {
        mMirrorH = horizontal;
        mMirrorV = vertical;
        mQuadCurrent = false;
        return *this;
    }
    // Switching clipping off rewrites the texture coordinates from frame 0.
    FastSprite& setClipEnabled(bool on);
    FastSprite& setColor(const Color& colour);
    FastSprite& setBlendMode(int mode);
    // n at or past the frame count appends a frame.
    FastSprite& setSrcRect(const Rect& rect, int n);

    const Vector2& getPosition() const { return mPosition; }
    const Vector2& getRotationCenter() const { return mRotationCenter; }
    const Vector2& getScale() const { return mScale; }
    const Vector2& getSize() const { return mSize; }
    float getAngle() const { return mAngle; }
    const Rect& getClipRect() const { return mClipRect; }
    bool isClipEnabled() const { return mClipEnabled; }
    bool getMirrorH() const { return mMirrorH; }
    bool getMirrorV() const { return mMirrorV; }
    // The colour of corner 0.
    Color getColor() const;
    Rect getSrcRect(int n) const;
    int getFramesCount() const { return static_cast<int>(mFrames.size()); }
    Texture* getTexture(int n) const;
    const RenderData* getRenderData() const { return mRenderData; }

    // Computes the corners and queues the quad.
    void render();
    // The same with the unturned corners put through `matrix`.
    void renderTransformed(const Matrix3& matrix);

private:
    void newRenderData();
    void bindCorners();
    void updateTexelScale();
    void updateTexCoords();
    // Corner by corner, for a vertex buffer in another format than the
    // engine's own.
    void renderCorners();
    void renderTransformedCorners(const Matrix3& matrix);
    // Clips the corners when clipping is on, then queues the quad.
    void finish(const Vector2& texelsPerUnit);
    // The four corners at once, for the engine's own format. `x` and `y`
    // are the corners' positions, before clipping.
    template <class Lanes>
    void finishPacked(Lanes x, Lanes y, const Vector2& texelsPerUnit);
    // The cosine and sine of the angle, kept while the angle stays.
    void turn();

    float mAngle = 0.0f;
    std::vector<Rect> mFrames;
    Vector2 mPosition{0.0f, 0.0f};
    Vector2 mRotationCenter{0.0f, 0.0f};
    Vector2 mScale{1.0f, 1.0f};
    Vector2 mSize{0.0f, 0.0f};
    Rect mClipRect;
    bool mClipEnabled = false;
    bool mMirrorH = false;
    bool mMirrorV = false;
    Vector2 mTextureScale{0.0f, 0.0f};
    RenderData* mRenderData = nullptr;
    float* mCorners[4] = {nullptr, nullptr, nullptr, nullptr};
    // The vertex buffer's bytes, and whether they are in the engine's own
    // format.
    unsigned char* mVertices = nullptr;
    bool mPacked = false;
    // The vertex buffer holds what render() gives for the current state.
    bool mQuadCurrent = false;
    bool mTurnKnown = false;
    float mTurnAngle = 0.0f;
    float mCos = 1.0f;
    float mSin = 0.0f;
};

} // namespace ZK
