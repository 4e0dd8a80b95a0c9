// The pictures of the episode map: its ground and path, the level buttons
// with their stars, the blocker before a closed part, the player's avatar
// frame, the friends' portrait frames and their roller, the arrows between
// episodes, the top panel with its icons and buttons, and the star and silver
// that fly to the panel after a won level.
#include "art_maker.h"

#include <cmath>
#include <vector>

namespace ZKArt {

namespace {

void star(Canvas& c, Point centre, float r, const Rgba& fill, const Rgba& rim)
{
    c.fillPolygon(starPoints(centre, r, r * 0.45f), solid(fill), r * 0.15f, rim);
}

void coin(Canvas& c, Point centre, float r)
{
    c.fillCircle(centre, r, solid(rgba(120, 130, 150)));
    c.fillCircle(centre, r * 0.8f,
                 radialGradient({centre.x - r * 0.3f, centre.y - r * 0.3f}, r, rgba(250, 250, 255), rgba(140, 150, 170)));
}

void rounded(Canvas& c, float w, float h, float radius, const Canvas::Shader& shader, float inset = 0.0f)
{
    const float l = inset, t = inset, r = w - inset, b = h - inset;
    c.fillRect(l + radius, t, r - radius, b, shader);
    c.fillRect(l, t + radius, r, b - radius, shader);
    c.fillCircle({l + radius, t + radius}, radius, shader);
    c.fillCircle({r - radius, t + radius}, radius, shader);
    c.fillCircle({l + radius, b - radius}, radius, shader);
    c.fillCircle({r - radius, b - radius}, radius, shader);
}

// A meadow tile with a few lighter tufts; the map scene stretches it.
void drawGround(Canvas& c)
{
    c.fillRect(0, 0, 128, 128, verticalGradient(0.0f, rgba(120, 180, 90), 128.0f, rgba(70, 140, 70)));
    const Point tufts[] = {{20, 30}, {90, 18}, {60, 70}, {110, 100}, {30, 110}};
    for (const Point& p : tufts)
        c.fillCircle(p, 6.0f, solid(rgba(150, 205, 110, 160)));
}

// A stepping stone of the path between buttons.
void drawPathStone(Canvas& c) { c.fillCircle({8, 8}, 7.5f, solid(rgba(235, 220, 180, 230))); }

// A level button: a round stone with a bright face.
void drawLevelButton(Canvas& c)
{
    c.fillCircle({36, 38}, 35.0f, solid(rgba(60, 50, 90, 160)));
    c.fillCircle({36, 35}, 33.0f, solid(rgba(250, 240, 210)));
    c.fillCircle({36, 35}, 29.0f, radialGradient({30, 26}, 36.0f, rgba(120, 190, 255), rgba(30, 80, 170)));
}

// The same button greyed: a level that cannot be played yet.
void drawLevelButtonLocked(Canvas& c)
{
    c.fillCircle({36, 38}, 35.0f, solid(rgba(40, 40, 40, 140)));
    c.fillCircle({36, 35}, 33.0f, solid(rgba(200, 200, 200)));
    c.fillCircle({36, 35}, 29.0f, radialGradient({30, 26}, 36.0f, rgba(170, 170, 170), rgba(90, 90, 90)));
}

// The ring round the hovered or current button.
void drawLevelGlow(Canvas& c)
{
    c.fillRing({44, 44}, 34.0f, 43.0f, radialGradient({44, 44}, 43.0f, rgba(255, 250, 180, 230), rgba(255, 200, 60, 0)));
}

void drawLevelStar(Canvas& c) { star(c, {12, 12}, 11.5f, rgba(255, 214, 60), rgba(170, 100, 10)); }
void drawLevelStarEmpty(Canvas& c) { star(c, {12, 12}, 11.5f, rgba(90, 80, 110, 200), rgba(40, 30, 60)); }

// The gate before a closed part, with a plate for the stars it needs.
void drawBlocker(Canvas& c)
{
    c.fillRect(8, 20, 24, 118, verticalGradient(20.0f, rgba(150, 110, 70), 118.0f, rgba(90, 60, 30)));
    c.fillRect(136, 20, 152, 118, verticalGradient(20.0f, rgba(150, 110, 70), 118.0f, rgba(90, 60, 30)));
    for (int i = 0; i < 4; ++i) {
        const float y = 34.0f + static_cast<float>(i) * 22.0f;
        c.fillRect(20, y, 140, y + 12, solid(rgba(170, 130, 80)));
    }
    c.fillCircle({80, 64}, 26.0f, solid(rgba(250, 240, 210)));
    c.fillCircle({80, 64}, 23.0f, solid(rgba(80, 50, 100)));
    star(c, {80, 46}, 10.0f, rgba(255, 214, 60), rgba(170, 100, 10));
}

// The frame of the player's photo, with a pointer down to where it stands.
void drawAvatarFrame(Canvas& c)
{
    c.fillPolygon({{30, 60}, {50, 60}, {40, 78}}, solid(rgba(250, 250, 250)));
    c.fillCircle({40, 36}, 35.0f, solid(rgba(250, 250, 250)));
    c.fillCircle({40, 36}, 30.0f, radialGradient({34, 28}, 34.0f, rgba(255, 200, 130), rgba(200, 110, 60)));
}

// The silhouette shown while the player has no photo.
void drawAvatarFace(Canvas& c)
{
    c.fillCircle({30, 22}, 12.0f, solid(rgba(255, 245, 230)));
    c.fillCircle({30, 58}, 24.0f, solid(rgba(255, 245, 230)));
}

// A friend's portrait frame, and the roller the portraits sit on.
void drawPortraitFrame(Canvas& c)
{
    c.fillRect(0, 0, 32, 32, solid(rgba(250, 250, 250)));
    c.fillRect(3, 3, 29, 29, verticalGradient(3.0f, rgba(170, 200, 240), 29.0f, rgba(90, 120, 180)));
}
void drawRoller(Canvas& c)
{
    rounded(c, 112, 40, 12.0f, solid(rgba(60, 40, 90, 220)));
    rounded(c, 112, 40, 10.0f, solid(rgba(110, 80, 150, 220)), 2.0f);
}

// The arrow to the next episode (the previous one is the same, turned).
void drawEpisodeArrow(Canvas& c)
{
    c.fillCircle({32, 32}, 31.0f, solid(rgba(250, 240, 210)));
    c.fillCircle({32, 32}, 27.0f, radialGradient({26, 24}, 32.0f, rgba(140, 230, 110), rgba(30, 130, 40)));
    c.fillPolygon({{22, 16}, {46, 32}, {22, 48}}, solid(rgba(255, 255, 255)));
}

// The top panel's bar and its boxes for the counters.
void drawTopPanel(Canvas& c)
{
    rounded(c, 256, 56, 14.0f, solid(rgba(200, 190, 240, 230)));
    rounded(c, 256, 56, 12.0f, verticalGradient(0.0f, rgba(60, 50, 120, 240), 56.0f, rgba(30, 24, 70, 240)), 2.0f);
}
void drawCounterBox(Canvas& c)
{
    rounded(c, 120, 36, 10.0f, solid(rgba(10, 10, 30, 200)));
}
void drawHeart(Canvas& c)
{
    c.fillCircle({10, 11}, 8.0f, solid(rgba(230, 40, 70)));
    c.fillCircle({22, 11}, 8.0f, solid(rgba(230, 40, 70)));
    c.fillPolygon({{3, 14}, {29, 14}, {16, 29}}, solid(rgba(230, 40, 70)));
}
void drawStarIcon(Canvas& c) { star(c, {16, 17}, 15.0f, rgba(255, 214, 60), rgba(170, 100, 10)); }
void drawSilverIcon(Canvas& c) { coin(c, {16, 16}, 15.0f); }
void drawGoldIcon(Canvas& c)
{
    c.fillCircle({16, 16}, 15.0f, solid(rgba(190, 130, 20)));
    c.fillCircle({16, 16}, 12.0f, radialGradient({11, 11}, 15.0f, rgba(255, 240, 150), rgba(190, 130, 20)));
}
// A small green button with a plus (buy more) and the round menu button.
void drawPlusButton(Canvas& c)
{
    c.fillCircle({16, 16}, 15.5f, solid(rgba(255, 255, 255)));
    c.fillCircle({16, 16}, 13.0f, radialGradient({12, 11}, 16.0f, rgba(140, 230, 110), rgba(30, 130, 40)));
    c.fillRect(9, 14.5f, 23, 17.5f, solid(rgba(255, 255, 255)));
    c.fillRect(14.5f, 9, 17.5f, 23, solid(rgba(255, 255, 255)));
}
void drawMenuButton(Canvas& c)
{
    c.fillCircle({24, 24}, 23.5f, solid(rgba(250, 240, 210)));
    c.fillCircle({24, 24}, 20.0f, radialGradient({18, 16}, 24.0f, rgba(120, 190, 255), rgba(30, 80, 170)));
    for (int i = 0; i < 3; ++i) {
        const float y = 15.0f + static_cast<float>(i) * 8.0f;
        c.fillRect(14, y, 34, y + 3.5f, solid(rgba(255, 255, 255)));
    }
}
// The mail scroll that rolls open when friends have sent requests.
void drawMailScroll(Canvas& c)
{
    c.fillRect(6, 8, 42, 40, solid(rgba(245, 230, 190)));
    c.fillCircle({6, 24}, 6.0f, solid(rgba(200, 160, 100)));
    c.fillCircle({42, 24}, 6.0f, solid(rgba(200, 160, 100)));
    c.fillPolygon({{10, 12}, {38, 12}, {24, 26}}, solid(rgba(170, 60, 50)), 1.0f, rgba(120, 30, 20));
}

// The flying star and silver of an award.
void drawAwardStar(Canvas& c) { star(c, {24, 25}, 22.0f, rgba(255, 222, 80), rgba(190, 110, 10)); }
void drawAwardSilver(Canvas& c)
{
    coin(c, {18, 28}, 14.0f);
    coin(c, {30, 20}, 14.0f);
}

} // namespace

const std::vector<Picture>& mapPictures()
{
    static const std::vector<Picture> list = {
        {"map", "s_map_ground", "map_ground", 128, 128, drawGround},
        {"map", "s_map_path_stone", "map_path_stone", 16, 16, drawPathStone},
        {"map", "s_map_level_button", "map_level_button", 72, 72, drawLevelButton},
        {"map", "s_map_level_button_locked", "map_level_button_locked", 72, 72, drawLevelButtonLocked},
        {"map", "s_map_level_glow", "map_level_glow", 88, 88, drawLevelGlow},
        {"map", "s_map_level_star", "map_level_star", 24, 24, drawLevelStar},
        {"map", "s_map_level_star_empty", "map_level_star_empty", 24, 24, drawLevelStarEmpty},
        {"map", "s_map_blocker", "map_blocker", 160, 120, drawBlocker},
        {"map", "s_map_avatar_frame", "map_avatar_frame", 80, 80, drawAvatarFrame},
        {"map", "s_map_avatar_face", "map_avatar_face", 60, 84, drawAvatarFace},
        {"map", "s_map_portrait_frame", "map_portrait_frame", 32, 32, drawPortraitFrame},
        {"map", "s_map_roller", "map_roller", 112, 40, drawRoller},
        {"map", "s_map_episode_arrow", "map_episode_arrow", 64, 64, drawEpisodeArrow},
        {"map", "s_map_top_panel", "map_top_panel", 256, 56, drawTopPanel},
        {"map", "s_map_counter_box", "map_counter_box", 120, 36, drawCounterBox},
        {"map", "s_map_heart", "map_heart", 32, 32, drawHeart},
        {"map", "s_map_star_icon", "map_star_icon", 32, 32, drawStarIcon},
        {"map", "s_map_silver_icon", "map_silver_icon", 32, 32, drawSilverIcon},
        {"map", "s_map_gold_icon", "map_gold_icon", 32, 32, drawGoldIcon},
        {"map", "s_map_plus_button", "map_plus_button", 32, 32, drawPlusButton},
        {"map", "s_map_menu_button", "map_menu_button", 48, 48, drawMenuButton},
        {"map", "s_map_mail_scroll", "map_mail_scroll", 48, 48, drawMailScroll},
        {"map", "s_map_award_star", "map_award_star", 48, 48, drawAwardStar},
        {"map", "s_map_award_silver", "map_award_silver", 48, 48, drawAwardSilver},
    };
    return list;
}

} // namespace ZKArt
