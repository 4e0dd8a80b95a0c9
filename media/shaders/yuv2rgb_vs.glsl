#version 330 core
// The video picture's vertex stage: positions through "projMat", the
// renderer's projection handed over transposed (one row per clip
// coordinate), and the luminance texture's coordinates, which the chroma
// texture shares (its sides are half of the luminance texture's).
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform vec4 projMat[4];
uniform float uFlipY;
out vec2 vTexCoord;
void main()
{
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = vec4(dot(projMat[0], p), dot(projMat[1], p), dot(projMat[2], p), dot(projMat[3], p));
    gl_Position.y *= uFlipY;
    vTexCoord = aTexCoord;
}
