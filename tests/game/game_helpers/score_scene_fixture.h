#pragma once
// The score bar's and the score texts' scenes, written by the test into the
// field fixture's media root. Their nodes are text nodes without a font (the
// tests look at values, not pixels).
#include "animationeditor/markers/marker.h"
#include "support/field_fixture.h"
#include "support/scene_writer.h"

#include <string>
#include <vector>

namespace ZKTest {

inline SceneObject textObject(const std::string& name, std::vector<SceneObject::Frame> frames = {})
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "no_fnt";
    o.parameters = visibleParameters();
    o.frames = frames.empty() ? std::vector<SceneObject::Frame>{{0, o.parameters}} : std::move(frames);
    return o;
}

// A score bar: "bar" runs x from 0 to 720 over frames 0..72 (the marker
// "thumb"), "#timeNode" has its key frames at the given frames, "#textScore"
// shows the number; "#star1".."#star3" and "init" play one frame.
inline std::string scoreScene(std::vector<int> starFrames = {24, 48, 72}, bool thumb = true, bool text = true,
                              bool timeNode = true)
{
    std::vector<SceneObject> objects;
    objects.push_back(textObject("bar", {{0, visibleParameters(0, 0)}, {72, visibleParameters(720, 0)}}));
    if (timeNode) {
        std::vector<SceneObject::Frame> frames;
        for (int frame : starFrames)
            frames.push_back({frame, visibleParameters()});
        objects.push_back(textObject("#timeNode", frames));
    }
    if (text)
        objects.push_back(textObject("#textScore"));
    objects.push_back(textObject("flash", {{0, visibleParameters()}, {1, visibleParameters(1, 0)}}));
    std::string markers;
    if (thumb)
        markers += R"(<m name="thumb"><playList name="bar" from="0" to="72"/></m>)";
    for (const char* name : {"init", "#star1", "#star2", "#star3"})
        markers += std::string(R"(<m name=")") + name + R"("><playList name="flash" from="0" to="1"/></m>)";
    return writeScene(objects, markers);
}

// A score-text template with two texts and one marker for each name given;
// each plays `frames` frames.
inline std::string scoreTextScene(const std::vector<std::string>& markerNames, int frames = 12)
{
    std::vector<SceneObject> objects = {textObject("#text[0]"), textObject("#text[1]"),
                                        textObject("rise", {{0, visibleParameters()}, {frames, visibleParameters(0, -40)}})};
    std::string markers;
    for (const std::string& name : markerNames)
        markers += R"(<m name=")" + name + R"("><playList name="rise" from="0" to=")" + std::to_string(frames) +
                   R"("/></m>)";
    return writeScene(objects, markers);
}

// Counts the ends of the markers it listens to, by name.
struct MarkerEnds : AE::MarkerListener
{
    void onMarkerFinished(AE::Marker* marker) override { ends.push_back(marker->getName()); }
    std::vector<std::string> ends;
};

} // namespace ZKTest
