// The distortion pass and GLSL programs on a real OpenGL context.
#include "file_system.h"
#include "support/gl_render_fixture.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

namespace {

using ZK::ShaderProgram;
using ZK::Texture;
using ZK::Platform::PixelFormat;
using ZKTest::Rgb;

// Draws small scenes through the renderer and reads the pixels back to check the distortion pass
// and GLSL programs. The distortion tests paint a red and blue scene, and a distortion block moves
// its edge sideways, so the blue columns counted in a row turn the shift into a number. The
// file-based fixture further down writes GLSL sources into a temporary media root and registers
// them under ids, which the renderer then loads. Those programs get their constants between bind
// and unbind, and quads drawn after the unbind use the base program again.
class GLShaderTest : public ZKTest::GLRenderTest
{
protected:
    // The scene: red left of x = 32, blue from there on.
    void scene()
    {
        quad(0, 0, 32, 48, 0xFFFF0000);
        quad(32, 0, 32, 48, 0xFF0000FF);
    }
    // How many pixels of workspace row y are blue (blends count partly).
    double blueColumns(int y) const
    {
        // Adding fractions keeps a filtered edge measurable: 32 full columns and one at 204 of 255
        // give 32.8. The sum reads the blue channel alone, so a white pixel counts as well.
        double sum = 0;
        for (int x = 0; x < 64; ++x)
            sum += ws(x, y).b / 255.0;
        return sum;
    }
};

TEST_F(GLShaderTest, AFrameWithoutDistortionIsTheSameWithTheSwitchOff)
{
    Texture* board = texture(PixelFormat::RGBA8, 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    const auto draws = [&] {
        scene();
        quad(5, 7, 20, 13, 0xFFFFFFFF, board);
    };
    // Without shader support the switch would have no distortion pass to turn off, and two equal
    // frames would prove nothing.
    ASSERT_TRUE(renderer->areShadersSupported());
    frame(draws);
    // A copy, because the next frame() overwrites pixels.
    const std::vector<unsigned char> on = pixels;
    renderer->setDistortionEnabled(false);
    frame(draws);
    EXPECT_EQ(on, pixels);
    // Row 30 lies below the textured quad, which ends at y = 20, so its blue and white texels
    // cannot add to the count.
    EXPECT_NEAR(blueColumns(30), 32.0, 0.01);
}

TEST_F(GLShaderTest, DistortionStrengthsMoveTheScene)
{
    // 0x7F is 127 / 255 = 0.498039, the strength that shifts nothing. Red 255 samples the scene
    // further right, so more blue comes into view (about 36.8 columns); red 0 samples further left
    // and leaves about 27.2.
    struct Case
    {
        const char* name;
        std::uint32_t strength; // red and green of the distortion quad
        double blue;            // blue columns of a row the quad covers
    } cases[] = {
        {"neutral", 0xFF7F7F00, 32.0},
        // The window shows the scene at u + (1 - 0.498039) * 0.15: 4.8 px on.
        {"red 255", 0xFFFF7F00, 32.0 + (1.0 - 0.498039) * 0.15 * 64},
        {"red 0", 0xFF007F00, 32.0 - 0.498039 * 0.15 * 64},
    };
    for (const Case& c : cases) {
        frame([&] {
            scene();
            renderer->beginDistortion();
            quad(0, 0, 64, 24, c.strength); // the top half only
            renderer->endDistortion();
            quad(0, 40, 4, 4, 0xFF00FF00); // after the block: into the scene again
        });
        // A shift of 4.8 pixels falls between columns, hence the tolerance of a whole column. Row
        // 30 is outside the quad's rows 0 to 23 and has to match almost exactly.
        EXPECT_NEAR(blueColumns(10), c.blue, 1.0) << c.name;
        EXPECT_NEAR(blueColumns(30), 32.0, 0.01) << c.name << ": rows outside the block stay";
        EXPECT_NEAR(ws(1, 41).g, 255, 1) << c.name;
        // Had the neutral quad gone into the scene, red would read 127 here.
        EXPECT_NEAR(ws(1, 10).r, 255, 1) << c.name << ": the distortion quad is not in the scene";
    }
}

// The blocks cover different rows: strong red on 0 to 23, neutral on 24 to 47. If the second
// beginDistortion() cleared the texture again, row 10 would fall back from 36.8 to 32 blue
// columns.
TEST_F(GLShaderTest, TwoBlocksClearTheDistortionOnce)
{
    frame([&] {
        scene();
        renderer->beginDistortion();
        quad(0, 0, 64, 24, 0xFFFF7F00);
        renderer->endDistortion();
        quad(0, 40, 4, 4, 0xFF00FF00);
        renderer->beginDistortion();
        quad(0, 24, 64, 24, 0xFF7F7F00);
        renderer->endDistortion();
    });
    EXPECT_NEAR(blueColumns(10), 36.8, 1.0) << "the first block's strengths survive";
    EXPECT_NEAR(blueColumns(30), 32.0, 1.0);

    // The next frame starts from a neutral distortion texture again.
    frame([&] {
        // The block is empty on purpose: strengths left over from the frame before would show as
        // 36.8 columns in row 10.
        scene();
        renderer->beginDistortion();
        renderer->endDistortion();
    });
    EXPECT_NEAR(blueColumns(10), 32.0, 1.0);
}

TEST_F(GLShaderTest, WithoutShadersTheBlockDrawsIntoTheScene)
{
    renderer->setShadersSupported(false);
    EXPECT_FALSE(renderer->areShadersSupported());
    EXPECT_FALSE(renderer->isDistortionActive());
    frame([&] {
        scene();
        renderer->beginDistortion();
        quad(0, 0, 64, 24, 0xFFFF7F00);
        renderer->endDistortion();
    });
    // Column 40 is in the blue half, so this colour can only come from the quad: 0xFFFF7F00 is
    // opaque 255, 127, 0.
    expectNear(ws(40, 10), {255, 127, 0}, 1, "drawn as usual");
    EXPECT_NEAR(blueColumns(30), 32.0, 0.01) << "no shift";
    ShaderProgram program;
    EXPECT_NE(renderer->createShaderProgram(&program, "void main() {}", nullptr), 0);
    EXPECT_FALSE(program.valid);
}

class GLShaderFileTest : public GLShaderTest
{
protected:
    void SetUp() override
    {
        GLShaderTest::SetUp();
        files = std::make_unique<ZK::FileSystem>();
    }
    // Undoes SetUp() in reverse: the file system goes while the base fixture is still up.
    void TearDown() override
    {
        files.reset();
        GLShaderTest::TearDown();
    }
    // Tests pass the id, not the path, to loadShaderProgram(). The file system is never handed to
    // the renderer; it only has to exist with the id registered before the load.
    void shaderFile(const std::string& id, const std::string& source)
    {
        root.write(id + ".glsl", source);
        files->setFileLocation(id, "/" + id + ".glsl", "default");
    }

    ZKTest::TempMediaRoot root;
    std::unique_ptr<ZK::FileSystem> files;
};

// Green where the texture's top half is, and the vertex colour's red.
const char* kFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture0;
uniform vec4 tint[2];
out vec4 fragColor;
void main()
{
    fragColor = vec4(tint[1].r, texture(uTexture0, vTexCoord).g, 0.0, 1.0);
}
)";

// The base program's vertex stage with the projection from four constants.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uProjection;
uniform float uFlipY;
uniform vec4 projMat[4];
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = vec4(dot(p, projMat[0]), dot(p, projMat[1]), dot(p, projMat[2]), dot(p, projMat[3]));
    gl_Position.y *= uFlipY;
    vColor = aColor;
    vTexCoord = aTexCoord;
}
)";

