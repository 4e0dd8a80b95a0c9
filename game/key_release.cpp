/*
 * Asks the input manager's keyboard device about one key, after checking that both exist.
 */
#include "key_release.h"

#include "input_manager_sdl.h"

bool isKeyReleasedThisFrame(unsigned char key)
{
    if (!ZK::InputManager::hasInstance() || ZK::InputManager::getInstance()->getKeyboardDevice() == nullptr)
        return false;
    return ZK::InputManager::getInstance()->getKeyboardDevice()->isKeyReleased(key);
}
