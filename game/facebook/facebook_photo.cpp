/*
 * Clones a user's picture under the user's lock, so the node receives a sprite of its own and the
 * record keeps the original.
 */
#include "facebook/facebook_photo.h"

#include "facebook/facebook_user.h"
#include "animationeditor/spritescenenode.h"
#include "sprite.h"
#include "sprite_manager.h"

bool showUserPhoto(AE::ISceneNode* node, FacebookUser* user)
{
    auto* target = dynamic_cast<AE::SpriteSceneNode*>(node);
    if (target == nullptr || user == nullptr || !ZK::SpriteManagerS::hasInstance())
        return false;
    ZK::ScopedLock lock(&user->mutex);
    if (user->photo == nullptr)
        return false;
    const ZK::Vector2 size = target->getSize();
    ZK::Sprite* copy = ZK::SpriteManagerS::getInstance()->clone(*user->photo);
    // A node without a positive width and height leaves the copy at its own size.
    if (size.x > 0.0f && size.y > 0.0f)
        copy->setSize(size);
    target->setSprite(copy);
    return true;
}
