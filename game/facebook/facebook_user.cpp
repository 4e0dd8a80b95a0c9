/*
 * Sets up and tears down a user record; the picture goes before the mutex, because releasing it
 * takes that mutex.
 */
#include "facebook/facebook_user.h"

#include "sprite_manager.h"

FacebookUser::FacebookUser()
{
    mutex.initialize(1);
}

FacebookUser::~FacebookUser()
{
    releasePhoto();
    mutex.destroy();
}

void FacebookUser::releasePhoto()
{
    ZK::ScopedLock lock(&mutex);
    if (photo != nullptr && ZK::SpriteManagerS::hasInstance())
        ZK::SpriteManagerS::getInstance()->destroy(photo);
    photo = nullptr;
}
