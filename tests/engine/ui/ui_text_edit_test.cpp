#include "ui/ui_text_edit.h"

#include "engine/ui/ui_font_fixture.h"
#include "function.h"
#include "input_manager_sdl.h"
#include "platform/key_codes.h"
#include "random.h"
#include "support/sdl_events.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZK::UILabel;
using ZK::UITextEdit;
using ZK::UIWidget;
using ZK::Vector2;
namespace VK = ZK::Platform;

// Counts its runs; deleted with the list that owns it.
class CountingFunction : public ZK::IFunction
{
public:
    explicit CountingFunction(int* runs, int step = 1) : mRuns(runs), mStep(step) {}
    void call() override { *mRuns += mStep; }

private:
    int* mRuns;
    int mStep;
};

// One key of a keyboard: the physical key, what the layout calls it and the
// text it types (null for none).
struct Key
{
    SDL_Scancode scancode;
    SDL_Keycode sym;
    const char* typed;
};

const Key kA{SDL_SCANCODE_A, SDLK_a, "A"};
const Key kB{SDL_SCANCODE_B, SDLK_b, "B"};
const Key kC{SDL_SCANCODE_C, SDLK_c, "C"};
const Key kD{SDL_SCANCODE_D, SDLK_d, "D"};
const Key kLeft{SDL_SCANCODE_LEFT, SDLK_LEFT, nullptr};
const Key kRight{SDL_SCANCODE_RIGHT, SDLK_RIGHT, nullptr};
const Key kBackspace{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, nullptr};
const Key kDelete{SDL_SCANCODE_DELETE, SDLK_DELETE, nullptr};
const Key kEnter{SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr};
const Key kSpace{SDL_SCANCODE_SPACE, SDLK_SPACE, " "};
const Key kNumpad0{SDL_SCANCODE_KP_0, SDLK_KP_0, "0"};
const Key kF1{SDL_SCANCODE_F1, SDLK_F1, nullptr};
// Shift and 1 on a US layout; the 2 key of a French one.
const Key kBang{SDL_SCANCODE_1, SDLK_1, "!"};
const Key kEAcute{SDL_SCANCODE_2, 0xE9, "\xC3\xA9"};

// A font of fixed advances: A to D and é 10 pixels, W (the widest) 16, '|' 4
// and '!' 6, all 20 high; a text edit "edit" with its caption below a
// top-level root, and an input manager fed with SDL key events.
class UITextEditTest : public ZKTest::UIFontTest
{
protected:
    void SetUp() override
    {
        UIFontTest::SetUp();
        file("edit_fnt", "Image = \"test_image\"\nCharList = { {32, 0, 0, 10, 20}, {65, 0, 0, 10, 20},"
                         " {66, 10, 0, 10, 20}, {67, 20, 0, 10, 20}, {68, 30, 0, 10, 20}, {87, 0, 20, 16, 20},"
                         " {124, 20, 20, 4, 20}, {33, 30, 20, 6, 20}, {0xE9, 40, 20, 10, 20} }\n");
        manager = std::make_unique<ZK::UIManager>();
        input = std::make_unique<ZK::InputManager>(nullptr);
        input->initialize();
        root = new UIWidget("root", nullptr);
        manager->addTopLevelWidget(root);
        edit = new UITextEdit("edit", root);
        root->addChild(edit);
        caption = new UILabel("caption", edit);
        edit->addChild(caption);
        caption->setFont(font("edit_fnt"));
        caption->setHAlign(1);
        caption->setVAlign(1);
    }
    void TearDown() override
    {
        manager.reset();
        input.reset();
        UIFontTest::TearDown();
    }

    // Presses and releases the key, handing the press to the text edit as the
    // controller would.
    int press(const Key& key)
    {
        std::vector<SDL_Event> events{ZKTest::key(true, key.scancode, key.sym)};
        if (key.typed != nullptr)
            events.push_back(ZKTest::textInput(key.typed));
        for (const SDL_Event& e : events)
            input->handleEvent(e);
        input->update();
        const unsigned char vk = ZK::Platform::virtualKeyFromScancode(key.scancode).virtualKey;
        const int result = edit->processMessage(4 | (vk << 16));
        input->handleEvent(ZKTest::key(false, key.scancode, key.sym));
        input->update();
        return result;
    }
    void type(std::initializer_list<Key> keys)
    {
        for (const Key& key : keys)
            press(key);
    }
    std::u16string text() const { return caption->getWideText(); }

