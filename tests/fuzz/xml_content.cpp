// Feeds arbitrary documents to the XML data reader and the XML archive.
// Malformed XML, unknown class names and oversized lists are fatal by design,
// so inputs that would hit them are filtered out here; everything else must
// read without a crash.
#include "color.h"
#include "engine_allocators.h"
#include "object_factory.h"
#include "rect.h"
#include "vector2.h"
#include "xml_data_reader.h"
#include "xml_iarchive.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using ZK::nvp;

namespace {

struct Node
{
    virtual ~Node()
    {
        for (Node* child : children)
            delete child;
        delete next;
    }
    virtual void serialize(ZK::XmlIArchive& ar)
    {
        ar & nvp("i", &i) & nvp("f", &f) & nvp("s", &s) & nvp("b", &b) & nvp("v", &v) & nvp("r", &r) &
            nvp("c", &c) & nvp("n", &numbers) & nvp("l", &lines);
        // Recursion only where the document goes deeper, and not too deep.
        if (sDepth > 32)
            return;
        ++sDepth;
        if (ar.top().child("children"))
            ar & nvp("children", &children);
        if (ar.top().child("next"))
            ar & nvp("next", &next);
        --sDepth;
    }
    static inline int sDepth = 0;
    int i = 0;
    float f = 0.0f;
    std::string s;
    bool b = false;
    ZK::Vector2 v;
    ZK::Rect r;
    ZK::Color c;
    std::vector<int> numbers;
    std::vector<std::vector<float>> lines;
    std::vector<Node*> children;
    Node* next = nullptr;
};

struct Leaf : Node
{
};

// The checks the archive makes fatal: unknown class names and lists that
// claim far more items than they hold.
bool acceptable(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        std::string className = child.attribute("class_name").value();
        if (!className.empty() && className != "Leaf")
            return false;
        if (ZK::XmlIArchive::claimsTooManyItems(child) || !acceptable(child))
            return false;
    }
    return true;
}

void walk(ZK::XmlDataReader& reader, int depth)
{
    std::string s;
    bool b;
    float f;
    int i;
    unsigned u;
    ZK::Vector2 v;
    ZK::Rect r;
    ZK::Color c;
    reader.getString("s", &s);
    reader.getBool("b", &b);
    reader.getFloat("f", &f);
    reader.getInt("i", &i);
    reader.getUInt("u", &u);
    reader.getVector2("v", &v);
    reader.getRect("r", &r);
    reader.getColor("c", &c);
    if (depth > 8)
        return;
    for (ZK::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it)
        walk(reader, depth + 1);
    if (reader.openNode("sub")) {
        walk(reader, depth + 1);
        reader.closeNode();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ZK::EngineAllocators* allocators = [] {
        auto* a = new ZK::EngineAllocators();
        a->initialize();
        auto* factory = new ZK::ObjectFactory();
        factory->registerCreator<Leaf>("Leaf");
        return a;
    }();
    (void)allocators;
    if (size > 0x100000)
        return 0;
    // The reader parses in place and the archive parses a copy; the two treat
    // a 0 byte inside the text differently, so the probe makes both parses.
    std::vector<char> copy(data, data + size);
    pugi::xml_document probe;
    pugi::xml_document inPlace;
    if (size == 0 || !probe.load_buffer(data, size) || !inPlace.load_buffer_inplace(copy.data(), size) ||
        !acceptable(probe))
        return 0;

    ZK::XmlDataReader reader;
    if (reader.loadText(reinterpret_cast<const char*>(data), size, "fuzz"))
        walk(reader, 0);

    ZK::XmlIArchive archive(reinterpret_cast<const char*>(data), size, "fuzz");
    Node* root = nullptr;
    archive & nvp("node", &root);
    delete root;
    return 0;
}
