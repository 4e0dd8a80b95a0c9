/*
 * Fills a mutex-guarded map of texts from XML files and answers lookups by key. load() empties the
 * map and calls loadStrings file by file; each call reads and parses without the lock and takes it
 * only to insert. getText and setText take the same lock, but a reference from getText is used
 * after that lock is gone.
 */
#include "ui/text_manager.h"

#include "file_system.h"
#include "log_system.h"
#include "report_assert.h"
#include "string_utils.h"

#include <pugixml.hpp>
#include <utf8.h>

#include <iterator>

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

void TextManager::load()
{
    {
        // loadStrings takes the same mutex itself, so this scope ends before the first file is
        // read.
        ScopedLock lock(&mMutex);
        mTexts.clear();
    }
    // A missing first file does not stop the numbered ones; a gap in the
    // numbers ends the loading there.
    loadStrings("strings_xml", "localization");
    // loadStrings returns true for a missing file, hence the negation: with strings0_xml and
    // strings1_xml present, the loop ends at n = 2.
    for (int n = 0; !loadStrings(formatString("strings%i_xml", n), "localization"); ++n) {
    }
}

bool TextManager::loadStrings(const std::string& resourceId, const std::string& package)
{
    File* file = FileSystem::hasInstance() ? FileSystem::getInstance()->open(resourceId, package) : nullptr;
    if (file == nullptr) {
        logMessage(formatString("Failed to load locale: %s", resourceId.c_str()));
        return true;
    }
    const int size = file->getSize();
    char* data = readWholeFile(file);
    delete file;

    // The parser keeps its own copy of the text.
    pugi::xml_document document;
    bool parsed = false;
    if (data != nullptr) {
        parsed = document.load_buffer(data, static_cast<size_t>(size), pugi::parse_default, pugi::encoding_auto);
        delete[] data;
    }
    if (!parsed)
        ZK_FATAL("Failed to parse XML");

    ScopedLock lock(&mMutex);
    for (pugi::xml_node item : document.child("root").children()) {
        const std::string key = item.child("text").child_value();
        const std::string value = item.child("translate").child_value();
        if (!utf8::is_valid(value.begin(), value.end()))
            ZK_FATAL(formatString("Invalid UTF-8 in the text of key '%s' in %s", key.c_str(), resourceId.c_str()));
        std::u16string text;
        // The unchecked conversion relies on the validity test just above.
        utf8::unchecked::utf8to16(value.begin(), value.end(), std::back_inserter(text));
        mTexts.emplace(key, std::move(text));
    }
    return false;
}

const std::u16string& TextManager::getText(const std::string& key)
{
    ScopedLock lock(&mMutex);
    const auto it = mTexts.find(key);
    // Map nodes do not move on insertion, so the reference outlives later setText calls.
    return it != mTexts.end() ? it->second : getErrorText();
}

void TextManager::setText(const std::string& key, const std::u16string& text)
{
    ScopedLock lock(&mMutex);
    mTexts[key] = text;
}

} // namespace ZK
