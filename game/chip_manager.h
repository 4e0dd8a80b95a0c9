#pragma once
#include "behavior.h"
#include "modes/data_holder.h"
#include "singleton.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class Chip;
class ChipSelector;

namespace ZK {
class LuaScript;
}

// The colour index of a prototype name's colour suffix: "_R" 0, "_G" 1,
// "_B" 2, "_M" 3, "_Y" 4, "_O" 5, "_C" 6; any other suffix (the empty one
// included) 0.
int colorFromSuffix(const std::string& suffix);

// One chip kind of "chip_prototypes_lua" in one colour: chips made of it get
// its colour, copies of its behaviours and its selector. Owned by the chip
// manager.
class ChipPrototype
{
public:
    ChipPrototype() = default;
    ChipPrototype(const ChipPrototype&) = delete;
    ChipPrototype& operator=(const ChipPrototype&) = delete;
    virtual ~ChipPrototype() = default;

    // A new prototype read from the entry the script is positioned on, with
    // the colour suffix appended to its name; owned by the caller.
    static ChipPrototype* create(ZK::LuaScript& script, const std::string& suffix);

    // "Name" followed by the colour suffix.
    std::string mName;
    int mColor = 0;
    // Innermost first.
    BehaviorsGroup mBehaviors;
    // The drop-rate choice's accumulator; starts at the rate and carries over
    // from level to level.
    float mDropRateCounter = 0.0f;
    float mDropRate = 0.0f;
    // From the selector registry; not owned.
    ChipSelector* mSelector = nullptr;
    // Kept with the prototype; nothing reads it.
    unsigned mGamePoints = 0;
};

// The one owner of the chip prototypes and of the chips. It loads the sound
// list and the prototypes when it is made, keeps every chip made so far in a
// pool whose dead chips are reused instead of freed, makes chips by name, by
// its drop-rate choice or from its queue of names, and caches the Lua scripts
// that drawables read while the prototypes load.
//
// The game application creates it at start-up (which fills the behaviour
// prototype registry) and destroys it at shutdown. It takes no lock: it is
// used by one thread at a time, the main thread or a level's loading job
// while the main thread shows the loading scene. Chips stay the manager's: a
// caller never deletes one.
class ChipManager : public ZK::Singleton<ChipManager>
{
public:
    static constexpr std::size_t kReservedChips = 500;

    // Loads "sound_resources_lua" (so behaviours find their destroy sounds),
    // then the prototypes of "chip_prototypes_lua". A prototype file that is
    // missing or malformed is a fatal error.
    ChipManager();
    // Deletes every chip, prototype and cached script.
    ~ChipManager() override;

    // Reads the prototypes of a Lua file of package "default" (see the file's
    // format in media/chips/chip_prototypes.lua). Fatal errors: the file does
    // not load, it has no table "ChipPrototypes", an entry is not a table or
    // has no table "Behavior".
    void loadPrototypes(const std::string& resourceId);

    // A chip exactly at (x, y) in cell units, of the prototype named at the
    // front of the queue (taken off it) or, with an empty queue, of the
    // drop-rate choice. Null when there is no prototype to make (logged).
    Chip* createChip(float x, float y);
    // A chip at the centre of cell (x, y) of the named prototype, or of the
    // drop-rate choice for "Random" or the empty name, with the radius and a
    // copy of the data. Not linked into any cell. Null for a name naming no
    // prototype or when the choice has none (logged).
    Chip* createChipByName(const std::string& name, int x, int y, int radius,
                           const std::map<std::string, DataHolder>& data);
    // The next createChip makes this prototype (names are used front first).
    void queueChip(const std::string& name);
    // Forgets every queued name.
    void clearChipQueue() { mChipQueue.clear(); }
    // The first dead chip of the pool, reset and without data, or else a new
    // chip appended to it.
    Chip* allocChip();
    // Ends a live chip of the pool: dead, unmarked, without behaviours. Under
    // AddressSanitizer all of it but the dead flag is then poisoned until
    // allocChip hands it out again, so a stale pointer that touches it is
    // reported. The caller unlinks it first (GameField::endChip does both).
    void releaseChip(Chip* chip);
    // The drop-rate choice over the simple prototypes of the level (no random
    // numbers): every call adds each rate to its counter until one reaches the
    // level's total, which that one pays. Null when the level offers no simple
    // prototype (logged).
    ChipPrototype* chooseRandomPrototype();
    // The simple prototypes the level offers, in the order Simple_G, _R, _B,
    // _Y, _M, _O.
    void buildSimpleList();
    // Deletes every chip of the pool.
    void deleteChips();

    // The cached script of a resource id of package "default", loading it on
    // first use; a script that does not load is a fatal error.
    ZK::LuaScript* getScript(const std::string& resourceId);
    void clearScripts();

    // The prototype of a full name, or null.
    ChipPrototype* findPrototype(const std::string& name) const;
    const std::map<std::string, ChipPrototype*>& getPrototypes() const { return mPrototypes; }

    // What the level loader writes and the field and helpers read: the pool
    // (dead chips included), the prototypes the level offers and the sum of
    // their drop rates (one term per "AvailableChips" entry).
    std::vector<Chip*>& getChips() { return mChips; }
    std::map<std::string, ChipPrototype*>& getAvailablePrototypes() { return mAvailablePrototypes; }
    float getTotalDropRate() const { return mTotalDropRate; }
    void setTotalDropRate(float total) { mTotalDropRate = total; }
    // How many simple chip kinds the level offers.
    int getSimplePrototypesCount() const { return static_cast<int>(mSimplePrototypes.size()); }
    const std::list<std::string>& getChipQueue() const { return mChipQueue; }

private:
    // Enters a prototype under its name; a name taken already keeps its
    // first prototype and the later one is deleted (logged).
    void insertPrototype(ChipPrototype* prototype);

    std::vector<Chip*> mChips;
    std::map<std::string, ChipPrototype*> mPrototypes;
    std::map<std::string, ChipPrototype*> mAvailablePrototypes;
    float mTotalDropRate = 0.0f;
    std::vector<ChipPrototype*> mSimplePrototypes;
    std::map<std::string, ZK::LuaScript*> mScripts;
    std::list<std::string> mChipQueue;
};
