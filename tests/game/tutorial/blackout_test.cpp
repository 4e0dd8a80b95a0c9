// The blackouts' geometry: the mask blackout's 36 vertices (positions, texture
// coordinates, colours) for a target, offsets and padding over the design
// area, its render state, and the solid blackout's sprite.
#include "tutorial/blackout.h"

#include "game_state_manager.h"
#include "render_data.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "support/dialog_fixture.h"
#include "support/image_writers.h"
#include "tutorial/tutorial_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ZKTest::DialogFixture;

// The mask shows texels (8, 4) to (48, 34) of a 64 x 64 picture: a sprite of
// 40 x 30. Inset by 3 texels its texture window is u 11/64 .. 45/64 and
// v 7/64 .. 31/64.
constexpr float kUL = 11.0f / 64.0f;
constexpr float kUR = 45.0f / 64.0f;
constexpr float kVT = 7.0f / 64.0f;
constexpr float kVB = 31.0f / 64.0f;
constexpr float kW = 1024.0f;
constexpr float kH = 768.0f;

// Gives each test a fresh level holding one mask picture and the sprite description that cuts
// `s_mask` from it. The tests read geometry and render state back and compare no pixels, so the
// picture's content does not matter, only its size and the sprite's rectangle.
class BlackoutTest : public ::testing::Test
{
protected:
    BlackoutTest()
    {
        ZKTest::PngSpec png;
        png.width = 64;
        png.height = 64;
        // PNG colour type 6 is RGBA, four bytes a pixel, so the rows need 64 * 64 * 4 = 16384
        // bytes; 255 throughout makes the picture opaque white.
        png.colorType = 6;
        png.rows.assign(64 * 64 * 4, 255);
        f.level().addFile("mask", "art/mask.png", ZKTest::writePng(png));
        f.level().addFile("mask_sprites", "art/mask_sprites.lua",
                          ZKTest::spriteDescriptionLua({ZKTest::SpriteTable{"s_mask", "mask", {8, 4, 48, 34}, {}}}));
    }
    // The body of a destructor runs before the members go, so the tutorial singleton is destroyed
    // while `f` still stands, and no instance is carried into the next test.
    ~BlackoutTest() override { TutorialManager::destroyInstance(); }

    DialogFixture f;
};

// A quad of the grid: its corners, which the vertices take as top-left,
// top-right, bottom-right, bottom-left.
struct Quad
{
    // Design-area units when the quad is a position, fractions of the texture when it is a texture
    // window.
    float left, top, right, bottom;
};

// Compares all 36 vertices with nine quads listed row by row from the top left, four vertices to a
// quad. Each quad is unfolded into its corners: the landscape middle quad {86, 189, 126, 219}
// becomes x 86, 126, 126, 86 and y 189, 189, 219, 219.
void expectQuads(const ZK::RenderData& data, const Quad (&positions)[9], const Quad (&uvs)[9])
{
    ZK::VertexBuffer& vertices = *data.vertexBuffer;
    // A wrong count must stop the loop from reading past the buffer. The assertion leaves only
    // this helper, so the calling test still runs on.
    ASSERT_EQ(vertices.getCount(), MaskBlackout::kVertexCount);
    for (unsigned q = 0; q < 9; ++q) {
        SCOPED_TRACE("quad " + std::to_string(q));
        const Quad& p = positions[q];
        const Quad& t = uvs[q];
        const float xs[4] = {p.left, p.right, p.right, p.left};
        const float ys[4] = {p.top, p.top, p.bottom, p.bottom};
        const float us[4] = {t.left, t.right, t.right, t.left};
        const float vs[4] = {t.top, t.top, t.bottom, t.bottom};
        for (unsigned corner = 0; corner < 4; ++corner) {
            // The middle quad is number 4, so the hole's top-left corner is vertex 16.
            const unsigned i = 4 * q + corner;
            EXPECT_FLOAT_EQ(vertices.getPosition(i)[0], xs[corner]) << "vertex " << i;
            EXPECT_FLOAT_EQ(vertices.getPosition(i)[1], ys[corner]) << "vertex " << i;
            EXPECT_FLOAT_EQ(vertices.getPosition(i)[2], 1.0f) << "vertex " << i;
            EXPECT_FLOAT_EQ(vertices.getTexCoord(i)[0], us[corner]) << "vertex " << i;
            EXPECT_FLOAT_EQ(vertices.getTexCoord(i)[1], vs[corner]) << "vertex " << i;
            // White at alpha 127: half of 255 is 127.5, cut to 0x7F.
            EXPECT_EQ(*vertices.getColor(i), 0x7FFFFFFFu) << "vertex " << i;
        }
    }
}

// The middle quad shows the inset mask; the others stretch its border.
constexpr Quad kUVs[9] = {
    {kUL, kVT, kUL, kVT}, {kUL, kVT, kUR, kVT}, {kUR, kVT, kUR, kVT},
    {kUL, kVT, kUL, kVB}, {kUL, kVT, kUR, kVB}, {kUR, kVT, kUR, kVB},
    {kUL, kVB, kUL, kVB}, {kUL, kVB, kUR, kVB}, {kUR, kVB, kUR, kVB},
};

