/*
 * Checks how the water and wind transformers move a mesh's grid over time. Markers on the source
 * sprite choose and tune the transformer, scene->update() advances its clock, and the tests
 * compare the vertices with the flat grid that baseCorner() works out. Single properties are
 * tested first, such as whole columns moving together or a top edge that stays put. The last test
 * runs the same steps through a separate Python version of the formulas and compares each vertex.
 * The wind, and the water of location 0, read a vertex's x from the frame before, so the
 * comparison needs the same steps in the same order.
 */
#include "mesh_anim/mesh_transformer.h"

#include "game/mesh_anim/mesh_fixture.h"
#include "random.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <locale>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ZKTest::expectFlatGrid;
using ZKTest::MeshSceneNodeTest;
using ZKTest::positionOf;

// Pi / 8, the same factor the Python formulas use. As a factor on x it makes one full wave 16
// units long.
constexpr float kWaterK = 0.3926991f;

// The flat grid's corner j of cell (row, column).
ZK::Vector2 baseCorner(MeshSceneNode* mesh, unsigned row, unsigned column, int j)
{
    // Where the corner would be if nothing moved it. For a mesh of 100 x 50 at (130, 240) with 4
    // columns and 2 rows, corner 2 of row 1, column 2 is (130 + 3 * 25, 240 + 2 * 25) = (205,
    // 290).
    const ZK::Vector2 world = mesh->getWorldPosition();
    return ZK::Vector2(world.x + static_cast<float>(column + MeshSceneNode::kCornerX[j]) * mesh->getMeshSize().x /
                                     static_cast<float>(mesh->getColumns()),
                       world.y + static_cast<float>(row + MeshSceneNode::kCornerY[j]) * mesh->getMeshSize().y /
                                     static_cast<float>(mesh->getRows()));
}

// Adds nothing to the fixture; it gives the water tests a suite name of their own.
class WaterTest : public MeshSceneNodeTest
{
};

// With location 1 the offset depends on the time and the column number and not on x, so the four
// corners of a cell move by the same amount.
TEST_F(WaterTest, LocationOneRaisesWholeColumnsEachWithItsOwnPhase)
{
    MeshSceneNode* mesh = meshWith({"#segments:4,2", "#transformer:Water", "#location:1"});
    for (int i = 0; i < 5; ++i)
        scene->update(0.1f);
    const float time = 0.5f;
    unsigned index = 0;
    for (unsigned r = 0; r < 2; ++r)
        for (unsigned c = 0; c < 4; ++c) {
            // The added quarter turn makes the sine start at its peak. Column 0 therefore stays 4
            // units off at all times, while column 1 is at 4 * sin(0.196 + 1.571), about 3.92,
            // after half a second.
            const float offset = 4.0f * std::sin(kWaterK * time * static_cast<float>(c) + 1.5707964f);
            for (int j = 0; j < 4; ++j, ++index) {
                const ZK::Vector2 base = baseCorner(mesh, r, c, j);
                const ZK::Vector2 p = positionOf(mesh, index);
                EXPECT_FLOAT_EQ(p.x, base.x) << "cell " << r << "," << c << " corner " << j;
                EXPECT_NEAR(p.y, base.y + offset, 1e-4f) << "cell " << r << "," << c << " corner " << j;
            }
        }
    // The shared edge of two neighbouring columns parts: each cell moves whole.
    EXPECT_GT(std::fabs(positionOf(mesh, 1).y - positionOf(mesh, 4).y), 0.01f);
    // Vertices 1 and 4 share a place in the flat grid but belong to columns 0 and 1, which are
    // about 0.08 apart by now. For the second check, row 1 starts at vertex 16, its column 1 at
    // 20, and corner 3 is vertex 23.
    EXPECT_NEAR(positionOf(mesh, 4).y - baseCorner(mesh, 0, 1, 0).y,
                positionOf(mesh, 16 + 4 + 3).y - baseCorner(mesh, 1, 1, 3).y, 1e-4f)
        << "a column moves alike in every row";
}

