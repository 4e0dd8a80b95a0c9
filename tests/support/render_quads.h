#pragma once
#include "render_data.h"

#include <cstdint>
#include <memory>

namespace ZKTest {

// Render data of `count` copies of one axis-aligned quad (x, y, w, h) in the
// engine's vertex format, texture coordinates 0..1, with an optional texture.
std::unique_ptr<ZK::RenderData> makeQuads(unsigned count, float x, float y, float w, float h, std::uint32_t argb,
                                          ZK::Texture* texture = nullptr, int blendMode = 0, int addressMode = 0);

} // namespace ZKTest
