#pragma once
#include "ui/ui_widget.h"

#include <string>

namespace ZK {

class UIFont;
struct FontPreset;

// A text drawn with a bitmap font in the area of the widget's size. A text
// that begins with '#' (and has more after it) is a key of the text manager.
// The label holds one reference on its font and gives it back when the font
// is replaced or the label goes.
class UILabel : public UIWidget
{
public:
    UILabel(const std::string& name, UIWidget* parent);
    ~UILabel() override;

    int processMessage(int) override { return 0; }
    int getType() const override { return 3; }
    // In the text colour with its alpha times the transparency; nothing
    // without a font or a text.
    void draw() override;
    void readProperties(LuaScript& script) override;

    // "#KEY" takes the text manager's text of KEY ("!ERROR!" when it has
    // none); any other text is widened byte by byte (0xE9 gives U+00E9).
    void setText(const std::string& text);
    void setWideText(const std::u16string& text) { mText = text; }
    const std::u16string& getWideText() const { return mText; }

    void setHAlign(int align) { mHAlign = align; }
    int getHAlign() const { return mHAlign; }
    void setVAlign(int align) { mVAlign = align; }
    int getVAlign() const { return mVAlign; }
    void setWordWrap(bool wrap) { mWordWrap = wrap; }
    bool getWordWrap() const { return mWordWrap; }
    void setXCoeff(float coefficient) { mXCoeff = coefficient; }
    float getXCoeff() const { return mXCoeff; }
    void setYCoeff(float coefficient) { mYCoeff = coefficient; }
    float getYCoeff() const { return mYCoeff; }
    void setPixelPrecision(bool on) { mPixelPrecision = on; }
    bool getPixelPrecision() const { return mPixelPrecision; }
    void setTextColor(const Color& colour) { mTextColor = colour; }
    const Color& getTextColor() const { return mTextColor; }

    // Takes over one reference the caller got from the font manager and
    // gives back the one held before.
    void setFont(UIFont* font);
    UIFont* getFont() const { return mFont; }
    // The preset's alignments, word wrap, coefficients and colour, and a
    // reference of the label's own on its font (the preset keeps its own).
    void setFontPreset(const FontPreset& preset);

private:
    UIFont* mFont = nullptr;
    std::u16string mText;
    int mHAlign = 0;
    int mVAlign = 0;
    bool mWordWrap = false;
    float mXCoeff = 0.0f;
    float mYCoeff = 0.0f;
    bool mPixelPrecision = true;
    // Zero: the text shows nothing until a layout or a preset gives a colour.
    Color mTextColor;
};

} // namespace ZK
