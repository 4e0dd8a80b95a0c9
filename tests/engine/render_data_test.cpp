#include "render_data.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Texture lists of every length around the ones kept inside the list: the
// textures stay in order, a copy holds its own references and letting go of
// either leaves the other's intact.
TEST(RenderDataTest, TextureListsOfAnyLengthCopyAndRelease)
{
    ZK::TextureManager manager;
    std::vector<ZK::Texture*> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(manager.createTexture(ZK::Platform::PixelFormat::RGBA8, 1, 1, {1, 2, 3, 4},
                                             "t" + std::to_string(i), "default"));
    for (const size_t count : {0u, 1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(count);
        std::vector<int> before;
        for (ZK::Texture* t : made)
            before.push_back(t->getRefCount());
        auto original = std::make_unique<ZK::RenderData>();
        original->vertexBuffer = new ZK::VertexBuffer(4, ZK::kDefaultVertexFormat);
        for (size_t i = 0; i < count; ++i)
            original->addTexture(made[i]);
        original->addTexture(nullptr);
        ZK::RenderData copy(*original);
        ASSERT_EQ(original->textures.size(), count);
        ASSERT_EQ(copy.textures.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(original->textures[i], made[i]);
            EXPECT_EQ(copy.textures[i], made[i]);
            EXPECT_EQ(made[i]->getRefCount(), before[i] + 2);
        }
        original.reset();
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(copy.textures[i], made[i]);
            EXPECT_EQ(made[i]->getRefCount(), before[i] + 1);
        }
        copy.releaseTextures();
        EXPECT_TRUE(copy.textures.empty());
        copy.addTexture(made[0]);
        ASSERT_EQ(copy.textures.size(), 1u);
        EXPECT_EQ(copy.textures[0], made[0]);
    }
}

// A buffer over caller storage writes its vertices there and leaves the
// storage to the caller; its copy owns vertices of its own.
TEST(RenderDataTest, VertexBufferOverCallerStorage)
{
    std::vector<unsigned char> storage(4 * 24, 0xAB);
    {
        ZK::VertexBuffer buffer(4, ZK::kDefaultVertexFormat, storage.data());
        EXPECT_EQ(buffer.getData(), storage.data());
        for (unsigned char byte : storage)
            ASSERT_EQ(byte, 0);
        buffer.setVertex(2, 1.5f, 2.5f, 0x80402010u, 0.25f, 0.75f);
        ZK::VertexBuffer copy(buffer);
        EXPECT_NE(copy.getData(), storage.data());
        EXPECT_EQ(std::memcmp(copy.getData(), storage.data(), storage.size()), 0);
        copy.setVertex(2, 9.0f, 9.0f, 0u, 0.0f, 0.0f);
        EXPECT_EQ(buffer.getPosition(2)[0], 1.5f);
        EXPECT_EQ(*buffer.getColor(2), 0x80402010u);
    }
    // Still the caller's to read after the buffer is gone.
    float x = 0.0f;
    std::memcpy(&x, storage.data() + 2 * 24, sizeof x);
    EXPECT_EQ(x, 1.5f);
}

} // namespace
