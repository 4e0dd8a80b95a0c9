/*
 * Draws streamed quads and lines through an OpenGL 3.3 core context, into the window or into
 * render textures. The constructor makes the context, the built-in shader programs and the
 * samplers; createBuffers must follow before the first draw. A draw copies its vertices into a
 * stream buffer, then picks the cheapest built-in program and blend state that give the same
 * picture. Render textures are drawn upside down, so flip, culling and clipping follow the current
 * target and are applied again when it changes. A window of the same size can stand in for a
 * render texture until stencil or another texture is needed.
 */
#include "platform/gl_device.h"
#include "platform/window.h"

#include "color.h"
#include "log_system.h"
#include "report_assert.h"
#include "string_utils.h"
#include "vertex_buffer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace ZK::Platform {

namespace {

// The attribute locations match those that linkStages binds and createBuffers fills. uFlipY is 1
// for the window and -1 for a render texture, whose memory then starts with the picture's top row,
// as that of an uploaded picture does.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uProjection;
uniform float uFlipY;
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    gl_Position = uProjection * vec4(aPosition, 1.0);
    gl_Position.y *= uFlipY;
    vColor = aColor;
    vTexCoord = aTexCoord;
}
)";

// Texture times vertex colour; fragments whose alpha is below 1/255 are
// discarded, so they neither colour the target nor mark the stencil. The
// variants leave out a step that cannot change a draw's result: the vertex
// colour where every vertex is opaque white (x * 1 is x), the alpha test where
// alpha is exactly 1 throughout.
std::string fragmentShader(bool tinted, bool alphaTest)
{
    std::string source = "#version 330 core\n"
                         "in vec4 vColor;\n"
                         "in vec2 vTexCoord;\n"
                         "uniform sampler2D uTexture;\n"
                         "out vec4 fragColor;\n"
                         "void main()\n"
                         "{\n";
    // Untinted, vColor goes unread, so this form fits only where all the vertices of the draw are
    // 0xFFFFFFFF.
    source += tinted ? "    vec4 c = texture(uTexture, vTexCoord) * vColor;\n"
                     : "    vec4 c = texture(uTexture, vTexCoord);\n";
    // The limit is half a step of an 8-bit alpha: 0 is discarded, while 1/255 stays clear of it
    // whatever the rounding.
    if (alphaTest)
        source += "    if (c.a < 0.5 / 255.0)\n"
                  "        discard;\n";
    source += "    fragColor = c;\n"
              "}\n";
    return source;
}

// Compiles one stage; 0 with the compiler's log on failure.
GLuint compileStage(GLenum kind, const char* source, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    // The reported length counts the closing zero, and is 0 when there is no log; the buffer then
    // still gets one byte. A log "abc" reports 4, and the resize by strlen leaves 3 characters.
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    log.assign(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    glDeleteShader(shader);
    return 0;
}

// Links a program of two stages with the attribute locations every program
// shares; 0 with the linker's log on failure.
GLuint linkStages(GLuint vertex, GLuint fragment, std::string& log)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations take effect only at the link, so they are bound before it. A name that the shader
    // does not declare is no error, which lets programs without aNormal or aColor share this code.
    glBindAttribLocation(program, 0, "aPosition");
    glBindAttribLocation(program, 1, "aColor");
    glBindAttribLocation(program, 2, "aTexCoord");
    glBindAttribLocation(program, 3, "aNormal");
    glLinkProgram(program);
    // A shader stays alive while it is attached to a program. Once detached, it can be deleted or
    // linked into another program without regard to this one.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    log.assign(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    glDeleteProgram(program);
    return 0;
}

// How a PixelFormat is given to OpenGL. For a compressed format only internalFormat counts; format
// and type stay 0 and are not passed on.
struct GLFormat
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
    bool compressed;
};

// The core profile has no luminance formats, so L8 and A8L8 are stored as one and two plain
// channels. createTexture adds the swizzle that makes them read as grey and alpha.
GLFormat glFormatOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::RGBA8:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false};
    case PixelFormat::RGB8:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, false};
    case PixelFormat::DXT5:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    case PixelFormat::L8:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false};
    case PixelFormat::A8L8:
        return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, false};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false};
}

// Whether every texel of `count` in the format has alpha 255 (false when
// that cannot be told cheaply: compressed blocks).
bool allOpaque(PixelFormat format, const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    switch (format) {
    case PixelFormat::RGB8:
    case PixelFormat::L8:
        return true;
    case PixelFormat::RGBA8:
    case PixelFormat::A8L8: {
        // Alpha is the last byte of each texel; pictures with transparent
        // texels mostly show one soon.
        const std::size_t size = format == PixelFormat::RGBA8 ? 4 : 2;
        constexpr std::size_t kRun = 256;
        // The inner loop ANDs a run of alphas without a branch and the test comes once a run, so a
        // transparent texel ends the search within 256 texels. With 300 texels the runs are 0 to
        // 255 and 256 to 299.
        for (std::size_t first = 0; first < count; first += kRun) {
            const std::size_t end = std::min(count, first + kRun);
            unsigned char all = 0xFF;
            for (std::size_t i = first; i < end; ++i)
                all &= bytes[i * size + size - 1];
            if (all != 0xFF)
                return false;
        }
        return true;
    }
    case PixelFormat::DXT5:
        return false;
    }
    return false;
}

