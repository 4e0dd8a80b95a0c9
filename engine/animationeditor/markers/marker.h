#pragma once
#include <string>
#include <vector>

namespace AE {

class ISceneNode;
class Marker;

// Told once per play when a marker has run to its end. Listeners are not
// owned by the marker and may remove themselves during the call.
class MarkerListener
{
public:
    virtual ~MarkerListener() = default;
    virtual void onMarkerFinished(Marker* marker) { (void)marker; }
};

// One play-list entry: a node played from one frame to another.
struct MarkerTrack
{
    ISceneNode* node = nullptr;
    int from = -1;
    int to = -1;
    bool recursive = false;
    bool looped = false;
    // Seconds on the marker's clock at which the track reaches `to`; -1 once
    // it has ended.
    float endTime = 0.0f;

    bool isValid() const { return node != nullptr && !(from == -1 && to == -1); }
};

// A named play list over the nodes of one scene: each track plays one node
// (and, when asked, its subtree) from one frame to another, once or looped.
class Marker
{
public:
    enum State
    {
        kPlaying = 0,
        kFinished = 1,
        kStopped = 2,
        kPaused = 3,
    };

    explicit Marker(const std::string& name);
    ~Marker();
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    // Nothing for a null node or a node that already has a track.
    void addTrack(ISceneNode* node, int from, int to, bool recursive, bool looped);
    // Drops the tracks of `node` and of every node below it.
    void removeNode(ISceneNode* node);

    void play(bool restart);
    void stop(bool force);
    // Puts every node at the end of its part at once; tells nobody.
    void skipToEnd();
    // The name other parts of the game use for skipToEnd.
    void resume() { skipToEnd(); }
    void update(float dt);
    void setReversed(bool reversed);
    bool isPlaying() const { return mState == kPlaying; }
    int getState() const { return mState; }
    float getElapsed() const { return mElapsed; }
    bool isReversed() const { return mReversed; }
    const std::string& getName() const { return mName; }

    void addListener(MarkerListener* listener);
    void removeListener(MarkerListener* listener);

    int getTrackCount() const { return static_cast<int>(mTracks.size()); }
    // Null when out of range.
    const MarkerTrack* getTrack(int index) const;

    // A copy against the scene under `root`: each track's node is looked up by
    // name; tracks whose node is not found are dropped. Listeners, state,
    // clock and direction are not copied.
    Marker* clone(ISceneNode* root) const;

private:
    std::vector<MarkerTrack*> mTracks;
    std::string mName;
    float mElapsed = 0.0f;
    int mState = kStopped;
    bool mUpdating = false;
    bool mReversed = false;
    std::vector<MarkerListener*> mListeners;
};

} // namespace AE
