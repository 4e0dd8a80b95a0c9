#pragma once
#include <pugixml.hpp>

namespace AE {

class ISceneNode;

// Reads the markers of a scene file's "markers" element into the node that
// holds them. Each child element is one marker (attribute "name"); each of its
// "playList" children is one track: "path" (a '/'-separated path from the
// holding node, used whenever the attribute exists) or else "name" (searched
// breadth-first under the holding node), "from" and "to" (integers, 0 when
// missing), "looped" and "recursive" (true when the text begins with 1, t, T,
// y or Y). A play list whose node is not found adds no track.
class MarkerMapperXml
{
public:
    static void read(const pugi::xml_node& markers, ISceneNode* holder);

    // The integer the text begins with (blanks and a sign allowed), 0 when none.
    static int readInt(const char* text);
    static bool readBool(const char* text);
};

} // namespace AE
