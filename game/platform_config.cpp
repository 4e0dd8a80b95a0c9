#include "platform_config.h"

PlatformConfig::PlatformConfig() = default;
