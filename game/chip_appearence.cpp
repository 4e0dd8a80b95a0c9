/*
 * Moves chips by key-frame animations bound straight to their positions, for the fly-ins and the
 * shuffle. Applying an appearance drops its old flights, reads the chips' current positions as
 * places to land on or swap, and hands the keys to addFlight; update then steps the flights and
 * deletes those that end. Chips must therefore stand on their places when an appearance is
 * applied, and a flight must be dropped before its chip's slot is reused. The set forwards these
 * calls to the one appearance picked, but drops flights in all of them.
 */
#include "chip_appearence.h"

#include "alloc_operators.h"
#include "animation.h"
#include "behavior.h"
#include "chip.h"
#include "game_field.h"
#include "random.h"
#include "timer_manager.h"

#include <algorithm>
#include <cmath>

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
    // An earlier flight of the same position is not looked for here, so two flights on one chip
    // would both write to it; callers add one per chip.
    mEntries.push_back({position, animation});
}

ZK::Animation* ChipAppearence::findFlight(const ZK::Vector2* position) const
{
    for (const Entry& entry : mEntries)
        if (entry.position == position)
            return entry.animation;
    return nullptr;
}

void ChipAppearence::dropFlight(const ZK::Vector2* position)
{
    // Goes on after a match so that no flight of this position is left. An erase moves the next
    // entry into slot i, which is why i advances only when nothing was removed.
    for (size_t i = 0; i < mEntries.size();) {
        if (mEntries[i].position == position) {
            delete mEntries[i].animation;
            mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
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
        // Tested after the step, so the flight has written its last position before its animation
        // is deleted.
        if (animation->isFinished()) {
            delete animation;
            mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

namespace {

// The chip linked to the cell, or null (a field without rows has no cells).
Chip* chipAt(GameField* field, int x, int y)
{
    const Cell* cell = field->getCell(x, y);
    return cell != nullptr ? cell->mChip : nullptr;
}

} // namespace

void ChipAppearenceCross::apply(GameField* field)
{
    clearFlights();
    const float w = static_cast<float>(field->getWidth());
    const float r = static_cast<float>(field->getRowCount());
    const ZK::Vector2 centre(w / 2.0f, r / 2.0f);
    // The distance from the centre to a corner, which scales a chip's distance to between 0 and 1.
    // On an 8 by 8 field it is about 5.66, so a chip at (3.5, 3.5) gets 0.125.
    const float reach = centre.length();
    // Row 0 is skipped here and in the other appearances; chips in it get no flight.
    for (int y = 1; y < field->getRowCount(); ++y) {
        for (int x = 0; x < field->getWidth(); ++x) {
            Chip* chip = chipAt(field, x, y);
            if (chip == nullptr)
                continue;
            const ZK::Vector2 p = chip->mPosition;
            // 1.
            const float distance = (centre - p).length() / reach;
            // 3.
            const bool left = p.x < centre.x;
            // The comparisons are strict, so a chip exactly on a middle line belongs to the right
            // or bottom side.
            const bool top = p.y < centre.y;
            // One whole field size beyond the corner: with a width of 8, x is -8 or 16. At speed 1
            // the leg from here to the corner takes 0.25 s times the squared distance, the landing
            // 0.5 s and the final rest 0.25 s.
            const ZK::Vector2 far(left ? -w : 2.0f * w, top ? -r : 2.0f * r);
            const ZK::Vector2 corner(left ? 0.0f : w, top ? 0.0f : r);
            // 2.
            addFlight(&chip->mPosition, {{distance * distance * 0.25f / mSpeed, far},
                                         {0.5f / mSpeed, corner},
                                         {0.25f / mSpeed, p}});
        }
    }
}

void ChipAppearenceLine::apply(GameField* field)
{
    clearFlights();
    const float w = static_cast<float>(field->getWidth());
    const float r = static_cast<float>(field->getRowCount());
    const float a = 0.25f / mSpeed;
    // The drop to the top edge gets one cell's share of the landing time: on an 8 by 8 field at
    // speed 1, 0.25 / 64, about 0.004 s.
    const float b = a / (w * r);
    const ZK::Vector2 above(w / 2.0f, -r / 2.0f);
    const ZK::Vector2 top(w / 2.0f, 0.0f);
    float delay = 0.0f;
    for (int y = 1; y < field->getRowCount(); ++y) {
        for (int x = 0; x < field->getWidth(); ++x) {
            Chip* chip = chipAt(field, x, y);
            if (chip == nullptr)
                continue;
            // The first two keys are the same point, so the first frame is a pure wait of the
            // chip's delay.
            addFlight(&chip->mPosition, {{delay, above}, {b, above}, {a, top}, {0.0f, chip->mPosition}});
            // Grows only for cells with a chip, so gaps cause no pause. At speed 1 on an 8 by 8
            // field each chip starts about 0.005 s after the one before.
            delay += (2.0f * a + b) / 100.0f;
        }
    }
}

bool ChipMixing::isSimple(const Chip* chip)
{
    // The count is checked first, so reading the first behaviour below never touches an empty
    // group.
    if (chip == nullptr || chip->mBehaviors.getCount() != 1)
        return false;
    const Behavior* only = *chip->mBehaviors.begin();
    return only->getType() == getBehaviorType("Simple");
}

// Here mSpeed multiplies the times, so a larger value makes the shuffle slower, unlike in the
// fly-ins. The last approach and the rest on the target take 0.25 s each whatever the speed.
void ChipMixing::addMixFlight(GameField* field, Chip* chip, const ZK::Vector2& target)
{
    const float w = static_cast<float>(field->getWidth());
    const float r = static_cast<float>(field->getRowCount());
    const ZK::Vector2 p = chip->mPosition;
    // Both ratios grow toward the top left, and their product sets the time of the first leg, out
    // below the field. On an 8 by 8 field at speed 1, a chip at (0.5, 1.5) takes about 0.75 s and
    // one at (7.5, 7.5) about 0.03 s.
    const float rx = std::abs(p.x - w) / w;
    const float ry = std::abs(p.y - r) / r;
    // The chip passes the side nearer to it, one cell outside the field.
    const float side = p.x < w / 2.0f ? -1.0f : w + 1.0f;
    addFlight(&chip->mPosition, {{rx * ry * mSpeed * 0.95f + 0.025f, p},
                                 {0.25f * mSpeed, ZK::Vector2(p.x, r + 5.0f)},
                                 {0.175f * mSpeed, ZK::Vector2(side, r / 2.0f)},
                                 {0.125f * mSpeed, ZK::Vector2(side, -1.0f)},
                                 {0.25f, ZK::Vector2(w / 2.0f, -1.0f)},
                                 {0.25f, target},
                                 {0.0f, target}});
}

void ChipMixing::apply(GameField* field)
{
    // 1.
    ZK::srand(static_cast<unsigned>(ZK::getClockTicks()));
    clearFlights();
    // 2.
    struct Item
    {
        // Never null, since cells without a chip are not collected.
        Chip* chip;
        bool free;
    };
    // An item is free until its chip has been dealt with; the steps below rely on this to give no
    // chip a second flight.
    std::vector<Item> items;
    for (int y = 1; y < field->getRowCount(); ++y)
        for (int x = 0; x < field->getWidth(); ++x)
            if (Chip* chip = chipAt(field, x, y))
                items.push_back({chip, true});
    // 3.
    Cell* anchorA = nullptr;
    Cell* anchorB = nullptr;
    // The break below leaves only the row, so the outer loop tests anchorA as well.
    for (int y = 1; y < field->getRowCount() && anchorA == nullptr; ++y) {
        for (int x = 0; x < field->getWidth(); ++x) {
            Cell* cell = field->getCell(x, y);
            if (cell == nullptr || !isSimple(cell->mChip))
                continue;
            // Looking down and right is enough: a pair with a cell above or to the left would have
            // been found from that cell. Down is preferred.
            Cell* below = field->getCell(x, y + 1);
            Cell* right = field->getCell(x + 1, y);
            if (below != nullptr && isSimple(below->mChip))
                anchorB = below;
            else if (right != nullptr && isSimple(right->mChip))
                anchorB = right;
            // Both anchors are set together or not at all, so the later test of anchorA covers
            // anchorB too.
            if (anchorB != nullptr) {
                anchorA = cell;
                break;
            }
        }
    }
    // Without a pair of neighbouring simple chips there is nothing to bring
    // chips beside: the pairing and the anchors' unlinking are left out
    // instead of reaching for an anchor that does not exist, and every chip
    // is shuffled.
    if (anchorA != nullptr) {
        Chip* anchors[2] = {anchorA->mChip, anchorB->mChip};
        // 4.
        int paired = 0;
        // The first two matching chips in reading order each trade places with one anchor. The
        // anchors are still free at this point, hence the comparison by pointer.
        for (Item& item : items) {
            if (paired >= 2)
                break;
            if (!item.free || item.chip == anchors[0] || item.chip == anchors[1] ||
                item.chip->mColor != mColor || !isSimple(item.chip))
                continue;
            Chip* anchor = anchors[paired++];
            // Both places are copied before either flight exists, because a flight writes to the
            // chip's position.
            const ZK::Vector2 itemPlace = item.chip->mPosition;
            const ZK::Vector2 anchorPlace = anchor->mPosition;
            addMixFlight(field, item.chip, anchorPlace);
            addMixFlight(field, anchor, itemPlace);
            item.free = false;
        }
        // 5.
        for (Item& item : items)
            if (item.chip == anchors[0] || item.chip == anchors[1])
                item.free = false;
        anchorA->mChip = nullptr;
        anchorB->mChip = nullptr;
    }
    // 6.
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        if (!items[i].free)
            continue;
        items[i].free = false;
        Chip* chip = items[i].chip;
        Item* partner = nullptr;
        if (isSimple(chip)) {
            bool anyFree = false;
            // Finding a free item behind i also proves that there is one, so the modulo below
            // never divides by zero.
            for (size_t j = i + 1; j < count && !anyFree; ++j)
                anyFree = items[j].free;
            if (anyFree) {
                const size_t after = count - i - 1;
                // The number of draws is limited because the free items left may all be chips that
                // are not simple. Bad luck can also end the loop without a partner.
                for (size_t draw = 0; draw < count + 1; ++draw) {
                    // Draws only among the items behind i, as the earlier ones are done. With 10
                    // items and i = 3, after is 6, and a random 20 gives index 3 + 1 + 2 = 6.
                    Item& candidate = items[i + 1 + static_cast<size_t>(ZK::rand()) % after];
                    if (candidate.free && isSimple(candidate.chip)) {
                        partner = &candidate;
                        break;
                    }
                }
            }
        }
        if (partner != nullptr) {
            partner->free = false;
            const ZK::Vector2 place = chip->mPosition;
            const ZK::Vector2 partnerPlace = partner->chip->mPosition;
            addMixFlight(field, chip, partnerPlace);
            addMixFlight(field, partner->chip, place);
        } else {
            // Chips that are not simple and those without a partner fly the same loop but land
            // where they started.
            addMixFlight(field, chip, chip->mPosition);
        }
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
    // Scales the random number to an index: with three appearances, a draw of half the maximum
    // gives 1. The empty set is handled apart because size - 1 would wrap around.
    const unsigned drawn = size * static_cast<unsigned>(ZK::rand()) / static_cast<unsigned>(ZK::RANDOM_MAX);
    // A draw of the largest value would land one past the end.
    mCurrent = size == 0 ? 0 : std::min(drawn, size - 1);
}

ChipAppearence* ChipAppearenceSet::getCurrent() const
{
    // This bounds test is what makes an index left over from before a clear harmless.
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

void ChipAppearenceSet::dropFlight(const ZK::Vector2* position)
{
    // Covers appearances that are not current too, since picking another one does not end the
    // flights of the last.
    for (ChipAppearence* appearance : mAppearances)
        appearance->dropFlight(position);
}

void ChipAppearenceSet::clear()
{
    for (ChipAppearence* appearance : mAppearances)
        delete appearance;
    // As the index is kept, appearances added later fill the slots again: with index 1, the second
    // one added becomes current.
    mAppearances.clear();
}
