#include "action.h"

#include "alloc_operators.h"
#include "behavior.h"
#include "chip.h"
#include "log_system.h"

#include <cstring>

bool CanNotBeDestoyed::execute(GameField* /*field*/, Chip* /*chip*/)
{
    return false;
}

Action* CanNotBeDestoyed::clone() const
{
    return ZK_NEW CanNotBeDestoyed(*this);
}

bool AddBehavior::execute(GameField* /*field*/, Chip* chip)
{
    chip->mBehaviors.addBehavior(createBehavior(mBehaviorType, 0));
    return true;
}

Action* AddBehavior::clone() const
{
    return ZK_NEW AddBehavior(*this);
}

namespace {

// One row of the keyword table: an exact keyword builds from nothing, a prefix
// keyword from its parameter.
struct ActionKeyword
{
    const char* keyword;
    bool prefix;
    Action* (*build)(const std::string& parameter);
};

const ActionKeyword kActionKeywords[] = {
    {"AddBehavior", true,
     [](const std::string& parameter) -> Action* { return ZK_NEW AddBehavior(getBehaviorType(parameter)); }},
    {"CanNotBeDestoyed", false, [](const std::string&) -> Action* { return ZK_NEW CanNotBeDestoyed(); }},
};

} // namespace

Action* createAction(const std::string& keyword)
{
    for (const ActionKeyword& row : kActionKeywords) {
        if (!row.prefix) {
            if (keyword == row.keyword)
                return row.build(std::string());
            continue;
        }
        if (keyword.compare(0, std::strlen(row.keyword), row.keyword) != 0)
            continue;
        const std::string::size_type colon = keyword.find(':');
        // Without its ":" a prefix keyword has no parameter to build from.
        if (colon == std::string::npos) {
            ZK::logMessage("Action keyword '" + keyword + "' lacks its ':' and parameter; no action");
            return nullptr;
        }
        return row.build(keyword.substr(colon + 1));
    }
    return nullptr;
}
