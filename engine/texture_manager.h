#pragma once
#include "mutex.h"
#include "platform/texture_gl.h"
#include "singleton.h"

#include <map>
#include <string>
#include <vector>

namespace ZK {

class Image;

// Owns every texture, keyed by package and name, with reference counts and
// the running byte total. Textures may be requested and released on any
// thread; the device work (uploads and deletions) is queued and carried out
// on the main thread: uploadPending when a frame begins, uploadNow for a
// texture made with its pixels while the frame draws, as a draw first meets
// it, and processUploads (deletions, then the rest of the queue) at its end.
class TextureManager : public Singleton<TextureManager>
{
public:
    TextureManager();
    ~TextureManager() override;

    // The texture or null; no reference is added.
    Texture* findTexture(const std::string& name, const std::string& package);
    // The texture of a content image (PNG, DDS or ZKT), decoded on the
    // calling thread and queued for upload. A missing file is a fatal error.
    // No reference is added.
    Texture* loadTexture(const std::string& name, const std::string& package);
    // The same from an image already decoded; the image is taken over.
    Texture* createTexture(Image* image, const std::string& name, const std::string& package);
    // A texture made from decoded pixels (rows packed, top row first), queued
    // for upload. When the name is already loaded the existing texture is
    // returned and the pixels are dropped; when two threads make one name at
    // once, both get the same texture. No reference is added.
    Texture* createTexture(Platform::PixelFormat format, int width, int height, std::vector<unsigned char> pixels,
                           const std::string& name, const std::string& package);
    // A render target, created on the device at once (main thread). A size of
    // 0 takes the window's size, at most the design resolution.
    Texture* createRenderTexture(int format, int width, int height);
    // A texture of a size and format whose pixels come later (updatePixels).
    Texture* createEmptyTexture(int width, int height, int format);

    // One reference less; at 0 the texture leaves the map and the upload
    // queue and is deleted at the next processUploads, unless a holder of
    // the pointer has taken it up again by then (addRef): it is then kept
    // until its count is back at 0 (its releases come here too).
    void releaseTexture(Texture* texture);
    // The same without the count.
    void removeTexture(Texture* texture);

    // Main thread, once per frame: deletes the scheduled textures that
    // nobody has taken up again, then uploads the queue in order. A texture that cannot be made leaves the
    // queue (and stays not ready).
    void processUploads();
    // Main thread, when a frame begins, before anything is drawn: uploads the
    // queue in order (and what was taken up again before its first upload),
    // so that every texture made before the frame, a loading job's last ones
    // among them, is on the device for it. Deletes nothing.
    void uploadPending();
    // Whether the texture waits in the queue and holds its pixels: false for
    // an empty texture, whose content comes later.
    bool waitsWithPixels(Texture* texture);
    // Main thread, while a frame draws: such a texture that a draw meets
    // (made on the main thread during the frame, as a font's size first
    // drawn) is uploaded at once, so that this frame shows it rather than
    // leaving it out. False when it does not wait so or cannot be made; it
    // is then not drawn.
    bool uploadNow(Texture* texture);
    void deleteScheduled();
    void destroyRenderTextures();
    void resetRenderTextures();

    unsigned getTotalBytes();
    unsigned getPeakBytes();
    // Number of textures waiting for their upload.
    std::size_t getUploadQueueSize();

private:
    Texture* insert(Texture* texture, const std::string& name, const std::string& package);
    void queueUpload(Texture* texture);
    bool removeFromUploadQueue(Texture* texture);
    // Uploads the queue in order; a texture that cannot be made leaves it.
    void uploadQueue();
    // Queues again the scheduled textures taken up again before their first
    // upload.
    void requeueTakenUp();
    // awaitedUpload: it was taken out of the upload queue by this release.
    void scheduleDeletion(Texture* texture, bool awaitedUpload);
    // Takes the texture out of the map (map lock held); false when no entry holds it.
    bool eraseEntry(Texture* texture, bool countDown);
    void subtractBytes(unsigned bytes);
    void forEachRenderTexture(void (Texture::*operation)());

    std::map<std::string, std::map<std::string, Texture*>> mTextures;
    unsigned mTotalBytes = 0;
    unsigned mPeakBytes = 0;
    std::vector<Texture*> mUploadQueue;
    struct Scheduled
    {
        Texture* texture;
        bool awaitedUpload;  // released before its first upload
        bool requeued;       // queued again when it was taken up again
    };
    std::vector<Scheduled> mDeletionList;
    Mutex mUploadMutex;
    Mutex mMapMutex;
    Mutex mDeletionMutex;
    int mRenderTextureCounter = 0;
    int mEmptyTextureCounter = 0;
};

} // namespace ZK
