// Feeds arbitrary cached sprite descriptions, with a frame animation bound to
// the sprite, to the sprite's XML reader and then draws the result. Missing
// images, empty or oversized meshes, vertex entries outside the grid and an
// animation parameter missing from a later frame are fatal by design, so such
// inputs are filtered out here; everything else must load, animate and draw
// without a crash.
#include "animation.h"
#include "engine_allocators.h"
#include "render_system.h"
#include "sprite.h"
#include "texture_manager.h"
#include "xml_data_reader.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Grids larger than this read correctly but slowly; they are skipped for speed.
constexpr unsigned long long kMaxFuzzVertices = 4096;

bool imagesKnown(ZK::XmlDataReader& reader)
{
    for (int n = 0;; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "Image%d", n);
        std::string image;
        if (!reader.getString(key, &image))
            return true;
        std::snprintf(key, sizeof key, "Package%d", n);
        std::string package = "default";
        reader.getString(key, &package);
        if ((image != "a" && image != "b") || package != "default")
            return false;
    }
}

bool meshAcceptable(ZK::XmlDataReader& reader)
{
    if (!reader.openNode("Mesh"))
        return true;
    unsigned sizeX = 0;
    unsigned sizeY = 0;
    reader.getUInt("sizeX", &sizeX);
    reader.getUInt("sizeY", &sizeY);
    const unsigned long long count = (sizeX + 1ull) * (sizeY + 1ull);
    bool ok = sizeX != 0 && sizeY != 0 && count <= kMaxFuzzVertices;
    if (ok && reader.openNode("Vertecies")) {
        for (auto it = reader.begin(); it != reader.end(); ++it) {
            int x = 0;
            int y = 0;
            reader.getInt("x", &x);
            reader.getInt("y", &y);
            const long long index = static_cast<long long>(x) + static_cast<long long>(y) * (sizeX + 1ll);
            if (index < 0 || index >= static_cast<long long>(count))
                ok = false;
        }
        reader.closeNode();
    }
    reader.closeNode();
    return ok;
}

// A parameter present in the first frame must be present in every later one.
bool framesAcceptable(pugi::xml_node sprite, const ZK::Animation& animation)
{
    pugi::xml_node frames = sprite.child("Animation").child("Frames");
    if (!frames)
        return true;
    for (const ZK::Animation::IContainer* parameter : animation.getParameters()) {
        const char* name = parameter->name.c_str();
        const bool first = static_cast<bool>(frames.child("v0").child(name));
        if (!first)
            continue;
        for (int i = 1;; ++i) {
            pugi::xml_node frame = frames.child(("v" + std::to_string(i)).c_str());
            if (!frame)
                break;
            if (!frame.child(name))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZK::RenderSystem* renderer = [] {
        auto* a = new ZK::EngineAllocators();
        a->initialize();
        auto* textures = new ZK::TextureManager();
        textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 4, 2, std::vector<unsigned char>(32, 255), "a",
                                "default")
            ->addRef();
        textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 0, 0, {}, "b", "default")->addRef();
        // No device and no open frame: drawing computes every vertex and queues nothing.
        return new ZK::RenderSystem(nullptr);
    }();
    (void)renderer;
    if (size == 0 || size > 0x10000)
        return 0;
    // The reader parses in place, where a 0 byte inside the text ends it
    // differently from a parse of a copy: both parses must succeed.
    std::vector<char> copy(data, data + size);
    pugi::xml_document probe;
    pugi::xml_document inPlace;
    if (!probe.load_buffer(data, size) || !inPlace.load_buffer_inplace(copy.data(), size))
        return 0;
    ZK::XmlDataReader reader;
    if (!reader.loadText(reinterpret_cast<const char*>(data), size, "fuzz"))
        return 0;
    reader.openRoot();
    if (!reader.openNode("s"))
        return 0;
    if (!imagesKnown(reader) || !meshAcceptable(reader))
        return 0;

    ZK::Sprite sprite;
    sprite.loadFromXml(reader);
    ZK::Animation animation;
    sprite.bindAnimation(animation);
    pugi::xml_node spriteNode = probe.child("root").child("s");
    if (!framesAcceptable(spriteNode, animation))
        return 0;
    animation.readXml(reader);
    animation.setLoop(spriteNode.child("loopIt") ? true : false);
    sprite.setClipEnabled(true);
    for (float step : {0.0f, 0.3f, 1.7f, 5.0f}) {
        animation.update(step);
        sprite.render();
        sprite.render(Matrix3::makeRotation(step));
    }
    sprite.setMirror(true, true);
    sprite.render();
    return 0;
}
