#include "logo_game_state.h"

#include "engine_allocators.h"
#include "file_system.h"
#include "game_state_fixture.h"
#include "input_manager_sdl.h"
#include "render_system.h"
#include "sprite.h"
#include "support/command_output.h"
#include "support/fatal_answer.h"
#include "support/image_writers.h"
#include "support/media_root.h"
#include "support/sdl_events.h"
#include "timer_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ZKTest::RecordingState;

// The frame clock: 1024 ticks a second, moved by the test.
int64_t sLogoTicks = 0;
int64_t clockTicks()
{
    return sLogoTicks;
}
// One sixteenth of a second, which floats hold exactly.
constexpr int64_t kSixteenth = 64;

// An RGBA picture of w x h in one colour.
std::string solidPng(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    ZKTest::PngSpec png;
    png.width = w;
    png.height = h;
    png.colorType = 6;
    for (int i = 0; i < w * h; ++i)
        png.rows.insert(png.rows.end(), {r, g, b, 255});
    return ZKTest::writePng(png);
}

// A logo list of the given children.
std::string logoXml(const std::string& children)
{
    return "<?xml version=\"1.0\"?>\n<root>\n" + children + "</root>\n";
}

// The game-state manager with its own states over a temporary media root,
// the engine's allocators, a file system over the root, the input devices
// and a frame clock the test steps.
class LogoStateTest : public ZKTest::GameStateTest
{
protected:
    void SetUp() override
    {
        GameStateTest::SetUp();
        sLogoTicks = 1;
        ZK::setClockSource(clockTicks, 1024);
        timer = std::make_unique<ZK::TimerManager>();
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        files = std::make_unique<ZK::FileSystem>();
        input = std::make_unique<ZK::InputManager>(nullptr);
        input->initialize();
    }
    void TearDown() override
    {
        GameStateTest::TearDown();
        input.reset();
        files.reset();
        allocators.reset();
        timer.reset();
        ZK::setClockSource(nullptr, 0);
    }

    // Writes the logo list and lists it as "logo_xml".
    void writeLogos(const std::string& children)
    {
        root.write("logo.xml", logoXml(children));
        files->setFileLocation("logo_xml", "/logo.xml", "default");
    }

    // A manager with its own states (the logo state loads the list as it is
    // made) and a recording main menu.
    LogoGameState& start()
    {
        makeManager(true);
        // A recording state takes the place of the manager's own menu.
        delete manager->getMainMenu();
        menu = addState("MainMenu");
        auto* logo = dynamic_cast<LogoGameState*>(manager->findState("LogoGameState"));
        EXPECT_NE(logo, nullptr);
        EXPECT_EQ(manager->getCurrentState(), logo);
        return *logo;
    }

    // A frame of `ticks` clock ticks: the input's sample, the manager's
    // update with the frame clock's step, its drawing, shown to the player.
    void frame(int64_t ticks = kSixteenth)
    {
        sLogoTicks += ticks;
        timer->update();
        input->update();
        manager->update(timer->getFrameTime());
        manager->render();
        input->onFrameShown();
    }
    // The button goes down before the next frame and up before the one after.
    void press(Uint8 button) { input->handleEvent(ZKTest::mouseButton(true, button)); }
    void release(Uint8 button) { input->handleEvent(ZKTest::mouseButton(false, button)); }

    float fade() const { return renderer->getFade(); }

    ZKTest::TempMediaRoot root;
    std::unique_ptr<ZK::TimerManager> timer;
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::FileSystem> files;
    std::unique_ptr<ZK::InputManager> input;
    RecordingState* menu = nullptr;
};

