// Arbitrary scene documents loaded over a media root that holds one sprite
// description (Lua and its XML twin), one texture, one particle effect, one
// font and its presets, then updated, hit, measured, drawn, cloned and saved
// to bytes and back; a clone of the scene is updated and drawn after the
// scene is gone. A texture sprite ("tablename" "default") naming a texture
// that does not exist, a particle object naming an effect that does not
// exist, and a text whose font names a file that is not a font table are
// fatal by design; such inputs are left out. The one effect there is, "fx",
// has no sprite.
#include "../support/recording_render_device.h"
#include "animationeditor/particlescenenode.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "animationeditor/vector_stream.h"
#include "application.h"
#include "engine_allocators.h"
#include "fast_sprite.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "object_factory.h"
#include "particle_system.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Entry a exists here and in kXml, but b is only here. The second frames of a differ too: {8, 0,
// 16, 8} here, 0, 8, 8, 16 in the XML.
const char* const kLua = R"(
a = { Image0 = "tex", SrcRect0 = {0, 0, 16, 16},
  Animation = { Frames = { { duration = 0, SrcRect0 = {0, 0, 8, 8} }, { duration = 0, SrcRect0 = {8, 0, 16, 8} } } } }
b = { Image0 = "tex", Size = {20, 10} }
)";
const char* const kXml = R"(<root><a><Image0 v="tex"/><SrcRect0 v0="0" v1="0" v2="16" v3="16"/>
<Animation><Frames><v0><SrcRect0 v0="0" v1="0" v2="8" v3="8"/></v0><v1><SrcRect0 v0="0" v1="8" v2="8" v3="16"/></v1>
</Frames></Animation></a></root>)";
// Each sz must match the number of e children under it. Both curves hold a single key, at time 0.
const char* const kFx = R"(<root><ParticleFX><mParticleEmitters sz="1">
 <e0 class_name="ParticlePointEmitter"><mMaxParticlesCount v="4"/>
  <mEmitRate><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="20"/></e0></e0></mValues><mLinesCount v="1"/></mEmitRate>
  <mInitialLifeTime><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="1"/></e0></e0></mValues><mLinesCount v="1"/></mInitialLifeTime>
  <mLooped v="1"/></e0>
</mParticleEmitters></ParticleFX></root>)";

// "fnt": glyphs a, b and space; the presets name it and one font missing.
const char* const kFont = "Image = \"tex\"\nCharList = { {32, 0, 0, 4, 8}, {97, 4, 0, 4, 8}, {98, 8, 0, 4, 8} }\n";
// Three shapes of preset: p is complete and names the registered font, q names a font that is
// never registered, and r is a number instead of a table.
const char* const kPresets = "p = { halign = 1, valign = 2, xcoeff = 0.5, wordWrap = 1, color = { 255, 0, 0, 255 },"
                             " font = \"fnt\" }\nq = { font = \"nofont\" }\nr = 5\n";
// These are the names registered during setup whose files are not font tables; "fnt" is left out
// because it is one. A newly registered file that is no font table must be added here as well, or
// a Text node naming it gets past the filter.
const char* const kListed[] = {"desc_sprites", "desc_sxml", "input", "font_presets_lua", "fx"};

// Searches depth first and stops at the first hit. The node passed in is not tested itself, only
// what lies below it, which covers every element when the caller passes the document.
bool fatalByDesign(const pugi::xml_node& node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // pugixml gives an empty string for a missing attribute, so strcmp never gets null. A
        // Sprite with tablename "default" and no filename is therefore refused as well, since ""
        // is not "tex".
        if (std::strcmp(child.attribute("type").value(), "Sprite") == 0 &&
            std::strcmp(child.attribute("tablename").value(), "default") == 0 &&
            std::strcmp(child.attribute("filename").value(), "tex") != 0)
            return true;
        if (std::strcmp(child.attribute("type").value(), "ParticleFX") == 0 &&
            std::strcmp(child.attribute("filename").value(), "fx") != 0)
            return true;
        // Only the listed names are refused: a Text with no filename, or with one that was never
        // registered, stays in.
        if (std::strcmp(child.attribute("type").value(), "Text") == 0)
            for (const char* listed : kListed)
                if (std::strcmp(child.attribute("filename").value(), listed) == 0)
                    return true;
        if (fatalByDesign(child))
            return true;
    }
    return false;
}

