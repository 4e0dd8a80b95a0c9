#pragma once
// The shipped content the dialog fixtures load into a level fixture: sprite
// tables with their pictures from the media folder, and the scenes and
// layouts the scene maker writes.
#include "support/level_fixture.h"
#include "support/temp_dir.h"
#include "ui/text_manager.h"

#include <filesystem>
#include <initializer_list>
#include <regex>
#include <set>
#include <string>

namespace ZKTest {

// The shipped sprite tables `tables` ("ui" for "ui_sprites"), their XML
// twins and every picture they list, in a level or a field fixture.
template <class Fixture>
void addShippedArt(Fixture& level, std::initializer_list<const char*> tables)
{
    const std::filesystem::path media = ZK_MEDIA_DIR;
    for (const char* table : tables) {
        const std::string lua = readWholeFile(media / "art" / (std::string(table) + "_sprites.lua"));
        level.addFile(std::string(table) + "_sprites", std::string("art/") + table + "_sprites.lua", lua);
        level.addFile(std::string(table) + "_sxml", std::string("art/") + table + "_sprites.xml",
                      readWholeFile(media / "art" / (std::string(table) + "_sprites.xml")));
        const std::regex image("Image0 = \"([a-z0-9_]+)_image\"");
        std::set<std::string> images;
        for (std::sregex_iterator it(lua.begin(), lua.end(), image), end; it != end; ++it)
            images.insert((*it)[1].str());
        for (const std::string& name : images)
            level.addFile(name + "_image", "art/" + name + ".png", readWholeFile(media / "art" / (name + ".png")));
    }
}

// The words the dialogs say their purse and prices in, as the shipped
// strings give them.
inline void setPurseAndPriceTexts(ZK::TextManager& texts)
{
    texts.setText("PURSE_AMOUNT", u"You have %d");
    texts.setText("PRICE_AMOUNT", u"Price %d");
    texts.setText("PURSE_SILVER_AMOUNT", u"You have %d silver");
    texts.setText("PURSE_GOLD_AMOUNT", u"You have %d gold");
}

// A file the scene maker writes: its resource id, its path below the media
// root and the function that writes it.
struct MadeFile
{
    const char* id;
    const char* file;
    std::string (*write)();
};

template <class Fixture>
void addMadeFiles(Fixture& level, std::initializer_list<MadeFile> files)
{
    for (const MadeFile& m : files)
        level.addFile(m.id, m.file, m.write());
}

} // namespace ZKTest
