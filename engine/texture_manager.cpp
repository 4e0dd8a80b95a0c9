#include "texture_manager.h"

#include "alloc_operators.h"
#include "string_utils.h"

#include <algorithm>
#include <cstdio>

namespace ZK {

TextureManager::TextureManager()
{
    mUploadQueue.reserve(256);
    mDeletionList.reserve(256);
    mUploadMutex.initialize(1);
    mMapMutex.initialize(1);
    mDeletionMutex.initialize(1);
}

TextureManager::~TextureManager()
{
    {
        ScopedLock mapLock(&mMapMutex);
        ScopedLock deletionLock(&mDeletionMutex);
        for (auto& [package, textures] : mTextures) {
            std::printf("total textures %li \n", static_cast<long>(textures.size()));
            for (auto& entry : textures)
                delete entry.second;
        }
        std::fflush(stdout);
        mTextures.clear();
        {
            ScopedLock uploadLock(&mUploadMutex);
            mUploadQueue.clear();
        }
        deleteScheduled();
    }
    mUploadMutex.destroy();
    mMapMutex.destroy();
    mDeletionMutex.destroy();
}

Texture* TextureManager::findTexture(const std::string& name, const std::string& package)
{
    ScopedLock lock(&mMapMutex);
    auto p = mTextures.find(package);
    if (p == mTextures.end())
        return nullptr;
    auto t = p->second.find(name);
    return t == p->second.end() ? nullptr : t->second;
}

Texture* TextureManager::insert(Texture* texture, const std::string& name, const std::string& package)
{
    ScopedLock lock(&mMapMutex);
    Texture*& slot = mTextures[package][name];
    if (slot != nullptr) {
        // Another thread made this name meanwhile: keep the first one.
        delete texture;
        return slot;
    }
    slot = texture;
    mTotalBytes += texture->getDataSize();
    mPeakBytes = std::max(mPeakBytes, mTotalBytes);
    queueUpload(texture);
    return texture;
}

Texture* TextureManager::createTexture(Platform::PixelFormat format, int width, int height,
                                       std::vector<unsigned char> pixels, const std::string& name,
                                       const std::string& package)
{
    if (Texture* existing = findTexture(name, package))
        return existing;
    auto* texture = ZK_NEW Texture();
    texture->setPixels(format, width, height, std::move(pixels));
    return insert(texture, name, package);
}

Texture* TextureManager::createRenderTexture(int format, int width, int height)
{
    ScopedLock lock(&mMapMutex);
    const std::string name = formatString("rendertexture%i", mRenderTextureCounter++);
    Platform::logRenderText(formatString("Creating render texture... (%s)", name.c_str()));
    auto* texture = ZK_NEW Texture();
    texture->setEmpty(Texture::TU_RENDER_TEXTURE, format, width, height);
    texture->reset();
    return insert(texture, name, "default");
}

Texture* TextureManager::createEmptyTexture(int width, int height, int format)
{
    ScopedLock lock(&mMapMutex);
    const std::string name = formatString("emptytexture%i", mEmptyTextureCounter++);
    auto* texture = ZK_NEW Texture();
    texture->setEmpty(Texture::TU_DEFAULT, format, width, height);
    Texture* result = insert(texture, name, "default");
    Platform::logRenderText(formatString("Creating empty texture... (%s)", name.c_str()));
    return result;
}

bool TextureManager::eraseEntry(Texture* texture, bool countDown)
{
    for (auto& [package, textures] : mTextures) {
        for (auto it = textures.begin(); it != textures.end(); ++it) {
            if (it->second != texture)
                continue;
            if (countDown && texture->releaseRef() > 0)
                return true;
            removeFromUploadQueue(texture);
            subtractBytes(texture->getDataSize());
            scheduleDeletion(texture);
            textures.erase(it);
            return true;
        }
    }
    return false;
}

void TextureManager::releaseTexture(Texture* texture)
{
    if (texture == nullptr)
        return;
    ScopedLock lock(&mMapMutex);
    eraseEntry(texture, true);
}

void TextureManager::removeTexture(Texture* texture)
{
    if (texture == nullptr)
        return;
    ScopedLock lock(&mMapMutex);
    eraseEntry(texture, false);
}

void TextureManager::subtractBytes(unsigned bytes)
{
    mTotalBytes = bytes > mTotalBytes ? 0 : mTotalBytes - bytes;
}

void TextureManager::queueUpload(Texture* texture)
{
    ScopedLock lock(&mUploadMutex);
    mUploadQueue.push_back(texture);
}

bool TextureManager::removeFromUploadQueue(Texture* texture)
{
    ScopedLock lock(&mUploadMutex);
    auto it = std::find(mUploadQueue.begin(), mUploadQueue.end(), texture);
    if (it == mUploadQueue.end())
        return false;
    mUploadQueue.erase(it);
    return true;
}

void TextureManager::scheduleDeletion(Texture* texture)
{
    ScopedLock lock(&mDeletionMutex);
    texture->freePixels();
    mDeletionList.push_back(texture);
}

void TextureManager::processUploads()
{
    deleteScheduled();
    for (;;) {
        ScopedLock lock(&mUploadMutex);
        if (mUploadQueue.empty())
            break;
        Texture* texture = mUploadQueue.front();
        // A texture that cannot be made is dropped from the queue rather
        // than tried again forever; it stays not ready and is not drawn.
        if (!texture->isReady())
            texture->upload();
        mUploadQueue.erase(mUploadQueue.begin());
    }
}

void TextureManager::deleteScheduled()
{
    ScopedLock lock(&mDeletionMutex);
    for (Texture* texture : mDeletionList)
        delete texture;
    mDeletionList.clear();
}

void TextureManager::destroyRenderTextures()
{
    ScopedLock lock(&mMapMutex);
    for (auto& package : mTextures)
        for (auto& entry : package.second)
            if (entry.second->getUsage() != Texture::TU_DEFAULT)
                entry.second->destroy();
}

void TextureManager::resetRenderTextures()
{
    ScopedLock lock(&mMapMutex);
    for (auto& package : mTextures)
        for (auto& entry : package.second)
            if (entry.second->getUsage() != Texture::TU_DEFAULT)
                entry.second->reset();
}

unsigned TextureManager::getTotalBytes()
{
    ScopedLock lock(&mMapMutex);
    return mTotalBytes;
}

unsigned TextureManager::getPeakBytes()
{
    ScopedLock lock(&mMapMutex);
    return mPeakBytes;
}

std::size_t TextureManager::getUploadQueueSize()
{
    ScopedLock lock(&mUploadMutex);
    return mUploadQueue.size();
}

} // namespace ZK