// Each logo fades in over its first second and out over its last: a logo of
// 3 s is half bright at 0.5 s and 2.5 s and fully bright from 1 s to 2 s; a
// logo of 1.5 s peaks at 0.5625 at 0.75 s.
TEST_F(LogoStateTest, FadeRisesAndFallsOverTheFirstAndLastSecond)
{
    root.write("pic.png", solidPng(16, 9, 200, 200, 200));
    files->setFileLocation("pic_image", "/pic.png", "default");
    writeLogos("<logo file=\"pic_image\" duration=\"3\"/>\n<logo file=\"pic_image\" duration=\"1.5\"/>\n");
    LogoGameState& logo = start();
    ASSERT_EQ(logo.getItems().size(), 2u);

    struct Sample
    {
        int sixteenths; // since the logo began
        float fade;
    };
    const Sample three[] = {{8, 0.5f}, {16, 1.0f}, {24, 1.0f}, {32, 1.0f}, {40, 0.5f}};
    int at = 0;
    for (const Sample& s : three) {
        for (; at < s.sixteenths; ++at)
            frame();
        EXPECT_FLOAT_EQ(fade(), s.fade) << "at " << s.sixteenths / 16.0f << " s of the 3 s logo";
    }
    for (; at <= 48; ++at)
        frame();
    ASSERT_EQ(logo.getCurrent(), 1u) << "the 3 s logo gave way after its time";

    // The second logo begins at 0 s in the frame the first one ends, and
    // sixteenth n of it is drawn after n more frames.
    EXPECT_EQ(logo.getItems()[1].elapsed, 0.0f);
    float brightest = 0.0f;
    int brightestAt = 0;
    for (int n = 0; logo.getCurrent() == 1; ++n) {
        if (fade() > brightest) {
            brightest = fade();
            brightestAt = n;
        }
        frame();
    }
    EXPECT_FLOAT_EQ(brightest, 0.5625f);
    EXPECT_EQ(brightestAt, 12) << "at 0.75 s";
}

// A logo whose "esc" is 0 holds until its time is up whatever is clicked;
// the others go at once at a press of the left or the right button. After
// the last logo "MainMenu" follows in the next frame.
TEST_F(LogoStateTest, PressesOfEitherButtonSkipSkippableLogos)
{
    root.write("pic.png", solidPng(16, 9, 200, 200, 200));
    files->setFileLocation("pic_image", "/pic.png", "default");
    writeLogos("<logo file=\"pic_image\" duration=\"3\" esc=\"0\"/>\n"
               "<logo file=\"pic_image\" duration=\"3\" esc=\"1\"/>\n"
               "<logo file=\"pic_image\" duration=\"3\" esc=\"1\"/>\n");
    LogoGameState& logo = start();
    ASSERT_EQ(logo.getItems().size(), 3u);

    frame();
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        press(button);
        frame();
        release(button);
        frame();
        EXPECT_EQ(logo.getCurrent(), 0u) << "esc 0 takes no click";
    }
    while (logo.getCurrent() == 0)
        frame();

    const float elapsed = logo.getItems()[1].elapsed;
    press(SDL_BUTTON_LEFT);
    frame();
    EXPECT_EQ(logo.getCurrent(), 2u) << "the left button skips at once";
    EXPECT_FLOAT_EQ(logo.getItems()[1].elapsed, elapsed) << "the skipped logo took no more time";
    frame();
    EXPECT_EQ(logo.getCurrent(), 2u) << "a held button is no new press";
    release(SDL_BUTTON_LEFT);
    frame();
    press(SDL_BUTTON_RIGHT);
    frame();
    EXPECT_EQ(logo.getCurrent(), 3u) << "the right button skips too";
    EXPECT_EQ(manager->getCurrentState(), &logo);
    frame();
    EXPECT_EQ(manager->getCurrentState(), menu);
}

// Without a logo list, or with one that lists no logo, the first update
// requests "MainMenu" and the next frame switches to it (and updates it
// before drawing it).
TEST_F(LogoStateTest, NoLogosGoToTheMainMenuTheFrameAfterTheFirstUpdate)
{
    const char* lists[] = {nullptr, "", "  <!-- nothing yet -->\n  \n"};
    for (const char* list : lists) {
        SCOPED_TRACE(list == nullptr ? "no file" : list);
        if (list != nullptr)
            writeLogos(list);
        log.clear();
        LogoGameState& logo = start();
        EXPECT_TRUE(logo.isLoaded());
        EXPECT_TRUE(logo.getItems().empty());
        frame();
        EXPECT_EQ(manager->getCurrentState(), &logo) << "requested inside the update";
        frame();
        EXPECT_EQ(manager->getCurrentState(), menu);
        EXPECT_EQ(log, (std::vector<std::string>{"MainMenu:load", "MainMenu:update", "MainMenu:render"}))
            << "loaded at once, the menu is updated before the switch frame draws it";
        EXPECT_EQ(fade(), 1.0f);
    }
}

