/*
 * Builds render data whose vertex buffer holds the same quad count times over, four vertices to a
 * quad and no indices set here.
 */
#include "render_quads.h"

namespace ZKTest {

std::unique_ptr<ZK::RenderData> makeQuads(unsigned count, float x, float y, float w, float h, std::uint32_t argb,
                                          ZK::Texture* texture, int blendMode, int addressMode)
{
    auto d = std::make_unique<ZK::RenderData>();
    d->vertexBuffer = new ZK::VertexBuffer(count * 4, ZK::kDefaultVertexFormat);
    for (unsigned q = 0; q < count; ++q) {
        // Corners run round the quad from (x, y); quad q owns vertices 4q to 4q+3, so quad 2 fills
        // 8 to 11.
        d->vertexBuffer->setVertex(q * 4 + 0, x, y, argb, 0, 0);
        d->vertexBuffer->setVertex(q * 4 + 1, x + w, y, argb, 1, 0);
        d->vertexBuffer->setVertex(q * 4 + 2, x + w, y + h, argb, 1, 1);
        d->vertexBuffer->setVertex(q * 4 + 3, x, y + h, argb, 0, 1);
    }
    d->addTexture(texture);
    d->blendMode = blendMode;
    d->addressMode = addressMode;
    return d;
}

} // namespace ZKTest
