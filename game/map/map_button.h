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
