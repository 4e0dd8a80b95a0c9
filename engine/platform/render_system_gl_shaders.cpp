// Shader programs and the distortion pass of the OpenGL renderer.
#include "platform/render_system_gl.h"

#include "alloc_operators.h"
#include "file_system.h"
#include "log_system.h"
#include "report_assert.h"
#include "string_utils.h"
#include "texture_manager.h"

#include <string>

namespace ZK {

namespace {

// Every window pixel shows the scene at its own coordinates moved by the
// distortion texel's red and green (127/255 moves nothing) times 0.15.
const char* kDistortionFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
out vec4 fragColor;
const vec2 kStrength = vec2(0.15, 0.15);
const vec2 kNeutral = vec2(0.498039, 0.498039);
void main()
{
    vec2 moved = (texture(uTexture1, vTexCoord).rg - kNeutral) * kStrength + vTexCoord;
    fragColor = texture(uTexture0, moved);
}
)";

// The two middle bytes are 0x7F, that is 127, and 127/255 = 0.498039 is the kNeutral the shader
// subtracts. Texels left at this clear value therefore leave the scene unmoved.
constexpr std::uint32_t kNeutralDistortion = 0x007F7FFFu;

} // namespace

void RenderSystemGL::setShadersSupported(bool supported)
{
    mShadersSwitchedOff = !supported;
    mPixelShaderSupported = supported;
    mVertexShaderSupported = supported;
}

// A stage whose file is null is not released, so a shader already held there is linked with the
// newly loaded one. On failure valid stays false, but a stage compiled before the failure remains
// until releaseShaderProgram.
int RenderSystemGL::loadShaderProgram(ShaderProgram* program, const char* pixelFile, const char* vertexFile)
{
    if (program == nullptr)
        return 1;
    program->valid = false;
    if (pixelFile != nullptr && loadPixelShader(&program->pixelShader, pixelFile) != 0)
        return 1;
    if (vertexFile != nullptr && loadVertexShader(&program->vertexShader, vertexFile) != 0)
        return 1;
    if (linkShaderProgram(program) != 0)
        return 1;
    program->valid = true;
    return 0;
}

// Unlike loadShaderProgram this empties both stages first, so a null source really leaves that
// stage out of the pair. The release result is ignored because it is 1 for a program that held
// nothing.
int RenderSystemGL::createShaderProgram(ShaderProgram* program, const char* pixelSource, const char* vertexSource)
{
    if (program == nullptr)
        return 1;
    releaseShaderProgram(program);
    if (pixelSource != nullptr && createPixelShader(&program->pixelShader, pixelSource) != 0)
        return 1;
    if (vertexSource != nullptr && createVertexShader(&program->vertexShader, vertexSource) != 0)
        return 1;
    if (linkShaderProgram(program) != 0)
        return 1;
    program->valid = true;
    return 0;
}

// Both stages are released before the results are combined, so an empty one does not keep the
// other alive. A program with just a pixel shader gives 0 | 1 = 1 although its shader was
// released.
int RenderSystemGL::releaseShaderProgram(ShaderProgram* program)
{
    if (program == nullptr)
        return 1;
    const int pixel = releasePixelShader(&program->pixelShader);
    const int vertex = releaseVertexShader(&program->vertexShader);
    program->valid = false;
    return pixel | vertex;
}

// Links ahead of the first bind so that errors show up at load time. The linked handle is not
// stored in program: programFor keeps it under the pair of stage handles.
int RenderSystemGL::linkShaderProgram(ShaderProgram* program)
{
    if (program == nullptr || mDevice == nullptr)
        return 1;
    const unsigned vertex = program->vertexShader.created ? program->vertexShader.handle : 0;
    const unsigned fragment = program->pixelShader.created ? program->pixelShader.handle : 0;
    if (vertex == 0 && fragment == 0)
        return 0; // the base program
    return programFor(vertex, fragment) != 0 ? 0 : 1;
}

namespace {

// Reads a shader file of package "default" whole; null when it cannot.
char* readShaderFile(const char* file)
{
    char* buffer = nullptr;
    if (!FileSystem::hasInstance() || FileSystem::getInstance()->readFile(&buffer, file) != 0) {
        // Also reached with buffer still null, on which delete[] does nothing.
        delete[] buffer;
        logMessage(formatString("ERROR. Failed to shader file %s", file));
        return nullptr;
    }
    return buffer;
}

} // namespace

// The text is freed as soon as create returns, so create must be done with it by then. When the
// file cannot be read, create is not called and the shader keeps what it held.
template <class Shader>
int RenderSystemGL::loadStage(Shader* shader, const char* file, int (RenderSystemGL::*create)(Shader*, const char*))
{
    if (shader == nullptr || file == nullptr)
        return 1;
    char* source = readShaderFile(file);
    if (source == nullptr)
        return 1;
    const int result = (this->*create)(shader, source);
    delete[] source;
    return result;
}

