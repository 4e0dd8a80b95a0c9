#pragma once

namespace ZK {

// A vertex stage of a shader program as the OpenGL layer holds it.
class VertexShaderGL
{
public:
    virtual ~VertexShaderGL() = default;

    unsigned handle = 0; // the device's shader, 0 while none
    bool created = false;
};

class VertexShader : public VertexShaderGL
{
};

// The fragment ("pixel") stage of a shader program.
struct PixelShader
{
    unsigned handle = 0;
    bool created = false;
};

// The two stages and the linked program. Construction and destruction do not
// touch the device: RenderSystem::releaseShaderProgram does.
class ShaderProgramGL
{
public:
    PixelShader pixelShader;
    VertexShader vertexShader;
    bool valid = false;
    unsigned linked = 0; // the device's program, 0 while not linked
};

class ShaderProgram : public ShaderProgramGL
{
public:
    virtual ~ShaderProgram() = default;
};

// Render-target records the renderer keeps; render-to-texture goes through
// render textures, so nothing reads or writes them.
class RenderTargetBase
{
public:
    virtual ~RenderTargetBase() = default;
};

class RenderTargetGL : public RenderTargetBase
{
public:
    unsigned words[5] = {};
    bool flags[4] = {};
};

class RenderTarget : public RenderTargetGL
{
};

} // namespace ZK
