#include "remote_storage.h"

std::map<uint64_t, int32_t> RemoteStorage::getLevelResults(const LevelInfo& /*level*/) const
{
    return {};
}
