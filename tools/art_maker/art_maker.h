#pragma once
// The game's own pictures, drawn from shapes and gradients, and the sprite
// tables that name them. Each picture is one PNG with one sprite over the
// whole of it; a picture is added with one line of the picture table in
// art_maker.cpp. Everything is drawn with integer sample positions and fixed
// arithmetic on floats, so a rerun writes the same pixels.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ZKArt {

struct Rgba
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f; // 0..1, straight alpha
};

Rgba rgba(int r, int g, int b, int a = 255);
Rgba mix(const Rgba& from, const Rgba& to, float t);

struct Point
{
    float x = 0.0f, y = 0.0f;
};

// An RGBA picture, transparent at first. Shapes are drawn over what is there
// ("over" blending), each pixel from 4 x 4 samples.
class Canvas
{
public:
    Canvas(int width, int height);

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // 8-bit straight-alpha RGBA rows, top row first.
    std::vector<unsigned char> bytes() const;
    // The colour stored in fully transparent pixels (black unless told).
    void setTransparentColour(unsigned char r, unsigned char g, unsigned char b);
    // Copies another canvas's pixels in at (x, y), replacing what is there.
    void blit(const Canvas& source, int x, int y);

    // The colour at a sample point, or alpha 0 where the shape is not.
    using Shader = std::function<Rgba(float x, float y)>;
    void paint(const Shader& shader);

    // Shapes.
    void fillRect(float left, float top, float right, float bottom, const Shader& colour);
    void fillCircle(Point centre, float radius, const Shader& colour);
    // A rectangle from (left, top) to (right, bottom) with its corners
    // rounded by `radius`.
    void fillRoundedRect(float left, float top, float right, float bottom, float radius, const Shader& colour);
    // A ring between the two radii.
    void fillRing(Point centre, float inner, float outer, const Shader& colour);
    // A simple polygon (even-odd rule) with an outline of `outlineWidth`
    // pixels drawn inside its edges (0: none).
    void fillPolygon(const std::vector<Point>& points, const Shader& fill, float outlineWidth = 0.0f,
                     const Rgba& outline = {});

private:
    int mWidth;
    int mHeight;
    std::vector<Rgba> mPixels; // premultiplied
    unsigned char mClear[3] = {0, 0, 0};
};

// Colour sources.
Canvas::Shader solid(const Rgba& colour);
// From `top` at y = y0 to `bottom` at y = y1 (clamped outside).
Canvas::Shader verticalGradient(float y0, const Rgba& top, float y1, const Rgba& bottom);
// From `inner` at the centre to `outer` at `radius` (clamped outside).
Canvas::Shader radialGradient(Point centre, float radius, const Rgba& inner, const Rgba& outer);
// The ten corners of a five-pointed star round `centre`, the first point up.
std::vector<Point> starPoints(Point centre, float outer, float inner);

// One picture: the sprite `sprite` of the table `table` (resource id
// "<table>_sprites"), over the image `image` (resource id "<image>_image")
// saved as "<image>.png".
struct Picture
{
    const char* table;
    const char* sprite;
    const char* image;
    int width;
    int height;
    void (*draw)(Canvas&);
};

const std::vector<Picture>& pictures();
// The level's pictures (level_art.cpp), listed at the end of pictures().
const std::vector<Picture>& levelPictures();
// The level's start and win dialogs' pictures (level_dialog_art.cpp), after
// the level's.
const std::vector<Picture>& levelDialogPictures();
// The purchase dialogs' pictures (store_art.cpp), after the level dialogs'.
const std::vector<Picture>& storePictures();
// The boosters panel's pictures (bonus_panel_art.cpp), after the dialogs'.
const std::vector<Picture>& bonusPanelPictures();
// The episode map's pictures (map_art.cpp), after the boosters panel's.
const std::vector<Picture>& mapPictures();
// The menus' pictures (menu_art.cpp), after the map's.
const std::vector<Picture>& menuPictures();
// The logos' pictures from a table (logo_art.cpp), after the menus'.
const std::vector<Picture>& logoPictures();

