#pragma once
#include "color.h"
#include "mutex.h"
#include "singleton.h"

#include <map>
#include <string>

namespace ZK {

class UIFont;

// A font with its layout settings, as labels, text nodes, subtitles and the
// video player use it. The font reference comes from the UIFontManager.
struct FontPreset
{
    float xCoeff = 0.0f;
    float yCoeff = 0.0f;
    int hAlign = 0; // 0 left, 1 centred, 2 right
    int vAlign = 0; // 0 top, 1 centred, 2 bottom
    bool wordWrap = false;
    UIFont* font = nullptr;
    Color color;
};

// Shares the fonts by name with reference counts and knows the package fonts
// and presets are read from (the current language's "font_settings_xml" may
// name one; otherwise "default"). Loading threads and the main thread use it
// at once: its operations hold one recursive mutex.
class UIFontManager : public Singleton<UIFontManager>
{
public:
    UIFontManager();
    // Deletes every font still held, whatever its count.
    ~UIFontManager() override;

    // The font of that name with one more reference; loaded from the font
    // package on first use. Null for an empty name.
    UIFont* getFont(const std::string& name);
    // One reference less; at none the font is deleted. Fonts the manager does
    // not hold are ignored.
    void releaseFont(UIFont* font);
    // One more reference on a font the manager holds (a holder that copies a
    // font pointer, such as a label taking a preset's font); others are ignored.
    void addReference(UIFont* font);
    // The package fonts and presets come from, read once.
    std::string getFontPackage();
    // Reads the preset table `table` of the script `script` (font package)
    // into `preset`: 0 on success; 1, with the preset unchanged, for a null
    // preset, a script that does not load or a missing table.
    int loadFontPreset(const std::string& script, const std::string& table, FontPreset* preset);

    // Fonts held now (tests and diagnostics).
    std::size_t getFontCount();

private:
    std::map<std::string, UIFont*> mFonts;
    std::string mFontPackage;
    bool mFontPackageRead = false;
    Mutex mMutex;
};

} // namespace ZK
