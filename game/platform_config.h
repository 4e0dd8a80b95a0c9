#pragma once
#include "singleton.h"

// The platform configuration of this build ("platformCode", display modes).
// Until the platform table is read from the content, the defaults hold.
class PlatformConfig : public ZK::Singleton<PlatformConfig>
{
public:
    PlatformConfig();

    unsigned getPlatformCode() const { return mPlatformCode; }

private:
    unsigned mPlatformCode = 0;
};
