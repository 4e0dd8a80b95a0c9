#pragma once
#include "profile.h"
#include "singleton.h"

// The game's properties: the current profile.
class GameProperties : public ZK::Singleton<GameProperties>
{
public:
    Profile* getProfile() { return &mProfile; }

private:
    Profile mProfile;
};