TEST_F(GLShaderFileTest, ProgramsFromFilesDrawRightWayUp)
{
    shaderFile("tint_ps", kFragment);
    shaderFile("moved_vs", kVertex);
    // Top texel row green, bottom row black.
    Texture* halves = texture(PixelFormat::RGBA8, 1, 2, {0, 255, 0, 255, 0, 0, 0, 255});

    ShaderProgram fragmentOnly;
    ASSERT_EQ(renderer->loadShaderProgram(&fragmentOnly, "tint_ps", nullptr), 0);
    EXPECT_TRUE(fragmentOnly.valid);
    int tint = -1;
    ASSERT_EQ(renderer->getShaderConstantHandle(&fragmentOnly, &tint, "tint", 0), 0);
    // The 7 is a marker: a failed lookup has to leave the caller's handle untouched.
    int missing = 7;
    EXPECT_NE(renderer->getShaderConstantHandle(&fragmentOnly, &missing, "nothing", 0), 0);
    EXPECT_EQ(missing, 7);

    ShaderProgram both;
    ASSERT_EQ(renderer->loadShaderProgram(&both, "tint_ps", "moved_vs"), 0);
    int projMat = -1;
    ASSERT_EQ(renderer->getShaderConstantHandle(&both, &projMat, "projMat", 0), 0);
    // Looked up again although the name is the same, since an OpenGL uniform location belongs to
    // one linked program.
    int bothTint = -1;
    ASSERT_EQ(renderer->getShaderConstantHandle(&both, &bothTint, "tint", 0), 0);

    frame([&] {
        quad(0, 0, 64, 48, 0xFF000080);
        renderer->bindShaderProgram(&fragmentOnly);
        // Two vec4 values, hence the count of 2 below. The fragment stage takes its red from
        // tint[1].r, the fifth float, so uploading only the first vec4 would not give the expected
        // 255.
        const float values[8] = {0, 0, 0, 0, 1, 0, 0, 0};
        EXPECT_EQ(renderer->setShaderConstant(tint, values, 2), 0);
        quad(0, 0, 16, 16, 0xFFFFFFFF, halves, 0, 2);
        renderer->unbindShaderProgram(&fragmentOnly);

        renderer->bindShaderProgram(&both);
        // The vertex stage computes each clip coordinate as a dot product with one projMat entry,
        // so the 16 floats go up as four vec4 rows.
        EXPECT_EQ(renderer->setShaderConstant(projMat, renderer->getShaderMatrix(), 4), 0);
        EXPECT_EQ(renderer->setShaderConstant(bothTint, values, 2), 0);
        quad(32, 0, 16, 16, 0xFFFFFFFF, halves, 0, 2);
        renderer->unbindShaderProgram(&both);
        quad(0, 32, 8, 8, 0xFFFFFFFF); // the base program again
    });
    // Pixel rows 2 and 13 of the 16 sample the texture at 2.5 / 16 = 0.16 and 13.5 / 16 = 0.84.
    // Both lie outside the stretch between the texel centres at 0.25 and 0.75, where a linear
    // filter would mix green and black. The expected blue of 0 also rules out the 0x80 background.
    expectNear(ws(4, 2), {255, 255, 0}, 1, "top of the quad: the texture's top row");
    expectNear(ws(4, 13), {255, 0, 0}, 1, "bottom of the quad");
    expectNear(ws(34, 2), {255, 255, 0}, 1, "through the projection constant");
    expectNear(ws(34, 13), {255, 0, 0}, 1, "through the projection constant");
    expectNear(ws(4, 36), {255, 255, 255}, 0, "unbound: the base program");
    renderer->releaseShaderProgram(&fragmentOnly); // no vertex stage to release: reported
    // The pixel stage has to be gone even though the call reports the absent vertex stage.
    EXPECT_FALSE(fragmentOnly.pixelShader.created);
    EXPECT_EQ(renderer->releaseShaderProgram(&both), 0);
    EXPECT_NE(renderer->releaseShaderProgram(&both), 0) << "nothing left to release";
}

TEST_F(GLShaderFileTest, BrokenOrMissingFilesFailAndBindAsTheBaseProgram)
{
    shaderFile("broken_ps", "#version 330 core\nvoid main() { this is not glsl }\n");
    struct Case
    {
        const char* name;
        const char* file;
    } cases[] = {{"syntax error", "broken_ps"}, {"no file", "absent_ps"}};
    // Each case starts with a fresh program, so no flag carries over. The id absent_ps is never
    // registered, which makes the second case fail at finding the file rather than at compiling
    // it.
    for (const Case& c : cases) {
        ShaderProgram program;
        EXPECT_NE(renderer->loadShaderProgram(&program, c.file, nullptr), 0) << c.name;
        EXPECT_FALSE(program.valid) << c.name;
        EXPECT_FALSE(program.pixelShader.created) << c.name;
        frame([&] {
            // Binding the failed program must not stop drawing: the quad's plain colour has to
            // arrive exactly.
            renderer->bindShaderProgram(&program);
            quad(0, 0, 64, 48, 0xFF336699);
            renderer->unbindShaderProgram(&program);
        });
        expectNear(ws(30, 30), {0x33, 0x66, 0x99}, 0, c.name);
    }
}

} // namespace
