// The chip art and the distortion normal maps, drawn into sheets of cells.
#include "art_maker.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ZKArt {

namespace {

constexpr float kPi = 3.14159265358979f;
// The chip and field sheets use this cell size, while the normal maps use 64-pixel cells. Many
// shapes below are given in plain pixel numbers chosen for 48, so a new value here would move
// kCentre and the walls but not scale those shapes.
constexpr int kCell = 48;
constexpr float kMid = kCell / 2.0f;
const Point kCentre{kMid, kMid};
// Columns of the widest field the shadows are made for.
constexpr int kShadowColumns = 32;

// The six chip colours in colour order, with their suffixes.
struct ChipColour
{
    const char* suffix;
    Rgba light;
    Rgba dark;
};

// rgba() is an ordinary function in another source file, so these colours are filled in during
// start-up. sheets() must therefore not be called from another file's static initialiser, where
// the colours might still be zero.
const ChipColour kColours[] = {
    {"_R", rgba(255, 130, 120), rgba(170, 20, 30)},  {"_G", rgba(150, 240, 130), rgba(20, 120, 40)},
    {"_B", rgba(130, 190, 255), rgba(20, 60, 170)},  {"_M", rgba(240, 150, 250), rgba(130, 30, 150)},
    {"_Y", rgba(255, 245, 150), rgba(200, 150, 10)}, {"_O", rgba(255, 200, 120), rgba(210, 90, 10)},
};

const Rgba kGreyLight = rgba(225, 225, 230);
const Rgba kGreyDark = rgba(100, 100, 112);

// Turns the points about the origin first and then moves them to `at`, so shapes are written
// around (0, 0). As y grows downwards, positive degrees turn clockwise on the picture: (15, 0)
// turned by 90 around (24, 24) lands at (24, 39), straight below the centre.
std::vector<Point> turned(std::vector<Point> points, float degrees, Point at)
{
    const float c = std::cos(degrees * kPi / 180.0f);
    const float s = std::sin(degrees * kPi / 180.0f);
    for (Point& p : points)
        p = {c * p.x - s * p.y + at.x, s * p.x + c * p.y + at.y};
    return points;
}

// A shaded ball with a dark rim and a gloss.
void ball(Canvas& c, const Rgba& light, const Rgba& dark)
{
    // The gradient starts up and to the left of the ball's centre, so the light seems to come from
    // there. The far edge lies about 28.7 pixels from that start, past the radius of 26, and is
    // clamped to the plain dark colour.
    c.fillCircle(kCentre, 19.5f, radialGradient({kMid - 6, kMid - 7}, 26.0f, light, dark));
    c.fillRing(kCentre, 18.0f, 19.5f, solid(mix(dark, rgba(0, 0, 0), 0.4f)));
    // The gloss reaches alpha 0 exactly at its own radius, so the small disc shows no edge on the
    // ball.
    c.fillCircle({kMid - 5, kMid - 7}, 7.0f, radialGradient({kMid - 5, kMid - 7}, 7.0f, rgba(255, 255, 255, 150),
                                                           rgba(255, 255, 255, 0)));
}

// Marked: brighter, with a white ring around it.
void selected(Canvas& c, const Rgba& light, const Rgba& dark)
{
    ball(c, mix(light, rgba(255, 255, 255), 0.35f), mix(dark, light, 0.3f));
    // The ring starts half a pixel outside the ball's edge at 19.5 and ends at 23, inside the
    // cell's half width of 24.
    c.fillRing(kCentre, 20.0f, 23.0f, solid(rgba(255, 255, 255, 230)));
}

// In a group of three or more: a soft halo of its own colour.
void grouped(Canvas& c, const Rgba& light, const Rgba& dark)
{
    // The halo goes down first because the ball then covers its inner part, leaving 19.5 to 23.5
    // visible. The outer colour keeps the chip's own red, green and blue with alpha 0, so the halo
    // fades out without turning dark.
    c.fillRing(kCentre, 18.0f, 23.5f, radialGradient(kCentre, 23.5f, mix(light, rgba(255, 255, 255), 0.5f),
                                                     Rgba{light.r, light.g, light.b, 0.0f}));
    ball(c, light, dark);
}

// The hotspot wave: a glint crossing the ball from top left to bottom right.
void glinting(Canvas& c, const Rgba& light, const Rgba& dark, int frame)
{
    ball(c, light, dark);
    // The divisor is the last frame index, so it must follow the frame count of 4 given in
    // chipSheet(). The glint's centre then runs through (12, 12), (20, 20), (28, 28) and (36, 36).
    const float t = frame / 3.0f;
    const Point at{kMid - 12 + 24 * t, kMid - 12 + 24 * t};
    c.paint([&](float x, float y) {
        // Limits the glint to the ball inside its rim; without this the first and last frames
        // would spill onto the empty corners of the cell.
        if (std::hypot(x - kMid, y - kMid) > 18.0f)
            return Rgba{};
        const float d = std::hypot(x - at.x, y - at.y);
        Rgba white = rgba(255, 255, 255);
        // Alpha falls from 0.8 at the glint's centre to 0 at 7.2 pixels; the clamp keeps it from
        // going negative beyond that.
        white.a = std::max(0.0f, 0.8f - d / 9.0f);
        return white;
    });
}

// About to go off: a ring blinking red and white.
void detonating(Canvas& c, int frame)
{
    // Only the ring is drawn and the rest of the cell stays transparent, so whatever lies under
    // this sprite shows through.
    c.fillRing(kCentre, 19.0f, 23.0f, solid(frame == 0 ? rgba(255, 60, 40, 230) : rgba(255, 255, 255, 230)));
}

const Rgba kInk = rgba(30, 24, 20);
const Rgba kMark = rgba(255, 255, 245);

void markBomb(Canvas& c)
{
    c.fillCircle({kMid - 1, kMid + 2}, 9.0f, radialGradient({kMid - 4, kMid - 1}, 11.0f, rgba(110, 110, 120),
                                                             rgba(15, 15, 22)));
    // The fuse is an upright bar tilted 40 degrees clockwise. Its foot comes to about (28, 18), at
    // the edge of the bomb's body, and its tip to about (34, 11), where the spark is drawn next.
    c.fillPolygon(turned({{-1.5f, -6}, {1.5f, -6}, {1.5f, 3}, {-1.5f, 3}}, 40.0f, {kMid + 6, kMid - 8}),
                  solid(rgba(140, 100, 50)));
    c.fillCircle({kMid + 10, kMid - 12}, 3.5f, radialGradient({kMid + 10, kMid - 12}, 3.5f, rgba(255, 255, 200),
                                                              rgba(255, 140, 0, 0)));
}

// A double-headed arrow along `degrees`.
void arrows(Canvas& c, float degrees)
{
    // The shape looks the same after half a turn, so 0 is horizontal, 90 vertical, and 45 runs
    // from top left to bottom right. The outline lies inside the edges, so the arrow stays 30
    // pixels long.
    c.fillPolygon(turned({{-15, 0}, {-8, -6}, {-8, -2.5f}, {8, -2.5f}, {8, -6}, {15, 0}, {8, 6}, {8, 2.5f},
                          {-8, 2.5f}, {-8, 6}},
                         degrees, kCentre),
                  solid(kMark), 1.0f, kInk);
}

void markCross(Canvas& c)
{
    arrows(c, 0.0f);
    arrows(c, 90.0f);
}

void markDiagonal(Canvas& c)
{
    arrows(c, 45.0f);
    arrows(c, -45.0f);
}

// An overload of the public starPoints() that is fixed to the cell's centre and can be turned.
// Corners come every 36 degrees, even ones on the outer radius and odd ones on the inner. The -90
// puts the first at the top: with radii 14 and 6 the list starts (24, 10), then about (27.5,
// 19.1).
std::vector<Point> starPoints(float outer, float inner, float degrees)
{
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        const float a = (i * 36.0f - 90.0f) * kPi / 180.0f;
        const float r = i % 2 == 0 ? outer : inner;
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return turned(points, degrees, kCentre);
}

void markStar(Canvas& c)
{
    c.fillPolygon(starPoints(14.0f, 6.0f, 0.0f), verticalGradient(kMid - 14, rgba(255, 255, 220), kMid + 14,
                                                                  rgba(255, 210, 60)),
                  1.0f, kInk);
}

// Super kinds wear a golden crown ring.
void markSuper(Canvas& c)
{
    c.fillRing(kCentre, 20.0f, 23.0f, solid(rgba(255, 215, 70)));
    for (int i = 0; i < 8; ++i) {
        const float a = i * 45.0f * kPi / 180.0f;
        // The beads sit on radius 21.5, the middle of the ring, and reach out to 23.5, which still
        // fits in the cell.
        c.fillCircle({kMid + 21.5f * std::cos(a), kMid + 21.5f * std::sin(a)}, 2.0f, solid(rgba(255, 250, 200)));
    }
}

// Three curved blades turning around the centre.
void markStorm(Canvas& c)
{
    for (int i = 0; i < 3; ++i)
        c.fillPolygon(turned({{0, -3}, {12, -10}, {7, 0}, {0, 3}}, i * 120.0f, kCentre), solid(kMark), 1.0f, kInk);
    // Drawn last to cover the blades' inner edges, which all run through the centre and are 3
    // pixels long to each side.
    c.fillCircle(kCentre, 3.0f, solid(kInk));
}

// A chain link across the lower half (the chain bomb's count is a scene above it).
void link(Canvas& c, Point at, float degrees, const Rgba& metal)
{
    // Each sample is turned back into the link's own axes, u along it and v across it, and e is 1
    // on an ellipse with half axes 8 and 4.5. Keeping 0.62 to 1 leaves a hollow link: a sample 7
    // pixels along gives 0.875 and is metal, one 4 pixels along gives 0.5 and is the hole.
    c.paint([&](float x, float y) {
        const float a = -degrees * kPi / 180.0f;
        const float dx = x - at.x;
        const float dy = y - at.y;
        const float u = dx * std::cos(a) - dy * std::sin(a);
        const float v = dx * std::sin(a) + dy * std::cos(a);
        const float e = std::hypot(u / 8.0f, v / 4.5f);
        return e > 0.62f && e <= 1.0f ? metal : Rgba{};
    });
}

void markChainBomb(Canvas& c)
{
    // The links go over the bomb. They span x 8 to 24 and 22 to 38, so the second, darker one
    // overlaps the first by two pixels and the two read as joined.
    markBomb(c);
    link(c, {kMid - 8, kMid + 14}, 0.0f, rgba(200, 200, 210));
    link(c, {kMid + 6, kMid + 14}, 0.0f, rgba(170, 170, 185));
}

void markAny(Canvas& c)
{
    c.fillPolygon({{kMid, kMid - 15}, {kMid + 15, kMid}, {kMid, kMid + 15}, {kMid - 15, kMid}},
                  radialGradient(kCentre, 16.0f, rgba(255, 255, 255), rgba(180, 120, 255)), 1.2f, kInk);
}

// Stone blocks.
void wall(Canvas& c, const Rgba& light, const Rgba& dark, int bands)
{
    c.fillRect(3, 3, kCell - 3, kCell - 3, verticalGradient(3, light, kCell - 3, dark));
    for (int i = 1; i < bands; ++i) {
        // Seams lie between bands, so there is one fewer than `bands`, and a single band has none.
        // Three bands put them at y = 17 and 31. The cast keeps the division in floats: with four
        // bands the first seam is at 13.5, where whole numbers would give 13.
        const float y = 3 + (kCell - 6) * i / static_cast<float>(bands);
        c.fillRect(3, y - 0.75f, kCell - 3, y + 0.75f, solid(mix(dark, rgba(0, 0, 0), 0.4f)));
    }
    c.fillRect(3, 3, kCell - 3, 5, solid(rgba(255, 255, 255, 80)));
}

void crackLines(Canvas& c)
{
    // One closed zigzag, down one side and back up the other. The rest of the cell stays clear so
    // the crack can be laid over a wall.
    c.fillPolygon({{14, 6}, {22, 20}, {18, 24}, {30, 42}, {25, 26}, {28, 22}, {17, 6}}, solid(rgba(20, 16, 12, 220)));
}

void chains(Canvas& c, int count)
{
    for (int row = 0; row < count; ++row) {
        // One chain runs through the middle and two run at y = 17 and 31. A third row would fall
        // at 45 and be cut off by the cell's bottom edge.
        const float y = count == 1 ? kMid : kMid - 7 + 14 * row;
        // The links are centred at x = 6, 18, 30 and 42 and are 16 pixels long, so they overlap by
        // 4, and the outer two run past the cell's sides, where they are cut. The chain thus
        // reaches both edges without a gap.
        for (int i = 0; i < 4; ++i)
            link(c, {6.0f + 12.0f * i, y}, 0.0f, i % 2 == 0 ? rgba(205, 205, 215) : rgba(160, 160, 175));
    }
}

void risingChip(Canvas& c)
{
    ball(c, rgba(255, 240, 200), rgba(160, 110, 40));
    c.fillPolygon({{kMid, kMid - 14}, {kMid + 10, kMid - 2}, {kMid + 4, kMid - 2}, {kMid + 4, kMid + 12},
                   {kMid - 4, kMid + 12}, {kMid - 4, kMid - 2}, {kMid - 10, kMid - 2}},
                  solid(kMark), 1.0f, kInk);
}

void gem(Canvas& c, const Rgba& light, const Rgba& dark)
{
    c.fillPolygon({{kMid - 14, kMid - 6}, {kMid - 7, kMid - 15}, {kMid + 7, kMid - 15}, {kMid + 14, kMid - 6},
                   {kMid, kMid + 16}},
                  radialGradient({kMid - 4, kMid - 8}, 24.0f, light, dark), 1.2f, mix(dark, rgba(0, 0, 0), 0.5f));
}

// `alpha` sets only the sheet of ice. The glint on it keeps its own alpha, so it shows as clearly
// on the thinnest layer as on the thickest.
void ice(Canvas& c, int alpha)
{
    c.fillRect(4, 4, kCell - 4, kCell - 4, verticalGradient(4, rgba(225, 245, 255, alpha), kCell - 4,
                                                             rgba(140, 200, 240, alpha)));
    c.fillPolygon({{8, 10}, {14, 8}, {9, 22}}, solid(rgba(255, 255, 255, 180)));
}

void iceFrame(Canvas& c)
{
    ice(c, 230);
    c.fillRect(4, 4, kCell - 4, 6, solid(rgba(255, 255, 255, 200)));
    c.fillRect(4, kCell - 6, kCell - 4, kCell - 4, solid(rgba(90, 150, 200, 200)));
}

void generator(Canvas& c)
{
    // One band gives the plain block without seams. The six spokes cover radius 9 to 16, which
    // leaves a gap of two pixels around the core drawn last.
    wall(c, rgba(160, 170, 190), rgba(60, 66, 84), 1);
    for (int i = 0; i < 6; ++i)
        c.fillPolygon(turned({{-3, -16}, {3, -16}, {2, -9}, {-2, -9}}, i * 60.0f, kCentre), solid(rgba(255, 210, 90)));
    c.fillCircle(kCentre, 7.0f, radialGradient(kCentre, 7.0f, rgba(255, 250, 210), rgba(250, 160, 40)));
}

// Unlike fieldTile(), this draws no field cell underneath, so the 6-pixel border stays
// transparent.
void tile(Canvas& c, const Rgba& light, const Rgba& dark)
{
    c.fillRect(6, 6, kCell - 6, kCell - 6, radialGradient({kMid - 6, kMid - 6}, 30.0f, light, dark));
    c.fillRect(6, 6, kCell - 6, 8, solid(rgba(255, 255, 255, 110)));
}

// A normal map of the distortion pass: red and green say where the picture
// under a pixel is taken from (127 is no shift), blue is full, alpha says how
// strongly it applies. Outside the shape it is neutral and transparent.
void normalMap(Canvas& c, float inner, float outer, bool swirl)
{
    // The size comes from the canvas and not from kCell, as the normal map sheet has larger cells;
    // at 64 pixels the centre is (32, 32).
    const float size = static_cast<float>(c.width());
    const Point centre{size / 2.0f, size / 2.0f};
    c.paint([&](float x, float y) {
        const float dx = x - centre.x;
        const float dy = y - centre.y;
        const float r = std::hypot(dx, dy);
        // The last test keeps the divisions by r below defined at the very centre, whatever
        // `inner` is. If `outer` is not greater than `inner`, each sample ends here and the map
        // stays empty.
        if (r <= inner || r > outer || r <= 0.0f)
            return Rgba{};
        // The strength is 0 at both radii and 1 halfway, so the distortion begins and ends without
        // a visible step. For radii 18 and 31 the peak is at 24.5.
        const float s = std::sin(kPi * (r - inner) / (outer - inner));
        // A unit vector pointing away from the centre, or, for a swirl, that vector turned a
        // quarter clockwise, so it runs along the circle.
        const float ux = swirl ? -dy / r : dx / r;
        const float uy = swirl ? dx / r : dy / r;
        // Maps a shift of -1..1 to 0..254 around the neutral 127. With a full outward shift, a
        // pixel right of the centre gets red 254 and green 127, one to the left red 0. The
        // strength goes into alpha as well as into the shift.
        Rgba out{(127.0f + 127.0f * s * ux) / 255.0f, (127.0f + 127.0f * s * uy) / 255.0f, 1.0f, s};
        return out;
    });
}

// Wraps a drawing that knows no frames as a one-cell sprite. `draw` is copied into the lambda
// because the sprite is drawn long after this call has returned.
SheetSprite still(const std::string& name, std::function<void(Canvas&)> draw)
{
    return {name, 1, 0.0f, [draw](Canvas& c, int) { draw(c); }};
}

Sheet chipSheet()
{
    // The list below takes 72 cells: 7 for each of the six colours, 2 grey ones, 2 for the blink,
    // 10 marks and 16 other looks.
    Sheet sheet{"chips", "chips", kCell, 10, {}, {0, 0, 0}};
    std::vector<SheetSprite>& s = sheet.sprites;
    for (const ChipColour& colour : kColours) {
        // Local copies for the lambdas to capture by value; they are called after this loop has
        // ended.
        const Rgba light = colour.light;
        const Rgba dark = colour.dark;
        const std::string suffix = colour.suffix;
        s.push_back(still("s_chip" + suffix, [=](Canvas& c) { ball(c, light, dark); }));
        s.push_back(still("s_chip_select" + suffix, [=](Canvas& c) { selected(c, light, dark); }));
        s.push_back(still("s_chip_group" + suffix, [=](Canvas& c) { grouped(c, light, dark); }));
        // Four frames of 0.1 seconds make a sweep of 0.4 seconds. glinting() counts on exactly
        // these four frames.
        s.push_back({"s_chip_hot" + suffix, 4, 0.1f, [=](Canvas& c, int f) { glinting(c, light, dark, f); }});
    }
    s.push_back(still("s_chip_grey", [](Canvas& c) { ball(c, kGreyLight, kGreyDark); }));
    s.push_back(still("s_chip_select_grey", [](Canvas& c) { selected(c, kGreyLight, kGreyDark); }));
    s.push_back({"s_detonate", 2, 0.15f, detonating});
    s.push_back(still("s_mark_bomb", markBomb));
    s.push_back(still("s_mark_wave_hor", [](Canvas& c) { arrows(c, 0.0f); }));
    s.push_back(still("s_mark_wave_ver", [](Canvas& c) { arrows(c, 90.0f); }));
    s.push_back(still("s_mark_wave_dside", markDiagonal));
    s.push_back(still("s_mark_cross", markCross));
    s.push_back(still("s_mark_super", markSuper));
    s.push_back(still("s_mark_star", markStar));
    s.push_back(still("s_mark_storm", markStorm));
    s.push_back(still("s_mark_chain_bomb", markChainBomb));
    s.push_back(still("s_mark_any", markAny));
    s.push_back(still("s_wall", drawWall));
    s.push_back(still("s_wall_crack", drawWallCrack));
    s.push_back(still("s_cwall", [](Canvas& c) { wall(c, rgba(200, 150, 120), rgba(120, 60, 40), 4); }));
    s.push_back(still("s_strong_wall", drawStrongWall));
    s.push_back(still("s_chain", [](Canvas& c) { chains(c, 1); }));
    s.push_back(still("s_dchain", [](Canvas& c) { chains(c, 2); }));
    s.push_back(still("s_chip_up", drawRisingChip));
    s.push_back(still("s_falling_goal", drawFallingDiamond));
    s.push_back(still("s_ice", iceFrame));
    // The three layers differ only in alpha, 90, 140 and 190, all weaker than the 230 of the full
    // "s_ice".
    s.push_back(still("s_ice1", [](Canvas& c) { ice(c, 90); }));
    s.push_back(still("s_ice2", [](Canvas& c) { ice(c, 140); }));
    s.push_back(still("s_ice3", [](Canvas& c) { ice(c, 190); }));
    s.push_back(still("s_generator", generator));
    s.push_back(still("s_stuff", [](Canvas& c) { ball(c, rgba(200, 190, 170), rgba(90, 80, 66)); }));
    s.push_back(still("s_blue_cell", [](Canvas& c) { tile(c, rgba(140, 190, 255), rgba(30, 70, 160)); }));
    s.push_back(still("s_orange_cell", [](Canvas& c) { tile(c, rgba(255, 200, 120), rgba(200, 90, 20)); }));
    return sheet;
}

// The field: a plain cell, the two tile looks over it, the glint that
// sweeps the tiles and the shadow a real cell casts into the gap below it.
void fieldCell(Canvas& c)
{
    // The half-pixel inset leaves the outermost pixels only partly covered, so cells laid side by
    // side show a fine line between them.
    c.fillRect(0.5f, 0.5f, kCell - 0.5f, kCell - 0.5f, verticalGradient(0, rgba(44, 56, 96, 215), kCell,
                                                                         rgba(26, 32, 62, 215)));
    c.fillRect(0.5f, 0.5f, kCell - 0.5f, 1.5f, solid(rgba(120, 140, 200, 120)));
    c.fillRect(0.5f, kCell - 1.5f, kCell - 0.5f, kCell - 0.5f, solid(rgba(10, 12, 30, 160)));
}

void fieldTile(Canvas& c, const Rgba& light, const Rgba& dark, int layers)
{
    fieldCell(c);
    const float inset = 2.0f;
    c.fillRect(inset, inset, kCell - inset, kCell - inset, radialGradient({12, 12}, 52.0f, light, dark));
    for (int i = 0; i < layers; ++i) {
        // Each layer adds a pair of lines, light at the top and dark at the bottom, 4 pixels
        // further in than the last: insets 5 and then 9. The number of pairs is how a player can
        // tell the layers left.
        const float e = inset + 3.0f + 4.0f * i;
        c.fillRect(e, e, kCell - e, e + 1.5f, solid(rgba(255, 255, 255, 90)));
        c.fillRect(e, kCell - e - 1.5f, kCell - e, kCell - e, solid(rgba(0, 0, 0, 70)));
    }
}

void glint(Canvas& c, int frame)
{
    // The band moves along the diagonal, with (x + y) / 2 running from 0 to 48 over the cell. It
    // is at -16 in frame 0 and 64 in frame 5, both out of reach of its 5.5 half width, so the
    // sweep starts and ends on an empty cell.
    const float at = -16.0f + frame * 16.0f;
    c.paint([&](float x, float y) {
        const float d = std::fabs((x + y) / 2.0f - at);
        Rgba white = rgba(255, 255, 255);
        white.a = std::max(0.0f, 0.55f - d / 10.0f);
        return white;
    });
}

void columnShadow(Canvas& c)
{
    // The shadow fades out at 28.8 pixels, so the lower part of the cell stays clear and no edge
    // shows there.
    c.fillRect(0, 0, kCell, kCell * 0.6f, verticalGradient(0, rgba(0, 0, 10, 150), kCell * 0.6f, rgba(0, 0, 10, 0)));
}

// The limit panel's icons: footsteps for a move limit, a clock for a time
// limit, in silver on a dark disc.
void limitDisc(Canvas& c)
{
    c.fillCircle({kCell / 2.0f, kCell / 2.0f}, kCell / 2.0f - 1.0f,
                 radialGradient({kCell / 2.0f - 6.0f, kCell / 2.0f - 6.0f}, kCell * 0.7f, rgba(70, 80, 130),
                                rgba(20, 24, 52)));
    // Goes over the disc's outer 2.5 pixels and ends on the same radius of 23, so it forms the
    // rim.
    c.fillRing({kCell / 2.0f, kCell / 2.0f}, kCell / 2.0f - 3.5f, kCell / 2.0f - 1.0f, solid(rgba(210, 220, 240)));
}

void stepsIcon(Canvas& c)
{
    limitDisc(c);
    const Rgba silver = rgba(225, 232, 248);
    // Each foot is a sole with a round heel below it. For the one at (17, 28) the sole ends at y =
    // 31 and the heel starts at 31.5, which leaves a thin gap between them.
    for (const Point& foot : {Point{17.0f, 28.0f}, Point{30.0f, 20.0f}}) {
        c.fillPolygon({{foot.x - 4.0f, foot.y - 8.0f}, {foot.x + 4.0f, foot.y - 8.0f}, {foot.x + 5.0f, foot.y + 3.0f},
                       {foot.x - 5.0f, foot.y + 3.0f}},
                      solid(silver));
        c.fillCircle({foot.x, foot.y + 7.0f}, 3.5f, solid(silver));
    }
}

void clockIcon(Canvas& c)
{
    limitDisc(c);
    const Point centre{kCell / 2.0f, kCell / 2.0f};
    c.fillCircle(centre, 14.0f, solid(rgba(225, 232, 248)));
    // Both hands run a little past the centre so that they join there; the long one points up and
    // the short one right, both ending inside the face of radius 14.
    c.fillRect(centre.x - 1.5f, centre.y - 11.0f, centre.x + 1.5f, centre.y + 1.0f, solid(rgba(30, 36, 70)));
    c.fillRect(centre.x - 1.0f, centre.y - 1.5f, centre.x + 8.0f, centre.y + 1.5f, solid(rgba(30, 36, 70)));
}

Sheet fieldSheet()
{
    Sheet sheet{"game_field", "game_field", kCell, 4, {}, {0, 0, 0}};
    std::vector<SheetSprite>& s = sheet.sprites;
    s.push_back(still("s_cell", fieldCell));
    s.push_back(still("s_tile_1", drawTile));
    s.push_back(still("s_tile_2", [](Canvas& c) { fieldTile(c, rgba(255, 205, 120, 240), rgba(200, 90, 20, 240), 2); }));
    SheetSprite shine{"s_blind_tile", 6, 0.05f, glint};
    // The glint runs once, 6 frames of 0.05 seconds, and stops on its empty last frame, so nothing
    // stays lit on the tile.
    shine.loop = false;
    s.push_back(shine);
    // Drawn one default cell (43 pixels) large, in every column of the widest field.
    SheetSprite shadow = still("s_p_0_shadows_psd", columnShadow);
    shadow.size = 43;
    s.push_back(shadow);
    // Starts at 1 because column 0 owns the cell that the others show. That sprite has to be in
    // the list already, since `cellOf` may only name an earlier one. These 31 entries add names
    // but no cells.
    for (int column = 1; column < kShadowColumns; ++column) {
        SheetSprite same{"s_p_" + std::to_string(column) + "_shadows_psd", 1, 0.0f, {}};
        same.cellOf = "s_p_0_shadows_psd";
        same.size = 43;
        s.push_back(same);
    }
    s.push_back(still("s_steps_levels_times_steps_psd", stepsIcon));
    s.push_back(still("s_time_levels_times_steps_psd", clockIcon));
    return sheet;
}

Sheet normalMapSheet()
{
    // Transparent pixels hold the neutral shift instead of black. A 0 in red or green stands for a
    // full shift, which could leak in at the shape's edge if the texture is filtered.
    Sheet sheet{"normalmaps", "normalmaps", 64, 2, {}, {127, 127, 255}};
    sheet.sprites.push_back(still("explosion_normalmap", [](Canvas& c) { normalMap(c, 18.0f, 31.0f, false); }));
    sheet.sprites.push_back(still("fire_normalmap", [](Canvas& c) { normalMap(c, 0.0f, 30.0f, true); }));
    return sheet;
}

} // namespace

