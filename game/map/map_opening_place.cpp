/*
 * Searches for a camera position by brute force over a small grid. For each group, one interval
 * per axis gives the positions that show its bounding box whole; these are sampled, sorted by
 * distance from the centring position and tested against the watched boxes until one passes. Lower
 * tiers are exhausted before higher ones, and a tier with a group that fits ends the search even
 * if something is cut.
 */
#include "map/map_opening_place.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kOpeningStep = 4.0f;

// The camera places along one axis where `low`..`high` lies whole between
// the view's edges `near`..`far`, within the range; false when there is none.
// Whole units, as the camera node is placed.
bool placesShowing(float low, float high, float near, float far, float rangeLow, float rangeHigh, float& from,
                   float& to)
{
    // Seen from camera c the box spans low - c to high - c, so it fits when c is at least high -
    // far and at most low - near. A box 100..300 in a view 0..800 with range 0..1000 gives 0..100.
    // Rounding inward keeps both ends whole and valid.
    from = std::ceil(std::max(rangeLow, high - far));
    to = std::floor(std::min(std::max(rangeLow, rangeHigh), low - near));
    return from <= to;
}

// Every place of from..to a step apart, the ends and `wanted` among them.
std::vector<float> openingSteps(float from, float to, float wanted)
{
    // The loop stops short of `to`, so that end is added by hand: 0..10 gives wanted, 10, 0, 4, 8.
    // Repeated values only cost a second test.
    std::vector<float> steps = {wanted, to};
    for (float v = from; v < to; v += kOpeningStep)
        steps.push_back(v);
    return steps;
}

} // namespace

bool isCutByScreen(const MapBox& box, const ZK::Vector2& camera, const MapView& view)
{
    const ZK::Vector2 low = box.low - camera;
    const ZK::Vector2 high = box.high - camera;
    const bool acrossShown = low.x < view.right && high.x > view.left;
    const bool downShown = low.y < view.bottom && high.y > view.screenTop;
    // When the bar has no height, top equals screenTop and this becomes a plain test for crossing
    // the top edge. The comparisons are strict, so a box that only touches an edge is not cut.
    const bool underBar = low.y < view.top && high.y > view.screenTop;
    const bool acrossBottom = low.y < view.bottom && high.y > view.bottom;
    const bool acrossSide = (low.x < view.left && high.x > view.left) || (low.x < view.right && high.x > view.right);
    // Crossing an edge's line counts only if the box also shows along the other axis; a box far to
    // the right may cross the bottom line unseen.
    return (acrossShown && (underBar || acrossBottom)) || (downShown && acrossSide);
}

ZK::Vector2 chooseOpeningPlace(const std::vector<MapOpeningGroup>& groups, const std::vector<MapBox>& watched,
                               const MapView& view, const ZK::Vector2& rangeLow, const ZK::Vector2& rangeHigh,
                               const ZK::Vector2& fallback)
{
    std::vector<int> tiers;
    for (const MapOpeningGroup& group : groups)
        tiers.push_back(group.tier);
    std::sort(tiers.begin(), tiers.end());
    tiers.erase(std::unique(tiers.begin(), tiers.end()), tiers.end());
    const auto clear = [&](const ZK::Vector2& camera) {
        return std::none_of(watched.begin(), watched.end(),
                            [&](const MapBox& box) { return isCutByScreen(box, camera, view); });
    };
    for (const int tier : tiers) {
        bool fits = false;
        ZK::Vector2 firstFit;
        for (const MapOpeningGroup& group : groups) {
            if (group.tier != tier || group.boxes.empty())
                continue;
            // Starting from a real box keeps the origin out of the union; the check above ensures
            // there is one.
            MapBox all = group.boxes.front();
            for (const MapBox& box : group.boxes) {
                all.low = ZK::Vector2(std::min(all.low.x, box.low.x), std::min(all.low.y, box.low.y));
                all.high = ZK::Vector2(std::max(all.high.x, box.high.x), std::max(all.high.y, box.high.y));
            }
            float fromX = 0.0f, toX = 0.0f, fromY = 0.0f, toY = 0.0f;
            if (!placesShowing(all.low.x, all.high.x, view.left, view.right, rangeLow.x, rangeHigh.x, fromX, toX) ||
                !placesShowing(all.low.y, all.high.y, view.top, view.bottom, rangeLow.y, rangeHigh.y, fromY, toY))
                continue;
            // The place that centres the group in the view below the bar.
            const ZK::Vector2 centring((all.low.x + all.high.x - view.left - view.right) * 0.5f,
                                       (all.low.y + all.high.y - view.top - view.bottom) * 0.5f);
            // std::clamp needs its low end not above its high end, which placesShowing() has just
            // confirmed. With the group at 100..300 in a view 0..800 the centring is -200, clamped
            // into 0..100 as 0.
            const ZK::Vector2 nearest(std::clamp(std::round(centring.x), fromX, toX),
                                      std::clamp(std::round(centring.y), fromY, toY));
            if (!fits) {
                fits = true;
                firstFit = nearest;
            }
            std::vector<ZK::Vector2> places;
            for (const float y : openingSteps(fromY, toY, nearest.y))
                for (const float x : openingSteps(fromX, toX, nearest.x))
                    places.emplace_back(x, y);
            const auto away = [&](const ZK::Vector2& p) {
                const ZK::Vector2 d = p - centring;
                return d.x * d.x + d.y * d.y;
            };
            // Distances are measured from the unclamped centring, and the stable sort keeps ties
            // in the order they were generated, so equal inputs give the same position.
            std::stable_sort(places.begin(), places.end(),
                             [&](const ZK::Vector2& a, const ZK::Vector2& b) { return away(a) < away(b); });
            const auto found = std::find_if(places.begin(), places.end(), clear);
            if (found != places.end())
                return *found;
        }
        if (fits)
            return firstFit;
    }
    // The outer max lets rangeLow win when the range is reversed, a case std::clamp does not
    // allow.
    return ZK::Vector2(std::max(rangeLow.x, std::min(rangeHigh.x, fallback.x)),
                       std::max(rangeLow.y, std::min(rangeHigh.y, fallback.y)));
}
