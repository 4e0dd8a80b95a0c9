#pragma once
#include "behavior.h"
#include "chip_info.h"
#include "modes/data_holder.h"
#include "vector2.h"

#include <cstdint>
#include <map>
#include <string>

class ChipPrototype;
class ChipSelector;

// One chip of the field: a plain record, pooled, owned and recycled by the
// chip manager (the field only links cells to chips and never deletes one).
// Positions are in cell units: the centre of cell (x, y) is (x + 0.5, y + 0.5).
// Used by one thread at a time: the main thread, or a level's loading job
// before the main thread uses the level.
class Chip
{
public:
    Chip() { reset(); }
    Chip(const Chip&) = delete;
    Chip& operator=(const Chip&) = delete;

    // Back to a fresh chip at (0.5, 0.5): at rest, unmarked, alive, no
    // wobble, speed 7.5, radius 1, no selector, not hit, not in a group, no
    // destruction scheduled, no behaviours, and a new serial. The data map is
    // left as it is.
    void reset();
    // Resets the chip, then takes the prototype's colour, a copy of each of its
    // behaviours in order and its selector; the chip keeps no link to it.
    // Null is ignored.
    void setPrototype(const ChipPrototype* prototype);

    // Plays that marker of the idle scenes of every behaviour, from its start
    // (behaviours whose scenes lack it are left alone).
    void playSceneAnimation(const std::string& marker);

    // Whether one of the chip's behaviours has that type id.
    bool hasBehavior(int type) const;
    bool hasData(const std::string& key) const;
    // The value stored under the key, or an empty holder.
    const DataHolder& getData(const std::string& key) const;
    // Stores a value under the key, replacing an earlier one.
    void setData(const std::string& key, const DataHolder& value);

    // Ended: out of play, its pool slot may be reused. The first member, alone
    // in the chip's first 8 bytes: while a chip is ended the pool poisons the
    // rest of it under AddressSanitizer, which marks memory in whole 8-byte
    // granules, and this flag is the one thing a walk of the pool reads of
    // every chip (nothing else of an ended chip is read).
    bool mDead = false;
    // The first poisoned byte of an ended chip; see mDead.
    alignas(8) ZK::Vector2 mPosition;
    // 1 while the chip falls toward mTarget.
    int mMoving = 0;
    // Member of the group marked last.
    bool mMarked = false;
    ZK::Vector2 mTarget;
    // Fall speed in cells per second.
    float mSpeed = 7.5f;
    ZK::Vector2 mWobbleOffset;
    ZK::Vector2 mWobbleAmplitude;
    float mWobbleDuration = 0.0f;
    // Seconds of wobble left (0 = none).
    float mWobbleTime = 0.0f;
    BehaviorsGroup mBehaviors;
    // Colour index (0..5 for the six colours); equal values group.
    unsigned char mColor = 0;
    // How a click selects this chip's group; not owned.
    ChipSelector* mSelector = nullptr;
    int mRadius = 1;
    // A behaviour detonated in the current update; later hits of the update are ignored.
    bool mHitThisUpdate = false;
    // Belongs to a group of three or more.
    bool mInGroup = false;
    // 1 once a delayed destruction of the chip has been queued.
    int mDestroyScheduled = 0;
    // Named integers from the level ("limit", "chains", "radius", ...).
    std::map<std::string, DataHolder> mData;

    // Which chip this record holds: every reset takes a serial never given
    // before (process-wide), so whoever keeps a chip pointer across updates
    // (a delayed task) keeps the serial with it and sees, by a change, that
    // the pool slot now holds another chip. An ended chip's serial is
    // poisoned: a holder checks mDead first.
    uint64_t getSerial() const { return mSerial; }

private:
    uint64_t mSerial = 0;
};
