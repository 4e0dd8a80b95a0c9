#pragma once
#include "singleton.h"

// A place for the player's social data kept between runs; it holds nothing
// yet. The game application creates it in its constructor and destroys it in
// its destroy step; main thread only.
class UserDataSerializer : public ZK::Singleton<UserDataSerializer>
{
private:
    [[maybe_unused]] int mReserved = 0;
};
