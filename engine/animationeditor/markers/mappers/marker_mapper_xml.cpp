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

void MarkerMapperXml::read(const pugi::xml_node& markers, ISceneNode* holder)
{
    if (holder == nullptr)
        return;
    for (pugi::xml_node element = markers.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element)
            continue;
        auto* marker = new Marker(element.attribute("name").value());
        for (pugi::xml_node list = element.child("playList"); list; list = list.next_sibling("playList")) {
            ISceneNode* node = nullptr;
            if (pugi::xml_attribute path = list.attribute("path"))
                node = holder->findByPath(path.value());
            else
                node = holder->findChild(list.attribute("name").value());
            if (node == nullptr)
                continue;
            marker->addTrack(node, readInt(list.attribute("from").value()), readInt(list.attribute("to").value()),
                             readBool(list.attribute("recursive").value()),
                             readBool(list.attribute("looped").value()));
        }
        holder->addMarker(marker);
    }
}

} // namespace AE