    std::unique_ptr<ZK::UIManager> manager;
    std::unique_ptr<ZK::InputManager> input;
    UIWidget* root = nullptr;
    UITextEdit* edit = nullptr;
    UILabel* caption = nullptr;
};

TEST_F(UITextEditTest, TypingStopsAtMaxLength)
{
    edit->setMaxLength(3);
    type({kA, kB, kC, kD});
    EXPECT_EQ(text(), u"ABC");
    EXPECT_EQ(edit->getCaret(), 3u);
}

TEST_F(UITextEditTest, CaretMovesInsertAndDeleteAtIt)
{
    type({kA, kB, kLeft, kLeft, kC});
    EXPECT_EQ(text(), u"CAB");
    EXPECT_EQ(edit->getCaret(), 1u);

    type({kLeft, kBackspace});
    EXPECT_EQ(text(), u"CAB");
    EXPECT_EQ(edit->getCaret(), 0u);
    type({kDelete});
    EXPECT_EQ(text(), u"AB");
    type({kRight, kRight, kRight});
    EXPECT_EQ(edit->getCaret(), 2u);
    type({kDelete});
    EXPECT_EQ(text(), u"AB");
    type({kBackspace});
    EXPECT_EQ(text(), u"A");
    EXPECT_EQ(edit->getCaret(), 1u);
}

TEST_F(UITextEditTest, EveryKeyPressIsTakenOtherMessagesAreNot)
{
    EXPECT_EQ(press(kF1), 1);
    EXPECT_EQ(press(kSpace), 1);
    EXPECT_EQ(edit->processMessage(5 | ('A' << 16)), 0);
    EXPECT_EQ(edit->processMessage(6 | ('A' << 16)), 0);
    EXPECT_EQ(edit->processMessage(7), 0);
    EXPECT_EQ(edit->processMessage(1), 0);
    EXPECT_EQ(text(), u"");
}

TEST_F(UITextEditTest, KeyCodesAndCharacterFilter)
{
    // The space bar and numpad 0 fail the key-code test although they type.
    type({kSpace, kNumpad0});
    EXPECT_EQ(text(), u"");
    EXPECT_FALSE(UITextEdit::isTextKey(0x20));
    EXPECT_FALSE(UITextEdit::isTextKey(0x60));
    EXPECT_TRUE(UITextEdit::isTextKey(0x61));
    EXPECT_TRUE(UITextEdit::isTextKey(0xFF));

    edit->setFilterSpecialCharacters(true);
    type({kBang, kEAcute, kA});
    EXPECT_EQ(text(), u"\u00E9A");
    edit->setFilterSpecialCharacters(false);
    type({kBang});
    EXPECT_EQ(text(), u"\u00E9A!");

    const char16_t special[] = {0, 31, 33, 47, 58, 64, 91, 96, 123, 126};
    const char16_t plain[] = {32, 48, 57, 65, 90, 97, 122, 127, 0xE9, 0x4E00};
    for (char16_t c : special)
        EXPECT_TRUE(UITextEdit::isSpecialCharacter(c)) << int(c);
    for (char16_t c : plain)
        EXPECT_FALSE(UITextEdit::isSpecialCharacter(c)) << int(c);
}

// F1 passes the key-code test (0x70) but types nothing: the character 0 is
// never inserted, with the filter off as well.
TEST_F(UITextEditTest, KeyThatTypesNothingInsertsNothing)
{
    ASSERT_TRUE(UITextEdit::isTextKey(VK::VK_F1));
    type({kA, kF1, {SDL_SCANCODE_F11, SDLK_F11, nullptr}, kB});
    EXPECT_EQ(text(), u"AB");
    EXPECT_EQ(edit->getCaret(), 2u);
}

// Game code may shorten the caption's text; the next edit works within it.
TEST_F(UITextEditTest, CaretFollowsATextShortenedFromOutside)
{
    type({kA, kB, kC});
    caption->setWideText(u"D");
    type({kA});
    EXPECT_EQ(text(), u"DA");
    EXPECT_EQ(edit->getCaret(), 2u);
    caption->setWideText(u"");
    type({kBackspace});
    EXPECT_EQ(edit->getCaret(), 0u);
    caption->setWideText(u"");
    type({kRight, kDelete, kLeft});
    EXPECT_EQ(text(), u"");
}

