#pragma once

#include "vector2.h"

#include <vector>

// The search behind the episode map's first view: where the camera stands so
// that what the player must see as the map opens (the player's level, the
// marker standing there, the blocker beside it) shows whole below the top
// bar, and no other level or blocker is cut by the bar or a screen edge. The
// map state gathers the boxes; this part only measures. Everything is in map
// units, the camera's position being the map point at the screen's top-left
// corner. Any thread.

// A box in map coordinates: its top-left and bottom-right corners.
struct MapBox
{
    ZK::Vector2 low;
    ZK::Vector2 high;
};

// The screen as the camera sees it: each edge's offset from the camera's
// position, in map units.
struct MapView
{
    float left = 0.0f;
    float right = 0.0f;
    // The screen's top edge, and the bottom of the top bar below it: what
    // shows whole lies between `top` and `bottom`.
    float screenTop = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Boxes to show together in the first view, and how readily they are given
// up: the groups of the lowest tier are tried first, in their order.
struct MapOpeningGroup
{
    std::vector<MapBox> boxes;
    int tier = 0;
};

// Whether `box` is cut by the screen seen from `camera`: it lies partly or
// wholly under the bar (between screenTop and top) or across the screen's
// bottom, left or right edge, where it shows at all.
bool isCutByScreen(const MapBox& box, const ZK::Vector2& camera, const MapView& view);

// The camera's place for the map's first view, in whole units within the
// camera's range `rangeLow`..`rangeHigh` (a range whose high end lies below
// its low end is its low end). Tier by tier, the first group of the tier that
// has a place showing all its boxes whole in the view where no box of
// `watched` is cut by the screen gives that place, the one nearest the place
// centring the group (searched in steps of 4 units). When no group of the
// tier has such a place, the place nearest that centring which shows the
// tier's first group that fits whole serves, cuts and all. A tier of which no
// group fits passes to the next; without any, `fallback` within the range.
ZK::Vector2 chooseOpeningPlace(const std::vector<MapOpeningGroup>& groups, const std::vector<MapBox>& watched,
                               const MapView& view, const ZK::Vector2& rangeLow, const ZK::Vector2& rangeHigh,
                               const ZK::Vector2& fallback);
