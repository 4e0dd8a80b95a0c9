#pragma once
#include "singleton.h"

#include <string>

// Where the game reports marketing events. This system sends them nowhere:
// a report is accepted and dropped. The game application creates it in its
// constructor and destroys it last in its destroy step; main thread only.
class MarketingTools : public ZK::Singleton<MarketingTools>
{
public:
    MarketingTools();
    ~MarketingTools() override;

    // A named event ("OnStartApp"); nothing is kept.
    void reportEvent(const std::string& name);
};
