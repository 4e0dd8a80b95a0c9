/*
 * Manages what a draw item owns: its vertex buffer and one reference per texture entry.
 * TextureList merely stores pointers; RenderData does the counting, adding a reference when an
 * entry is added or copied and handing it back through the texture manager on release.
 */
#include "render_data.h"

#include "alloc_operators.h"
#include "config_manager.h"
#include "report_assert.h"
#include "texture_manager.h"

#include <algorithm>

namespace ZK {

int configuredVertexFormat()
{
    return ConfigManager::hasInstance() ? ConfigManager::getInstance()->getVertexFormat() : kDefaultVertexFormat;
}

TextureList::TextureList(const TextureList& other)
{
    *this = other;
}

TextureList& TextureList::operator=(const TextureList& other)
{
    // Without this test, clear would empty the source before the loop reads it.
    if (this == &other)
        return *this;
    clear();
    for (Texture* texture : other)
        push_back(texture);
    return *this;
}

TextureList::~TextureList()
{
    if (mData != mInside)
        delete[] mData;
}

void TextureList::push_back(Texture* texture)
{
    if (mSize == mCapacity) {
        // The third texture moves the list from mInside to a heap block of four, then eight and so
        // on. Only a heap block may be deleted.
        const std::size_t capacity = mCapacity * 2;
        Texture** grown = ZK_NEW Texture*[capacity];
        std::copy(mData, mData + mSize, grown);
        if (mData != mInside)
            delete[] mData;
        mData = grown;
        mCapacity = capacity;
    }
    mData[mSize++] = texture;
}

RenderData::RenderData() = default;

RenderData::RenderData(const RenderData& other)
    : primitiveKind(other.primitiveKind), blendMode(other.blendMode), drawingFlag(other.drawingFlag),
      addressMode(other.addressMode), pairedTextures(other.pairedTextures)
{
    ZK_ASSERT(other.vertexBuffer != nullptr, "Copying render data without vertices");
    vertexBuffer = ZK_NEW VertexBuffer(*other.vertexBuffer);
    // This copies bare pointers, so the loop below must take the references that releaseTextures
    // later gives back.
    textures = other.textures;
    for (Texture* texture : textures)
        if (texture)
            texture->addRef();
}

RenderData::~RenderData()
{
    clear();
}

void RenderData::releaseTextures()
{
    for (Texture* texture : textures) {
        if (texture == nullptr)
            continue;
        // Without the manager every texture is gone with it.
        if (TextureManager::hasInstance())
            TextureManager::getInstance()->releaseTexture(texture);
    }
    textures.clear();
}

void RenderData::addTexture(Texture* texture)
{
    if (texture == nullptr)
        return;
    texture->addRef();
    textures.push_back(texture);
}

void RenderData::addTextures(const RenderData& other)
{
    for (Texture* texture : other.textures)
        addTexture(texture);
}

void RenderData::clear()
{
    releaseTextures();
    delete vertexBuffer;
    // Nulled so that a second clear, such as the destructor's, deletes nothing.
    vertexBuffer = nullptr;
}

} // namespace ZK
