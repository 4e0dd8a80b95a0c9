// The search for the map's first view: what must show goes whole below the
// bar, nearest the place centring it, where nothing watched is cut by the
// bar or a screen edge; what cannot show is let go tier by tier.
#include "map/map_opening_place.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A screen of 400 x 300 with a bar 50 high, the camera free in 0..1000 both ways.
MapView screen()
{
    MapView view;
    view.left = 0.0f;
    view.right = 400.0f;
    view.screenTop = 0.0f;
    view.top = 50.0f;
    view.bottom = 300.0f;
    return view;
}

MapBox box(float left, float top, float right, float bottom)
{
    return {ZK::Vector2(left, top), ZK::Vector2(right, bottom)};
}

const ZK::Vector2 kLow(0.0f, 0.0f);
const ZK::Vector2 kHigh(1000.0f, 1000.0f);

TEST(MapOpeningPlaceTest, ABoxIsCutWhereItCrossesTheBarOrAnEdgeItShowsAt)
{
    struct Case
    {
        const char* what;
        MapBox box;
        bool cut;
    } cases[] = {
        {"whole below the bar", box(100, 60, 200, 290), false},
        {"across the bar's bottom", box(100, 40, 200, 100), true},
        {"wholly under the bar", box(100, 5, 200, 45), true},
        {"across the screen's top", box(100, -20, 200, 10), true},
        {"wholly above the screen", box(100, -80, 200, 0), false},
        {"across the bottom", box(100, 280, 200, 320), true},
        {"wholly below the screen", box(100, 300, 200, 360), false},
        {"across the left edge", box(-20, 100, 20, 140), true},
        {"across the right edge", box(380, 100, 420, 140), true},
        {"wholly off the right edge", box(400, 100, 440, 140), false},
        {"off the side, across the bottom's line", box(420, 280, 460, 320), false},
        {"above the screen, across the side's line", box(380, -80, 420, -40), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCutByScreen(c.box, ZK::Vector2(), screen()), c.cut) << c.what;
        // Seen from a camera moved by as much, the same.
        MapBox moved = c.box;
        moved.low += ZK::Vector2(300.0f, 500.0f);
        moved.high += ZK::Vector2(300.0f, 500.0f);
        EXPECT_EQ(isCutByScreen(moved, ZK::Vector2(300.0f, 500.0f), screen()), c.cut) << c.what << ", moved";
    }
}

TEST(MapOpeningPlaceTest, TheGroupIsCentredBelowTheBarWhenNothingIsCut)
{
    const MapBox level = box(500, 500, 540, 540);
    const ZK::Vector2 place = chooseOpeningPlace({{{level}, 0}}, {level}, screen(), kLow, kHigh, ZK::Vector2());
    // The group's middle (520, 520) on the view's middle (200, 175).
    EXPECT_EQ(place, ZK::Vector2(320.0f, 345.0f));
}

TEST(MapOpeningPlaceTest, ThePlaceMovesTillNoWatchedBoxIsCut)
{
    const MapBox level = box(500, 500, 540, 540);
    struct Case
    {
        const char* what;
        MapBox other;
    } cases[] = {
        {"a level under the bar", box(500, 360, 540, 400)},
        {"a level across the bottom", box(500, 620, 540, 660)},
        {"a level across the right edge", box(700, 520, 740, 560)},
        {"a level across the left edge", box(300, 520, 340, 560)},
    };
    for (const Case& c : cases) {
        const ZK::Vector2 place =
            chooseOpeningPlace({{{level}, 0}}, {level, c.other}, screen(), kLow, kHigh, ZK::Vector2());
        EXPECT_FALSE(isCutByScreen(c.other, place, screen())) << c.what << " at " << place.x << ", " << place.y;
        EXPECT_FALSE(isCutByScreen(level, place, screen())) << c.what;
        EXPECT_LE(std::abs(place.x - 320.0f) + std::abs(place.y - 345.0f), 120.0f) << c.what << ": not far off";
    }
}

TEST(MapOpeningPlaceTest, WhatCannotShowIsLetGoGroupByGroupThenTierByTier)
{
    const MapBox level = box(500, 500, 540, 540);
    const MapBox near = box(500, 600, 540, 640);
    const MapBox far = box(500, 800, 540, 840);
    const MapBox beyond = box(500, 1400, 540, 1440);
    const ZK::Vector2 centred(320.0f, 345.0f);
    // Both neighbours cannot show with the level (340 high, 250 shown): the nearer stays.
    ZK::Vector2 place =
        chooseOpeningPlace({{{level, near, far}, 0}, {{level, near}, 0}, {{level}, 1}}, {level, near, far}, screen(),
                           kLow, kHigh, centred);
    for (const MapBox& b : {level, near})
        EXPECT_FALSE(isCutByScreen(b, place, screen())) << place.y;
    EXPECT_GE(near.high.y - place.y, 50.0f) << "the nearer neighbour shows";
    // A tier of which nothing fits passes to the next.
    place = chooseOpeningPlace({{{level, beyond}, 0}, {{level}, 1}}, {level}, screen(), kLow, kHigh, centred);
    EXPECT_EQ(place, centred);
    // Without a place clear of cuts, the first group of the tier that fits
    // shows whole at the place nearest its centring, the cut let be; a
    // later tier does not take over.
    const MapBox tall = box(510, 400, 530, 680);
    place = chooseOpeningPlace({{{level}, 0}, {{box(510, 510, 520, 520)}, 1}}, {level, tall}, screen(), kLow, kHigh,
                               centred);
    EXPECT_EQ(place, centred);
    // Nothing fits: the fallback, within the range.
    place = chooseOpeningPlace({{{level, beyond}, 0}}, {level}, screen(), kLow, kHigh, ZK::Vector2(-50.0f, 2000.0f));
    EXPECT_EQ(place, ZK::Vector2(0.0f, 1000.0f));
}

TEST(MapOpeningPlaceTest, ThePlaceKeepsWithinTheCameraRangeInWholeUnits)
{
    const MapBox level = box(100.5f, 80.25f, 140.5f, 120.25f);
    // Centring it would take the camera above and left of the range's start.
    ZK::Vector2 place = chooseOpeningPlace({{{level}, 0}}, {level}, screen(), kLow, kHigh, ZK::Vector2());
    EXPECT_EQ(place, ZK::Vector2(0.0f, 0.0f));
    // A range of one point (a landscape map as wide as the screen) holds x.
    place = chooseOpeningPlace({{{box(100, 500, 140, 540)}, 0}}, {}, screen(), ZK::Vector2(0.0f, 0.0f),
                               ZK::Vector2(0.0f, 1000.0f), ZK::Vector2(0.0f, 0.0f));
    EXPECT_EQ(place, ZK::Vector2(0.0f, 345.0f)) << "the range's one point";
    // No place in the range shows the box (it lies beyond the range's right
    // end): the fallback, within the range.
    place = chooseOpeningPlace({{{box(1500, 500, 1540, 540)}, 0}}, {}, screen(), kLow, kHigh, ZK::Vector2(1200, 300));
    EXPECT_EQ(place, ZK::Vector2(1000.0f, 300.0f));
    place = chooseOpeningPlace({{{box(530.5f, 500.5f, 540.5f, 510.5f)}, 0}}, {}, screen(), kLow, kHigh, ZK::Vector2());
    EXPECT_EQ(place.x, std::round(place.x));
    EXPECT_EQ(place.y, std::round(place.y));
}

} // namespace
