/*
 * Paints the game's pictures in code and writes them as PNG files, together with the Lua and XML
 * tables that name their rectangles. A shape is a shader asked for a colour at points of a Canvas,
 * which blends the answers into float pixels with the alpha multiplied in; bytes() turns those
 * back into plain RGBA for libpng. Single pictures come from pictures(), animated ones from
 * sheets(). The sheet image and both tables number their cells by the same rules, so they have to
 * change together. writeArt() runs the whole job and stops at the first file it cannot write.
 */
#include "art_maker.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace ZKArt {

// Channels run from 0 to 255 and come out as 0 to 1, so an alpha of 90 becomes about 0.353. The
// colour is not multiplied by its alpha here; paint() does that.
Rgba rgba(int r, int g, int b, int a)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// t is held to 0..1, so a gradient built on this keeps its end colours beyond its range instead of
// running past them.
Rgba mix(const Rgba& from, const Rgba& to, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// The sides are widened before they are multiplied, so the pixel count is not computed in int.
Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * static_cast<size_t>(height))
{
}

// Gives four bytes a pixel, row after row from the top with no padding, which is the layout
// writePng() hands to libpng. The stored colours carry their alpha multiplied in, so each is
// divided by it again.
std::vector<unsigned char> Canvas::bytes() const
{
    // Adding a half rounds to the nearest step: 0.5 gives 128. The clamp comes first because
    // converting a float outside the range of unsigned char is undefined.
    auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    std::vector<unsigned char> out;
    out.reserve(mPixels.size() * 4);
    for (const Rgba& p : mPixels) {
        // Fully transparent pixels are stored black.
        const float a = p.a;
        // The test is on the rounded alpha, so a pixel fainter than half a step (about 0.002)
        // counts as empty too. It also keeps the divisions below away from an alpha of zero. Empty
        // pixels take their colour from mClear, which setTransparentColour() sets.
        const bool seen = byte(a) != 0;
        out.push_back(seen ? byte(p.r / a) : mClear[0]);
        out.push_back(seen ? byte(p.g / a) : mClear[1]);
        out.push_back(seen ? byte(p.b / a) : mClear[2]);
        out.push_back(byte(a));
    }
    return out;
}

// Only bytes() reads this colour. Painting and blending do not see it, so it can be set before or
// after the drawing.
void Canvas::setTransparentColour(unsigned char r, unsigned char g, unsigned char b)
{
    mClear[0] = r;
    mClear[1] = g;
    mClear[2] = b;
}

// Replaces the pixels under the source, alpha included, and does not blend. What falls outside
// this canvas is dropped, so x and y may be negative. The source's own transparent colour is not
// taken over.
void Canvas::blit(const Canvas& source, int x, int y)
{
    for (int j = 0; j < source.mHeight; ++j) {
        for (int i = 0; i < source.mWidth; ++i) {
            if (x + i < 0 || x + i >= mWidth || y + j < 0 || y + j >= mHeight)
                continue;
            mPixels[static_cast<size_t>(y + j) * static_cast<size_t>(mWidth) + static_cast<size_t>(x + i)] =
                source.mPixels[static_cast<size_t>(j) * static_cast<size_t>(source.mWidth) + static_cast<size_t>(i)];
        }
    }
}

