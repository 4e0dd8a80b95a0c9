/*
 * Checks how marker XML turns into markers with tracks on a scene node. The first test builds the
 * tree root/a/b, parses a document from a string and lets read() resolve the play lists against
 * that tree. The second needs no tree and feeds text straight to the integer and boolean helpers.
 */
#include "animationeditor/markers/mappers/marker_mapper_xml.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace {

using AE::ISceneNode;
using AE::MarkerMapperXml;

// With a null parent the node stays unattached and the caller has to take care of it.
ISceneNode* named(const char* name, ISceneNode* parent)
{
    auto* node = new ISceneNode;
    node->setName(name);
    if (parent != nullptr)
        parent->addChild(node, true);
    return node;
}

TEST(MarkerMapperXmlTest, ReadsMarkersAndTheirPlayLists)
{
    ISceneNode root;
    root.setName("root");
    ISceneNode* a = named("a", &root);
    ISceneNode* b = named("b", a);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(
<markers>
  <marker name="init">
    <playList name="b" from="2" to="24" looped="yes" recursive="True"/>
    <playList path="root/a/b" from="5" to="6"/>
    <playList name="missing" from="0" to="1"/>
    <playList path="root/a" from=" -1"/>
  </marker>
  <other name="#padding:4">
    <playList path="root/zzz" name="a" from="1" to="2"/>
  </other>
</markers>)"));
    MarkerMapperXml::read(doc.child("markers"), &root);

    // The element called "other" becomes a marker as well, so the tag name does not matter.
    ASSERT_EQ(root.getMarkersCount(), 2);
    AE::Marker* init = root.getMarkerAt(0);
    EXPECT_EQ(init->getName(), "init");
    ASSERT_EQ(init->getTrackCount(), 2) << "the second list for b and the missing node add nothing";
    const AE::MarkerTrack* first = init->getTrack(0);
    EXPECT_EQ(first->node, b);
    EXPECT_EQ(first->from, 2);
    EXPECT_EQ(first->to, 24);
    EXPECT_TRUE(first->looped);
    EXPECT_TRUE(first->recursive);
    const AE::MarkerTrack* second = init->getTrack(1);
    EXPECT_EQ(second->node, a);
    // The text is " -1": the leading space is skipped and the sign is kept.
    EXPECT_EQ(second->from, -1);
    EXPECT_EQ(second->to, 0) << "a missing integer reads 0";
    EXPECT_FALSE(second->looped);

    AE::Marker* other = root.getMarkerAt(1);
    EXPECT_EQ(other->getName(), "#padding:4");
    EXPECT_EQ(other->getTrackCount(), 0) << "a present path is used even when it finds nothing";
}

TEST(MarkerMapperXmlTest, NumbersAndBooleansReadLikeTheirFirstCharacters)
{
    struct IntCase
    {
        const char* text;
        int value;
    };
    // Reading stops at the first character that cannot continue an integer, so "+5x" gives 5 and
    // "3.9" gives 3; without digits the result is 0.
    for (const IntCase& c : {IntCase{"12", 12}, IntCase{"  -7", -7}, IntCase{"+5x", 5}, IntCase{"abc", 0},
                             IntCase{"", 0}, IntCase{"3.9", 3}})
        EXPECT_EQ(MarkerMapperXml::readInt(c.text), c.value) << c.text;
    EXPECT_EQ(MarkerMapperXml::readInt(nullptr), 0);
    for (const char* yes : {"1", "true", "T", "yes", "Y", "10"})
        EXPECT_TRUE(MarkerMapperXml::readBool(yes)) << yes;
    // Unlike the integers, booleans do not skip spaces, so " true" reads as false.
    for (const char* no : {"0", "false", "", "no", " true"})
        EXPECT_FALSE(MarkerMapperXml::readBool(no)) << no;
}

} // namespace