// OpenGL keeps an error until it is read, and may hold several. The callers empty them first, so
// that the glGetError after their own calls reports those calls and not an earlier one.
void clearErrors()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace

// SDL keeps these attributes for later calls: it reads the double buffer as a window is created,
// and the version and profile as a context is. So this has to run before the window is made as
// well as before the context.
void requestOpenGLContext()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// The order matters: the programs must exist before setRenderTarget writes the flip uniform, and
// the samplers before setDefaultStates binds one. The window must outlive the device, which keeps
// only the pointer.
GLDevice::GLDevice(SDL_Window* window) : mWindow(window)
{
    ZK_ASSERT(window != nullptr, "Failed to create the OpenGL context: there is no window");
    requestOpenGLContext();
    mContext = SDL_GL_CreateContext(window);
    if (mContext == nullptr) {
        // The reason is copied at once, because the SDL calls that follow can replace the error
        // text.
        std::string reason = SDL_GetError();
        // Ask for any context to tell the player what the machine offers.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        std::string offered = "no OpenGL at all";
        if (SDL_GLContext any = SDL_GL_CreateContext(window)) {
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            offered = std::string("OpenGL ") + (version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
            SDL_GL_DeleteContext(any);
        }
        ZK_FATAL("This game needs OpenGL 3.3 (core profile), but this machine offers " + offered + ". " + reason);
    }
    SDL_GL_MakeCurrent(window, mContext);
    // epoxy gives the version as ten times the major number plus the minor: 3.3 is 33, and 21 is
    // printed as 2.1.
    const int version = epoxy_gl_version();
    if (version < 33) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        ZK_FATAL(formatString("This game needs OpenGL 3.3 (core profile), but this machine offers only OpenGL %d.%d (%s).",
                              version / 10, version % 10, renderer ? renderer : "?"));
    }
    mHasS3TC = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    // Turning the clip origin lets the window be rasterised exactly as a
    // render texture is.
    mHasClipControl = version >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    SDL_GL_SetSwapInterval(1);

    // Rows are packed without padding. An RGB8 row of 5 texels is 15 bytes; with OpenGL's default
    // alignment of 4 it would be read as 16, and each later row would be skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glClearStencil(0);
    // The core profile draws only with a vertex array bound. This single one stays bound for good
    // and remembers the attribute pointers and the index buffer set in createBuffers.
    glGenVertexArrays(1, &mVertexArray);
    glBindVertexArray(mVertexArray);
    createProgram();

    // The texture bound for draws without a texture: one white texel.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &mWhiteTexture);
    bindUnit0(mWhiteTexture);
    // Only level 0 exists. Without this limit the texture would count as incomplete under a filter
    // that uses mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    const GLint wraps[3] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE};
    // A bound sampler overrides the filter and wrap settings of the texture itself, so the address
    // mode belongs to the unit and not to the texture. Index 0 repeats, 1 mirrors, 2 clamps to the
    // edge.
    glGenSamplers(3, mSamplers);
    for (int i = 0; i < 3; ++i) {
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_WRAP_S, wraps[i]);
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_WRAP_T, wraps[i]);
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_WRAP_R, wraps[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, mSamplers[0]);
    setDefaultStates();
    setRenderTarget(0, false);
}

