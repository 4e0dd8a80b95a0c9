/*
 * Gives each package and name one texture and leaves queued device work for the main thread to
 * empty. A request goes from findTexture through decoding and createTexture to insert, which
 * settles races under the map lock and queues the upload. Release runs the other way: eraseEntry
 * takes the texture out of the map and the upload queue and puts it in the deletion list, where
 * deleteScheduled frees it once its count is 0. Locks nest in the order map, deletion, upload;
 * taking two the other way round could deadlock.
 */
#include "texture_manager.h"

#include "alloc_operators.h"
#include "dds_image.h"
#include "log_system.h"
#include "png_image.h"
#include "report_assert.h"
#include "zkt_image.h"
#include "string_utils.h"

#include <algorithm>
#include <cstdio>
#include <memory>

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
        // A texture is in the map or in the deletion list, not both, because eraseEntry moves it
        // across under the map lock. The two delete loops therefore meet different pointers, and
        // the upload queue only borrows its own.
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
        // Every texture goes, also those taken up again after their release.
        for (const Scheduled& entry : mDeletionList)
            delete entry.texture;
        mDeletionList.clear();
    }
    // The scoped locks ended with the block above, so no mutex is destroyed while this function
    // still holds it.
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
    // Indexing creates a null slot for a new name, so one lookup serves both the test and the
    // store. Map nodes do not move, which keeps the reference valid.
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

namespace {

// The pixels of a decoded image in a layout the device holds: RGBA rows
// packed, DXT5 blocks as they are. Other layouts give no pixels (the texture
// then stays not ready).
void pixelsOfImage(Image& image, const std::string& name, Platform::PixelFormat& format,
                   std::vector<unsigned char>& pixels)
{
    const unsigned char* data = image.getData();
    const int width = image.getWidth();
    const int height = image.getHeight();
    // A negative size counts as 0 rather than turning into a huge unsigned length.
    const std::size_t size = image.getDataSize() > 0 ? static_cast<std::size_t>(image.getDataSize()) : 0;
    pixels.clear();
    format = Platform::PixelFormat::RGBA8;
    if (data == nullptr || width <= 0 || height <= 0 || !pixelFormatOfImageFormat(image.getFormat(), format)) {
        logMessage(formatString("Texture '%s': image format %i cannot be drawn", name.c_str(),
                                image.getFormat()));
        return;
    }
    // DXT5 data is blocks, not pixel rows, so it is copied whole whatever the pitch. RGBA rows are
    // copied whole only when the pitch equals the packed row; a pitch of 0 or less is taken as
    // packed.
    const std::size_t row = Platform::pixelDataSize(format, width, 1);
    const std::size_t pitch = image.getPitch() > 0 ? static_cast<std::size_t>(image.getPitch()) : row;
    if (format == Platform::PixelFormat::DXT5 || pitch == row) {
        pixels.assign(data, data + size);
        return;
    }
    // Rows with padding: pack them.
    if (pitch < row || pitch * static_cast<std::size_t>(height - 1) + row > size)
        return;
    // The last row may come without padding. For 3 RGBA pixels a row is 12 bytes; with pitch 16
    // and height 2 the check above asks for 16 * 1 + 12 = 28 bytes, not 32.
    pixels = packRows(data, pitch, row, height);
}

} // namespace

Texture* TextureManager::loadTexture(const std::string& name, const std::string& package)
{
    if (Texture* existing = findTexture(name, package))
        return existing;
    Image* image = nullptr;
    if (PngImage::isPng(name, package))
        image = ZK_NEW PngImage();
    else if (DDSImage::isDds(name, package))
        image = ZK_NEW DDSImage();
    else if (ZKTImage::isZkt(name, package))
        image = ZK_NEW ZKTImage();
    else
        ZK_FATAL("Failed to load image");
    // A failed decode is logged but still goes on to createTexture, so the name gets an entry and
    // later requests find it instead of decoding again.
    if (image->load(name, package) != 0)
        logMessage(formatString("Texture '%s' of package '%s' could not be decoded", name.c_str(),
                                package.c_str()));
    return createTexture(image, name, package);
}

