#pragma once
#include "ui/ui_function_list.h"
#include "ui/ui_widget.h"

#include <string>

namespace ZK {

class UILabel;

// A one-line text input. The text lives in the child label "caption" (the
// layout loader makes it); key presses insert and delete characters at a
// caret, which blinks over the caption, and Enter raises "textEntered". Keys
// become characters through the input manager's keyboard translation, one
// character per key press. A text edit that is not interactive (disabled,
// invisible or released) ignores keys.
class UITextEdit : public UIWidget
{
public:
    static constexpr int kType = 10;

    UITextEdit(const std::string& name, UIWidget* parent);

    // "textEntered" keeps the function; any other event deletes it.
    void bindEvent(const std::string& event, IFunction* function) override;
    // Left button held with the press over the edit: the capture (1);
    // released: the capture given back (1); a key press: its action (1).
    int processMessage(int kind) override;
    int getType() const override { return kType; }
    // The caret, after the caption drew the text.
    void drawAfterChildren() override;
    // The blink timer grows by twice the frame time.
    void update(float dt) override;
    void readProperties(LuaScript& script) override;
    void onStateChanged(UIState*) override {}

    void setMaxLength(int length) { mMaxLength = length; }
    int getMaxLength() const { return mMaxLength; }
    void setFilterSpecialCharacters(bool filter) { mFilterSpecialCharacters = filter; }
    bool getFilterSpecialCharacters() const { return mFilterSpecialCharacters; }
    unsigned getCaret() const { return mCaret; }
    float getBlinkTimer() const { return mBlinkTimer; }
    // The caption, once laid out; null before or without one.
    UILabel* getCaption() const { return mCaption; }
    // The entered text: the caption's text (empty without a caption).
    std::u16string getText() const;

    // Key codes that may type a character: '0'-'9', 'A'-'Z', 0x61-0x7A and
    // 0x80-0xFF (the space bar, 0x20, and numpad 0, 0x60, do not).
    static bool isTextKey(unsigned char key);
    // Control characters and ASCII punctuation (the space, 127 and everything
    // above 127 are not).
    static bool isSpecialCharacter(char16_t character);

    // The editing steps, each on the caption's text.
    void layoutCaption();
    void insertChar(unsigned char key);
    void deleteBack();
    void deleteForward();
    void caretLeft();
    void caretRight();

private:
    // The caret within the caption's current text (game code may shorten it).
    void clampCaret();

    UIFunctionList mTextEntered;
    UILabel* mCaption = nullptr;
    bool mLaidOut = false;
    int mMaxLength = 10;
    float mBlinkTimer = 0.0f;
    unsigned mCaret = 0;
    bool mFilterSpecialCharacters = false;
};

} // namespace ZK
