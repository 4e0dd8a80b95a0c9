#pragma once
#include "singleton.h"

// Keeps the social data file "facebook_data.dat" up to date; saved when the
// window closes. There is no social data yet: saving writes nothing.
class FacebookDataSaver : public ZK::Singleton<FacebookDataSaver>
{
public:
    void save();
    int getSaveCount() const { return mSaveCount; }

private:
    int mSaveCount = 0;
};