// Each call goes over the whole canvas, however small the shape: a 64 by 64 picture costs 65536
// shader calls a shape. The shader gets canvas coordinates and returns a colour without its alpha
// multiplied in.
void Canvas::paint(const Shader& shader)
{
    // Sixteen samples a pixel, at offsets 0.125, 0.375, 0.625 and 0.875 both ways, smooth the
    // edges of shapes that only answer inside or outside.
    constexpr int kSamples = 4;
    constexpr float kWeight = 1.0f / (kSamples * kSamples);
    for (int y = 0; y < mHeight; ++y) {
        for (int x = 0; x < mWidth; ++x) {
            Rgba sum;
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    const Rgba c = shader(x + (i + 0.5f) / kSamples, y + (j + 0.5f) / kSamples);
                    // Weighting by alpha keeps samples outside the shape from darkening its edge.
                    // A white shape over 8 of the 16 samples gives a red of 0.5 and an alpha of
                    // 0.5, and bytes() divides them back to full white at half alpha.
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            Rgba& dst = mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
            const float a = sum.a * kWeight;
            // The new colour already has its alpha in it, so only the old pixel is scaled, by what
            // the new one lets through. Later shapes therefore lie over earlier ones, and the
            // order of the calls matters.
            dst.r = sum.r * kWeight + dst.r * (1.0f - a);
            dst.g = sum.g * kWeight + dst.g * (1.0f - a);
            dst.b = sum.b * kWeight + dst.b * (1.0f - a);
            dst.a = a + dst.a * (1.0f - a);
        }
    }
}

// Left and top are inside, right and bottom are not, so two rectangles that share an edge never
// both take the same sample. fillRoundedRect() builds on this.
void Canvas::fillRect(float left, float top, float right, float bottom, const Shader& colour)
{
    paint([&](float x, float y) {
        return x >= left && x < right && y >= top && y < bottom ? colour(x, y) : Rgba{};
    });
}

// The inner radius is below zero because fillRing() wants a distance greater than it; with zero a
// sample exactly at the centre would be left out.
void Canvas::fillCircle(Point centre, float radius, const Shader& colour)
{
    fillRing(centre, -1.0f, radius, colour);
}

// A full-height middle and two side strips between the corners meet edge to edge, and four circles
// round off the corners. The circles reach into the rectangles, which does not show with an opaque
// colour.
void Canvas::fillRoundedRect(float left, float top, float right, float bottom, float radius, const Shader& colour)
{
    fillRect(left + radius, top, right - radius, bottom, colour);
    fillRect(left, top + radius, left + radius, bottom - radius, colour);
    fillRect(right - radius, top + radius, right, bottom - radius, colour);
    for (Point p : {Point{left + radius, top + radius}, Point{right - radius, top + radius},
                    Point{left + radius, bottom - radius}, Point{right - radius, bottom - radius}})
        fillCircle(p, radius, colour);
}

// The inner edge is left out and the outer one taken, so rings that share a radius do not both
// paint it.
void Canvas::fillRing(Point centre, float inner, float outer, const Shader& colour)
{
    paint([&](float x, float y) {
        const float d = std::hypot(x - centre.x, y - centre.y);
        return d > inner && d <= outer ? colour(x, y) : Rgba{};
    });
}

namespace {

// Counts the edges crossed on the way from the point towards larger x; an odd count means inside.
// Starting j at the last point brings in the edge that closes the polygon, so callers need not
// repeat the first point.
bool insidePolygon(const std::vector<Point>& p, float x, float y)
{
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // An edge counts only when its ends lie on different sides of y. That skips level edges,
        // which would divide by zero, and makes a corner shared by two edges count properly.
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    }
    return inside;
}

// The distance to the nearest edge, taken as a segment and not as an endless line.
float distanceToEdges(const std::vector<Point>& p, float x, float y)
{
    float best = 1e9f;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const float ex = p[i].x - p[j].x;
        const float ey = p[i].y - p[j].y;
        const float length2 = ex * ex + ey * ey;
        // t is where the point falls along the edge, held to its ends. For an edge from (0, 0) to
        // (10, 0) and the point (13, 4), 1.3 becomes 1 and the distance is 5. An edge of no length
        // is treated as a point.
        float t = length2 > 0.0f ? ((x - p[j].x) * ex + (y - p[j].y) * ey) / length2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - (p[j].x + ex * t), y - (p[j].y + ey * t)));
    }
    return best;
}

} // namespace