TEST_F(UITextEditTest, EnterQueuesTheHandlersOncePerPress)
{
    int runs = 0;
    edit->bindEvent("textEntered", new CountingFunction(&runs));
    edit->bindEvent("clicked", new CountingFunction(&runs, 100));
    press(kEnter);
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(manager->getPendingEvents().size(), 1u);
    manager->getPendingEvents().front()->run();
    EXPECT_EQ(runs, 1);
}

TEST_F(UITextEditTest, TextEditThatIsNotInteractiveIgnoresKeys)
{
    type({kA});
    edit->setEnabled(false);
    EXPECT_EQ(press(kB), 0);
    press(kEnter);
    press(kBackspace);
    EXPECT_EQ(text(), u"A");
    EXPECT_TRUE(manager->getPendingEvents().empty());
    edit->setEnabled(true);
    edit->setVisible(false);
    press(kB);
    EXPECT_EQ(text(), u"A");
    edit->setVisible(true);
    press(kB);
    EXPECT_EQ(text(), u"AB");
}

TEST_F(UITextEditTest, WithoutCaptionNothingIsTypedButEnterStillRuns)
{
    auto* bare = new UITextEdit("bare", root);
    root->addChild(bare);
    bare->setPosition(Vector2(10.0f, 10.0f));
    int runs = 0;
    bare->bindEvent("textEntered", new CountingFunction(&runs));
    bare->insertChar('A');
    bare->deleteBack();
    bare->caretRight();
    bare->render();
    EXPECT_EQ(bare->getCaption(), nullptr);
    EXPECT_EQ(bare->getPosition(), Vector2(10.0f, 10.0f));
    EXPECT_EQ(bare->processMessage(4 | (13 << 16)), 1);
    EXPECT_EQ(manager->getPendingEvents().size(), 1u);
}

// The box holds maxLength widest characters (W, 16 pixels); the edit's place
// becomes its centre and so does the caption's origin.
TEST_F(UITextEditTest, LayoutSizesTheBoxAroundItsPlaceOnce)
{
    edit->setMaxLength(3);
    edit->setPosition(Vector2(40.0f, 50.0f));
    edit->layoutCaption();
    EXPECT_EQ(edit->getCaption(), caption);
    EXPECT_EQ(edit->getSize(), Vector2(48.0f, 20.0f));
    EXPECT_EQ(edit->getPosition(), Vector2(16.0f, 40.0f));
    EXPECT_EQ(caption->getAbsolutePosition(), Vector2(40.0f, 50.0f));
    edit->layoutCaption();
    EXPECT_EQ(edit->getPosition(), Vector2(16.0f, 40.0f));
}

// The caret "|" (4 wide) at capW/2 - W/2 + P - C/2 in the caption's box:
// caption 60 wide, text "AB" (W 20), caret 1 (P 10): 30 - 10 + 10 - 2 = 28.
// It shows only while the whole part of the blink timer is odd.
TEST_F(UITextEditTest, CaretIsPlacedByTheFormulaAndBlinks)
{
    edit->setPosition(Vector2(40.0f, 50.0f));
    caption->setSize(Vector2(60.0f, 20.0f));
    type({kA, kB, kLeft});

    struct Case
    {
        float timer;
        bool shown;
    };
    float timer = 0.0f;
    for (const Case& c : {Case{0.0f, false}, Case{0.9f, false}, Case{1.0f, true}, Case{1.8f, true},
                          Case{2.2f, false}, Case{3.5f, true}}) {
        edit->update((c.timer - timer) / 2.0f);
        timer = c.timer;
        std::vector<ZKTest::GlyphQuad> drawn = quads([&] { edit->drawAfterChildren(); });
        EXPECT_EQ(caption->getFont()->getColor().getAlphaByte(), c.shown ? 255 : 0) << "timer " << c.timer;
        ASSERT_EQ(drawn.size(), c.shown ? 1u : 0u) << "timer " << c.timer;
        if (c.shown) {
            EXPECT_FLOAT_EQ(drawn[0].x, 40.0f + 28.0f);
            EXPECT_FLOAT_EQ(drawn[0].right - drawn[0].x, 4.0f);
        }
    }

    // Transparency and the widget colour's alpha scale the caret.
    edit->setTransparency(0.5f);
    quads([&] { edit->drawAfterChildren(); });
    EXPECT_EQ(caption->getFont()->getColor().getAlphaByte(), 127);
}

} // namespace