// A logo is as wide as the design area's longer side, centred on it: 1726
// units in landscape (1726 x 970) and in portrait (970 x 1726), whichever
// way its picture came (an image, a sprite table, a loose PNG), and as
// tall as its shape makes it.
TEST_F(LogoStateTest, ALogoIsAsWideAsTheLongerSideAndCentred)
{
    root.write("pic.png", solidPng(64, 36, 200, 200, 200));
    root.write("logo_ch/loose.png", solidPng(64, 36, 200, 200, 200));
    root.write("pics.lua", "s_pic = { Image0 = \"pic_image\", SrcRect0 = { 0, 0, 64, 36 } }\n");
    files->setFileLocation("pic_image", "/pic.png", "default");
    files->setFileLocation("pic_sprites", "/pics.lua", "default");
    struct Case
    {
        int w, h;
    } cases[] = {{1726, 970}, {970, 1726}};
    const char* logos[] = {"<logo file=\"pic_image\" duration=\"3\"/>\n",
                           "<logo file=\"s_pic\" table=\"pic_sprites\" duration=\"3\"/>\n",
                           "<logo file=\"loose.png\" duration=\"3\"/>\n"};
    for (const Case& c : cases) {
        for (const char* list : logos) {
            SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ": " + list);
            setScreen(c.w, c.h, c.w, c.h, 0);
            writeLogos(list);
            LogoGameState& logo = start();
            frame();
            const ZK::Sprite* sprite = logo.getItems().at(0).sprite;
            ASSERT_NE(sprite, nullptr);
            const ZK::Vector2 topLeft = sprite->getWorldVertex(0);
            const ZK::Vector2 bottomRight = sprite->getWorldVertex(3);
            EXPECT_NEAR(bottomRight.x - topLeft.x, 1726.0f, 0.01f);
            EXPECT_NEAR(bottomRight.y - topLeft.y, 1726.0f * 36.0f / 64.0f, 0.01f);
            EXPECT_NEAR((topLeft.x + bottomRight.x) / 2.0f, c.w / 2.0f, 0.01f);
            EXPECT_NEAR((topLeft.y + bottomRight.y) / 2.0f, c.h / 2.0f, 0.01f);
        }
    }
}

// Leaving the state lifts the fade and gives the sprites back; so does the
// state's end with the manager.
TEST_F(LogoStateTest, LeavingLiftsTheFadeAndUnloads)
{
    root.write("pic.png", solidPng(16, 9, 200, 200, 200));
    files->setFileLocation("pic_image", "/pic.png", "default");
    const size_t spritesBefore = sprites->getCount();
    writeLogos("<logo file=\"pic_image\" duration=\"3\" esc=\"0\"/>\n");
    LogoGameState& logo = start();
    EXPECT_EQ(sprites->getCount(), spritesBefore + 1);
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_FLOAT_EQ(fade(), 0.5f);

    manager->setState("MainMenu");
    EXPECT_EQ(fade(), 1.0f);
    EXPECT_FALSE(logo.isLoaded());
    EXPECT_EQ(sprites->getCount(), spritesBefore);

    // Back again: it loads anew and starts from its first logo.
    manager->setState("LogoGameState");
    EXPECT_TRUE(logo.isLoaded());
    EXPECT_EQ(logo.getCurrent(), 0u);
    EXPECT_EQ(sprites->getCount(), spritesBefore + 1);
    manager.reset();
    EXPECT_EQ(sprites->getCount(), spritesBefore) << "the destructor unloads";
}