// Fewer than three points draw nothing. An outline width of zero or less leaves the outline out.
void Canvas::fillPolygon(const std::vector<Point>& points, const Shader& fill, float outlineWidth,
                         const Rgba& outline)
{
    if (points.size() < 3)
        return;
    paint([&](float x, float y) {
        if (!insidePolygon(points, x, y))
            return Rgba{};
        // Only points already inside get here, so the outline eats into the fill and the shape
        // keeps its size.
        if (outlineWidth > 0.0f && distanceToEdges(points, x, y) < outlineWidth)
            return outline;
        return fill(x, y);
    });
}

// The colour is captured by value, so the shader may outlive the argument it was made from.
Canvas::Shader solid(const Rgba& colour)
{
    return [colour](float, float) { return colour; };
}

// y0 and y1 are canvas rows, not relative to the shape being filled, and must differ. Above y0 and
// below y1 the end colours go on.
Canvas::Shader verticalGradient(float y0, const Rgba& top, float y1, const Rgba& bottom)
{
    return [=](float, float y) { return mix(top, bottom, (y - y0) / (y1 - y0)); };
}

// The centre and radius are independent of the shape's own; badge() moves the centre up and left
// to get a lit side.
Canvas::Shader radialGradient(Point centre, float radius, const Rgba& inner, const Rgba& outer)
{
    return [=](float x, float y) { return mix(inner, outer, std::hypot(x - centre.x, y - centre.y) / radius); };
}

// Ten points 36 degrees apart, the even ones on the outer radius and the odd ones on the inner.
std::vector<Point> starPoints(Point centre, float outer, float inner)
{
    constexpr float pi = 3.14159265358979f;
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        // Since y grows downwards, starting a quarter turn back puts the first point straight
        // above the centre.
        const float angle = -pi / 2 + static_cast<float>(i) * pi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
    }
    return points;
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Turns the points about (0, 0) and then moves them, so shapes are given around the origin.
// Positive degrees turn clockwise on the canvas.
std::vector<Point> placed(std::vector<Point> points, float degrees, Point at)
{
    const float c = std::cos(degrees * kPi / 180.0f);
    const float s = std::sin(degrees * kPi / 180.0f);
    // The new point is built in full before it is assigned, so the second formula still reads the
    // old x.
    for (Point& p : points)
        p = {c * p.x - s * p.y + at.x, s * p.x + c * p.y + at.y};
    return points;
}

// The arrow cursor: its tip is the top-left pixel, where the mouse points.
void drawCursor(Canvas& c)
{
    c.fillPolygon({{0.5f, 0.5f}, {0.5f, 24.0f}, {6.5f, 18.5f}, {10.5f, 28.0f}, {15.0f, 26.0f}, {11.0f, 16.5f},
                   {18.5f, 16.5f}},
                  verticalGradient(0.0f, rgba(255, 255, 255), 28.0f, rgba(214, 222, 236)), 1.6f,
                  rgba(16, 16, 24));
}

// The round badge every booster icon stands on.
void badge(Canvas& c, const Rgba& light, const Rgba& dark)
{
    // The light is centred off the middle, towards the upper left. Since paint() blends over what
    // is there, a booster has to call badge() before drawing its own sign.
    c.fillCircle({32, 32}, 30.0f, radialGradient({26, 24}, 34.0f, light, dark));
    c.fillRing({32, 32}, 27.5f, 30.0f, solid(mix(dark, rgba(0, 0, 0), 0.45f)));
    // A soft gloss over the upper half.
    c.fillCircle({32, 22}, 18.0f, verticalGradient(4.0f, rgba(255, 255, 255, 90), 40.0f, rgba(255, 255, 255, 0)));
}

// Comet: a bright head with a tail running down to the left.
void drawGefest(Canvas& c)
{
    badge(c, rgba(255, 190, 90), rgba(190, 70, 10));
    // The tail fades with the distance from the head's centre and is fully transparent 36 pixels
    // away.
    c.fillPolygon({{34.0f, 16.0f}, {48.0f, 30.0f}, {13.0f, 53.0f}}, [](float x, float y) {
        return mix(rgba(255, 240, 170, 230), rgba(255, 150, 40, 0), std::hypot(x - 42.0f, y - 22.0f) / 36.0f);
    });
    c.fillCircle({42, 22}, 9.0f, radialGradient({40, 20}, 10.0f, rgba(255, 255, 240), rgba(255, 200, 60)));
}

