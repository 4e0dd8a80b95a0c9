#pragma once
#include "modes/data_holder.h"
#include "singleton.h"

#include <map>
#include <string>

// Where the game reports marketing events. This system sends them nowhere:
// a report is accepted and dropped. The game application creates it in its
// constructor and destroys it last in its destroy step. Reports come from the
// main thread, and a level's load report from its loading job while the main
// thread shows the loading scene. The reports are virtual so that a test can
// stand in its own recorder.
class MarketingTools : public ZK::Singleton<MarketingTools>
{
public:
    // A report's parameters by name ("id", "stars").
    using Params = std::map<std::string, DataHolder>;

    MarketingTools();
    ~MarketingTools() override;

    // A named event ("OnStartApp"); nothing is kept.
    virtual void reportEvent(const std::string& name);
    // A numbered event with its parameters; nothing is kept.
    virtual void reportEvent(int number, const Params& params);
};