// The four places a logo's picture comes from: a sprite table, an image of
// "default", an image of the language's package, a loose PNG under logo_ch/
// (made here by ImageMagick, 300 x 200, widened to 512 x 256). A loose file
// that is no PNG, or a name that would leave logo_ch/, is skipped at once; a
// loose name listed a second time is taken as the same loose file.
TEST_F(LogoStateTest, PicturesComeFromTablesPackagesOrLoosePngs)
{
    std::string out;
    ASSERT_EQ(ZKTest::runCommand("convert -version", &out), 0) << "ImageMagick's convert is needed";
    ASSERT_EQ(root.run("mkdir -p logo_ch && convert -size 300x200 xc:'#3366cc' PNG32:logo_ch/made.png"), 0);
    root.write("logo_ch/notes.png", "not a picture, only named like one\n");
    root.write("secret.png", solidPng(8, 8, 1, 2, 3));
    root.write("sheet.png", solidPng(64, 32, 10, 20, 30));
    root.write("sheet.lua", "s_mark = { Image0 = \"sheet_image\", SrcRect0 = { 0, 0, 40, 20 } }\n");
    root.write("lang.png", solidPng(24, 12, 30, 20, 10));
    files->setFileLocation("sheet_image", "/sheet.png", "default");
    files->setFileLocation("test_sprites", "/sheet.lua", "default");
    files->setFileLocation("lang_image", "/lang.png", "en");
    writeLogos("<logo file=\"s_mark\" table=\"test_sprites\" duration=\"2\" esc=\"1\"/>\n"
               "<logo file=\"sheet_image\" duration=\"2\"/>\n"
               "<logo file=\"lang_image\" duration=\"2\"/>\n"
               "<logo file=\"made.png\" duration=\"2\" esc=\"0\"/>\n"
               "<logo file=\"notes.png\" duration=\"2\" esc=\"0\"/>\n"
               "<logo file=\"../secret.png\" duration=\"2\" esc=\"0\"/>\n"
               "<logo file=\"gone.png\" duration=\"2\" esc=\"0\"/>\n"
               "<logo file=\"notes.png\" duration=\"2\" esc=\"0\"/>\n"
               "<logo file=\"made.png\" duration=\"2\" esc=\"0\"/>\n");
    LogoGameState& logo = start();
    const std::vector<LogoItem>& items = logo.getItems();
    ASSERT_EQ(items.size(), 9u);

    struct Case
    {
        const char* what;
        bool sprite;
        float w, h; // the sprite's size
        int textureW, textureH;
        float duration;
        unsigned skippable;
    } cases[] = {
        {"table", true, 40, 20, 64, 32, 2.0f, 1},
        {"default image", true, 64, 32, 64, 32, 2.0f, 0},
        {"language image", true, 24, 12, 24, 12, 2.0f, 0},
        {"loose PNG", true, 300, 200, 512, 256, 2.0f, 0},
        {"loose text named .png", false, 0, 0, 0, 0, 0.0f, 1},
        {"a name leaving logo_ch", false, 0, 0, 0, 0, 0.0f, 1},
        {"nowhere", false, 0, 0, 0, 0, 0.0f, 1},
        {"the loose text again", false, 0, 0, 0, 0, 0.0f, 1},
        {"the loose PNG again", true, 300, 200, 512, 256, 2.0f, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(items[i].duration, c.duration);
        EXPECT_EQ(items[i].skippable, c.skippable);
        ASSERT_EQ(items[i].sprite != nullptr, c.sprite);
        if (!c.sprite)
            continue;
        EXPECT_EQ(items[i].sprite->getSize().x, c.w);
        EXPECT_EQ(items[i].sprite->getSize().y, c.h);
        const ZK::Texture* texture = items[i].sprite->getTexture(0);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getWidth(), c.textureW);
        EXPECT_EQ(texture->getHeight(), c.textureH);
    }
    for (size_t i : {3u, 8u})
        EXPECT_EQ(items[i].sprite->getSrcRect(0), ZK::Rect(0.0f, 0.0f, 300.0f, 200.0f)) << i;
}