Texture* TextureManager::createTexture(Image* image, const std::string& name, const std::string& package)
{
    // Ownership is taken before the lookup, so the image is also freed when an existing texture is
    // returned.
    std::unique_ptr<Image> owned(image);
    if (Texture* existing = findTexture(name, package))
        return existing;
    Platform::PixelFormat format = Platform::PixelFormat::RGBA8;
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    if (owned) {
        pixelsOfImage(*owned, name, format, pixels);
        width = owned->getWidth();
        height = owned->getHeight();
    }
    // The pixels are already copied, so the decoded image is freed before the texture is built.
    owned.reset();
    return createTexture(format, width, height, std::move(pixels), name, package);
}

Texture* TextureManager::createTexture(Platform::PixelFormat format, int width, int height,
                                       std::vector<unsigned char> pixels, const std::string& name,
                                       const std::string& package)
{
    // This early test only saves work. The map lock is free again afterwards, so insert repeats
    // the check when it stores the texture.
    if (Texture* existing = findTexture(name, package))
        return existing;
    auto* texture = ZK_NEW Texture();
    texture->setPixels(format, width, height, std::move(pixels));
    return insert(texture, name, package);
}

Texture* TextureManager::createRenderTexture(int format, int width, int height)
{
    // Held from the counter to the insertion, and insert locks it again, so the map mutex must let
    // one thread lock it twice.
    ScopedLock lock(&mMapMutex);
    const std::string name = formatString("rendertexture%i", mRenderTextureCounter++);
    logMessage(formatString("Creating render texture... (%s)", name.c_str()));
    auto* texture = ZK_NEW Texture();
    texture->setEmpty(Texture::TU_RENDER_TEXTURE, format, width, height);
    // The device object is made here, yet insert still queues the texture; uploadQueue drops it
    // without another upload if it is ready.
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
    logMessage(formatString("Creating empty texture... (%s)", name.c_str()));
    return result;
}

