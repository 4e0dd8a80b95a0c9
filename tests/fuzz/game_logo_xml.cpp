// Logo lists of any content, loaded by the logo state over a scratch media
// folder that holds one loose PNG ("logo_ch/a.png"). Text that is not XML is
// fatal by design, and so is a logo that names a sprite table (none is there
// to load) or a listed resource that is no picture (the list itself, the
// configuration); inputs that would hit them are filtered out. Every other list must load with one logo per child
// element of "root", each starting unshown with a finite duration; only the
// loose PNG may give a sprite, and a logo without one lasts 0 and may be
// skipped.
#include "application.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "logo_game_state.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 2 x 2 RGBA PNG.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
    0x24, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xdf, 0xc0, 0xf0,
    0x1f, 0x84, 0x19, 0x60, 0x0c, 0x00, 0x5a, 0xca, 0x09, 0xf9, 0x92, 0x41, 0xf5, 0xbf, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool started = [] {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        std::system(("mkdir -p '" + ZKFuzz::scratchFolder() + "/logo_ch'").c_str());
        ZKFuzz::writeInput("logo_ch/a.png", kTinyPng, sizeof kTinyPng);
        (new ZK::EngineAllocators())->initialize();
        new ZK::TextureManager();
        new ZK::SpriteManager<ZK::Sprite>();
        return true;
    }();
    (void)started;
    if (size > 0x40000)
        return 0;

    // A file system of its own each time: the loose names one list
    // registers must not be listed for the next.
    auto files = std::make_unique<ZK::FileSystem>();
    files->setFileLocation("logo_xml", "/logo.xml", "default");
    pugi::xml_document probe;
    if (!probe.load_buffer(data, size))
        return 0;
    std::vector<pugi::xml_node> logos;
    for (pugi::xml_node child : probe.child("root").children()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* file = child.attribute("file").value();
        if (*child.attribute("table").value() != 0 || files->hasFile("default", file) || files->hasFile("en", file))
            return 0;
        logos.push_back(child);
    }

    ZKFuzz::writeInput("logo.xml", data, size);
    {
        LogoGameState state;
        state.load();
        const std::vector<LogoItem>& items = state.getItems();
        if (!state.isLoaded() || items.size() != logos.size())
            std::abort();
        for (size_t i = 0; i < items.size(); ++i) {
            const LogoItem& item = items[i];
            if (!std::isfinite(item.duration) || item.elapsed != 0.0f)
                std::abort();
            // Only the loose PNG gives a picture ("a.png", or a path to it
            // inside logo_ch/); every other name is skipped at once.
            const std::string file = logos[i].attribute("file").value();
            const bool png = file.size() >= 5 && file.compare(file.size() - 5, 5, "a.png") == 0;
            if (item.sprite != nullptr && !png)
                std::abort();
            if (item.sprite == nullptr && (item.duration != 0.0f || item.skippable != 1))
                std::abort();
        }
        state.unload();
        if (state.isLoaded() || !state.getItems().empty())
            std::abort();
    }
    return 0;
}