// The length comes from strlen, so the terminating zero is not written and the text must not
// contain a zero byte.
void write(const std::string& name, const char* text)
{
    ZKFuzz::writeInput(name, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

// Returns a clone of the exercised scene.
std::unique_ptr<AE::ISceneNode> exercise(AE::ISceneNode* scene, int round)
{
    // Time first stands still, then moves by a small step, then jumps through setTime, so the
    // calls below work on a scene that has already been animated.
    scene->play(true);
    scene->update(0.0f);
    scene->update(0.3f);
    scene->setTime(1.5f, true);
    // The round flips this flag, so the two passes over one input cover both values; the text save
    // below does the same.
    scene->hitTest(4, 4, round == 0);
    scene->getBoundingSize();
    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    // endFrame is paired only with a beginFrame that succeeded; otherwise the drawing is skipped
    // and the rest still runs.
    if (renderer->beginFrame()) {
        scene->renderTree();
        renderer->endFrame();
    }
    // The casts below are unchecked static_casts, so the numbers 2, 4 and 1 must stay in step with
    // the classes they select. Nodes of other types are passed over.
    for (AE::ISceneNode* node : scene->getDescendants()) {
        if (node->getType() == 2) {
            auto* particle = static_cast<AE::ParticleSceneNode*>(node);
            particle->insertKeyFrame(5);
            particle->addKeyFrameAt(9.5f);
            // The frame above is already closed, or never opened, so this draws outside any frame.
            particle->render();
            std::vector<char> bytes;
            AE::VectorStream out(bytes);
            particle->save(out, true);
            AE::ParticleSceneNode copy;
            // Reads back the bytes that out has just written to the same vector, so the save must
            // come first.
            AE::VectorStream in(bytes);
            copy.load(in);
            // Locals die in reverse order, so data is freed before copy. A pointer into it that
            // copy kept would dangle by the time copy is destroyed.
            std::unique_ptr<AE::ISceneNodeData> data(particle->createData(true));
            copy.setData(data.get());
            continue;
        }
        if (node->getType() == 4) {
            auto* text = static_cast<AE::TextSceneNode*>(node);
            std::vector<char> bytes;
            AE::VectorStream out(bytes);
            text->save(out, round == 1);
            // The node starts with a font and an empty text, so load runs over an object that is
            // already set up.
            AE::TextSceneNode copy("fnt", u"");
            AE::VectorStream in(bytes);
            copy.load(in);
            std::unique_ptr<AE::ISceneNodeData> data(text->createData(false));
            copy.setData(data.get());
            // Uses key 3 on both sides: the frame data is taken from the original and set at the
            // same index in the copy.
            std::unique_ptr<AE::IFrameData> frame(text->createFrameData(3, true));
            copy.setKeyFrameData(3, frame.get());
            continue;
        }
        if (node->getType() != 1)
            continue;
        auto* sprite = static_cast<AE::SpriteSceneNode*>(node);
        node->insertKeyFrame(7);
        std::vector<char> bytes;
        AE::VectorStream out(bytes);
        sprite->save(out, true);
        AE::SpriteSceneNode copy;
        AE::VectorStream in(bytes);
        copy.load(in);
        std::unique_ptr<AE::ISceneNodeData> data(sprite->createData(false));
        copy.setData(data.get());
    }
    // Cloned after the loop, so the key frames inserted above are part of what is copied. The
    // first update happens while the source is still alive; drawCopy does the later ones.
    std::unique_ptr<AE::ISceneNode> clone(scene->clone(nullptr));
    clone->update(0.1f);
    return clone;
}

// Run once the source scene is destroyed, so anything the clone still shares with it would be used
// after being freed.
void drawCopy(AE::ISceneNode* copy)
{
    copy->update(0.1f);
    copy->play(true);
    copy->update(0.6f);
    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    if (renderer->beginFrame()) {
        copy->renderTree();
        renderer->endFrame();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x10000)
        return 0;
    {
        // Only a document that parses can be refused here. Malformed input goes on to loadScene,
        // where a null result is handled. The block frees the tree before the scene is loaded.
        pugi::xml_document doc;
        if (doc.load_buffer(data, size) && fatalByDesign(doc))
            return 0;
    }
    // Runs once, on the first input that passes the filter. The managers are never deleted,
    // because every later input uses them again.
    static RecordingRenderDevice* device = [] {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        auto* allocators = new ZK::EngineAllocators();
        allocators->initialize();
        auto* fileSystem = new ZK::FileSystem();
        new ZK::ObjectFactory();
        new ZK::ParticleSystem();
        auto* textures = new ZK::TextureManager();
        new ZK::SpriteManager<ZK::Sprite>();
        new ZK::SpriteManager<ZK::FastSprite>();
        new ZK::UIFontManager();
        auto* texts = new ZK::TextManager();
        texts->setText("k", u"ab ba");
        auto* renderDevice = new RecordingRenderDevice();
        auto* renderer = new ZK::RenderSystem(nullptr);
        renderer->initialize(renderDevice);
        // 16 * 16 * 4 is 1024 bytes, all 255. The extra reference belongs to the harness, so
        // scenes that release theirs do not drop the last one.
        textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 16, 16, std::vector<unsigned char>(16 * 16 * 4, 255),
                                "tex", "default")
            ->addRef();
        textures->processUploads();
        write("desc.lua", kLua);
        write("desc.xml", kXml);
        write("fx.xml", kFx);
        fileSystem->setFileLocation("fx", "/fx.xml", "default");
        fileSystem->setFileLocation("desc_sprites", "/desc.lua", "default");
        fileSystem->setFileLocation("desc_sxml", "/desc.xml", "default");
        // Only the location is registered here; the file itself is rewritten for each input.
        fileSystem->setFileLocation("input", "/input.xml", "default");
        write("fnt.lua", kFont);
        write("presets.lua", kPresets);
        fileSystem->setFileLocation("fnt", "/fnt.lua", "default");
        fileSystem->setFileLocation("font_presets_lua", "/presets.lua", "default");
        return renderDevice;
    }();
    (void)device;
    ZKFuzz::writeInput("input.xml", data, size);
    // The mode also serves as the round number. The description cache is not cleared between the
    // passes, so the second starts with whatever the first left there.
    for (int mode = 0; mode < 2; ++mode) {
        AE::setSpriteXmlCacheMode(mode);
        std::unique_ptr<AE::ISceneNode> scene(AE::ISceneNode::loadScene("input"));
        // Continuing instead of returning lets the other mode run and the cache be cleared at the
        // end.
        if (scene == nullptr)
            continue;
        std::unique_ptr<AE::ISceneNode> copy = exercise(scene.get(), mode);
        // Without this reset the copy, declared later, would be destroyed first and the scene
        // would outlive the drawing.
        scene.reset();
        drawCopy(copy.get());
    }
    // Every file name of the input left an entry in the description cache.
    AE::SpriteSceneNode::clearXmlCache();
    return 0;
}