// A picture listed by no package: the logo state finds it as a loose file
// "logo_ch/<file>" under the media root.
struct LoosePicture
{
    const char* file;
    int width;
    int height;
    void (*draw)(Canvas&);
};
const std::vector<LoosePicture>& looseLogos();
// The tutorial window's pictures and the blackout's masks (tutorial_art.cpp),
// after the map's.
const std::vector<Picture>& tutorialPictures();
// The main menu's pictures (main_menu_art.cpp), after the tutorial's.
const std::vector<Picture>& mainMenuPictures();
// The social layer's stock portrait (social_art.cpp), after the main menu's.
const std::vector<Picture>& socialPictures();
// The friends' requests' pictures (request_art.cpp), after the social layer's.
const std::vector<Picture>& requestPictures();

// One sprite of a sheet: `frames` cells side by side, drawn one by one
// (`draw` gets a canvas of one cell and the frame index). A sprite of more
// than one frame gets a looping animation over its cells, each shown for
// `frameTime` seconds.
struct SheetSprite
{
    std::string name;
    int frames;
    float frameTime;
    std::function<void(Canvas&, int frame)> draw;
    // The animation starts over at its end (else it stops there).
    bool loop = true;
    // Not empty: the sprite shows the cells of that earlier sprite and has
    // none of its own (`frames` and `draw` are not used).
    std::string cellOf = {};
    // Not 0: the drawn size in pixels (square), else the cell's.
    int size = 0;
};

// Many sprites in one picture of square cells: the table `table` (resource
// id "<table>_sprites") over the image "<image>_image" saved as
// "<image>.png", `columns` cells wide.
struct Sheet
{
    const char* table;
    const char* image;
    int cell;
    int columns;
    std::vector<SheetSprite> sprites;
    // Stored in the fully transparent pixels.
    unsigned char transparent[3] = {0, 0, 0};
};

// The field's looks of what the goals count, each in a 48-pixel cell; the
// icon of each goal kind (the goals panel's and the level's start dialog's)
// is the same picture as the field's look of it.
// The diamond of a falling goal chip.
void drawFallingDiamond(Canvas& c);
// A wall (the chip "Wall"; "s_wall").
void drawWall(Canvas& c);
// A strong wall ("s_strong_wall") and the crack the field draws over it in
// every look ("s_wall_crack"); the strong walls' icon is the two together.
void drawStrongWall(Canvas& c);
void drawWallCrack(Canvas& c);
void drawCrackedStrongWall(Canvas& c);
// A rising chip: a chip with an arrow up on it ("s_chip_up").
void drawRisingChip(Canvas& c);
// A cell with its last tile layer ("s_tile_1" of the field's cells): a
// tile's look until it breaks, and the tiles' icon.
void drawTile(Canvas& c);

// The chip art (table "chips": every colour's idle, select, in-group and
// hotspot looks, the detonate look, the marks of the bonus kinds and the
// looks of the other kinds), the field's cells, tiles, glint and column
// shadows (table "game_field") and the normal maps of the field's
// distortions (table "normalmaps").
const std::vector<Sheet>& sheets();
// The drawn sheet.
Canvas drawSheet(const Sheet& sheet);

// The Lua sprite table and its XML twin of one table of the picture list.
std::string spriteTableLua(const std::string& table);
std::string spriteTableXml(const std::string& table);
// "cells_lua": the field's cell sprites of "game_field_sprites".
std::string cellsFile();
// The package file that lists every picture and table (folder "/art/").
std::string packageFile();

// Writes the pictures, tables and twins into <media>/art/, the loose logos
// into <media>/logo_ch/ and the package file into <media>/packages/art.lua;
// false with a reason on failure.
bool writeArt(const std::filesystem::path& media, std::string& error);

} // namespace ZKArt
