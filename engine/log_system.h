#pragma once
#include "mutex.h"
#include "singleton.h"

#include <list>
#include <string>

namespace ZK {

class LogListener
{
public:
    virtual ~LogListener() = default;
    virtual void write(const std::string& message) = 0;
    virtual unsigned getMask() = 0;
};

// Every diagnostic text passes through here. Logging is switched off in both
// programs, so log() returns at once; the texts are the system's vocabulary.
class LogSystem : public Singleton<LogSystem>
{
public:
    LogSystem();
    ~LogSystem() override;

    void log(const std::string& message, unsigned mask);

private:
    std::list<LogListener*> mListeners;
    Mutex mMutex;
};

// Logs through the log system when it exists; before it starts and after it
// ends the text goes nowhere.
void logMessage(const std::string& message, unsigned mask = 0);

} // namespace ZK
