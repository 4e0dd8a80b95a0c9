/*
 * Hands out shared bitmap fonts by name and frees them when their last reference comes back.
 * getFont counts up an entry of mFonts or builds the font from the package that getFontPackage
 * reports; releaseFont counts down. loadFontPreset gets its font through getFont, so a loaded
 * preset carries a reference that its receiver has to give back. These operations call each other
 * while holding mMutex, so the mutex must let the thread that holds it enter again.
 */
#include "ui/ui_font_manager.h"

#include "file_system.h"
#include "lua_script_2.h"
#include "report_assert.h"
#include "ui/ui_font.h"

#include <pugixml.hpp>

#include <memory>

namespace ZK {

UIFontManager::UIFontManager()
{
    mMutex.initialize(1);
}

UIFontManager::~UIFontManager()
{
    {
        ScopedLock lock(&mMutex);
        for (auto& entry : mFonts)
            delete entry.second;
        mFonts.clear();
    }
    mMutex.destroy();
}

UIFont* UIFontManager::getFont(const std::string& name)
{
    if (name.empty())
        return nullptr;
    ScopedLock lock(&mMutex);
    auto it = mFonts.find(name);
    if (it != mFonts.end()) {
        ++it->second->mReferences;
        return it->second;
    }
    // The font is built with the lock held, so two threads that ask for the same new name cannot
    // both load it.
    UIFont* font = new UIFont(name, getFontPackage());
    mFonts.emplace(name, font);
    font->mReferences = 1;
    return font;
}

void UIFontManager::releaseFont(UIFont* font)
{
    if (font == nullptr)
        return;
    ScopedLock lock(&mMutex);
    for (auto it = mFonts.begin(); it != mFonts.end(); ++it) {
        if (it->second != font)
            continue;
        // Two getFont calls and one releaseFont leave the count at 1; the second release brings it
        // to 0 and deletes the font.
        if (--font->mReferences <= 0) {
            delete font;
            mFonts.erase(it);
        }
        return;
    }
}

void UIFontManager::addReference(UIFont* font)
{
    if (font == nullptr)
        return;
    ScopedLock lock(&mMutex);
    for (auto& entry : mFonts)
        if (entry.second == font) {
            ++font->mReferences;
            return;
        }
}

std::string UIFontManager::getFontPackage()
{
    ScopedLock lock(&mMutex);
    if (mFontPackageRead)
        return mFontPackage;
    mFontPackage = "default";
    if (FileSystem::hasInstance()) {
        std::unique_ptr<File> file(FileSystem::getInstance()->open("font_settings_xml", "localization"));
        if (file) {
            std::unique_ptr<char[]> text(readWholeFile(file.get()));
            pugi::xml_document document;
            if (!text || !document.load_string(text.get()))
                ZK_FATAL("Failed to parse XML");
            mFontPackage = document.child("root").child("package").attribute("value").value();
        }
    }
    mFontPackageRead = true;
    return mFontPackage;
}

int UIFontManager::loadFontPreset(const std::string& script, const std::string& table, FontPreset* preset)
{
    if (preset == nullptr)
        return 1;
    ScopedLock lock(&mMutex);
    LuaScript lua;
    if (!lua.load(script, getFontPackage()) || !lua.openTable(table.c_str()))
        return 1;
    // Reading starts from the struct's defaults, so a missing key does not take over what the
    // caller's preset held before.
    FontPreset read;
    lua.getInt("halign", &read.hAlign);
    lua.getInt("valign", &read.vAlign);
    lua.getFloat("xcoeff", &read.xCoeff);
    lua.getFloat("ycoeff", &read.yCoeff);
    lua.getBool("wordWrap", &read.wordWrap);
    if (!lua.getColor("color", &read.color))
        read.color = Color(255, 255, 255, 255);
    std::string font;
    if (!lua.getString("font", &font))
        font = "system_font_fnt";
    // This reference passes to the caller. A font pointer already in the caller's preset is
    // overwritten, not released.
    read.font = getFont(font);
    lua.closeTable();
    *preset = read;
    return 0;
}

std::size_t UIFontManager::getFontCount()
{
    ScopedLock lock(&mMutex);
    return mFonts.size();
}

} // namespace ZK
