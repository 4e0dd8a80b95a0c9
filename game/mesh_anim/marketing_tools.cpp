/*
 * Accepts both kinds of report and drops them, leaving nothing stored.
 */
#include "marketing_tools.h"

MarketingTools::MarketingTools() = default;

MarketingTools::~MarketingTools() = default;

void MarketingTools::reportEvent(const std::string&)
{
}

void MarketingTools::reportEvent(int, const Params&)
{
}