// Searches every package by pointer, since the caller gives no name. True means the map held the
// texture, even if it stays there: a count going from 2 to 1 ends the search without removing
// anything.
bool TextureManager::eraseEntry(Texture* texture, bool countDown)
{
    for (auto& [package, textures] : mTextures) {
        for (auto it = textures.begin(); it != textures.end(); ++it) {
            if (it->second != texture)
                continue;
            if (countDown && texture->releaseRef() > 0)
                return true;
            const bool awaitedUpload = removeFromUploadQueue(texture);
            // The size must be read before scheduleDeletion, because once the texture is in that
            // list the deletion pass may free it without taking the map lock.
            subtractBytes(texture->getDataSize());
            scheduleDeletion(texture, awaitedUpload);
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
    if (eraseEntry(texture, true))
        return;
    // A texture taken up again after its release waits in the deletion list:
    // this gives that reference back, and the next pass deletes it at 0.
    ScopedLock deletionLock(&mDeletionMutex);
    for (const Scheduled& entry : mDeletionList) {
        if (entry.texture == texture) {
            // The count is not taken below 0, and the entry stays listed for deleteScheduled to
            // collect.
            if (texture->getRefCount() > 0)
                texture->releaseRef();
            return;
        }
    }
}

void TextureManager::removeTexture(Texture* texture)
{
    if (texture == nullptr)
        return;
    // References that remain are not cleared: the texture moves to the deletion list and waits
    // there until releaseTexture has brought its count to 0.
    ScopedLock lock(&mMapMutex);
    eraseEntry(texture, false);
}

void TextureManager::subtractBytes(unsigned bytes)
{
    // Unsigned subtraction would wrap, so taking 150 from a total of 100 gives 0.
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

void TextureManager::scheduleDeletion(Texture* texture, bool awaitedUpload)
{
    ScopedLock lock(&mDeletionMutex);
    // The pixels of a texture still waiting for its upload stay until the
    // pass, in case it is taken up again before then.
    if (!awaitedUpload)
        texture->freePixels();
    mDeletionList.push_back(Scheduled{texture, awaitedUpload, false});
}

void TextureManager::processUploads()
{
    // Deleting first also takes requeued textures that were released again out of the queue, so
    // they are not uploaded just to be freed.
    deleteScheduled();
    uploadQueue();
}

void TextureManager::uploadPending()
{
    requeueTakenUp();
    uploadQueue();
}

bool TextureManager::waitsWithPixels(Texture* texture)
{
    ScopedLock lock(&mUploadMutex);
    return texture->hasPixels() && std::find(mUploadQueue.begin(), mUploadQueue.end(), texture) != mUploadQueue.end();
}

bool TextureManager::uploadNow(Texture* texture)
{
    ScopedLock lock(&mUploadMutex);
    // A queued texture without pixels is left in the queue for uploadQueue.
    auto it = std::find(mUploadQueue.begin(), mUploadQueue.end(), texture);
    if (it == mUploadQueue.end() || !texture->hasPixels())
        return false;
    // Out of the queue either way, as the queue's own pass would take it.
    mUploadQueue.erase(it);
    return texture->upload();
}

void TextureManager::uploadQueue()
{
    for (;;) {
        // The lock is taken anew for each texture, so other threads can queue between uploads. It
        // is held during the upload itself, so a release on another thread waits in
        // removeFromUploadQueue and the texture cannot be deleted halfway.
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

void TextureManager::requeueTakenUp()
{
    // Pointers are gathered first and queued after the deletion lock is dropped. The entry stays
    // in the deletion list, and its requeued flag stops the next pass from queueing it again.
    std::vector<Texture*> upload;
    {
        ScopedLock lock(&mDeletionMutex);
        for (Scheduled& entry : mDeletionList) {
            // Taken up again before its first upload: it still needs one.
            if (entry.awaitedUpload && !entry.requeued && entry.texture->getRefCount() > 0) {
                upload.push_back(entry.texture);
                entry.requeued = true;
            }
        }
    }
    for (Texture* texture : upload)
        queueUpload(texture);
}

void TextureManager::deleteScheduled()
{
    requeueTakenUp();
    std::vector<Scheduled> doomed;
    {
        ScopedLock lock(&mDeletionMutex);
        // Compacts the list in place: with counts 0, 2, 0, 1 the second and fourth entries move to
        // places 0 and 1, and the erase below cuts off the rest.
        auto kept = mDeletionList.begin();
        for (Scheduled& entry : mDeletionList) {
            // A holder of the pointer took it up again after its release (a
            // sprite made from it): deleting it now would leave that sprite
            // on freed memory, drawing nothing. It waits for its last release.
            if (entry.texture->getRefCount() > 0) {
                *kept++ = entry;
                continue;
            }
            doomed.push_back(entry);
        }
        mDeletionList.erase(kept, mDeletionList.end());
    }
    for (const Scheduled& entry : doomed) {
        // Other entries left the upload queue when they were released; a requeued one may be back
        // in it, and would leave a dangling pointer there.
        if (entry.requeued)
            removeFromUploadQueue(entry.texture);
        delete entry.texture;
    }
}

void TextureManager::forEachRenderTexture(void (Texture::*operation)())
{
    // Holding the map lock keeps entries from being added or erased during the walk, so the
    // operation runs under it too.
    ScopedLock lock(&mMapMutex);
    for (auto& package : mTextures)
        for (auto& entry : package.second)
            if (entry.second->getUsage() != Texture::TU_DEFAULT)
                (entry.second->*operation)();
}

void TextureManager::destroyRenderTextures()
{
    forEachRenderTexture(&Texture::destroy);
}

void TextureManager::resetRenderTextures()
{
    forEachRenderTexture(&Texture::reset);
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