// Group: three chips held together.
void drawAfrod(Canvas& c)
{
    badge(c, rgba(255, 160, 200), rgba(170, 40, 100));
    // The centres are at least 20 pixels apart and the radius is 9.5, so the chips do not overlap.
    for (Point p : {Point{32, 22}, Point{22, 40}, Point{42, 40}})
        c.fillCircle(p, 9.5f, radialGradient({p.x - 3, p.y - 3}, 12.0f, rgba(255, 250, 252), rgba(250, 120, 170)));
}

// Light: a lightning bolt.
void drawZeus(Canvas& c)
{
    badge(c, rgba(120, 170, 255), rgba(30, 50, 150));
    c.fillPolygon({{37, 7}, {18, 36}, {30, 36}, {24, 57}, {47, 25}, {35, 25}, {43, 7}},
                  verticalGradient(7.0f, rgba(255, 255, 210), 57.0f, rgba(255, 200, 40)), 1.2f, rgba(120, 80, 0));
}

// Arrow: one arrow across the badge.
void drawArtem(Canvas& c)
{
    badge(c, rgba(150, 230, 140), rgba(30, 120, 50));
    // The arrow is laid out pointing right and turned by -45 degrees: its tip (22, 0) lands near
    // (47.6, 16.4), at the upper right.
    c.fillPolygon(placed({{-21, -3}, {7, -3}, {7, -10}, {22, 0}, {7, 10}, {7, 3}, {-21, 3}}, -45.0f, {32, 32}),
                  solid(rgba(255, 250, 230)), 1.2f, rgba(70, 50, 20));
}

// Detonate: a bomb with a burning fuse.
void drawAres(Canvas& c)
{
    badge(c, rgba(255, 130, 110), rgba(150, 20, 20));
    c.fillPolygon(placed({{-2, -8}, {2, -8}, {2, 4}, {-2, 4}}, 40.0f, {40, 20}), solid(rgba(120, 90, 50)));
    c.fillCircle({29, 37}, 14.0f, radialGradient({24, 32}, 16.0f, rgba(110, 110, 120), rgba(20, 20, 28)));
    // The spark goes on after the fuse, over its upper end near (45, 14), and fades to nothing at
    // its own rim.
    c.fillCircle({46, 14}, 5.0f, radialGradient({46, 14}, 5.0f, rgba(255, 255, 200), rgba(255, 140, 0, 0)));
}

// The loading screen's backdrop: stretched over the whole screen.
void drawLoadingBack(Canvas& c)
{
    c.fillRect(0, 0, 64, 64, verticalGradient(0.0f, rgba(18, 22, 52), 64.0f, rgba(64, 30, 84)));
}

// Eight dots round a ring, fading behind the leading one; the scene turns it.
void drawLoadingSpinner(Canvas& c)
{
    // Dot 0 has radius 3 and alpha 0.2, dot 7 radius 6 and alpha 1. The largest reaches 28 pixels
    // from the centre, so the ring stays inside the 64 by 64 picture at any turn.
    for (int i = 0; i < 8; ++i) {
        const float angle = i * 45.0f * kPi / 180.0f;
        const Point p{32.0f + 22.0f * std::cos(angle), 32.0f + 22.0f * std::sin(angle)};
        Rgba colour = rgba(255, 226, 150);
        colour.a = 0.2f + 0.8f * (i / 7.0f);
        c.fillCircle(p, 3.0f + 3.0f * (i / 7.0f), solid(colour));
    }
}

} // namespace