// With location 0 the offset depends on the vertex's own x, so corners at the same x move alike
// whichever cell they belong to, and the surface does not tear as it does with location 1.
TEST_F(WaterTest, LocationZeroMovesEachVertexWithTheSineOfItsOwnX)
{
    MeshSceneNode* mesh = meshWith({"#segments:5,1", "#transformer:Water", "#location:0"});
    for (int i = 0; i < 3; ++i)
        scene->update(0.2f);
    const float time = 0.6f;
    for (unsigned c = 0; c < 5; ++c)
        for (int j = 0; j < 4; ++j) {
            const ZK::Vector2 base = baseCorner(mesh, 0, c, j);
            const ZK::Vector2 p = positionOf(mesh, 4 * c + static_cast<unsigned>(j));
            // The distance from the mesh's left edge, not the world x, goes into the sine. The
            // left corner of column 1 is 20 units in, which gives 4 * sin(7.854 + 0.6), about
            // 3.30.
            const float lx = base.x - mesh->getWorldPosition().x;
            EXPECT_FLOAT_EQ(p.x, base.x);
            EXPECT_NEAR(p.y, base.y + 4.0f * std::sin(kWaterK * lx + time), 1e-4f) << "column " << c << " corner " << j;
        }
    // The corners a column shares with the next stay together.
    EXPECT_FLOAT_EQ(positionOf(mesh, 1).y, positionOf(mesh, 4).y);
}

// Without a marker the location is -1. A later marker replaces an earlier one, and a negative
// number is kept as it is.
TEST_F(WaterTest, OnlyALocationMarkerSetsTheLocation)
{
    struct Case
    {
        std::initializer_list<const char*> markers;
        int location;
    } cases[] = {
        {{"#transformer:Water"}, -1},
        {{"#transformer:Water", "#location:0"}, 0},
        {{"#transformer:Water", "#location:1", "#location:2"}, 2},
        {{"#transformer:Water", "#location:-4"}, -4},
    };
    for (const Case& c : cases) {
        MeshSceneNode* mesh = meshWith(c.markers);
        auto* water = dynamic_cast<WaterMeshTransformer*>(mesh->getTransformer());
        ASSERT_NE(water, nullptr);
        // The last marker serves as the message; this needs at least one marker in each case of
        // the table.
        EXPECT_EQ(water->getLocation(), c.location) << *(c.markers.end() - 1);
        // No time has passed yet: the only updates so far were the ones of zero length in
        // meshWith().
        EXPECT_EQ(water->getTime(), 0.0f);
    }
}

class WindTest : public MeshSceneNodeTest
{
protected:
    // The group the tests' meshes hang under, turned by `degrees`.
    void turnGroup(float degrees)
    {
        // The group exists only after a first meshWith(), so a mesh must be made before this is
        // called. The update of zero length passes the rotation on to the meshes without adding
        // time.
        scene->findChild("group")->setRotation(degrees);
        scene->update(0.0f);
    }
};

