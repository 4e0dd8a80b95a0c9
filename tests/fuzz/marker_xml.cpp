// Feeds arbitrary marker XML to the marker reader over a small scene, then
// plays, updates, reverses, clones and stops every marker it made.
#include "animationeditor/markers/mappers/marker_mapper_xml.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

namespace {

// With a parent, the new node belongs to that parent's tree; with nullptr the caller must delete
// it. Keys are captured at 0 and 24 before it is attached.
AE::ISceneNode* named(const char* name, AE::ISceneNode* parent)
{
    auto* node = new AE::ISceneNode;
    node->setName(name);
    node->captureKeyFrame(0);
    node->captureKeyFrame(24);
    if (parent != nullptr)
        parent->addChild(node, true);
    return node;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size))
        return 0;
    // Builds root -> (a -> b, ab); the name "ab" also starts with "a".
    AE::ISceneNode* root = named("root", nullptr);
    AE::ISceneNode* a = named("a", root);
    named("b", a);
    named("ab", root);
    AE::MarkerMapperXml::read(doc.child("markers"), root);
    // The first node is read whatever its name, so a document starting with a "markers" element is
    // read twice, onto root and onto a.
    AE::MarkerMapperXml::read(doc.first_child(), a);
    for (int i = 0; i < root->getMarkersCount(); ++i)
        root->getMarkerAt(i)->play(true);
    for (int step = 0; step < 6; ++step) {
        root->update(0.3f);
        // Reversal comes after the third update, 0.9 s in, leaving three more updates to run
        // reversed.
        if (step == 2)
            for (int i = 0; i < root->getMarkersCount(); ++i)
                root->getMarkerAt(i)->setReversed(true);
    }
    AE::ISceneNode* copy = root->clone(nullptr);
    copy->stopAllMarkers(true, true);
    for (int i = 0; i < copy->getMarkersCount(); ++i)
        copy->getMarkerAt(i)->skipToEnd();
    delete copy;
    // Once detached, a and its child b are no longer freed with root, hence the two deletes below.
    a->setParent(nullptr, true);
    root->update(0.1f);
    delete a;
    delete root;
    return 0;
}