// The full list is built once, on the first call, and the reference stays good afterwards. The
// functions gathered here must not call pictures() themselves, as that would enter the
// initialisation again.
const std::vector<Picture>& pictures()
{
    static const std::vector<Picture> list = {
        {"other", "s_cursor", "cursor", 32, 32, drawCursor},
        {"ui", "s_buster_gefest_busters_psd", "buster_gefest", 64, 64, drawGefest},
        {"ui", "s_buster_afrod_busters_psd", "buster_afrod", 64, 64, drawAfrod},
        {"ui", "s_buster_zeus_busters_psd", "buster_zeus", 64, 64, drawZeus},
        {"ui", "s_buster_artem_busters_psd", "buster_artem", 64, 64, drawArtem},
        {"ui", "s_buster_ares_busters_psd", "buster_ares", 64, 64, drawAres},
        {"loading", "s_loading_back", "loading_back", 64, 64, drawLoadingBack},
        {"loading", "s_loading_spinner", "loading_spinner", 64, 64, drawLoadingSpinner},
    };
    static const std::vector<Picture> all = [] {
        // begin() and end() come from separate calls, so each of these functions has to return a
        // reference to one lasting list, not a fresh copy.
        std::vector<Picture> pictures = list;
        pictures.insert(pictures.end(), levelPictures().begin(), levelPictures().end());
        pictures.insert(pictures.end(), levelDialogPictures().begin(), levelDialogPictures().end());
        pictures.insert(pictures.end(), storePictures().begin(), storePictures().end());
        pictures.insert(pictures.end(), bonusPanelPictures().begin(), bonusPanelPictures().end());
        pictures.insert(pictures.end(), mapPictures().begin(), mapPictures().end());
        pictures.insert(pictures.end(), menuPictures().begin(), menuPictures().end());
        pictures.insert(pictures.end(), logoPictures().begin(), logoPictures().end());
        pictures.insert(pictures.end(), tutorialPictures().begin(), tutorialPictures().end());
        pictures.insert(pictures.end(), mainMenuPictures().begin(), mainMenuPictures().end());
        pictures.insert(pictures.end(), socialPictures().begin(), socialPictures().end());
        pictures.insert(pictures.end(), requestPictures().begin(), requestPictures().end());
        return pictures;
    }();
    return all;
}

