#pragma once

#include "vector2.h"

#include <vector>

namespace AE {
class ISceneNode;
}
class EpisodePart;
class MapButton;

// One part of the shown episode as the map draws it: the part's level
// buttons (in level order; none for the next episode's first part, which the
// map only keeps for its blocker), the blocker standing in front of the part
// while it is closed (or none), and the part itself (not owned; it belongs to
// the main mode's episode). The nodes belong to the map scene.
struct MapPartRecord
{
    std::vector<AE::ISceneNode*> buttons;
    AE::ISceneNode* blocker = nullptr;
    EpisodePart* part = nullptr;
};

// Told when a map button has been clicked.
class MapButtonListener
{
public:
    virtual ~MapButtonListener() = default;
    virtual void onMapButton(MapButton* button) = 0;
};

// A button drawn by the map scene (the arrows that switch episodes): its node
// shows the state through markers named after the states, and a change plays
// the marker "<old>><new>" (for example "regular>selected"). A release over
// the button after a press on it is a click. The node belongs to the map
// scene; the listener is not owned. Main thread only.
class MapButton
{
public:
    enum State
    {
        kRegular = 0,
        kSelected = 1,
        kPressed = 2,
    };

    // Starts regular and plays "regular".
    MapButton(AE::ISceneNode* node, MapButtonListener* listener);

    // Follows the pointer this frame; `mapPoint` is the pointer in the map
    // scene's coordinates (the map converts it through its camera). The
    // buttons come from the input manager. Nothing while a dialog is shown.
    void update(const ZK::Vector2& mapPoint);
    // Plays "<old>><new>" when the state changes.
    void setState(int state);

    int getState() const { return mState; }
    AE::ISceneNode* getNode() const { return mNode; }
    // "regular", "selected" or "pressed"; "" for any other number.
    static const char* stateName(int state);

private:
    AE::ISceneNode* mNode;
    MapButtonListener* mListener;
    int mState = kRegular;
};

// The pointer rules of the level buttons and blockers on the map, for the
// map's pointer handling: which button the pointer hovers, and what a click
// at a map point lands on and whether it may act. Points are in the map
// scene's coordinates. Main thread only.
namespace MapPointer {

// Whether the node shows and its hit test holds the point.
bool contains(AE::ISceneNode* node, const ZK::Vector2& point);

// One frame of hovering: a hovered button the point has left is stopped
// (all markers, without rewinding), plays "onRegular" and is let go; without
// a hovered button, the first reachable button under the point is stopped
// and plays "onSelect". Reachable: the records in order up to the first
// closed part, and in each the buttons up to the first whose previous level
// is not passed. Returns the hovered button afterwards (or null).
AE::ISceneNode* updateHover(const std::vector<MapPartRecord>& records, AE::ISceneNode* hovered,
                            const ZK::Vector2& point);

// What a click lands on.
struct Click
{
    enum Kind
    {
        kNothing = 0,
        // The blocker of a closed part (not the episode's first) whose
        // previous part is completed.
        kBlocker,
        // A button's visible friends' roller.
        kRoller,
        // A level button.
        kLevel,
    };
    Kind kind = kNothing;
    int record = -1;
    int level = -1;
    AE::ISceneNode* button = nullptr;
    // A blocker always acts; a roller expands only once it shows (alpha 200
    // or more); a level opens when passed, or when its part is open and its
    // index is at most the current position's level index.
    bool allowed = false;
};

// Searches the records in order, stopping after the first closed part.
Click findClick(const std::vector<MapPartRecord>& records, const ZK::Vector2& point, int currentLevelIndex);

} // namespace MapPointer