TEST_F(BlackoutTest, TheMaskBlackoutCoversTheDesignAreaWithTheHoleAtTheTargetPlusOffsetMinusPadding)
{
    MaskBlackout blackout("mask_sprites", "s_mask");
    EXPECT_FLOAT_EQ(blackout.getAlpha(), 0.5f);
    // The first pair is the landscape offset, the second the portrait one; the padding is
    // subtracted in both.
    blackout.setMaskOffsets({-10.0f, -5.0f}, {7.0f, 9.0f});
    blackout.setPadding({4.0f, 6.0f});
    blackout.setTarget({100.0f, 200.0f});
    // The target reads back as it was given, with neither offset nor padding mixed in.
    EXPECT_EQ(blackout.getTarget(), ZK::Vector2(100.0f, 200.0f));

    // The hole's corner: (100 - 10 - 4, 200 - 5 - 6) = (86, 189); the mask 40 x 30.
    const Quad landscape[9] = {
        {0, 0, 86, 189},     {86, 0, 126, 189},     {126, 0, kW, 189},
        {0, 189, 86, 219},   {86, 189, 126, 219},   {126, 189, kW, 219},
        {0, 219, 86, kH},    {86, 219, 126, kH},    {126, 219, kW, kH},
    };
    expectQuads(*blackout.getRenderData(), landscape, kUVs);

    // Portrait takes the other offset: (100 + 7 - 4, 200 + 9 - 6) = (103, 203).
    f.states().setOrientation(1);
    // The target is given again after the turn, so this checks the portrait offset at the next
    // `setTarget`, not that turning alone moves the hole.
    blackout.setTarget({100.0f, 200.0f});
    // Read after the turn, because the right and bottom edges of the grid must reach the portrait
    // design size.
    const ZK::Vector2 design = f.states().getDesignSize();
    const Quad portrait[9] = {
        {0, 0, 103, 203},          {103, 0, 143, 203},          {143, 0, design.x, 203},
        {0, 203, 103, 233},        {103, 203, 143, 233},        {143, 203, design.x, 233},
        {0, 233, 103, design.y},   {103, 233, 143, design.y},   {143, 233, design.x, design.y},
    };
    expectQuads(*blackout.getRenderData(), portrait, kUVs);
}

// 20 - 20 and 15 - 15 put the corner at (0, 0) with no padding set. The quads above and left of
// the hole shrink to zero height or width but stay in the buffer, so the count is still 36 and the
// texture windows do not change.
TEST_F(BlackoutTest, AHoleAtTheOriginLeavesTheTopRowAndTheLeftColumnEmpty)
{
    MaskBlackout blackout("mask_sprites", "s_mask");
    blackout.setMaskOffsets({-20.0f, -15.0f}, {-20.0f, -15.0f});
    blackout.setTarget({20.0f, 15.0f});
    const Quad atOrigin[9] = {
        {0, 0, 0, 0},   {0, 0, 40, 0},   {40, 0, kW, 0},
        {0, 0, 0, 30},  {0, 0, 40, 30},  {40, 0, kW, 30},
        {0, 30, 0, kH}, {0, 30, 40, kH}, {40, 30, kW, kH},
    };
    expectQuads(*blackout.getRenderData(), atOrigin, kUVs);
}

TEST_F(BlackoutTest, TheMaskBlackoutSamplesTheMasksTexturesClampedAndGivesItsSpriteBack)
{
    auto* sprites = ZK::SpriteManager<ZK::Sprite>::getInstance();
    // The manager is shared, so the test compares against the count at its start rather than a
    // fixed number.
    const size_t before = sprites->getCount();
    {
        MaskBlackout blackout("mask_sprites", "s_mask");
        const ZK::RenderData& data = *blackout.getRenderData();
        // The blackout draws from its own render data, which must carry the same texture and
        // pairing as the mask sprite's quad. Both references are valid only inside this scope.
        const ZK::RenderData& mask = *blackout.getMask()->getQuadRenderData();
        EXPECT_EQ(data.addressMode, ZK::RenderData::AM_CLAMP);
        EXPECT_EQ(data.pairedTextures, mask.pairedTextures);
        ASSERT_EQ(data.textures.size(), mask.textures.size());
        ASSERT_EQ(data.textures.size(), 1u);
        EXPECT_EQ(data.textures[0], mask.textures[0]);
        EXPECT_EQ(sprites->getCount(), before + 1);
    }
    // Leaving the scope destroyed the blackout, which must have released the one sprite it took.
    EXPECT_EQ(sprites->getCount(), before);
}

TEST_F(BlackoutTest, TheSolidBlackoutIsADesignSizedBlackSpriteAtHalfAlpha)
{
    auto* sprites = ZK::SpriteManager<ZK::Sprite>::getInstance();
    const size_t before = sprites->getCount();
    {
        SolidBlackout blackout;
        ZK::Sprite* sprite = blackout.getSprite();
        // With no texture, the dimming comes from the sprite's colour alone, unlike the mask
        // blackout, whose vertices are white and whose picture supplies the colour.
        EXPECT_EQ(sprite->getTexture(0), nullptr);
        EXPECT_EQ(sprite->getSize(), ZK::Vector2(kW, kH));
        EXPECT_EQ(sprite->getPos(), ZK::Vector2(0.0f, 0.0f));
        blackout.setTarget({300.0f, 400.0f});
        EXPECT_EQ(sprite->getSize(), ZK::Vector2(kW, kH)) << "the target does not move the dimmer";
        EXPECT_EQ(sprite->getPos(), ZK::Vector2(0.0f, 0.0f));
        blackout.render();
        // Black at alpha 127, the same half strength as the mask blackout's vertices; it is read
        // after `render()`, so the test does not require the colour to be set earlier.
        EXPECT_EQ(sprite->getColor().getValue(), 0x7F000000u);
    }
    EXPECT_EQ(sprites->getCount(), before);
}

} // namespace