int RenderSystemGL::loadPixelShader(PixelShader* shader, const char* file)
{
    return loadStage(shader, file, &RenderSystemGL::createPixelShader);
}

int RenderSystemGL::loadVertexShader(VertexShader* shader, const char* file)
{
    return loadStage(shader, file, &RenderSystemGL::createVertexShader);
}

// Writes handle and created only on success. The callers release the old shader and check mDevice
// beforehand, so a failed compile leaves an empty stage.
int RenderSystemGL::compileStage(Platform::ShaderStage stage, unsigned& handle, bool& created, const char* source)
{
    std::string log;
    const unsigned compiled = mDevice->compileShader(stage, source, log);
    if (compiled == 0) {
        logMessage(formatString(stage == Platform::ShaderStage::Vertex ? "ERROR: Failed to create vertex shader: %s"
                                                                        : "ERROR: Failed to create pixel shader: %s",
                                log.c_str()));
        return 1;
    }
    handle = compiled;
    created = true;
    return 0;
}

// The checks come before the release: a refused call leaves the old shader in place, while a
// failed compile has already given it up.
int RenderSystemGL::createPixelShader(PixelShader* shader, const char* source)
{
    if (!mPixelShaderSupported || shader == nullptr || source == nullptr || mDevice == nullptr)
        return 1;
    releasePixelShader(shader);
    return compileStage(Platform::ShaderStage::Fragment, shader->handle, shader->created, source);
}

int RenderSystemGL::createVertexShader(VertexShader* shader, const char* source)
{
    if (!mVertexShaderSupported || shader == nullptr || source == nullptr || mDevice == nullptr)
        return 1;
    releaseVertexShader(shader);
    // Programs read the attributes of the two vertex formats the engine
    // draws with (see RenderDevice).
    if (mVertexFormat != 21 && mVertexFormat != 23)
        ZK_FATAL("Unknown vertex shader declaration!");
    return compileStage(Platform::ShaderStage::Vertex, shader->handle, shader->created, source);
}

// Needs handle intact until the end: first the linked programs that use it go, then the stage in
// use, then the shader itself. current is the renderer's own stage variable, so clearing it
// changes what applyShaderStages binds.
int RenderSystemGL::releaseStage(unsigned& handle, bool& created, unsigned& current)
{
    if (!created)
        return 1;
    forgetProgramsOf(handle);
    // With the pair (5, 7) in use, releasing fragment 7 leaves (5, 0), which is looked up or
    // linked and bound at once.
    if (current == handle) {
        current = 0;
        applyShaderStages();
    }
    if (mDevice)
        mDevice->deleteShader(handle);
    handle = 0;
    created = false;
    return 0;
}

int RenderSystemGL::releasePixelShader(PixelShader* shader)
{
    return shader == nullptr ? 1 : releaseStage(shader->handle, shader->created, mStageFragment);
}

int RenderSystemGL::releaseVertexShader(VertexShader* shader)
{
    return shader == nullptr ? 1 : releaseStage(shader->handle, shader->created, mStageVertex);
}

// Quads batched so far must be drawn with the old program, hence the flush first. Each setter
// applies the pair immediately: going from (0, 0) to (5, 7) passes through (0, 7), which is linked
// and kept too if it links.
int RenderSystemGL::bindShaderProgram(ShaderProgram* program)
{
    if (program == nullptr)
        return 1;
    flush();
    setPixelShader(&program->pixelShader);
    setVertexShader(&program->vertexShader);
    return 0;
}

// The argument is ignored: whichever program is bound, both stages go back to 0.
int RenderSystemGL::unbindShaderProgram(ShaderProgram*)
{
    flush();
    clearPixelShader();
    clearVertexShader();
    return 0;
}

// A null or uncreated shader acts like clearPixelShader. There is no flush here, so batched quads
// are the caller's concern.
void RenderSystemGL::setPixelShader(PixelShader* shader)
{
    mStageFragment = shader != nullptr && shader->created ? shader->handle : 0;
    applyShaderStages();
}

void RenderSystemGL::clearPixelShader()
{
    mStageFragment = 0;
    applyShaderStages();
}

void RenderSystemGL::setVertexShader(VertexShader* shader)
{
    mStageVertex = shader != nullptr && shader->created ? shader->handle : 0;
    applyShaderStages();
}

void RenderSystemGL::clearVertexShader()
{
    mStageVertex = 0;
    applyShaderStages();
}

// Program 0 is used both when no stage is set and when linking the pair fails, so a bad pair falls
// back to the base program.
void RenderSystemGL::applyShaderStages()
{
    if (mDevice == nullptr)
        return;
    const unsigned program = mStageVertex == 0 && mStageFragment == 0 ? 0 : programFor(mStageVertex, mStageFragment);
    mDevice->useProgram(program);
}

