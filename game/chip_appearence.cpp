#include "chip_appearence.h"

#include "alloc_operators.h"
#include "animation.h"
#include "random.h"

#include <algorithm>

ChipAppearence::~ChipAppearence()
{
    clearFlights();
}

void ChipAppearence::addFlight(ZK::Vector2* position, const std::vector<Key>& keys)
{
    auto* animation = ZK_NEW ZK::Animation();
    animation->addParameter("position", position, true);
    animation->reserveFrames(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        animation->insertFrame(keys[i].first, -1);
        animation->getKeyValue<ZK::Vector2>("position", static_cast<int>(i)) = keys[i].second;
    }
    animation->setLoop(false);
    animation->setSmooth(true);
    animation->play();
    mEntries.push_back({position, animation});
}

void ChipAppearence::clearFlights()
{
    for (Entry& entry : mEntries)
        delete entry.animation;
    mEntries.clear();
}

void ChipAppearence::update(float dt)
{
    for (size_t i = 0; i < mEntries.size();) {
        ZK::Animation* animation = mEntries[i].animation;
        animation->update(dt);
        if (animation->isFinished()) {
            delete animation;
            mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

ChipAppearenceSet::~ChipAppearenceSet()
{
    clear();
}

void ChipAppearenceSet::add(ChipAppearence* appearance)
{
    if (appearance != nullptr)
        mAppearances.push_back(appearance);
}

void ChipAppearenceSet::pickRandom()
{
    const unsigned size = static_cast<unsigned>(mAppearances.size());
    const unsigned drawn = size * static_cast<unsigned>(ZK::rand()) / static_cast<unsigned>(ZK::RANDOM_MAX);
    // A draw of the largest value would land one past the end.
    mCurrent = size == 0 ? 0 : std::min(drawn, size - 1);
}

ChipAppearence* ChipAppearenceSet::getCurrent() const
{
    return mCurrent < mAppearances.size() ? mAppearances[mCurrent] : nullptr;
}

void ChipAppearenceSet::applyCurrent()
{
    if (ChipAppearence* current = getCurrent())
        current->apply(mField);
}

void ChipAppearenceSet::update(float dt)
{
    if (ChipAppearence* current = getCurrent())
        current->update(dt);
}

bool ChipAppearenceSet::isFinished() const
{
    const ChipAppearence* current = getCurrent();
    return current == nullptr || current->isFinished();
}

void ChipAppearenceSet::clear()
{
    for (ChipAppearence* appearance : mAppearances)
        delete appearance;
    mAppearances.clear();
}