// The first case shows the defaults. The others show that the later of two speeds holds, that
// "#fixedTopEdge" also counts with text after it, and that the shorter "#fixed" does not.
TEST_F(WindTest, MarkersSetSpeedPhaseStiffnessAndTheFixedTopEdge)
{
    struct Case
    {
        std::initializer_list<const char*> markers;
        float speed, phase, stiffness;
        bool fixed;
    } cases[] = {
        {{"#transformer:Wind"}, 1.25f, 0.0f, 1.0f, false},
        {{"#transformer:Wind", "#speed:2.5", "#phase:-0.75", "#stiffness:0.3", "#fixedTopEdge"}, 2.5f, -0.75f, 0.3f, true},
        {{"#speed:3", "#transformer:Wind", "#speed:0.5"}, 0.5f, 0.0f, 1.0f, false},
        {{"#transformer:Wind", "#fixedTopEdge:1"}, 1.25f, 0.0f, 1.0f, true},
        {{"#transformer:Wind", "#fixed"}, 1.25f, 0.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        MeshSceneNode* mesh = meshWith(c.markers);
        auto* wind = dynamic_cast<WindMeshTransformer*>(mesh->getTransformer());
        ASSERT_NE(wind, nullptr);
        const std::string what = *(c.markers.end() - 1);
        EXPECT_FLOAT_EQ(wind->getSpeed(), c.speed) << what;
        EXPECT_FLOAT_EQ(wind->getPhase(), c.phase) << what;
        EXPECT_FLOAT_EQ(wind->getStiffness(), c.stiffness) << what;
        EXPECT_EQ(wind->hasFixedTopEdge(), c.fixed) << what;
    }
}

// Two meshes stand in the same place and differ only in the marker, so what sets them apart comes
// from the fixed edge. The marker holds the height alone: the top row may still move sideways, and
// the rows below move freely.
TEST_F(WindTest, AFixedTopEdgeKeepsTheTopRowAtItsBaseHeight)
{
    MeshSceneNode* fixed = meshWith({"#segments:6,3", "#transformer:Wind", "#fixedTopEdge"});
    MeshSceneNode* loose = meshWith({"#segments:6,3", "#transformer:Wind"});
    turnGroup(15.0f);
    float freeLift = 0.0f;
    float fixedTurn = 0.0f;
    for (int frame = 0; frame < 12; ++frame) {
        scene->update(0.07f);
        for (unsigned c = 0; c < 6; ++c)
            for (int j = 0; j < 2; ++j) { // the top corners of the top row
                const unsigned i = 4 * c + static_cast<unsigned>(j);
                // Compared exactly, without a tolerance: the vertical shift is scaled by the
                // relative height in the grid, which is 0 along the top edge.
                EXPECT_EQ(positionOf(fixed, i).y, baseCorner(fixed, 0, c, j).y) << "frame " << frame << " vertex " << i;
                // The largest shift over all frames is kept, because a swaying vertex passes
                // through its base position now and then and a single frame could show almost
                // none.
                freeLift = std::max(freeLift, std::fabs(positionOf(loose, i).y - baseCorner(loose, 0, c, j).y));
                fixedTurn = std::max(fixedTurn, std::fabs(positionOf(fixed, i).x - baseCorner(fixed, 0, c, j).x));
            }
    }
    EXPECT_GT(freeLift, 0.5f) << "without the marker the top edge moves";
    EXPECT_GT(fixedTurn, 0.5f) << "the fixed edge still moves across";
    // Lower rows of the fixed grid still sway.
    EXPECT_NE(positionOf(fixed, 4 * 6 * 2 + 3).y, baseCorner(fixed, 2, 0, 3).y);
}

TEST_F(WindTest, AWorldRotationOfZeroTurnsNothingHoweverStiff)
{
    const float stiffness[] = {0.0f, 1.0f, 4.0f};
    for (float turn : {0.0f, 20.0f}) {
        std::vector<MeshSceneNode*> meshes;
        for (float s : stiffness) {
            const std::string marker = "#stiffness:" + std::to_string(s);
            meshes.push_back(meshWith({"#segments:4,2", "#transformer:Wind", marker.c_str()}));
        }
        turnGroup(turn);
        for (int frame = 0; frame < 5; ++frame)
            scene->update(0.05f);
        float spread = 0.0f;
        // 4 x 2 cells of four vertices make 32. The three meshes stand in the same place, so each
        // can be compared directly with the first.
        for (unsigned i = 0; i < 32; ++i)
            for (MeshSceneNode* mesh : meshes) {
                spread = std::max(spread, std::fabs(positionOf(mesh, i).x - positionOf(meshes[0], i).x));
                spread = std::max(spread, std::fabs(positionOf(mesh, i).y - positionOf(meshes[0], i).y));
            }
        if (turn == 0.0f)
            EXPECT_EQ(spread, 0.0f) << "the stiffness only weighs a rotation";
        else
            EXPECT_GT(spread, 1.0f) << "turned by " << turn;
        // The next round starts again from an unturned group with three new meshes, so no clock or
        // vertex position carries over from this one.
        scene->findChild("group")->setRotation(0.0f);
        for (MeshSceneNode* mesh : meshes)
            delete mesh;
    }
}

// The wind's formulas divide by the mesh height, so a height of zero needs a path of its own. Here
// the grid must stay flat even in a turned group and with time passing.
TEST_F(WindTest, AGridWithoutHeightStaysFlat)
{
    meshWith({}); // makes the group
    AE::SpriteSceneNode* source =
        ZKTest::addMeshSource(scene->findChild("group"), "#mesh:flat", {"#segments:4,2", "#transformer:Wind"});
    // Set before the mesh is made, because the mesh takes its size from the sprite's size times
    // the scale: 50 * 0 leaves no height.
    source->setScaleY(0.0f);
    scene->update(0.0f);
    auto* mesh = new MeshSceneNode(source);
    turnGroup(10.0f);
    for (int frame = 0; frame < 5; ++frame)
        scene->update(0.1f);
    expectFlatGrid(mesh, "no height");
}

// The transformers' formulas written again in Python, run over the same
// steps from the same flat grid.
const char* const kFormulas = R"(
import math

CORNERS = [(0, 0), (1, 0), (1, 1), (0, 1)]

def flat(m):
    out = []
    for r in range(m['rows']):
        for c in range(m['cols']):
            for dx, dy in CORNERS:
                out.append([m['wx'] + (c + dx) * m['W'] / m['cols'], m['wy'] + (r + dy) * m['H'] / m['rows']])
    return out

def water(m, steps):
    v = flat(m)
    k = math.pi / 8
    t = 0.0
    for dt in steps:
        t += dt
        i = 0
        for r in range(m['rows']):
            for c in range(m['cols']):
                for dx, dy in CORNERS:
                    bx = m['wx'] + (c + dx) * m['W'] / m['cols']
                    by = m['wy'] + (r + dy) * m['H'] / m['rows']
                    off = 0.0
                    if m['location'] == 0:
                        off = 4 * math.sin(k * (v[i][0] - m['wx']) + t)
                    elif m['location'] == 1:
                        off = 4 * math.sin(k * t * c + math.pi / 2)
                    v[i] = [bx, by + off]
                    i += 1
    return v

def turn(x, y, degrees, px, py):
    a = math.radians(degrees)
    dx, dy = x - px, y - py
    return math.cos(a) * dx - math.sin(a) * dy + px, math.sin(a) * dx + math.cos(a) * dy + py

def wind(m, steps):
    v = flat(m)
    W, H, cols, rows = m['W'], m['H'], m['cols'], m['rows']
    time = 0.0
    for dt in steps:
        time += dt
        T = (time + m['phase']) * m['speed']
        i = 0
        for r in range(rows):
            for c in range(cols):
                for dx, dy in CORNERS:
                    u = (c + dx) / cols
                    vv = (r + dy) / rows
                    w = (1 - u) ** 2
                    xprev = v[i][0]
                    bx = m['wx'] + (c + dx) * W / cols
                    by = m['wy'] + (r + dy) * H / rows
                    x, y = turn(bx, by, (1 - 0.65 * m['stiffness'] * u) * m['R'], m['wx'] + W, m['wy'])
                    ddx, ddy = x - m['wx'], y - m['wy']
                    length = math.hypot(ddx, ddy)
                    if length > 0:
                        ddx, ddy = ddx / length, ddy / length
                    nx, ny = -ddy, ddx
                    a = math.sin(x / (0.4 * H) - 5 * T) * w * vv * 0.05 * H
                    x, y = x - ddx * a, y - ddy * a
                    a = math.sin(x / (0.4 * H) - 5 * T) * w * (1 - vv) * 0.05 * H
                    x, y = x + nx * a, y + ny * a
                    s = xprev / H - T
                    F = math.sin(2 * T - xprev / H) * (math.sin(-2 * s) + math.sin(-s)) / 2
                    y += w * F * 0.5 * H * (1.25 - w)
                    v[i] = [x, by + (y - by) * vv if m['fixed'] else y]
                    i += 1
    return v

for m in MESHES:
    run = water if m['kind'] == 'water' else wind
    print(' '.join('%.6f %.6f' % (x, y) for x, y in run(m, STEPS)))
)";

