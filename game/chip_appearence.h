#pragma once
#include "vector2.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ZK {
class Animation;
}
class Chip;
class GameField;

// A set of key-frame flights that move chips over the field by driving their
// positions directly: the fly-in of a level's placed chips and the no-moves
// shuffle. An appearance moves only the chips that exist when it is applied.
// While the field's current appearance has not finished, the field stops its
// update after stepping it, refuses clicks and holds the hint back. The field
// owns its appearances through its ChipAppearenceSet. Used by one thread at
// a time: a loading job applies it while building a level, the main thread
// steps it afterwards.
class ChipAppearence
{
public:
    ChipAppearence() = default;
    // Deletes every flight's animation.
    virtual ~ChipAppearence();
    ChipAppearence(const ChipAppearence&) = delete;
    ChipAppearence& operator=(const ChipAppearence&) = delete;

    // Drops the flights of an earlier apply and builds one for every chip the
    // appearance moves.
    virtual void apply(GameField* field) = 0;

    // Every flight advances by dt; a flight that has then ended is dropped,
    // leaving its chip on the flight's last key.
    void update(float dt);
    // True when every flight has ended (an appearance with none has).
    bool isFinished() const { return mEntries.empty(); }
    size_t getFlightCount() const { return mEntries.size(); }
    // The running flight that drives `position`, or null.
    ZK::Animation* findFlight(const ZK::Vector2* position) const;
    // Ends the flight that drives `position`, if one runs: its chip ended.
    void dropFlight(const ZK::Vector2* position);

protected:
    // One key of a flight: the frame's duration in seconds and the position
    // (in cell units) the chip is at when the frame begins.
    using Key = std::pair<float, ZK::Vector2>;

    // Adds a flight that drives `position` through the keys, frame i moving
    // from key i to key i + 1 and the last frame resting on the last key: not
    // looped, smooth, started. The position is not owned and must outlive
    // the flight.
    void addFlight(ZK::Vector2* position, const std::vector<Key>& keys);
    // Deletes every flight.
    void clearFlights();

private:
    struct Entry
    {
        ZK::Vector2* position;  // the chip's, not owned
        ZK::Animation* animation;  // owned; "position" is bound to it
    };
    std::vector<Entry> mEntries;
};

// The fly-in from the corners: every placed chip comes from beyond the
// corner of its quarter of the field, passes that corner of the field and
// lands on its place; chips near the centre make the first leg fastest.
class ChipAppearenceCross : public ChipAppearence
{
public:
    explicit ChipAppearenceCross(float speed) : mSpeed(speed) {}
    void apply(GameField* field) override;

private:
    float mSpeed;
};

// The fly-in in a line: the placed chips leave a point above the top centre
// one after another in reading order, drop to the top edge and land.
class ChipAppearenceLine : public ChipAppearence
{
public:
    explicit ChipAppearenceLine(float speed) : mSpeed(speed) {}
    void apply(GameField* field) override;

private:
    float mSpeed;
};

// The shuffle when no move is left: two simple chips of the colour are
// brought beside a pair of neighbouring simple chips (the anchors), so a
// group exists afterwards, and the other simple chips swap places in random
// pairs. Every chip loops out below the field, round one side and over the
// top before it lands. Seeds the thread's generator from the clock.
class ChipMixing : public ChipAppearence
{
public:
    ChipMixing(int color, float speed) : mColor(color), mSpeed(speed) {}
    void apply(GameField* field) override;

    // A chip whose only behaviour is a plain "Simple" one.
    static bool isSimple(const Chip* chip);

private:
    // Chip X flies from where it is now to `target` (cell units).
    void addMixFlight(GameField* field, Chip* chip, const ZK::Vector2& target);

    int mColor;
    float mSpeed;
};

// The field's appearances and which of them runs; owned by the field. Only
// the current appearance is applied and stepped. Same threads as the
// appearances.
class ChipAppearenceSet
{
public:
    explicit ChipAppearenceSet(GameField* field) : mField(field) {}
    // Deletes every appearance.
    ~ChipAppearenceSet();
    ChipAppearenceSet(const ChipAppearenceSet&) = delete;
    ChipAppearenceSet& operator=(const ChipAppearenceSet&) = delete;

    // Appends the appearance and takes ownership; null is ignored.
    void add(ChipAppearence* appearance);
    // The current appearance becomes one of the set at random (ZK::rand);
    // with an empty set the index is 0, which is past its end.
    void pickRandom();
    // Applies the current appearance to the field, when there is one.
    void applyCurrent();
    // Steps the current appearance, when there is one.
    void update(float dt);
    // The current appearance has finished; true when there is none.
    bool isFinished() const;
    // Deletes every appearance; the current index stays as it was.
    void clear();
    // Ends every flight that drives `position`: its chip ended, and the
    // flight would go on writing into the pool's released slot.
    void dropFlight(const ZK::Vector2* position);

    size_t getCount() const { return mAppearances.size(); }
    unsigned getCurrentIndex() const { return mCurrent; }
    // The current appearance, or null when the index is past the end.
    ChipAppearence* getCurrent() const;

private:
    std::vector<ChipAppearence*> mAppearances;  // owned
    GameField* mField;  // the owning field
    unsigned mCurrent = 0;
};
