// A friend's row on the OpenGL layer: the friend's picture fills the row's
// "#photo" place, and the heart gives way to the check once the request was
// sent.
#include "animationeditor/scenenode.h"
#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_integration.h"
#include "facebook/ui/user_item.h"
#include "game/dialogs/dialog_pixel_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using ZKTest::SceneObject;

// Sends nothing on and answers with a running count, so the first request gets handle 1, the one
// the test's answer names.
class SilentSocial : public FacebookIntegration
{
public:
    int32_t sendRequest(const char*, const char*, const char*, const char*) override { return ++requests; }
    int32_t requests = 0;
};

// A text of the test font at (0, 0), left and top aligned, not a text key.
SceneObject textSlot(const std::string& name)
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "pixel_fnt";
    o.parameters = ZKTest::visibleParameters(0, 0);
    for (const auto& [key, value] : ZKTest::XmlAttributes{{"Text", ""},
                                                          {"WordWrap", "0"},
                                                          {"Clipping", "0"},
                                                          {"LocaleEnable", "0"},
                                                          {"PixelPrec", "1"},
                                                          {"XCoeff", "0"},
                                                          {"YCoeff", "0"},
                                                          {"HAlign", "0"},
                                                          {"VAlign", "0"},
                                                          {"TextAreaX", "1"},
                                                          {"TextAreaY", "1"}})
        o.parameters = ZKTest::withAttribute(o.parameters, key, value);
    // The key frame repeats the finished parameters, so it is set after the loop: a key frame puts
    // the node back to what it says.
    o.frames = {{0, o.parameters}};
    return o;
}

// Builds both rows from flat colours, so one pixel tells which node was drawn: white for the
// friend's picture, blue for the place's own sprite, red for the heart, green for the check.
class UserItemPixelTest : public ZKTest::DialogPixelTest
{
protected:
    void SetUp() override
    {
        DialogPixelTest::SetUp();
        // Larger than the place, which is drawn at 32 x 32: a picture not scaled down would cover
        // the probes to the right and below.
        solid("face1_image", 64, 64, {255, 255, 255});
        // A font without glyphs: the slots' texts draw nothing.
        solid("pixel_font", 4, 4, {0, 0, 0});
        f.addFile("pixel_fnt", "pixel_font.lua", "Image = \"pixel_font\"\nCharList = { {32, 0, 0, 4, 4} }\n");
        solid("photo_place", 16, 16, {0, 0, 255});
        solid("heart_red", 12, 12, {255, 0, 0});
        solid("check_green", 12, 12, {0, 255, 0});
        f.addFile("test_sprites", "test.lua",
                  "s_photo = { Image0 = \"photo_place\" }\ns_heart = { Image0 = \"heart_red\" }\n"
                  "s_check = { Image0 = \"check_green\" }\n");
        // The picture's place: 16 x 16 at (4, 4), drawn twice as large; the
        // heart and the check at (50, 10) under the row's button.
        SceneObject photo = spriteAt("#photo", "test_sprites", "s_photo", 4, 4);
        photo.parameters = ZKTest::withAttribute(ZKTest::withAttribute(photo.parameters, "scaleX", "2"), "scaleY", "2");
        // The key frame must carry the scale too, or it would put the photo back to its single
        // size.
        photo.frames = {{0, photo.parameters}};
        SceneObject button = objectAt("Node", "#btn:send", 50, 10);
        // Both start at the button's corner and cover the same pixels, 50 to 61 across and 10 to
        // 21 down, so one probe at (55, 15) tells which is visible.
        button.children = {spriteAt("#heart", "test_sprites", "s_heart", 0, 0),
                           spriteAt("#check", "test_sprites", "s_check", 0, 0)};
        button.markers = ZKTest::markerElement("regular>select") + ZKTest::markerElement("select>pressed");
        f.addFile("user_item_left_xml", "scenes/left.xml",
                  ZKTest::writeScene({photo, button, textSlot("#text:name"), textSlot("#text:score")},
                                     ZKTest::markerElement("#size:64/40")));
        f.addFile("user_item_bottom_xml", "scenes/bottom.xml",
                  ZKTest::writeScene({textSlot("#text:name"), textSlot("#text:score")}));
        social = std::make_unique<SilentSocial>();
        social->openSession();
    }
    void TearDown() override
    {
        // The controller goes before its rows, and the photo streamer before the social layer
        // whose user records its worker reads. The dispatcher goes after the controller, which
        // still listens if a test stops before the answer.
        controller.reset();
        left.reset();
        bottom.reset();
        FacebookDataStreamer::destroyInstance();
        social.reset();
        FacebookMessageDispatcher::destroyInstance();
        DialogPixelTest::TearDown();
    }

    void solid(const std::string& name, int w, int h, ZKTest::Rgb rgb)
    {
        image(name, w, h, [rgb](int, int) {
            return std::array<unsigned char, 4>{static_cast<unsigned char>(rgb.r), static_cast<unsigned char>(rgb.g),
                                                static_cast<unsigned char>(rgb.b), 255};
        });
    }
    void drawRow()
    {
        // A step of no time, so drawing the row again does not move its animations on.
        left->getNode()->update(0.0f);
        frame([&] { left->getNode()->renderTree(); });
    }

    std::unique_ptr<SilentSocial> social;
    std::unique_ptr<UserItemController> controller;
    // Owned here: no list holds them.
    std::unique_ptr<UserItem> left;
    std::unique_ptr<UserItem> bottom;
};

// Draws the row untouched, after a click and after the answer. The place starts at (4, 4) and is
// 16 x 2 = 32 pixels wide and high, so the picture covers 4 to 35: 34 is inside, 3 and 38 are
// outside.
TEST_F(UserItemPixelTest, ThePictureFillsItsPlaceAndTheCheckFollowsASentLife)
{
    // Friend 1 with a score of 10, marked as leader and not in cool-down, so the row starts with
    // the heart.
    controller = std::make_unique<UserItemController>(social->findUser(1), 10, true, false);
    left.reset(controller->getLeftItem());
    bottom.reset(controller->getBottomItem());
    drawRow();
    struct Probe
    {
        int x, y;
        ZKTest::Rgb want;
        const char* what;
    } picture[] = {
        {5, 5, {255, 255, 255}, "the picture's top left"},
        {34, 34, {255, 255, 255}, "its bottom right, at the place's drawn size"},
        {38, 20, {0, 0, 0}, "right of the place"},
        {20, 38, {0, 0, 0}, "below the place"},
        {3, 3, {0, 0, 0}, "before the place"},
    };
    for (const Probe& p : picture)
        expectNear(ws(p.x, p.y), p.want, 8, p.what);
    expectNear(ws(55, 15), {255, 0, 0}, 8, "the heart");

    // A whole click: the pointer comes over the button, presses and lets go. (56, 16) is inside
    // the 12 x 12 heart at (50, 10).
    left->processPointer({56.0f, 16.0f}, false);
    left->processPointer({56.0f, 16.0f}, true);
    left->processPointer({56.0f, 16.0f}, false);
    ASSERT_EQ(social->requests, 1);
    drawRow();
    expectNear(ws(55, 15), {255, 0, 0}, 8, "the heart until the answer");

    // Type 19 is the answer that turns the heart into the check, and handle 1 is what SilentSocial
    // returned for the click's request.
    FacebookMessage answer(19);
    answer.requestHandle = 1;
    FacebookMessageDispatcher::getInstance()->dispatch(answer);
    drawRow();
    expectNear(ws(55, 15), {0, 255, 0}, 8, "the check");
}

} // namespace