GLDevice::~GLDevice()
{
    if (mContext == nullptr)
        return;
    // The deletions act on the current context, so this device's own must be current before any of
    // them and is released only after the last.
    SDL_GL_MakeCurrent(mWindow, mContext);
    for (auto& [texture, info] : mTextures) {
        if (info.framebuffer)
            glDeleteFramebuffers(1, &info.framebuffer);
        GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    mTextures.clear();
    if (mDepthStencil)
        glDeleteRenderbuffers(1, &mDepthStencil);
    glDeleteSamplers(3, mSamplers);
    glDeleteTextures(1, &mWhiteTexture);
    glDeleteBuffers(1, &mVertexBuffer);
    glDeleteBuffers(1, &mIndexBuffer);
    glDeleteVertexArrays(1, &mVertexArray);
    // A program in use is only marked for deletion, so none is left in use before the loop.
    glUseProgram(0);
    for (int i = 0; i < kVariants; ++i) {
        glDeleteProgram(mVariants[i]);
        glDeleteShader(mVariantFragments[i]);
    }
    glDeleteShader(mBaseVertex);
    SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
}

// Builds the built-in programs, which share one vertex shader. The index is a set of bits:
// kWhiteVariant leaves out the vertex colour, kOpaqueVariant the alpha test. Index 0 has both
// steps and suits any draw, which makes it the base program.
void GLDevice::createProgram()
{
    std::string log;
    mBaseVertex = compileStage(GL_VERTEX_SHADER, kVertexShader, log);
    if (mBaseVertex == 0)
        ZK_FATAL("Failed to compile the built-in shader: " + log);
    for (int i = 0; i < kVariants; ++i) {
        const std::string source = fragmentShader((i & kWhiteVariant) == 0, (i & kOpaqueVariant) == 0);
        mVariantFragments[i] = compileStage(GL_FRAGMENT_SHADER, source.c_str(), log);
        if (mVariantFragments[i] == 0)
            ZK_FATAL("Failed to compile the built-in shader: " + log);
        mVariants[i] = linkStages(mBaseVertex, mVariantFragments[i], log);
        if (mVariants[i] == 0)
            ZK_FATAL("Failed to link the built-in shader program: " + log);
        // A sampler uniform belongs to one program and is written to the program in use, so each
        // variant is put in use once to point uTexture at unit 0.
        glUseProgram(mVariants[i]);
        glUniform1i(glGetUniformLocation(mVariants[i], "uTexture"), 0);
    }
    mBaseFragment = mVariantFragments[0];
    mProgram = mVariants[0];
    useProgram(0);
}

// Uniform values and locations belong to a program, so both are fetched and written again whenever
// mBoundProgram changes. That program must already be in use, since glUniform writes to the one in
// use. A location of -1 means that the program has no such uniform; setProjection and
// setRenderTarget then skip it as well.
void GLDevice::applyProgramUniforms()
{
    mProjectionLocation = glGetUniformLocation(mBoundProgram, "uProjection");
    mFlipLocation = glGetUniformLocation(mBoundProgram, "uFlipY");
    if (mProjectionLocation >= 0)
        glUniformMatrix4fv(mProjectionLocation, 1, GL_FALSE, mProjection);
    if (mFlipLocation >= 0)
        glUniform1f(mFlipLocation, mTargetFlipped ? -1.0f : 1.0f);
}

// Returns 0 with the compiler's text in the log on failure; a null source gives 0 with an empty
// log. The caller owns the shader and gives it back through deleteShader.
RenderDevice::ShaderHandle GLDevice::compileShader(ShaderStage stage, const char* source, std::string& log)
{
    log.clear();
    if (source == nullptr)
        return 0;
    return compileStage(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source, log);
}

void GLDevice::deleteShader(ShaderHandle shader)
{
    // The base shaders are refused because linkProgram lends them to programs that bring only one
    // stage of their own.
    if (shader != 0 && shader != mBaseVertex && shader != mBaseFragment)
        glDeleteShader(shader);
}

// A handle of 0 for a stage takes the built-in shader of that stage, so an effect can replace the
// fragment shader alone. The new program is not put in use: the one bound before is restored.
RenderDevice::ProgramHandle GLDevice::linkProgram(ShaderHandle vertex, ShaderHandle fragment, std::string& log)
{
    log.clear();
    const GLuint program = linkStages(vertex ? vertex : mBaseVertex, fragment ? fragment : mBaseFragment, log);
    if (program == 0)
        return 0;
    // The stage samplers by name; then back to the program in use.
    glUseProgram(program);
    const GLint stage0 = glGetUniformLocation(program, "uTexture0");
    const GLint stage0Alias = glGetUniformLocation(program, "uTexture");
    const GLint stage1 = glGetUniformLocation(program, "uTexture1");
    if (stage0 >= 0)
        glUniform1i(stage0, 0);
    if (stage0Alias >= 0)
        glUniform1i(stage0Alias, 0);
    if (stage1 >= 0)
        glUniform1i(stage1, 1);
    glUseProgram(mBoundProgram);
    return program;
}

// The base program cannot be deleted. If the program is the one in use, the device goes back to
// the built-in one first, so that no later draw names a deleted program.
void GLDevice::deleteProgram(ProgramHandle program)
{
    if (program == 0 || program == mProgram)
        return;
    if (program == mCurrentProgram)
        useProgram(0);
    glDeleteProgram(program);
}

// mCurrentProgram is the caller's choice and mBoundProgram what OpenGL has in use. They differ
// only with the built-in program, where applyDrawVariant may bind another variant for a draw.
void GLDevice::useProgram(ProgramHandle program)
{
    mCurrentProgram = program != 0 ? program : mProgram;
    mBoundProgram = mCurrentProgram;
    glUseProgram(mBoundProgram);
    applyProgramUniforms();
}

int GLDevice::getUniformLocation(ProgramHandle program, const char* name)
{
    if (name == nullptr)
        return -1;
    return glGetUniformLocation(program != 0 ? program : mProgram, name);
}

// Writes to the program in use, so the location must come from that program and useProgram must be
// called before. A location of -1, as getUniformLocation gives for an unknown name, is ignored.
void GLDevice::setUniformVec4(int location, const float* values, int count)
{
    if (location < 0 || values == nullptr || count <= 0)
        return;
    glUniform4fv(location, count, values);
}

void GLDevice::bindStageTexture(int stage, TextureHandle texture)
{
    if (stage < 0 || stage > 7)
        return;
    // An unknown or zero handle becomes the white texture on stage 0, where it leaves the vertex
    // colour unchanged, and no texture on the other stages.
    const GLuint name = texture != 0 && mTextures.count(texture) ? texture : (stage == 0 ? mWhiteTexture : 0);
    if (stage == 0) {
        bindUnit0(name);
        return;
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    // The later stages always clamp; setAddressMode acts on unit 0 alone.
    glBindSampler(static_cast<GLuint>(stage), mSamplers[2]);
    glBindTexture(GL_TEXTURE_2D, name);
    // Unit 0 must be the active one again, since bindUnit0 binds to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
}

// Sets the vertex layout for all later draws and the largest batch, and makes room for
// kStreamBatches such batches. It may be called again: the buffer names are kept and their storage
// is replaced. Indices have 16 bits, so maxVertices must not exceed 65536.
void GLDevice::createBuffers(int vertexFormat, unsigned maxVertices)
{
    const VertexLayout layout = VertexLayout::compute(vertexFormat);
    ZK_ASSERT(layout.has(VC_POSITION), "The vertex format has no position");
    mStride = layout.stride;
    mMaxVertices = maxVertices;
    glBindVertexArray(mVertexArray);

    clearErrors();
    if (mVertexBuffer == 0)
        glGenBuffers(1, &mVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    mStreamVertices = maxVertices * kStreamBatches;
    mStreamUsed = 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mStride) * mStreamVertices, nullptr, GL_STREAM_DRAW);
    if (glGetError() != GL_NO_ERROR)
        ZK_FATAL("Failed to create the vertex buffer");

    // Every quad q uses the vertices 4q .. 4q+3 as two triangles.
    const unsigned quads = maxVertices / 4;
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(quads) * 6);
    for (unsigned q = 0; q < quads; ++q) {
        const auto v = static_cast<std::uint16_t>(q * 4);
        // Quad 1, for example, gets the indices 4, 5, 6, 6, 7, 4. They count from the start of a
        // batch; drawQuads adds the batch's place in the stream as the base vertex, so this buffer
        // never changes between draws.
        const std::uint16_t quad[6] = {v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2),
                                       static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 3), v};
        std::memcpy(&indices[static_cast<std::size_t>(q) * 6], quad, sizeof(quad));
    }
    if (mIndexBuffer == 0)
        glGenBuffers(1, &mIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR)
        ZK_FATAL("Failed to create the index buffer");

    const auto offset = [](unsigned bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); };
    const auto stride = static_cast<GLsizei>(mStride);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(layout.positionOffset()));
    mHasVertexColour = layout.has(VC_DIFFUSE);
    mColourOffset = layout.colorOffset();
    if (layout.has(VC_DIFFUSE)) {
        // 0xAARRGGBB stored little-endian: the bytes are B, G, R, A.
        glEnableVertexAttribArray(1);
        // With GL_BGRA, OpenGL puts the third byte into red: 0xFF112233 lies in memory as 33 22 11
        // FF and reads as red 0x11, green 0x22, blue 0x33, alpha 0xFF.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(layout.colorOffset()));
    } else {
        glDisableVertexAttribArray(1);
        // With its array off, an attribute takes this constant for each vertex: opaque white, so a
        // layout without colour shows the texture as it is.
        glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (layout.has(VC_NORMAL)) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, offset(layout.normalOffset()));
    } else {
        glDisableVertexAttribArray(3);
        glVertexAttrib3f(3, 0.0f, 0.0f, 1.0f);
    }
    if (layout.has(VC_TEXCOORD0)) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offset(layout.texCoordOffset()));
    } else {
        glDisableVertexAttribArray(2);
        glVertexAttrib2f(2, 0.0f, 0.0f);
    }
}

