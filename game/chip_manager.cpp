#include "chip_manager.h"

#include "alloc_operators.h"
#include "chip.h"
#include "chip_selector.h"
#include "file_system.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "pool_poison.h"
#include "report_assert.h"
#include "sound_system/sound_manager.h"
#include "string_utils.h"

#include <utility>

namespace {

// The colour variants of a multicolour prototype, in colour order.
const char* const kColorSuffixes[] = {"_R", "_G", "_B", "_M", "_Y", "_O"};

// The simple prototypes of the drop-rate choice, in the choice's order.
const char* const kSimpleNames[] = {"Simple_G", "Simple_R", "Simple_B", "Simple_Y", "Simple_M", "Simple_O"};

// Passes of the drop-rate choice before it gives up on rates that cannot reach
// the level's total (a total far above the rates, or rates too small to add up
// in floating point). A level's total is a few times the simple rates at most.
constexpr int kMaxChoicePasses = 100000;

// Where a content file was looked for, for the fatal texts.
std::string describeSearch(const std::string& resourceId)
{
    if (!ZK::FileSystem::hasInstance())
        return std::string();
    return "\n" + ZK::FileSystem::getInstance()->describeSearch(resourceId, "default");
}

// The bytes of an ended chip that nothing reads: all after its first 8-byte
// granule, which holds the dead flag alone (see Chip::mDead). Chips come from
// the heap, so the range starts and ends on granule boundaries and ASan sees
// all of it.
std::pair<char*, std::size_t> endedBytes(Chip* chip)
{
    char* const start = reinterpret_cast<char*>(chip);
    char* const first = reinterpret_cast<char*>(&chip->mPosition);
    return {first, sizeof(Chip) - static_cast<std::size_t>(first - start)};
}

void poisonEnded(Chip* chip)
{
    const auto bytes = endedBytes(chip);
    ZK::poisonSlot(bytes.first, bytes.second);
}

void unpoisonEnded(Chip* chip)
{
    const auto bytes = endedBytes(chip);
    ZK::unpoisonSlot(bytes.first, bytes.second);
}

} // namespace

int colorFromSuffix(const std::string& suffix)
{
    static const char* const kSuffixes[] = {"_R", "_G", "_B", "_M", "_Y", "_O", "_C"};
    for (int color = 0; color < 7; ++color)
        if (suffix == kSuffixes[color])
            return color;
    return 0;
}

ChipPrototype* ChipPrototype::create(ZK::LuaScript& script, const std::string& suffix)
{
    // 1.
    ChipPrototype* prototype = ZK_NEW ChipPrototype();
    // 2.
    script.getString("Name", &prototype->mName);
    prototype->mName += suffix;
    prototype->mColor = colorFromSuffix(suffix);
    // 3.
    if (script.openTable("Behavior")) {
        prototype->mBehaviors.load(script, suffix);
        script.closeTable();
    }
    // 4.
    script.getFloat("DropRate", &prototype->mDropRate);
    prototype->mDropRateCounter = prototype->mDropRate;
    // 5.
    std::string selector;
    if (!script.getString("Selector", &selector))
        selector = "NearestChipSameGroupSelector";
    prototype->mSelector = ChipSelector::getSelector(selector);
    // 6.
    script.getUInt("GamePoints", &prototype->mGamePoints);
    return prototype;
}

ChipManager::ChipManager()
{
    mChips.reserve(kReservedChips);
    ZK::SoundManager::getInstance()->loadResourceList("sound_resources_lua", "default");
    loadPrototypes("chip_prototypes_lua");
}

ChipManager::~ChipManager()
{
    deleteChips();
    for (auto& entry : mPrototypes)
        delete entry.second;
    mPrototypes.clear();
    mAvailablePrototypes.clear();
    mSimplePrototypes.clear();
    // Scripts cached after loading (drawables made later) go with the manager.
    clearScripts();
}

void ChipManager::loadPrototypes(const std::string& resourceId)
{
    // 1.
    ZK::LuaScript script;
    if (!script.load(resourceId, "default"))
        ZK_FATAL("Failed to load chip prototypes file\n" + resourceId + ": " + script.getLoadError() +
                 describeSearch(resourceId));
    // 2.
    if (!script.openTable("ChipPrototypes"))
        ZK_FATAL("\n" + resourceId + ": it sets no global table 'ChipPrototypes'");
    // 3.
    int index = 0;
    for (ZK::LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        ++index;
        if (!script.openIteratedTable())
            ZK_FATAL(ZK::formatString("\n%s: entry %i of ChipPrototypes is not a table", resourceId.c_str(), index));
        std::string name;
        script.getString("Name", &name);
        if (!script.openTable("Behavior"))
            ZK_FATAL(ZK::formatString("\n%s: entry %i ('%s') of ChipPrototypes has no table 'Behavior'",
                                      resourceId.c_str(), index, name.c_str()));
        // The first behaviour that is a table says whether the kind comes in six colours.
        bool examined = false;
        bool multipleColors = false;
        for (ZK::LuaScript::Iterator behavior = script.begin(); behavior != script.end(); ++behavior) {
            if (examined || !script.openIteratedTable())
                continue;
            examined = true;
            script.getBool("MultipleColors", &multipleColors);
            script.closeTable();
        }
        script.closeTable();
        if (multipleColors) {
            for (const char* suffix : kColorSuffixes)
                insertPrototype(ChipPrototype::create(script, suffix));
        } else {
            insertPrototype(ChipPrototype::create(script, std::string()));
        }
        script.closeTable();
    }
    // 4.
    script.closeTable();
    clearScripts();
}