// Links each pair once and then serves it from the map; either handle may be 0 for a missing
// stage. mDevice is used unchecked, so callers test it first.
unsigned RenderSystemGL::programFor(unsigned vertex, unsigned fragment)
{
    const auto key = std::make_pair(vertex, fragment);
    auto it = mLinkedPrograms.find(key);
    if (it != mLinkedPrograms.end())
        return it->second;
    std::string log;
    const unsigned program = mDevice->linkProgram(vertex, fragment, log);
    if (program == 0) {
        // Not kept: the pair is linked (and reported) again when asked again.
        logMessage(formatString("ERROR: Failed to link shader program: %s", log.c_str()));
        return 0;
    }
    mLinkedPrograms.emplace(key, program);
    return program;
}

// Looks at both halves of the key, since the caller does not say which stage the handle belongs
// to. Passing 0 would match the pairs lacking a stage, so only handles of created shaders may come
// here.
void RenderSystemGL::forgetProgramsOf(unsigned shader)
{
    for (auto it = mLinkedPrograms.begin(); it != mLinkedPrograms.end();) {
        if (it->first.first == shader || it->first.second == shader) {
            if (mDevice)
                mDevice->deleteProgram(it->second);
            // erase returns the next entry; advancing the erased iterator would be invalid.
            it = mLinkedPrograms.erase(it);
        } else {
            ++it;
        }
    }
}

// The location belongs to the program linked from the current pair of shaders, so it must be asked
// for again after either is created anew. The output is left untouched on failure.
int RenderSystemGL::getShaderConstantHandle(ShaderProgram* program, int* handle, const char* name, int)
{
    if (program == nullptr || handle == nullptr || name == nullptr || mDevice == nullptr)
        return 1;
    const unsigned vertex = program->vertexShader.created ? program->vertexShader.handle : 0;
    const unsigned fragment = program->pixelShader.created ? program->pixelShader.handle : 0;
    const unsigned linked = vertex == 0 && fragment == 0 ? 0 : programFor(vertex, fragment);
    // A linked value of 0 is an error only when some stage exists; with none it means the base
    // program.
    if ((vertex != 0 || fragment != 0) && linked == 0)
        return 1;
    const int location = mDevice->getUniformLocation(linked, name);
    if (location < 0)
        return 1;
    *handle = location;
    return 0;
}

// No program is named here, and a location has meaning just for the program it was looked up in,
// so that one has to be bound first.
int RenderSystemGL::setShaderConstant(int handle, const float* data, int count)
{
    // Location 0 is a uniform like any other; only a missing one (-1) fails.
    if (handle < 0 || data == nullptr || count <= 0 || mDevice == nullptr)
        return 1;
    mDevice->setUniformVec4(handle, data, count);
    return 0;
}

void RenderSystemGL::setStageTexture(int stage, Texture* texture)
{
    if (mDevice == nullptr)
        return;
    mDevice->bindStageTexture(stage, texture != nullptr ? texture->getHandle() : 0);
    // The batch can no longer assume that its own texture is bound at stage 0.
    if (stage == 0)
        mBatchTextureKnown = false;
}

// The object is kept even when creation fails, so later calls return early instead of failing
// again; releaseDistortionShader has to come before another try.
void RenderSystemGL::createDistortionShader()
{
    if (!mPixelShaderSupported || mDistortionProgram != nullptr)
        return;
    mDistortionProgram = ZK_NEW ShaderProgram();
    if (createShaderProgram(mDistortionProgram, kDistortionFragmentShader, nullptr) != 0)
        logMessage("ERROR: Failed to create the distortion shader");
}

void RenderSystemGL::releaseDistortionShader()
{
    if (mDistortionProgram == nullptr)
        return;
    releaseShaderProgram(mDistortionProgram);
    delete mDistortionProgram;
    mDistortionProgram = nullptr;
}

// Quads batched for the scene are flushed before the target changes, or they would land in the
// distortion texture. While mDistortionUsed stays true, further passes draw on top of the earlier
// ones without clearing.
void RenderSystemGL::beginDistortion()
{
    if (!isDistortionActive() || !mFrameOpen || mDistortionTexture == nullptr)
        return;
    flush();
    mDevice->setRenderTarget(mDistortionTexture->getHandle(), false);
    if (!mDistortionUsed)
        mDevice->clear(kNeutralDistortion, true, false);
    applyWorkspaceProjection();
    mDistortionUsed = true;
}

// Flushes the distortion quads while their texture is still the target, then returns to the scene
// texture, or to target 0 without one.
void RenderSystemGL::endDistortion()
{
    if (!isDistortionActive() || !mFrameOpen)
        return;
    flush();
    mDevice->setRenderTarget(mSceneTexture ? mSceneTexture->getHandle() : 0, true);
    applyWorkspaceProjection();
}

} // namespace ZK