// Sets both the tracked fields and OpenGL's state, so that they agree from the start:
// applyDrawVariant and the apply methods trust the fields and do not ask OpenGL. Blending is
// enabled directly here because applyDrawVariant acts only on a difference from mBlendEnabled.
void GLDevice::setDefaultStates()
{
    mCullMode = 0;
    applyCull();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    mClipEnabled = false;
    applyClip();
    glEnable(GL_BLEND);
    mBlendEnabled = true;
    setBlendMode(0);
    setStencilMode(StencilMode::Off);
    setColorWriteMask(true, true, true, true);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBindSampler(0, mSamplers[0]);
}

// Returns 0 for an empty size, an unsupported format or an OpenGL error. The new texture is left
// bound on unit 0 in place of the caller's, so a draw needs its own bindTexture afterwards.
RenderDevice::TextureHandle GLDevice::createTexture(int width, int height, PixelFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    if (format == PixelFormat::DXT5 && !mHasS3TC) {
        logMessage("DXT5 textures need GL_EXT_texture_compression_s3tc, which this OpenGL does not offer");
        return 0;
    }
    const GLFormat gl = glFormatOf(format);
    clearErrors();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    bindUnit0(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (gl.compressed) {
        std::vector<unsigned char> zero(pixelDataSize(format, width, height));
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(gl.internalFormat), width, height, 0,
                               static_cast<GLsizei>(zero.size()), zero.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, gl.internalFormat, width, height, 0, gl.format, gl.type, nullptr);
    }
    if (format == PixelFormat::L8) {
        // An L8 texel of 0x80 reads as grey 0x80 with alpha 1. In A8L8 the first byte is the grey
        // and the second the alpha, so the bytes 40 C0 read as grey 0x40 with alpha 0xC0.
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (format == PixelFormat::A8L8) {
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    TextureInfo info;
    info.width = width;
    info.height = height;
    info.format = format;
    // Without an alpha channel every texel is opaque from the start.
    info.opaque = format == PixelFormat::RGB8 || format == PixelFormat::L8;
    mTextures[texture] = info;
    return texture;
}

// Replaces the rectangle of the given size at the first row and column. The data must be in the
// texture's own format, with no padding between rows. A size beyond the texture, a different
// format or null data returns false and changes nothing.
bool GLDevice::updateTexture(TextureHandle texture, int width, int height, PixelFormat format, const void* data)
{
    auto it = mTextures.find(texture);
    if (it == mTextures.end() || data == nullptr || width <= 0 || height <= 0 || it->second.format != format ||
        width > it->second.width || height > it->second.height)
        return false;
    const GLFormat gl = glFormatOf(format);
    clearErrors();
    bindUnit0(texture);
    // Texels outside the updated rectangle keep what they had.
    const bool whole = width == it->second.width && height == it->second.height;
    const bool opaque = allOpaque(format, data, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // An opaque update of the whole texture sets the mark, one with a transparent texel clears it,
    // and an opaque update of a part leaves it as it was. A mark wrongly set would make
    // applyDrawVariant drop the blending that the texture needs.
    it->second.opaque = opaque && (whole || it->second.opaque);
    if (gl.compressed)
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, static_cast<GLenum>(gl.internalFormat),
                                  static_cast<GLsizei>(pixelDataSize(format, width, height)), data);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, gl.format, gl.type, data);
    return glGetError() == GL_NO_ERROR;
}

// The format is RGB8, so the texture counts as opaque from the start and drawing it in blend mode
// 0 can go without blending.
RenderDevice::TextureHandle GLDevice::createRenderTexture(int width, int height)
{
    TextureHandle texture = createTexture(width, height, PixelFormat::RGB8);
    if (texture == 0)
        return 0;
    TextureInfo& info = mTextures[texture];
    // The framebuffer in use is put back, because mTarget and the viewport still describe it.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &info.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, info.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The framebuffer is already recorded in the texture's entry, so destroyTexture frees
        // both.
        destroyTexture(texture);
        return 0;
    }
    return texture;
}

