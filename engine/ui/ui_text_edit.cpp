/*
 * Turns key messages into edits of a caption label's text and draws a blinking caret over it.
 * processMessage takes the mouse capture on a press and sends each key to one editing step. The
 * inserting and deleting steps change a copy of the caption's text and write it back, so the label
 * holds the text and mCaret is just an index into it. As other code can change that text, the
 * index is brought back into range before it is used. mCaption is null until layoutCaption has
 * run; processMessage, the draw and the steps that change text call it first.
 */
#include "ui/ui_text_edit.h"

#include "input_manager_sdl.h"
#include "ui/ui_font.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"

#include <algorithm>
#include <cmath>

namespace ZK {

namespace {

// The constants below are key codes, not characters. The five keys lie below 0x30, outside
// isTextKey's ranges, so none of them can also type.
constexpr int kKeyDown = 4;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kLeft = 37;
constexpr unsigned char kRight = 39;
constexpr unsigned char kDelete = 46;

} // namespace

UITextEdit::UITextEdit(const std::string& name, UIWidget* parent) : UIWidget(name, parent), mTextEntered(this)
{
}

void UITextEdit::bindEvent(const std::string& event, IFunction* function)
{
    if (event == "textEntered")
        mTextEntered.add(function);
    else
        delete function;
}

std::u16string UITextEdit::getText() const
{
    return mCaption != nullptr ? mCaption->getWideText() : std::u16string();
}

bool UITextEdit::isTextKey(unsigned char key)
{
    return (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A) || (key >= 0x61 && key <= 0x7A) ||
           key >= 0x80;
}

bool UITextEdit::isSpecialCharacter(char16_t c)
{
    return c <= 31 || (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}

void UITextEdit::layoutCaption()
{
    if (mLaidOut)
        return;
    // Set before the search, so the position shift below happens once at most. It also means that
    // a caption added after the first call is not picked up.
    mLaidOut = true;
    mCaption = dynamic_cast<UILabel*>(findChild("caption"));
    if (mCaption == nullptr)
        return;
    // The box holds maxLength of the font's widest character.
    if (const UIFont* font = mCaption->getFont()) {
        const std::u16string widest(static_cast<size_t>(std::max(0, mMaxLength)),
                                    static_cast<char16_t>(font->getWidestGlyphCode()));
        setSize(Vector2(font->getWideTextWidth(widest.data(), widest.data() + widest.size(), mCaption->getXCoeff()),
                        font->getMaxGlyphHeight()));
    }
    // The layout position becomes the centre of the box, and so does the
    // caption's origin.
    const Vector2 half = getSize() * 0.5f;
    // The two shifts cancel out for the caption. With a size of (200, 40) a top-level edit goes
    // from (300, 100) to (200, 80) and its caption from (0, 0) to (100, 20), so the caption stays
    // at (300, 100) on the screen.
    setPosition(getPosition() - half);
    mCaption->setPosition(mCaption->getPosition() + half);
}

void UITextEdit::clampCaret()
{
    if (mCaption != nullptr)
        mCaret = std::min(mCaret, static_cast<unsigned>(mCaption->getWideText().size()));
}

void UITextEdit::insertChar(unsigned char key)
{
    const char16_t character = InputManager::hasInstance() ? InputManager::getInstance()->getKeyChar(key) : 0;
    // A key that types nothing (a function key) gives 0, which never enters
    // the text.
    if (character == 0)
        return;
    if (mFilterSpecialCharacters && isSpecialCharacter(character))
        return;
    layoutCaption();
    if (mCaption == nullptr)
        return;
    clampCaret();
    std::u16string text = mCaption->getWideText();
    // Compared as signed numbers, so a maximum of 0 or below refuses every character.
    if (static_cast<long long>(text.size()) >= mMaxLength)
        return;
    text.insert(text.begin() + mCaret, character);
    ++mCaret;
    mCaption->setWideText(text);
}

void UITextEdit::deleteBack()
{
    layoutCaption();
    if (mCaption == nullptr)
        return;
    clampCaret();
    // The index is unsigned, so mCaret - 1 would wrap at 0. With "abc" and the caret at 2, index 1
    // is erased, which leaves "ac" and the caret at 1.
    if (mCaret == 0)
        return;
    std::u16string text = mCaption->getWideText();
    text.erase(mCaret - 1, 1);
    mCaption->setWideText(text);
    --mCaret;
}

void UITextEdit::deleteForward()
{
    layoutCaption();
    if (mCaption == nullptr)
        return;
    clampCaret();
    std::u16string text = mCaption->getWideText();
    if (mCaret >= text.size())
        return;
    text.erase(mCaret, 1);
    mCaption->setWideText(text);
}

void UITextEdit::caretLeft()
{
    // Clamped before the step: a caret of 8 on a text cut to 3 characters goes to 3 and then to 2,
    // not to 7.
    clampCaret();
    if (mCaret > 0)
        --mCaret;
}

void UITextEdit::caretRight()
{
    if (mCaption != nullptr)
        mCaret = std::min(mCaret + 1, static_cast<unsigned>(mCaption->getWideText().size()));
}

int UITextEdit::processMessage(int kind)
{
    UIManager* manager = UIManager::getInstance();
    if (kind == 2) {
        UIController* controller = manager->getController();
        if (controller == nullptr || !hitTest(controller->getPressPosition()))
            return 0;
        manager->setCapture(this);
        return 1;
    }
    if (kind == 3) {
        // No hit test here, so a release outside the edit still gives the capture back.
        manager->releaseCapture(this);
        return 1;
    }
    if ((kind & 0xFFFF) != kKeyDown)
        return 0;
    // Keys reach every widget of the trees on top, disabled and invisible ones
    // too: such a text edit must not type.
    if (!isInteractive())
        return 0;
    layoutCaption();
    clampCaret();
    // The message number is in the low 16 bits and the key code in the next 8: 0x00250004 is a key
    // press of 37, kLeft.
    const auto key = static_cast<unsigned char>((kind >> 16) & 0xFF);
    switch (key) {
    case kBackspace:
        deleteBack();
        break;
    case kEnter:
        manager->queueEvent(&mTextEntered);
        break;
    case kLeft:
        caretLeft();
        break;
    case kRight:
        caretRight();
        break;
    case kDelete:
        deleteForward();
        break;
    default:
        if (isTextKey(key))
            insertChar(key);
        break;
    }
    // An interactive edit answers 1 to each key press, also to one that changes nothing, such as
    // kLeft with the caret at 0.
    return 1;
}

void UITextEdit::update(float dt)
{
    // Only the parity of the whole part matters: kept below 2 so that long
    // sessions keep the precision.
    mBlinkTimer = std::fmod(mBlinkTimer + 2.0f * dt, 2.0f);
}

void UITextEdit::drawAfterChildren()
{
    layoutCaption();
    if (mCaption == nullptr)
        return;
    UIFont* font = mCaption->getFont();
    if (font == nullptr)
        return;
    // Hidden for the first half second, then every other half second.
    const float blink = static_cast<long long>(mBlinkTimer) % 2 == 1 ? 1.0f : 0.0f;
    const Color& colour = getColor();
    // In the hidden phase the bar is still drawn, with alpha 0.
    font->setColor(Color(colour.getRed(), colour.getGreen(), colour.getBlue(),
                         Color::floatToByte(colour.getAlpha() * getTransparency() * blink)));

    clampCaret();
    const std::u16string& text = mCaption->getWideText();
    const float xCoeff = mCaption->getXCoeff();
    const float whole = font->getWideTextWidth(text.data(), text.data() + text.size(), xCoeff);
    const float before = font->getWideTextWidth(text.data(), text.data() + mCaret, xCoeff);
    const float caretWidth = font->getGlyphWidth(u'|');
    const Vector2 size = mCaption->getSize();
    // Takes the text as centred in the caption and centres the bar on the caret's gap. A caption
    // 200 wide, a text 60 wide with 20 of it before the caret and a bar 4 wide give 100 - 30 + 20
    // - 2 = 88.
    const Vector2 origin =
        mCaption->getAbsolutePosition() + Vector2(size.x / 2.0f - whole / 2.0f + before - caretWidth / 2.0f, 0.0f);
    font->drawText(origin, "|", false, size.x, size.y, 0, 1, xCoeff, mCaption->getYCoeff(), isContentRectSet(),
                   getContentRect(), true, 0);
}

void UITextEdit::readProperties(LuaScript& script)
{
    UIManager* manager = UIManager::getInstance();
    manager->readWidgetProperties(this, script);
    manager->readTextEditProperties(this, script);
}

} // namespace ZK
