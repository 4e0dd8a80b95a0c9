/*
 * Turns a string or a text manager key into 16-bit text and draws it through a shared font. The
 * colour is a property of the font, not of the call, so draw sets it again just before drawing.
 * Font references pass through setFont, which takes over one from its caller; setFontPreset and
 * the destructor rely on that too.
 */
#include "ui/ui_label.h"

#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"

#include <algorithm>

namespace ZK {

UILabel::UILabel(const std::string& name, UIWidget* parent) : UIWidget(name, parent)
{
}

UILabel::~UILabel()
{
    setFont(nullptr);
}

void UILabel::setFont(UIFont* font)
{
    if (mFont == font) {
        // The caller's reference is one too many: the label holds one already.
        if (font != nullptr && UIFontManager::hasInstance())
            UIFontManager::getInstance()->releaseFont(font);
        return;
    }
    if (mFont != nullptr && UIFontManager::hasInstance())
        UIFontManager::getInstance()->releaseFont(mFont);
    mFont = font;
}

void UILabel::setFontPreset(const FontPreset& preset)
{
    mHAlign = preset.hAlign;
    mVAlign = preset.vAlign;
    mWordWrap = preset.wordWrap;
    mXCoeff = preset.xCoeff;
    mYCoeff = preset.yCoeff;
    mTextColor = preset.color;
    UIFont* font = preset.font;
    // setFont consumes a reference, so the label's own is added first. If label and preset already
    // share the font, the count goes from 2 to 3 here and back to 2 in setFont.
    if (font != nullptr && UIFontManager::hasInstance())
        UIFontManager::getInstance()->addReference(font);
    setFont(font);
}

void UILabel::setText(const std::string& text)
{
    mText.clear();
    mText.reserve(text.size());
    if (text.size() > 1 && text[0] == '#') {
        const std::string key = text.substr(1);
        mText = TextManager::hasInstance() ? TextManager::getInstance()->getText(key) : TextManager::getErrorText();
        return;
    }
    // Without the step through unsigned char, a signed char 0xE9 would widen to 0xFFE9.
    for (char c : text)
        mText.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

void UILabel::draw()
{
    if (mFont == nullptr || mText.empty())
        return;
    // Alpha 200 at transparency 0.5 gives 100. The clamp keeps the product inside the range of the
    // byte it is cast to.
    const float alpha = std::clamp(static_cast<float>(mTextColor.getAlphaByte()) * getTransparency(), 0.0f, 255.0f);
    mFont->setColor(Color(mTextColor.getRed(), mTextColor.getGreen(), mTextColor.getBlue(),
                          static_cast<unsigned char>(alpha)));
    const Vector2 size = getSize();
    mFont->drawWideText(getAbsolutePosition(), mText, mWordWrap, size.x, size.y, mHAlign, mVAlign, mXCoeff, mYCoeff,
                        isContentRectSet(), getContentRect(), mPixelPrecision, -1);
}

void UILabel::readProperties(LuaScript& script)
{
    UIManager* manager = UIManager::getInstance();
    manager->readWidgetProperties(this, script);
    manager->readLabelProperties(this, script);
}

} // namespace ZK