namespace {

// Names come in order of first use, without repeats, so a table fed by both pictures and sheets is
// written and listed once.
std::vector<std::string> tableNames()
{
    std::vector<std::string> names;
    for (const Picture& p : pictures())
        if (std::find(names.begin(), names.end(), p.table) == names.end())
            names.emplace_back(p.table);
    for (const Sheet& sheet : sheets())
        if (std::find(names.begin(), names.end(), sheet.table) == names.end())
            names.emplace_back(sheet.table);
    return names;
}

// The cell rectangle (left, top, right, bottom) of cell `index` of a sheet.
struct CellRect
{
    // Right and bottom are one past the last pixel.
    int l, t, r, b;
};

// Cells run left to right, then down. With 4 columns of 64 pixel cells, index 5 is column 1 of row
// 1: 64, 64, 128, 128.
CellRect cellRect(const Sheet& sheet, int index)
{
    const int x = (index % sheet.columns) * sheet.cell;
    const int y = (index / sheet.columns) * sheet.cell;
    return {x, y, x + sheet.cell, y + sheet.cell};
}

// The cells a sprite takes of its own.
int ownCells(const SheetSprite& sprite)
{
    // A sprite that names another in cellOf shows that one's cells and adds none.
    return sprite.cellOf.empty() ? sprite.frames : 0;
}

int cellCount(const Sheet& sheet)
{
    int count = 0;
    for (const SheetSprite& sprite : sheet.sprites)
        count += ownCells(sprite);
    return count;
}

// The first cell of every sprite of the sheet, by name.
std::vector<int> firstCells(const Sheet& sheet)
{
    // Has to advance just as drawSheet() does, or the tables point at the wrong cells. Sprites of
    // 4 own frames, 3 borrowed from the first and 2 own frames start at 0, 0 and 4. Only earlier
    // sprites are searched, so a lender must stand before its borrower.
    std::vector<int> firsts;
    int next = 0;
    for (const SheetSprite& sprite : sheet.sprites) {
        int first = next;
        for (size_t i = 0; i < firsts.size(); ++i)
            if (!sprite.cellOf.empty() && sheet.sprites[i].name == sprite.cellOf)
                first = firsts[i];
        firsts.push_back(first);
        next += ownCells(sprite);
    }
    return firsts;
}

// The classic locale keeps the decimal sign a point whatever the global locale is; a comma would
// change the meaning of the Lua table.
std::string number(float v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

// Each frame is held: a key of the frame's duration is followed by a key of
// no duration with the same rectangle, so the rectangle never slides
// between two frames.
void sheetSpriteLua(std::ostringstream& out, const Sheet& sheet, const SheetSprite& sprite, int first)
{
    auto rect = [&](int index) {
        const CellRect r = cellRect(sheet, index);
        return "{ " + std::to_string(r.l) + ", " + std::to_string(r.t) + ", " + std::to_string(r.r) + ", " +
               std::to_string(r.b) + " }";
    };
    // The rectangle outside the animation is that of the first frame. The image name must end as
    // packageFile() writes it.
    out << sprite.name << " = { Image0 = \"" << sheet.image << "_image\", SrcRect0 = " << rect(first);
    // A size of 0 means that none is written.
    if (sprite.size != 0)
        out << ", Size = { " << sprite.size << ", " << sprite.size << " }";
    if (sprite.frames > 1) {
        out << ",\n  Animation = { loop = " << (sprite.loop ? 1 : 0) << ", Frames = {\n";
        // Frames are consecutive cells from `first`. Two frames of 0.1 give four keys with the
        // durations 0.1, 0, 0.1 and 0. A borrowing sprite's frames are counted from its lender's
        // first cell.
        for (int f = 0; f < sprite.frames; ++f)
            out << "    { duration = " << number(sprite.frameTime) << ", SrcRect0 = " << rect(first + f)
                << " }, { duration = 0, SrcRect0 = " << rect(first + f) << " },\n";
        out << "  } }";
    }
    out << " }\n";
}

// Writes the same facts as sheetSpriteLua(), so a change to one belongs in the other. The sprite's
// name becomes a tag unescaped and has to be a valid XML name.
void sheetSpriteXml(std::ostringstream& out, const Sheet& sheet, const SheetSprite& sprite, int first)
{
    // Rectangles are top, left, bottom, right.
    auto rect = [&](int index) {
        // The cell 64, 0, 128, 64 of the Lua table is written here as 0, 64, 64, 128.
        const CellRect r = cellRect(sheet, index);
        return "v0=\"" + std::to_string(r.t) + "\" v1=\"" + std::to_string(r.l) + "\" v2=\"" + std::to_string(r.b) +
               "\" v3=\"" + std::to_string(r.r) + "\"";
    };
    out << "  <" << sprite.name << "><Image0 v=\"" << sheet.image << "_image\"/><SrcRect0 " << rect(first) << "/>";
    if (sprite.size != 0)
        out << "<Size v0=\"" << sprite.size << "\" v1=\"" << sprite.size << "\"/>";
    if (sprite.frames > 1) {
        out << "<Animation><loop v=\"" << (sprite.loop ? 1 : 0) << "\"/><Frames>";
        for (int f = 0; f < sprite.frames; ++f) {
            // The keys are numbered through: frame f takes v2f for the held key and v2f+1 for the
            // one of no duration, so frame 1 gives v2 and v3.
            out << "<v" << 2 * f << "><duration v=\"" << number(sprite.frameTime) << "\"/><SrcRect0 "
                << rect(first + f) << "/></v" << 2 * f << ">";
            out << "<v" << 2 * f + 1 << "><duration v=\"0\"/><SrcRect0 " << rect(first + f) << "/></v" << 2 * f + 1
                << ">";
        }
        out << "</Frames></Animation>";
    }
    out << "</" << sprite.name << ">\n";
}

} // namespace

// Each frame is drawn on a canvas of its own, so a draw function works from (0, 0) and cannot
// spill into the neighbouring cells.
Canvas drawSheet(const Sheet& sheet)
{
    const int cells = cellCount(sheet);
    // Rounds up: 5 cells in 4 columns need 2 rows. The cells left over in the last row stay
    // unpainted.
    const int rows = (cells + sheet.columns - 1) / sheet.columns;
    Canvas canvas(sheet.columns * sheet.cell, rows * sheet.cell);
    canvas.setTransparentColour(sheet.transparent[0], sheet.transparent[1], sheet.transparent[2]);
    int index = 0;
    for (const SheetSprite& sprite : sheet.sprites) {
        // The index runs on across the sprites, and a borrowing sprite skips the loop, which
        // matches the counting in firstCells().
        for (int f = 0; f < ownCells(sprite); ++f, ++index) {
            Canvas cell(sheet.cell, sheet.cell);
            sprite.draw(cell, f);
            const CellRect r = cellRect(sheet, index);
            canvas.blit(cell, r.l, r.t);
        }
    }
    return canvas;
}

// A single picture's rectangle is its whole image; a sheet's sprites get theirs from the cells. A
// name that nothing uses gives only the heading line.
std::string spriteTableLua(const std::string& table)
{
    std::ostringstream out;
    out << "-- Sprites of \"" << table << "_sprites\" (made by tools/art_maker).\n";
    for (const Picture& p : pictures()) {
        if (table == p.table)
            out << p.sprite << " = { Image0 = \"" << p.image << "_image\", SrcRect0 = { 0, 0, " << p.width << ", "
                << p.height << " } }\n";
    }
    for (const Sheet& sheet : sheets()) {
        if (table != sheet.table)
            continue;
        const std::vector<int> firsts = firstCells(sheet);
        for (size_t i = 0; i < sheet.sprites.size(); ++i)
            sheetSpriteLua(out, sheet, sheet.sprites[i], firsts[i]);
    }
    return out.str();
}

// Goes through the pictures and sheets in the same order as the Lua table, with names written
// unescaped.
std::string spriteTableXml(const std::string& table)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<!-- The XML twin of \"" << table << "_sprites\" (made by tools/art_maker). -->\n<root>\n";
    for (const Picture& p : pictures()) {
        // Rectangles are top, left, bottom, right.
        if (table == p.table)
            out << "  <" << p.sprite << "><Image0 v=\"" << p.image << "_image\"/><SrcRect0 v0=\"0\" v1=\"0\" v2=\""
                << p.height << "\" v3=\"" << p.width << "\"/></" << p.sprite << ">\n";
    }
    for (const Sheet& sheet : sheets()) {
        if (table != sheet.table)
            continue;
        const std::vector<int> firsts = firstCells(sheet);
        for (size_t i = 0; i < sheet.sprites.size(); ++i)
            sheetSpriteXml(out, sheet, sheet.sprites[i], firsts[i]);
    }
    out << "</root>\n";
    return out.str();
}

