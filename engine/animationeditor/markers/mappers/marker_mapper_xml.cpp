/*
 * Turns the children of a "markers" element into Marker objects on a scene node. For each child
 * element, read() gathers the attributes of its play lists, finds the node each one names under
 * the holder, converts the texts with readInt and readBool and adds a track. The finished marker
 * then goes to the holder, even when no play list led to a node. The nodes have to be under the
 * holder before read() runs, because they are looked up at once.
 */
#include "animationeditor/markers/mappers/marker_mapper_xml.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"

#include <cstdlib>

namespace AE {

int MarkerMapperXml::readInt(const char* text)
{
    if (text == nullptr)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(value);
}

bool MarkerMapperXml::readBool(const char* text)
{
    if (text == nullptr)
        return false;
    switch (text[0]) {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
        return true;
    default:
        return false;
    }
}

namespace {

bool sameName(const char* name, const char* known)
{
    // Stops at the first difference or at the end of the name, so the last comparison holds only
    // when both strings end together: "from" against "fro" leaves 'm' against the terminator.
    while (*name != '\0' && *name == *known) {
        ++name;
        ++known;
    }
    return *name == *known;
}

// The attributes of a "playList" element, found in one pass; each name takes
// its first attribute, as pugixml's own look-up does, and a missing one
// reads "".
struct PlayListAttributes
{
    explicit PlayListAttributes(const pugi::xml_node& list)
    {
        for (pugi::xml_attribute a = list.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            const char** slot = nullptr;
            if (sameName(n, "name"))
                slot = &name;
            else if (sameName(n, "from"))
                slot = &from;
            else if (sameName(n, "to"))
                slot = &to;
            else if (sameName(n, "looped"))
                slot = &looped;
            else if (sameName(n, "recursive"))
                slot = &recursive;
            else if (sameName(n, "path"))
                slot = &path;
            // A filled slot is never null, since pugixml returns "" for an empty value; so null
            // means not seen yet and a repeated attribute is ignored.
            if (slot != nullptr && *slot == nullptr)
                *slot = a.value();
        }
    }
    static const char* text(const char* value) { return value != nullptr ? value : ""; }

    const char* name = nullptr;
    const char* from = nullptr;
    const char* to = nullptr;
    const char* looped = nullptr;
    const char* recursive = nullptr;
    const char* path = nullptr;
};

} // namespace

void MarkerMapperXml::read(const pugi::xml_node& markers, ISceneNode* holder)
{
    if (holder == nullptr)
        return;
    for (pugi::xml_node element = markers.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element)
            continue;
        auto* marker = new Marker(element.attribute("name").value());
        for (pugi::xml_node list = element.child("playList"); list; list = list.next_sibling("playList")) {
            const PlayListAttributes a(list);
            ISceneNode* node = nullptr;
            // An existing path that leads nowhere does not fall back to the name.
            if (a.path != nullptr)
                node = holder->findByPath(a.path);
            else
                node = holder->findChild(a.text(a.name));
            if (node == nullptr)
                continue;
            // An open bound has to be written as -1 in the file, because a missing one reads as
            // frame 0.
            marker->addTrack(node, readInt(a.text(a.from)), readInt(a.text(a.to)), readBool(a.text(a.recursive)),
                             readBool(a.text(a.looped)));
        }
        holder->addMarker(marker);
    }
}

} // namespace AE
