/*
 * Readies a pooled chip record for play and answers lookups on its behaviours and named data. A
 * prototype goes in through a full reset, so a recycled record loses its old behaviours and gets a
 * new serial before the copies arrive. ChipInfo then records cell, colour and behaviour types,
 * front to back, beside the chip pointer.
 */
#include "chip.h"

#include "chip_manager.h"

#include <atomic>

namespace {

// Chips are reset on the main thread and on loading jobs.
std::atomic<uint64_t> gNextSerial{1};

} // namespace

void Chip::reset()
{
    mPosition.set(0.5f, 0.5f);
    mMoving = 0;
    mMarked = false;
    mDead = false;
    mTarget.set(0.0f, 0.0f);
    mWobbleOffset.set(0.0f, 0.0f);
    mWobbleAmplitude.set(0.0f, 0.0f);
    mWobbleDuration = 0.0f;
    mWobbleTime = 0.0f;
    mSpeed = 7.5f;
    mRadius = 1;
    mSelector = nullptr;
    mHitThisUpdate = false;
    mInGroup = false;
    mDestroyScheduled = 0;
    mBehaviors.clear();
    // Relaxed order is enough: only the uniqueness of the number matters, and no other data is
    // published through the counter.
    mSerial = gNextSerial.fetch_add(1, std::memory_order_relaxed);
}

void Chip::setPrototype(const ChipPrototype* prototype)
{
    // Tested before the reset, so a null prototype leaves even the serial unchanged.
    if (prototype == nullptr)
        return;
    reset();
    mColor = static_cast<unsigned char>(prototype->mColor);
    mBehaviors.buildFromPrototype(prototype->mBehaviors);
    mSelector = prototype->mSelector;
}

void Chip::playSceneAnimation(const std::string& marker)
{
    for (Behavior* behavior : mBehaviors)
        behavior->playIdleSceneAnimation(marker);
}

bool Chip::hasBehavior(int type) const
{
    return mBehaviors.findBehavior(type) != nullptr;
}

bool Chip::hasData(const std::string& key) const
{
    return mData.find(key) != mData.end();
}

const DataHolder& Chip::getData(const std::string& key) const
{
    // One shared empty holder, so the returned reference stays valid when the key is missing.
    static const DataHolder kEmpty;
    const auto it = mData.find(key);
    return it != mData.end() ? it->second : kEmpty;
}

void Chip::setData(const std::string& key, const DataHolder& value)
{
    mData[key] = value;
}

ChipInfo::ChipInfo(Chip* chip)
    : mCell(chip->mPosition.toInt()), mColor(chip->mColor), mLevelGoalCount(chip->mBehaviors.countLevelGoals()),
      mChip(chip)
{
    for (const Behavior* behavior : chip->mBehaviors)
        mTypes.push_back(behavior->getType());
}