// The sprite names are spelled out here and not taken from sheets(), so renaming one of them there
// means changing this text too.
std::string cellsFile()
{
    return "-- The field's cell sprites (made by tools/art_maker): a plain cell, then the\n"
           "-- looks of one and of two tile layers. A level's cells may not be more solid\n"
           "-- than this list is long.\n"
           "CellSprites = {\n"
           "  { file = \"game_field_sprites\", table = \"s_cell\" },\n"
           "  { file = \"game_field_sprites\", table = \"s_tile_1\" },\n"
           "  { file = \"game_field_sprites\", table = \"s_tile_2\" },\n"
           "}\n";
}

// The paths repeat the file names that writeArt() builds, so the two have to agree. Loose logos
// are not listed.
std::string packageFile()
{
    std::ostringstream out;
    out << "-- The game's pictures and their sprite tables with the XML twins, in\n"
        << "-- package \"default\" (made by tools/art_maker).\n"
        << "name = \"default\"\nfilelist = {\n";
    // The two forms of a table need different package names, hence the separate endings.
    for (const std::string& table : tableNames()) {
        out << "  { name = \"" << table << "_sprites\", filename = \"/art/" << table << "_sprites.lua\" },\n";
        out << "  { name = \"" << table << "_sxml\", filename = \"/art/" << table << "_sprites.xml\" },\n";
    }
    // Images are listed without a check for repeats, so an image name must be unique among
    // pictures and sheets; a second one would also overwrite the first one's PNG.
    for (const Picture& p : pictures())
        out << "  { name = \"" << p.image << "_image\", filename = \"/art/" << p.image << ".png\" },\n";
    for (const Sheet& sheet : sheets())
        out << "  { name = \"" << sheet.image << "_image\", filename = \"/art/" << sheet.image << ".png\" },\n";
    out << "  { name = \"cells_lua\", filename = \"/art/cells.lua\" },\n";
    out << "}\n";
    return out.str();
}