void GLDevice::destroyTexture(TextureHandle texture)
{
    auto it = mTextures.find(texture);
    if (it == mTextures.end())
        return;
    // Drawing goes back to the window before the framebuffer is deleted. If the window was
    // standing in for this texture, nothing is copied into it.
    if (mTarget == texture)
        setRenderTarget(0, false);
    if (it->second.framebuffer)
        glDeleteFramebuffers(1, &it->second.framebuffer);
    GLuint name = texture;
    glDeleteTextures(1, &name);
    mTextures.erase(it);
}

// One buffer serves all render textures, so stencil marks stay from one target to the next until a
// clear. Drawing covers only the area that all attachments share, so the buffer should be at least
// as large as the largest texture used with it.
bool GLDevice::createDepthStencil(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    clearErrors();
    if (mDepthStencil == 0)
        glGenRenderbuffers(1, &mDepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    for (auto& entry : mTextures)
        entry.second.depthStencilAttached = false; // re-attached on next use
    return glGetError() == GL_NO_ERROR;
}

// Target 0 is the window. A handle that is unknown or was not made as a render texture is ignored
// and the old target stays.
void GLDevice::setRenderTarget(TextureHandle target, bool withDepthStencil)
{
    auto it = mTextures.find(target);
    if (target != 0 && (it == mTextures.end() || it->second.framebuffer == 0))
        return;
    // This must come before mTarget changes, since leaveWindow copies into the texture that
    // mTarget names. The copy is made when going on to a render texture; on the way to the window
    // itself it is left out.
    if (mInWindow)
        leaveWindow(target != 0);
    if (target == 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        int w = 0;
        int h = 0;
        getWindowSize(w, h);
        glViewport(0, 0, w, h);
        mTarget = 0;
        mTargetFlipped = false;
        mTargetDepthStencil = false;
    } else {
        TextureInfo& info = it->second;
        glBindFramebuffer(GL_FRAMEBUFFER, info.framebuffer);
        const bool attach = withDepthStencil && mDepthStencil != 0;
        // Attachments stay with a framebuffer, so they are changed, and the framebuffer checked
        // again, only when the wish differs from what is attached.
        if (attach != info.depthStencilAttached) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      attach ? mDepthStencil : 0);
            info.depthStencilAttached = attach;
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                ZK_FATAL("The render texture cannot be drawn into with its depth-stencil buffer");
        }
        glViewport(0, 0, info.width, info.height);
        mTarget = target;
        mTargetFlipped = true;
        mTargetDepthStencil = attach;
    }
    // Flip, cull side, alpha mask and scissor rows all depend on the target, so they are renewed
    // here. A stencil clear put off earlier runs last, once the buffer it needs is attached.
    if (mFlipLocation >= 0)
        glUniform1f(mFlipLocation, mTargetFlipped ? -1.0f : 1.0f);
    applyCull();
    applyColorMask();
    applyClip();
    applyPendingStencilClear();
}

