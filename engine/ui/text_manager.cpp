#include "ui/text_manager.h"

namespace ZK {

TextManager::TextManager()
{
    mMutex.initialize(1);
}

TextManager::~TextManager()
{
    mMutex.destroy();
}

const std::u16string& TextManager::getErrorText()
{
    static const std::u16string error = u"!ERROR!";
    return error;
}

const std::u16string& TextManager::getText(const std::string& key)
{
    ScopedLock lock(&mMutex);
    const auto it = mTexts.find(key);
    return it != mTexts.end() ? it->second : getErrorText();
}

void TextManager::setText(const std::string& key, const std::u16string& text)
{
    ScopedLock lock(&mMutex);
    mTexts[key] = text;
}

} // namespace ZK