namespace {

// Random key sequences, with the caption's text cut short from outside now
// and then: the text never holds the character 0 nor more than maxLength
// units, and the caret never stands past its end.
TEST_F(UITextEditTest, RandomKeySequencesKeepTextAndCaretSound)
{
    const Key keys[] = {kA, kB, kC, kD, kLeft, kRight, kBackspace, kDelete, kSpace, kNumpad0, kF1, kBang, kEAcute,
                        {SDL_SCANCODE_F11, SDLK_F11, nullptr}, {SDL_SCANCODE_KP_1, SDLK_KP_1, "1"}};
    struct Run
    {
        unsigned seed;
        int maxLength;
        bool filter;
    };
    for (const Run& run : {Run{1, 3, false}, Run{2, 10, true}, Run{3, 1, false}, Run{4, 0, false},
                           Run{5, 6, true}, Run{6, 20, false}}) {
        SCOPED_TRACE("seed " + std::to_string(run.seed));
        caption->setWideText(u"");
        edit->setMaxLength(run.maxLength);
        edit->setFilterSpecialCharacters(run.filter);
        ZK::srand(run.seed);
        for (int step = 0; step < 300; ++step) {
            if (ZK::rand() % 8 == 0) {
                const std::u16string current = text();
                caption->setWideText(current.substr(0, current.size() / 2));
            }
            press(keys[static_cast<size_t>(ZK::rand()) % std::size(keys)]);
            const std::u16string now = text();
            ASSERT_EQ(now.find(u'\0'), std::u16string::npos) << "step " << step;
            ASSERT_LE(static_cast<int>(now.size()), std::max(run.maxLength, 0)) << "step " << step;
            ASSERT_LE(edit->getCaret(), now.size()) << "step " << step;
        }
    }
}

} // namespace

namespace {

// The loader gives a text edit its caption, which reads the label keys of the
// edit's own table; "captionOrder" places it among the children.
TEST_F(UITextEditTest, LoaderMakesTheCaptionFromTheEditsTable)
{
    file("system_font_fnt", "Image = \"test_image\"\nCharList = { {32, 0, 0, 10, 20}, {65, 0, 0, 12, 20} }\n");
    file("edit_ui", R"(
Edit = { id = "name", class = "UITextEdit", maxLength = 4, filterSpecialCharacters = 1, text = "AB",
  position = {50, 40}, captionOrder = 0, childs = { { id = "frame", class = "UIWidget" } } }
Later = { id = "name2", class = "UITextEdit", captionOrder = -1, font = "edit_fnt",
  childs = { { id = "frame", class = "UIWidget" } } }
)");
    auto* loaded = dynamic_cast<UITextEdit*>(manager->loadUI("edit_ui", "Edit", nullptr, "default"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getType(), 10);
    EXPECT_EQ(loaded->getMaxLength(), 4);
    EXPECT_TRUE(loaded->getFilterSpecialCharacters());
    ASSERT_EQ(loaded->getChildren().size(), 2u);
    auto* label = dynamic_cast<UILabel*>(loaded->getChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), "caption");
    EXPECT_EQ(label->getWideText(), u"AB");
    EXPECT_EQ(label->getHAlign(), 1);
    EXPECT_EQ(label->getVAlign(), 1);
    ASSERT_NE(label->getFont(), nullptr);

    // Laid out at the first key: 4 x the widest glyph (A, 12) around (50, 40).
    EXPECT_EQ(loaded->processMessage(4 | (VK::VK_RIGHT << 16)), 1);
    EXPECT_EQ(loaded->getSize(), Vector2(48.0f, 20.0f));
    EXPECT_EQ(loaded->getPosition(), Vector2(26.0f, 30.0f));
    EXPECT_EQ(loaded->getCaret(), 1u);

    // A negative order puts the caption last.
    UIWidget* later = manager->loadUI("edit_ui", "Later", nullptr, "default");
    ASSERT_EQ(later->getChildren().size(), 2u);
    EXPECT_EQ(later->getChildren()[1]->getName(), "caption");
}

} // namespace
