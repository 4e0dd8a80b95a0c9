#pragma once
#include "mutex.h"
#include "singleton.h"

#include <map>
#include <string>

namespace ZK {

// The localised texts of the current language by key (keys compare byte by
// byte, so they are case-sensitive). load() fills the map once at start-up
// from the strings files of the "localization" package; afterwards it is only
// read. getText hands out references that stay valid until the next load (the
// shared "!ERROR!" text for the whole run); callers keep them.
class TextManager : public Singleton<TextManager>
{
public:
    TextManager();
    ~TextManager() override;

    // Clears the map, reads "strings_xml", then "strings0_xml",
    // "strings1_xml", ... up to the first one that is missing.
    void load();
    // Reads one strings file into the map; a key already present keeps its
    // text. True when the file does not exist, false when it was read. A file
    // that is not XML, or a text that is not UTF-8, is fatal.
    bool loadStrings(const std::string& resourceId, const std::string& package);

    // The text stored for `key`, or the one shared "!ERROR!" text.
    const std::u16string& getText(const std::string& key);
    // Stores (or replaces) the text of `key`. A replaced text's earlier
    // reference then shows the new text.
    void setText(const std::string& key, const std::u16string& text);

    // The text every missing key gives.
    static const std::u16string& getErrorText();

private:
    Mutex mMutex;
    std::map<std::string, std::u16string> mTexts;
};

} // namespace ZK