namespace {

// Binary mode keeps line ends as they are on every platform. If the file cannot be opened the
// stream is already in a failed state, and the result is false.
bool writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// libpng's simplified interface wants the structure zeroed and its version set. The row stride of
// 0 means tightly packed rows, as bytes() makes them, and the format expects colours without alpha
// multiplied in.
bool writePng(const std::filesystem::path& path, const Canvas& canvas)
{
    const std::vector<unsigned char> rgbaBytes = canvas.bytes();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(canvas.width());
    png.height = static_cast<png_uint_32>(canvas.height());
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, rgbaBytes.data(), 0, nullptr) != 0;
}

} // namespace

// `error` is set only when the result is false. Files written before the failure stay where they
// are.
bool writeArt(const std::filesystem::path& media, std::string& error)
{
    const std::filesystem::path folder = media / "art";
    std::error_code ec;
    // The error code is not looked at: a folder that could not be made shows up as a failed write
    // into it.
    std::filesystem::create_directories(folder, ec);
    std::filesystem::create_directories(media / "packages", ec);
    for (const Picture& p : pictures()) {
        Canvas canvas(p.width, p.height);
        p.draw(canvas);
        const std::filesystem::path file = folder / (std::string(p.image) + ".png");
        if (!writePng(file, canvas)) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    for (const Sheet& sheet : sheets()) {
        const std::filesystem::path file = folder / (std::string(sheet.image) + ".png");
        if (!writePng(file, drawSheet(sheet))) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    std::filesystem::create_directories(media / "logo_ch", ec);
    // These carry their full file name, extension included, and go into a folder of their own,
    // outside the tables and the package.
    for (const LoosePicture& p : looseLogos()) {
        Canvas canvas(p.width, p.height);
        p.draw(canvas);
        const std::filesystem::path file = media / "logo_ch" / p.file;
        if (!writePng(file, canvas)) {
            error = "cannot write " + file.string();
            return false;
        }
    }
    // Uses the same names as packageFile(), so each table listed there has both its files.
    for (const std::string& table : tableNames()) {
        const std::filesystem::path lua = folder / (table + "_sprites.lua");
        const std::filesystem::path xml = folder / (table + "_sprites.xml");
        if (!writeText(lua, spriteTableLua(table)) || !writeText(xml, spriteTableXml(table))) {
            error = "cannot write the table " + table;
            return false;
        }
    }
    if (!writeText(folder / "cells.lua", cellsFile())) {
        error = "cannot write the cell list";
        return false;
    }
    // Written last, when the files it lists are in place.
    if (!writeText(media / "packages" / "art.lua", packageFile())) {
        error = "cannot write the package file";
        return false;
    }
    return true;
}

} // namespace ZKArt
