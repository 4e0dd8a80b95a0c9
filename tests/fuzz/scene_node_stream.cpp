// Feeds arbitrary bytes to the byte-stream readers: a scene node's snapshot
// (with its animation), a camera's, a sound node's, a particle node's and a
// text node's (no sound manager, particle system, file system or font manager
// runs here), a lone animation and the typed reads. A short or
// damaged stream must fail softly, and what was read must update, draw-order
// and save again without a crash. The scene of the read nodes is cloned with
// its camera active, and the copy, an extra clone of its camera included, is
// used after the source is gone.
#include "animationeditor/moviecamera.h"
#include "animationeditor/particlescenenode.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/soundscenenode.h"
#include "animationeditor/text_scene_node.h"
#include "animationeditor/vector_stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Inserting a key reads the current key of these tracks. A damaged snapshot
// may hold fewer keys in a track than in its key list; reading such a key is
// the animation's fatal "Bad frameIndex specified" by design, so those
// snapshots are not edited here.
bool tracksPairWithKeys(const AE::SceneNodeAnimation& animation)
{
    const int current = animation.getCurrentKeyIndex();
    const size_t needed = static_cast<size_t>(current < 0 ? 0 : current) + 1;
    for (const char* name : {"posX", "posY", "pivotPoint", "posZ", "emitCoef", "play"}) {
        const AE::SceneNodeAnimation::IContainer* track = animation.findContainer(name);
        if (track == nullptr || track->getKeyCount() < needed)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    std::vector<char> bytes(data, data + size);

    {
        AE::ISceneNode root;
        auto* node = new AE::ISceneNode;
        root.addChild(node, true);
        AE::VectorStream in(bytes);
        node->load(in);
        root.update(0.0f);
        root.update(0.25f);
        root.play(true);
        root.update(0.5f);
        node->setTime(1.0f, true);
        std::vector<char> out;
        AE::VectorStream again(out);
        node->save(again, true);
    }
    std::unique_ptr<AE::ISceneNode> copy;
    {
        AE::ISceneNode root;
        auto* camera = new AE::MovieCamera;
        auto* sound = new AE::SoundSceneNode;
        root.addChild(camera, true);
        auto* particle = new AE::ParticleSceneNode;
        auto* text = new AE::TextSceneNode("font", u"text");
        root.addChild(sound, true);
        root.addChild(particle, true);
        root.addChild(text, true);
        AE::VectorStream in(bytes);
        camera->load(in);
        sound->load(in);
        particle->load(in);
        text->load(in);
        root.play(true);
        root.update(0.25f);
        root.update(3.0f);
        camera->setTime(2.0f, true);
        camera->addActivationFrame(camera->getKeyFrame(0));
        camera->setTime(1e30f, false);
        sound->setTime(1.0f, false);
        particle->setTime(0.5f, false);
        if (tracksPairWithKeys(*particle->getAnimation()))
            particle->insertKeyFrame(3);
        text->setTime(0.75f, false);
        root.update(0.5f);
        camera->setActive();
        copy.reset(root.clone(nullptr));
        root.stop(true);
        std::vector<char> out;
        AE::VectorStream again(out);
        camera->save(again, false);
        sound->save(again, true);
        particle->save(again, true);
        text->save(again, true);
    }
    {
        // The source scene is gone: the copy draws with its own camera.
        auto* camera = dynamic_cast<AE::MovieCamera*>(copy->getChild(0));
        if (camera == nullptr || copy->getActiveCamera() != camera)
            __builtin_trap();
        camera->clone(copy.get());
        copy->update(0.0f);
        copy->play(true);
        copy->update(0.5f);
        camera->setTime(1.5f, true);
        for (AE::ISceneNode* node : copy->getDescendants())
            node->applyCamera();
        copy->renderTree();
        std::vector<char> out;
        AE::VectorStream again(out);
        for (AE::ISceneNode* node : copy->getDescendants())
            node->save(again, true);
        copy.reset();
    }
    {
        AE::SceneNodeAnimation animation(true);
        float f = 0;
        ZK::Vector2 v;
        ZK::Color c;
        int i = 0;
        bool b = false;
        animation.addParameter("f", &f, true);
        animation.addParameter("v", &v, true);
        animation.addParameter("c", &c, true);
        animation.addParameter("i", &i, true);
        animation.addParameter("b", &b, true);
        AE::VectorStream in(bytes);
        animation.load(in);
        animation.update(0.1f);
        animation.setTime(3.0f);
        animation.update(0.0f);
        {
            AE::SceneNodeAnimation* copy = animation.clone();
            copy->update(0.2f);
            delete copy;
        }
    }
    {
        AE::VectorStream in(bytes);
        std::string s;
        std::vector<int32_t> ints;
        std::vector<std::string> strings;
        int64_t l = 0;
        Matrix3 m;
        in >> s >> ints >> l >> strings >> m;
    }
    return 0;
}
