#version 330 core
// The video picture's colours: luminance from stage 0 (one byte a texel),
// chroma from stage 1 (U in the luminance byte, V in the alpha byte) at half
// resolution, converted with the processor path's constants
// (R = Y + 175/128 V', G = Y - 44/128 U' - 91/128 V', B = Y + 226/128 U',
// U' = U - 128, V' = V - 128), so both paths show the same picture. Chroma is
// read from the texel under the pixel, as the processor path does.
in vec2 vTexCoord;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
out vec4 fragColor;
void main()
{
    float y = texture(uTexture0, vTexCoord).r * 255.0;
    ivec2 lumaSize = textureSize(uTexture0, 0);
    ivec2 chromaSize = textureSize(uTexture1, 0);
    ivec2 texel = clamp(ivec2(floor(vTexCoord * vec2(lumaSize))) / 2, ivec2(0), chromaSize - 1);
    vec4 chroma = texelFetch(uTexture1, texel, 0);
    float u = chroma.r * 255.0 - 128.0;
    float v = chroma.a * 255.0 - 128.0;
    vec3 rgb = vec3(y + v * (175.0 / 128.0), y - u * (44.0 / 128.0) - v * (91.0 / 128.0), y + u * (226.0 / 128.0));
    fragColor = vec4(clamp(rgb / 255.0, 0.0, 1.0), 1.0);
}