std::string hexBytes(const std::string& text)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The list's attributes read as Python's XML reader reads the same file:
// entities and character references, which children count, missing
// attributes at their defaults.
TEST(LogoListTest, AttributesReadAsPythonReadsThem)
{
    ZKTest::TempDir dir;
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<!DOCTYPE root>\n"
                             "<root>\n"
                             "  <logo file=\"a&amp;b &lt;c&gt;.png\" table=\"\" duration=\"2.5\" esc=\"1\"/>\n"
                             "  <!-- a comment is no logo -->\n"
                             "  some text between\n"
                             "  <logo file=\"x\" duration=\" 1e1 \" esc=\"7\"></logo>\n"
                             "  <logo/>\n"
                             "  <other file=\"tab&#9;ref and\tliteral\" duration=\"0.25\" esc=\"0\"><inner/></other>\n"
                             "  <logo file=\"\xc3\xbc&#x4e2d;.png\" table=\"t&apos;s\" duration=\"-3\" esc=\"+2\"/>\n"
                             "  <?pi not a logo?>\n"
                             "  <logo table='single' duration='4096.125'/>\n"
                             "</root>\n";
    const std::filesystem::path file = dir.write("logo.xml", text);
    const std::string script =
        "import sys, xml.etree.ElementTree as ET\n"
        "for e in ET.parse(sys.argv[1]).getroot():\n"
        "    a = e.attrib\n"
        "    print(a.get('file', '').encode().hex() or '-', a.get('table', '').encode().hex() or '-',\n"
        "          repr(float(a.get('duration', '0'))), int(a.get('esc', '0')))\n";
    const std::filesystem::path scriptFile = dir.write("read.py", script);
    std::string out;
    ASSERT_EQ(ZKTest::runCommand("python3 '" + scriptFile.string() + "' '" + file.string() + "'", &out), 0);

    const std::vector<LogoEntry> entries = readLogoEntries(text.data(), text.size(), "logo.xml");
    std::istringstream lines(out);
    size_t n = 0;
    std::string fileHex, tableHex;
    double duration = 0.0;
    unsigned esc = 0;
    while (lines >> fileHex >> tableHex >> duration >> esc) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, entries.size());
        EXPECT_EQ(hexBytes(entries[n].file), fileHex == "-" ? "" : fileHex);
        EXPECT_EQ(hexBytes(entries[n].table), tableHex == "-" ? "" : tableHex);
        EXPECT_FLOAT_EQ(entries[n].duration, static_cast<float>(duration));
        EXPECT_EQ(entries[n].skippable, esc);
        ++n;
    }
    EXPECT_EQ(n, 6u) << out;
    EXPECT_EQ(entries.size(), n);
}

// A duration that is no finite number counts as none, so the logo cannot
// hold the game for ever.
TEST(LogoListTest, ADurationThatIsNoNumberCountsAsNone)
{
    const std::string text = "<root><logo duration=\"nan\"/><logo duration=\"1e999\"/><logo duration=\"2\"/></root>";
    const std::vector<LogoEntry> entries = readLogoEntries(text.data(), text.size(), "logo.xml");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].duration, 0.0f);
    EXPECT_EQ(entries[1].duration, 0.0f);
    EXPECT_EQ(entries[2].duration, 2.0f);
}

// A list that is no XML, or one too big for the loaders' scratch block, ends
// the game with the loader's words, the file, and what went wrong where.
TEST_F(LogoStateTest, BrokenOrOversizedListsAreFatalAndNameTheFile)
{
    struct Case
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"<root><logo file=\"a\"></root>", "Failed to parse XML.logo\\.xml: .+ at offset [0-9]+"},
        {"", "Failed to parse XML.logo\\.xml: .+ at offset 0"},
        {"<root>" + std::string(600000, ' ') + "</root>",
         "Failed to allocate memory block for reading logo\\.xml.logo\\.xml: 600013 bytes, more than"},
    };
    for (const Case& c : cases) {
        root.write("logo.xml", c.text);
        files->setFileLocation("logo_xml", "/logo.xml", "default");
        EXPECT_DEATH(
            {
                ZKTest::answerFatalWithCancel();
                LogoGameState state;
                state.load();
            },
            c.message);
    }
}

} // namespace