// Nine significant digits are enough to bring back any finite float exactly, so the script starts
// from the very values the meshes use.
std::string pythonNumber(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Four meshes, two of wind and two of water, run through 40 uneven steps here and in Python, and
// each vertex is compared at the end. Errors would build up over the frames, since the wind bases
// part of its sway on the x it produced the frame before.
TEST_F(WindTest, ASeededRunMatchesTheFormulasComputedApart)
{
    // A turned group, a node scaled out of its sprite's proportions.
    struct Case
    {
        std::initializer_list<const char*> markers;
        float x, y, scaleX, scaleY;
    } cases[] = {
        {{"#segments:6,3", "#transformer:Wind", "#speed:1.7", "#phase:0.4", "#stiffness:0.6"}, 30, 40, 1.5f, 0.8f},
        {{"#segments:5,2", "#transformer:Wind", "#fixedTopEdge", "#stiffness:2"}, -20, 10, 0.7f, 1.2f},
        {{"#segments:7,2", "#transformer:Water", "#location:0"}, 10, -30, 1.2f, 1.0f},
        {{"#segments:4,3", "#transformer:Water", "#location:1"}, 0, 60, 1.0f, 0.5f},
    };
    std::vector<MeshSceneNode*> meshes;
    for (const Case& c : cases) {
        AE::ISceneNode* group = scene->findChild("group");
        if (group == nullptr) {
            // Called only for the group it creates; the mesh it returns is not among those
            // compared.
            meshWith({}); // makes the group
            group = scene->findChild("group");
        }
        // Built by hand and not through meshWith(), which leaves no moment to scale the source
        // before it becomes a mesh.
        AE::SpriteSceneNode* source = ZKTest::addMeshSource(group, "#mesh:run", c.markers, c.x, c.y);
        source->setScaleX(c.scaleX);
        source->setScaleY(c.scaleY);
        scene->update(0.0f);
        meshes.push_back(new MeshSceneNode(source));
    }
    turnGroup(12.0f);

    // A fixed seed gives the same steps in each run, so a failure can be repeated.
    ZK::srand(4711);
    std::vector<float> steps;
    // Steps lie between 0.005 and just under 0.05 seconds: the remainder is at most 999, which
    // adds 0.999 * 0.045.
    for (int i = 0; i < 40; ++i)
        steps.push_back(0.005f + static_cast<float>(ZK::rand() % 1000) / 1000.0f * 0.045f);
    for (float dt : steps)
        scene->update(dt);

    std::ostringstream script;
    // Keeps the numbers readable for Python whatever the global locale is: a grouped integer such
    // as 1,000 would become two list items.
    script.imbue(std::locale::classic());
    script << "STEPS = [";
    for (float dt : steps)
        script << pythonNumber(dt) << ", ";
    script << "]\nMESHES = [\n";
    for (MeshSceneNode* mesh : meshes) {
        const MeshTransformer* t = mesh->getTransformer();
        // Read after the steps have run. Nothing has moved or turned the nodes since turnGroup(),
        // so this is the placement the whole run used.
        script << "  {'wx': " << pythonNumber(mesh->getWorldPosX()) << ", 'wy': " << pythonNumber(mesh->getWorldPosY())
               << ", 'W': " << pythonNumber(mesh->getMeshSize().x) << ", 'H': " << pythonNumber(mesh->getMeshSize().y)
               << ", 'cols': " << mesh->getColumns() << ", 'rows': " << mesh->getRows()
               << ", 'R': " << pythonNumber(mesh->getWorldRotation());
        // The cases name only these two kinds, so a transformer that is not wind is water.
        if (auto* wind = dynamic_cast<const WindMeshTransformer*>(t))
            script << ", 'kind': 'wind', 'speed': " << pythonNumber(wind->getSpeed())
                   << ", 'phase': " << pythonNumber(wind->getPhase())
                   << ", 'stiffness': " << pythonNumber(wind->getStiffness())
                   << ", 'fixed': " << (wind->hasFixedTopEdge() ? "True" : "False");
        else
            script << ", 'kind': 'water', 'location': "
                   << dynamic_cast<const WaterMeshTransformer*>(t)->getLocation();
        script << "},\n";
    }
    // The formulas come last because their closing loop reads STEPS and MESHES, which must be
    // defined by then.
    script << "]\n" << kFormulas;
    // Makes sure that the group's turn reached the meshes; at 0 degrees the rotation formula would
    // go untested.
    EXPECT_FLOAT_EQ(meshes[0]->getWorldRotation(), 12.0f);

    ZKTest::TempDir dir;
    const auto path = dir.write("formulas.py", script.str());
    std::string output;
    // The test needs python3 on the path. Whatever the script printed is shown if it fails.
    ASSERT_EQ(ZKTest::runCommand("python3 " + path.string(), &output), 0) << output;
    std::istringstream lines(output);
    lines.imbue(std::locale::classic());
    // The script prints one line per mesh, in the order of the list, with an x and a y for each
    // vertex in buffer order.
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "mesh " << m;
        std::istringstream values(line);
        values.imbue(std::locale::classic());
        const unsigned count = meshes[m]->getRenderData()->vertexBuffer->getCount();
        for (unsigned i = 0; i < count; ++i) {
            double x = 0.0, y = 0.0;
            ASSERT_TRUE(values >> x >> y) << "mesh " << m << " vertex " << i;
            const ZK::Vector2 p = positionOf(meshes[m], i);
            // The tolerance covers the difference between the meshes' floats and Python's doubles,
            // printed here with six decimals.
            EXPECT_NEAR(p.x, x, 1e-3) << "mesh " << m << " vertex " << i;
            EXPECT_NEAR(p.y, y, 1e-3) << "mesh " << m << " vertex " << i;
        }
    }
}

} // namespace