void drawFallingDiamond(Canvas& c)
{
    gem(c, rgba(255, 255, 255), rgba(60, 190, 220));
}

void drawWall(Canvas& c)
{
    wall(c, rgba(190, 170, 140), rgba(110, 90, 70), 3);
}

void drawStrongWall(Canvas& c)
{
    wall(c, rgba(150, 155, 170), rgba(55, 58, 72), 2);
}

void drawWallCrack(Canvas& c)
{
    crackLines(c);
}

// The wall must come first, as it would cover the crack. Calling the same two functions as the
// separate sprites keeps this icon equal to the wall and crack laid over each other on the field.
void drawCrackedStrongWall(Canvas& c)
{
    drawStrongWall(c);
    drawWallCrack(c);
}

void drawRisingChip(Canvas& c)
{
    risingChip(c);
}

void drawTile(Canvas& c)
{
    // Alpha 235 lets a little of the field cell drawn beneath show through.
    fieldTile(c, rgba(130, 190, 255, 235), rgba(40, 80, 170, 235), 1);
}


// The list is built on the first call and kept until the program ends, so the reference can be
// held. Building it only collects names, timings and draw functions; no pixel is painted until a
// sprite's `draw` is called.
const std::vector<Sheet>& sheets()
{
    static const std::vector<Sheet> list = {chipSheet(), fieldSheet(), normalMapSheet()};
    return list;
}

} // namespace ZKArt