void ChipManager::insertPrototype(ChipPrototype* prototype)
{
    if (!mPrototypes.emplace(prototype->mName, prototype).second) {
        // The first prototype of a name stays; the later one is not kept.
        ZK::logMessage("Chip prototype '" + prototype->mName + "' is defined twice; the first one is kept");
        delete prototype;
    }
}

Chip* ChipManager::createChip(float x, float y)
{
    ChipPrototype* prototype = nullptr;
    if (!mChipQueue.empty()) {
        const std::string name = mChipQueue.front();
        mChipQueue.pop_front();
        prototype = findPrototype(name);
        // A queued name naming no prototype is dropped; the drop-rate choice stands in.
        if (prototype == nullptr)
            ZK::logMessage("Queued chip '" + name + "' names no chip prototype; a drop-rate choice is made");
    }
    if (prototype == nullptr)
        prototype = chooseRandomPrototype();
    if (prototype == nullptr)
        return nullptr;
    Chip* chip = allocChip();
    chip->setPrototype(prototype);
    chip->mPosition.set(x, y);
    chip->mDestroyScheduled = 0;
    return chip;
}

Chip* ChipManager::createChipByName(const std::string& name, int x, int y, int radius,
                                    const std::map<std::string, DataHolder>& data)
{
    ChipPrototype* prototype = name.empty() || name == "Random" ? chooseRandomPrototype() : findPrototype(name);
    // A name naming no prototype makes no chip.
    if (prototype == nullptr) {
        ZK::logMessage("Chip '" + name + "' names no chip prototype; no chip is made");
        return nullptr;
    }
    Chip* chip = allocChip();
    chip->setPrototype(prototype);
    chip->mPosition.set(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    chip->mRadius = radius;
    chip->mDestroyScheduled = 0;
    chip->mData = data;
    return chip;
}

void ChipManager::queueChip(const std::string& name)
{
    mChipQueue.push_back(name);
}

Chip* ChipManager::allocChip()
{
    for (Chip* chip : mChips) {
        if (chip->mDead) {
            unpoisonEnded(chip);
            chip->reset();
            // The ended chip's data (a chain bomb's limit and count) must not
            // pass to the chip made in its slot.
            chip->mData.clear();
            return chip;
        }
    }
    Chip* chip = ZK_NEW Chip();
    mChips.push_back(chip);
    return chip;
}

void ChipManager::releaseChip(Chip* chip)
{
    if (chip == nullptr)
        return;
    chip->mDead = true;
    chip->mMarked = false;
    chip->mBehaviors.clear();
    poisonEnded(chip);
}

ChipPrototype* ChipManager::chooseRandomPrototype()
{
    // Without a simple prototype the choice has nothing to give, and would search for ever.
    if (mSimplePrototypes.empty()) {
        ZK::logMessage("The level offers no simple chip prototype; no chip is chosen");
        return nullptr;
    }
    bool anyRate = false;
    for (const ChipPrototype* prototype : mSimplePrototypes)
        if (prototype->mDropRate > 0.0f)
            anyRate = true;
    // Rates that add nothing never reach a total; the first prototype is
    // chosen, as it is for a total of 0.
    if (!anyRate)
        return mSimplePrototypes.front();
    const std::size_t count = mSimplePrototypes.size();
    for (int pass = 0; pass < kMaxChoicePasses; ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            ChipPrototype* prototype = mSimplePrototypes[i];
            prototype->mDropRateCounter += prototype->mDropRate;
            if (mTotalDropRate <= prototype->mDropRateCounter) {
                prototype->mDropRateCounter -= mTotalDropRate;
                for (std::size_t j = i + 1; j < count; ++j)
                    mSimplePrototypes[j]->mDropRateCounter += mSimplePrototypes[j]->mDropRate;
                return prototype;
            }
        }
    }
    // Rates that cannot reach the total in any number of passes (one far too
    // large, or not a number) give the first prototype instead of a hang.
    ZK::logMessage(ZK::formatString("The drop rates of the level cannot reach their total %g; the first simple "
                                    "prototype is chosen",
                                    static_cast<double>(mTotalDropRate)));
    return mSimplePrototypes.front();
}

void ChipManager::buildSimpleList()
{
    mSimplePrototypes.clear();
    for (const char* name : kSimpleNames) {
        const auto it = mAvailablePrototypes.find(name);
        if (it != mAvailablePrototypes.end())
            mSimplePrototypes.push_back(it->second);
    }
}

void ChipManager::deleteChips()
{
    for (Chip* chip : mChips) {
        // The destructor reads the whole chip.
        if (chip->mDead)
            unpoisonEnded(chip);
        delete chip;
    }
    mChips.clear();
}

ZK::LuaScript* ChipManager::getScript(const std::string& resourceId)
{
    const auto it = mScripts.find(resourceId);
    if (it != mScripts.end())
        return it->second;
    ZK::LuaScript* script = ZK_NEW ZK::LuaScript();
    if (!script->load(resourceId, "default")) {
        const std::string error = script->getLoadError();
        delete script;
        ZK_FATAL("\n" + resourceId + ": " + error + describeSearch(resourceId));
    }
    mScripts[resourceId] = script;
    return script;
}

void ChipManager::clearScripts()
{
    for (auto& entry : mScripts)
        delete entry.second;
    mScripts.clear();
}

ChipPrototype* ChipManager::findPrototype(const std::string& name) const
{
    const auto it = mPrototypes.find(name);
    return it != mPrototypes.end() ? it->second : nullptr;
}