// Lets the window stand in for a render texture of exactly its size, which saves the copy to the
// screen when the picture ends there. It returns false and leaves the target alone where that
// cannot be done; the caller then needs setRenderTarget.
bool GLDevice::setRenderTargetInWindow(TextureHandle target, bool withDepthStencil)
{
    auto it = mTextures.find(target);
    int w = 0;
    int h = 0;
    getWindowSize(w, h);
    if (!mHasClipControl || it == mTextures.end() || it->second.framebuffer == 0 || it->second.width != w ||
        it->second.height != h)
        return false;
    if (mInWindow)
        leaveWindow(false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    // The shader's flip and the upper-left clip origin cancel out on screen,
    // while the rasteriser sees the geometry, fill rule and facing it sees in
    // a render texture.
    glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    mTarget = target;
    mTargetFlipped = true;
    mTargetDepthStencil = false;
    mInWindow = true;
    // Only remembered: it makes clear put off a stencil clear, and setStencilMode attaches the
    // buffer when it moves the picture to the texture.
    mInWindowDepthStencil = withDepthStencil && mDepthStencil != 0;
    if (mFlipLocation >= 0)
        glUniform1f(mFlipLocation, -1.0f);
    applyCull();
    applyColorMask();
    applyClip();
    return true;
}

// Ends the window's standing in and, with fill, first copies its picture into the texture. Colour
// mask and scissor may be left changed, so the callers apply them again afterwards.
void GLDevice::leaveWindow(bool fill)
{
    if (fill) {
        // The window's rows are bottom-up, the texture's top row first.
        const TextureInfo& info = mTextures[mTarget];
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, info.framebuffer);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The scissor would limit the copy to the clip rectangle.
        applyClip(false);
        // The destination rows run from height down to 0, which turns the picture over: the
        // window's bottom row lands in the texture's last row.
        glBlitFramebuffer(0, 0, info.width, info.height, 0, info.height, info.width, 0, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    mInWindow = false;
}

// Clears the whole target whatever the clip rectangle and the write mask, though glClear obeys
// both; they are opened for it and put back afterwards.
void GLDevice::clear(std::uint32_t argb, bool colour, bool stencil)
{
    GLbitfield bits = 0;
    if (colour) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const Color c = Color::fromValue(argb);
        glClearColor(c.getRedFloat(), c.getGreenFloat(), c.getBlueFloat(), c.getAlpha());
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (stencil) {
        if (mInWindow ? mInWindowDepthStencil : mTargetDepthStencil) {
            // Frames that use no stencil never pay for clearing it.
            mStencilClearPending = true;
        } else if (mTarget == 0) {
            // The window's own stencil is cleared at once. glClear honours the stencil mask, so it
            // is opened here and applyStencilState sets the mode's mask again.
            glStencilMask(0xFF);
            bits |= GL_STENCIL_BUFFER_BIT;
        }
    }
    if (bits != 0) {
        applyClip(false);
        glClear(bits);
        applyClip();
    }
    if (colour)
        applyColorMask();
    if ((bits & GL_STENCIL_BUFFER_BIT) != 0)
        applyStencilState();
    applyPendingStencilClear();
}

// The matrix is kept in mProjection so that applyProgramUniforms can give it to each program bound
// later.
void GLDevice::setProjection(const float* matrix16)
{
    // Row-major for row vectors is column-major for column vectors: the
    // shader's uProjection * v equals v * M.
    std::memcpy(mProjection, matrix16, sizeof(mProjection));
    if (mProjectionLocation >= 0)
        glUniformMatrix4fv(mProjectionLocation, 1, GL_FALSE, mProjection);
}

void GLDevice::bindTexture(TextureHandle texture)
{
    bindUnit0(texture != 0 && mTextures.count(texture) ? texture : mWhiteTexture);
}

// Binds of unit 0 go through here to keep mUnit0Texture right: applyDrawVariant looks up there
// whether the texture of the draw is opaque.
void GLDevice::bindUnit0(unsigned name)
{
    glBindTexture(GL_TEXTURE_2D, name);
    mUnit0Texture = name;
}

// For a source of 1.0 with alpha 0.25 over 0.5, mode 0 gives 0.25 + 0.375 = 0.625, mode 1 gives
// 0.25 + 0 and mode 2 gives 0.25 + 0.5 = 0.75. An unknown mode keeps the old one.
void GLDevice::setBlendMode(int mode)
{
    switch (mode) {
    case 0:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 1:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
        break;
    case 2:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    default:
        return;
    }
    mBlendMode = mode;
}

void GLDevice::applyDrawVariant(const void* vertices, unsigned vertexCount)
{
    // Alpha blending of a fragment whose alpha is exactly 1 writes the
    // source unchanged, so it is left out (the renderer then need not read
    // the target): with the base program, texture alpha times vertex alpha is
    // 1 wherever both are, as filtering between texels of alpha 1 gives 1.
    bool opaque = false;
    bool white = false;
    // Only the built-in program has variants. With a program of the caller the shader's alpha
    // cannot be known, so both flags stay false and blending is on.
    if (mCurrentProgram == mProgram) {
        bool textureOpaque = mUnit0Texture == mWhiteTexture;
        if (!textureOpaque) {
            auto it = mTextures.find(mUnit0Texture);
            textureOpaque = it != mTextures.end() && it->second.opaque;
        }
        opaque = mBlendMode == 0 && textureOpaque;
        white = true;
        if (mHasVertexColour) {
            const auto* colour = static_cast<const unsigned char*>(vertices) + mColourOffset;
            // Stops once neither saving is possible. Vertices of 0xFF808080 keep opaque but lose
            // white; a single 0x80FFFFFF loses both, and the base variant is used with blending.
            for (unsigned i = 0; i < vertexCount && (opaque || white); ++i, colour += mStride) {
                std::uint32_t argb = 0;
                std::memcpy(&argb, colour, sizeof(argb));
                opaque = opaque && (argb >> 24) == 0xFFu;
                white = white && argb == 0xFFFFFFFFu;
            }
        }
        const GLuint variant = mVariants[(white ? kWhiteVariant : 0) | (opaque ? kOpaqueVariant : 0)];
        if (mBoundProgram != variant) {
            glUseProgram(variant);
            mBoundProgram = variant;
            applyProgramUniforms();
        }
    }
    // mBlendEnabled should be the opposite of opaque. When it already is, no call to OpenGL is
    // made.
    if (opaque == !mBlendEnabled)
        return;
    mBlendEnabled = !opaque;
    if (mBlendEnabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

// Mode 1 mirrors, mode 2 clamps and any other value repeats. It holds for whatever texture is
// bound on unit 0 later.
void GLDevice::setAddressMode(int mode)
{
    glBindSampler(0, mSamplers[mode == 1 ? 1 : mode == 2 ? 2 : 0]);
}

void GLDevice::setColorWriteMask(bool red, bool green, bool blue, bool alpha)
{
    mColorMask[0] = red;
    mColorMask[1] = green;
    mColorMask[2] = blue;
    mColorMask[3] = alpha;
    applyColorMask();
}

void GLDevice::applyColorMask()
{
    // A window standing in for a render texture keeps the alpha of its clear,
    // as the opaque copy of a texture would leave it.
    glColorMask(mColorMask[0], mColorMask[1], mColorMask[2], mColorMask[3] && !mInWindow);
}

void GLDevice::setStencilMode(StencilMode mode)
{
    // The mode is stored first, because setRenderTarget ends in applyPendingStencilClear, which
    // clears only while a mode other than Off is set.
    mStencilMode = mode;
    // The window has no stencil of the texture it stands in for.
    if (mInWindow && mode != StencilMode::Off)
        setRenderTarget(mTarget, mInWindowDepthStencil);
    applyStencilState();
    applyPendingStencilClear();
}

// Runs a clear that clear() put off, at the first moment when the stencil is both attached and in
// use. Until then the request stays pending, also across changes of target.
void GLDevice::applyPendingStencilClear()
{
    if (!mStencilClearPending || !mTargetDepthStencil || mInWindow || mStencilMode == StencilMode::Off)
        return;
    glStencilMask(0xFFFFFFFFu);
    applyClip(false);
    glClear(GL_STENCIL_BUFFER_BIT);
    applyClip();
    mStencilClearPending = false;
}

void GLDevice::applyStencilState()
{
    switch (mStencilMode) {
    case StencilMode::Off:
        glDisable(GL_STENCIL_TEST);
        break;
    case StencilMode::Write:
        // Write puts 1 wherever a fragment lands, and fragments discarded by the alpha test leave
        // no mark. Test then draws only where a 1 stands and changes nothing. Clears set 0, as the
        // constructor chose.
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
        glStencilMask(0xFFFFFFFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        break;
    case StencilMode::Test:
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 1, 0xFFFFFFFFu);
        glStencilMask(0xFFFFFFFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        break;
    }
}

// The rectangle counts from the picture's top left corner on either kind of target. A negative
// size becomes 0, since glScissor refuses it; an enabled rectangle of size 0 lets nothing through.
void GLDevice::setClipRect(bool enabled, int left, int top, int width, int height)
{
    mClipEnabled = enabled;
    mClipRect[0] = left;
    mClipRect[1] = top;
    mClipRect[2] = std::max(0, width);
    mClipRect[3] = std::max(0, height);
    applyClip();
}

// With false the test is only switched off for the moment: the rectangle and mClipEnabled stay,
// and the next applyClip() brings them back.
void GLDevice::applyClip(bool on)
{
    if (!on || !mClipEnabled) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The scissor counts rows from the bottom of the framebuffer. A render
    // texture holds the picture's top row first (the shader's flip), so its
    // rows count as the picture's; the window, also where it stands in for
    // a texture, shows the top row at its top.
    int y = mClipRect[1];
    if (mTarget == 0 || mInWindow) {
        int w = 0;
        int h = 0;
        getWindowSize(w, h);
        // In a window 480 high, a rectangle at top 10 with height 100 starts at row 480 - 10 - 100
        // = 370 from the bottom.
        y = h - mClipRect[1] - mClipRect[3];
    }
    glScissor(mClipRect[0], y, mClipRect[2], mClipRect[3]);
    glEnable(GL_SCISSOR_TEST);
}

void GLDevice::setCullMode(int mode)
{
    mCullMode = mode;
    applyCull();
}

void GLDevice::applyCull()
{
    if (mCullMode != 1 && mCullMode != 2) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // Mode 1 hides faces that are clockwise on screen. In the window such a
    // face is a back face; in a render texture the y flip turns it round.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // Mode 1 culls back faces in the window and front faces in a render texture; mode 2 does the
    // reverse. Any other mode has already returned with culling off.
    const bool cullBack = (mCullMode == 1) != mTargetFlipped;
    glCullFace(cullBack ? GL_BACK : GL_FRONT);
}

void GLDevice::setWireframe(bool on)
{
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

// Copies a batch into the stream and returns the index of its first vertex there. With room for
// 400 vertices and 380 used, a batch of 40 does not fit and starts again at 0. The attribute
// pointers name the buffer and not its storage, so they stay valid. The callers cap a batch at
// mMaxVertices, so that it fits an empty stream.
unsigned GLDevice::uploadVertices(const void* vertices, unsigned vertexCount)
{
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    // Batches follow one another in the buffer, so no draw waits for an
    // earlier one; only a full buffer is orphaned for fresh storage.
    if (mStreamUsed + vertexCount > mStreamVertices) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mStride) * mStreamVertices, nullptr, GL_STREAM_DRAW);
        mStreamUsed = 0;
    }
    const unsigned first = mStreamUsed;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(mStride) * first,
                    static_cast<GLsizeiptr>(mStride) * vertexCount, vertices);
    mStreamUsed += vertexCount;
    return first;
}

// Vertices beyond mMaxVertices and those that make no full quad are dropped without notice: 10
// vertices draw 2 quads with 12 indices. The caller splits larger batches.
void GLDevice::drawQuads(const void* vertices, unsigned vertexCount)
{
    if (vertexCount > mMaxVertices)
        vertexCount = mMaxVertices;
    const unsigned quads = vertexCount / 4;
    if (quads == 0)
        return;
    const unsigned first = uploadVertices(vertices, quads * 4);
    applyDrawVariant(vertices, quads * 4);
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr,
                             static_cast<GLint>(first));
}

void GLDevice::drawLines(const void* vertices, unsigned vertexCount)
{
    if (vertexCount > mMaxVertices)
        vertexCount = mMaxVertices;
    // Each line takes two vertices, so an odd last one is dropped: 7 become 6.
    vertexCount &= ~1u;
    if (vertexCount == 0)
        return;
    const unsigned first = uploadVertices(vertices, vertexCount);
    applyDrawVariant(vertices, vertexCount);
    glDrawArrays(GL_LINES, static_cast<GLint>(first), static_cast<GLsizei>(vertexCount));
}

void GLDevice::present()
{
    SDL_GL_SwapWindow(mWindow);
}

void GLDevice::waitUntilShown()
{
    if (mWindow != nullptr)
        waitForWindowSystem(mWindow);
}

void GLDevice::getWindowSize(int& width, int& height)
{
    // The size the window system gave the window, which SDL's may not be yet.
    getDrawableSize(mWindow, &width, &height);
}

// Returns RGBA bytes, four to a pixel, with the picture's top row first for either kind of target;
// y counts from the top. The pixels come from the framebuffer in use, which is the window's while
// that stands in for a texture.
std::vector<unsigned char> GLDevice::readPixels(int x, int y, int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    if (width <= 0 || height <= 0)
        return pixels;
    int targetHeight = 0;
    if (mTarget != 0 && !mInWindow) {
        // Render textures keep their top row first.
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    int w = 0;
    getWindowSize(w, targetHeight);
    std::vector<unsigned char> bottomUp(pixels.size());
    // In a window 480 high, y 10 with height 100 reads from row 370 up. The last row read is the
    // picture's row 10, and the loop below puts it first.
    glReadPixels(x, targetHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int r = 0; r < height; ++r)
        std::memcpy(&pixels[r * row], &bottomUp[(height - 1 - r) * row], row);
    return pixels;
}

void GLDevice::getTextureSize(TextureHandle texture, int& width, int& height) const
{
    auto it = mTextures.find(texture);
    width = it == mTextures.end() ? 0 : it->second.width;
    height = it == mTextures.end() ? 0 : it->second.height;
}

} // namespace ZK::Platform
