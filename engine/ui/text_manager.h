#pragma once
#include "mutex.h"
#include "singleton.h"

#include <map>
#include <string>

namespace ZK {

// The localised texts of the current language by key. getText hands out
// references that stay valid for the manager's lifetime; callers keep them.
class TextManager : public Singleton<TextManager>
{
public:
    TextManager();
    ~TextManager() override;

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
