// Engine CPU per frame of a scene tree: 2,000 animated nodes (keyed
// position, rotation, scale and colour tracks, markers playing looped parts)
// updated once and drawn with renderTree each frame. The nodes are plain
// group nodes, so the figure is the tree's own work (play windows, key
// interpolation, transform pass, colours, markers, the depth sort and the
// render calls), without any drawing kind's vertex work.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<AE::ISceneNode> buildScene(int count)
{
    auto root = std::make_unique<AE::ISceneNode>();
    root->setName("root");
    std::vector<AE::ISceneNode*> nodes{root.get()};
    for (int i = 1; i < count; ++i) {
        auto* node = new AE::ISceneNode;
        node->setName("n" + std::to_string(i));
        // Groups of eight under earlier nodes: a tree a few levels deep.
        nodes[static_cast<size_t>((i - 1) / 8)]->addChild(node, true);
        const float phase = static_cast<float>(i % 17);
        node->addKeyFrame(0, ZK::Vector2(phase, 0), static_cast<float>(i % 5), 0, 1, 1,
                          ZK::Color(255, 255, 255, 255), ZK::Vector2(), Matrix3());
        node->addKeyFrame(24, ZK::Vector2(phase + 50, 20), static_cast<float>(i % 5), 90, 1.5f, 0.5f,
                          ZK::Color(128, 200, 255, 255), ZK::Vector2(), Matrix3());
        node->addKeyFrame(48, ZK::Vector2(phase, 40), static_cast<float>(i % 5), 180, 1, 1,
                          ZK::Color(255, 255, 255, 128), ZK::Vector2(), Matrix3());
        node->setLooped(true, false);
        nodes.push_back(node);
    }
    // One marker per group of eight, looping its children's part.
    for (size_t g = 0; g * 8 + 1 < nodes.size(); ++g) {
        auto* marker = new AE::Marker("loop");
        for (size_t k = g * 8 + 1; k < std::min(nodes.size(), g * 8 + 9); ++k)
            marker->addTrack(nodes[k], 0, 48, false, true);
        nodes[g]->addMarker(marker);
        marker->play(true);
    }
    root->update(0.0f);
    return root;
}

void BM_SceneTreeFrame(benchmark::State& state)
{
    std::unique_ptr<AE::ISceneNode> root = buildScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        root->update(1.0f / 60.0f);
        root->renderTree();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneTreeFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
