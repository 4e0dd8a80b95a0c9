/*
 * Drives a set of scene nodes between frames against one shared clock, mElapsed. Starting a marker
 * places the nodes and gives each bounded track an endTime on that clock; update() then advances
 * the clock, rewinds looped tracks, halts the others at their last frame and tells the listeners
 * once nothing bounded is left running. A bound of -1 is open: the current position for `from`, no
 * end for `to`. Nodes are not owned but are used up to the destructor, so a node has to be taken
 * out with removeNode before it is deleted.
 */
#include "animationeditor/markers/marker.h"

#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace AE {

namespace {

float frameTime(const ISceneNode* node) { return node->getAnimation()->getFrameTime(); }

// Frames between two bounds, without overflow for any pair of ints.
float frameSpan(int from, int to)
{
    return static_cast<float>(std::llabs(static_cast<long long>(to) - static_cast<long long>(from)));
}

// True when `node` is `root` or lies below it.
bool isInSubtree(const ISceneNode* node, const ISceneNode* root)
{
    for (const ISceneNode* n = node; n != nullptr; n = n->getParent())
        if (n == root)
            return true;
    return false;
}

} // namespace

Marker::Marker(const std::string& name) : mName(name) {}

Marker::~Marker()
{
    // Halts looped and open-ended tracks too, and needs the tracks, so it comes before they are
    // deleted.
    stop(true);
    for (MarkerTrack* track : mTracks)
        delete track;
}

void Marker::addTrack(ISceneNode* node, int from, int to, bool recursive, bool looped)
{
    if (node == nullptr)
        return;
    // One track per node: the first one added stays and later ones are dropped.
    for (const MarkerTrack* track : mTracks)
        if (track->node == node)
            return;
    auto* track = new MarkerTrack;
    track->node = node;
    track->from = from;
    track->to = to;
    track->recursive = recursive;
    track->looped = looped;
    mTracks.push_back(track);
}

void Marker::removeNode(ISceneNode* node)
{
    if (node == nullptr)
        return;
    // The index stays put after an erase, because the next track has moved into that slot.
    for (size_t i = 0; i < mTracks.size();) {
        if (isInSubtree(mTracks[i]->node, node)) {
            delete mTracks[i];
            mTracks.erase(mTracks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

const MarkerTrack* Marker::getTrack(int index) const
{
    if (index < 0 || index >= static_cast<int>(mTracks.size()))
        return nullptr;
    return mTracks[static_cast<size_t>(index)];
}

void Marker::play(bool restart)
{
    // A fresh start resets the clock and every endTime; otherwise the code below continues the
    // nodes from where they are and keeps both.
    if (restart || mState == kStopped) {
        mElapsed = 0.0f;
        for (MarkerTrack* track : mTracks) {
            track->endTime = 0.0f;
            if (track->from == -1 && track->to == -1)
                continue;
            ISceneNode* node = track->node;
            const float ft = frameTime(node);
            const bool rec = track->recursive;
            // With no end, endTime stays 0 and update() skips the track, so a marker made only of
            // such tracks finishes on its first update while the nodes play on.
            if (track->to == -1) {
                node->setTime(static_cast<float>(track->from) * ft, rec);
                node->play(rec);
            } else if (track->from == -1) {
                // The time is read before the stop and set again after it. With 0.04 s frames, a
                // node at 1.0 s and `to` 10, the target is 0.4 s, so it plays backwards for 0.6 s.
                const float t = node->getAnimation()->getTime();
                const float target = static_cast<float>(track->to) * ft;
                node->stop(rec);
                node->setTime(t, rec);
                node->playDirected(target < t, rec);
                track->endTime = std::fabs(target - t);
            } else {
                node->setTime(static_cast<float>(track->from) * ft, rec);
                if (track->to != track->from) {
                    node->playDirected(track->to < track->from, rec);
                    track->endTime = frameSpan(track->from, track->to) * ft;
                }
            }
        }
        mState = kPlaying;
        return;
    }
    for (MarkerTrack* track : mTracks) {
        if (track->from == -1 && track->to == -1)
            continue;
        // The exact comparison works because -1 is assigned as a marker value, not computed; an
        // ended track stays on its last frame.
        if (track->to != -1 && track->endTime == -1.0f)
            continue;
        ISceneNode* node = track->node;
        const float ft = frameTime(node);
        if (track->from == track->to) {
            node->setTime(static_cast<float>(track->from) * ft, track->recursive);
            continue;
        }
        bool reverse;
        if (track->from == -1)
            reverse = static_cast<float>(track->to) * ft < node->getAnimation()->getTime();
        else
            reverse = track->to != -1 && track->from > track->to;
        node->playDirected(reverse, track->recursive);
    }
    mState = kPlaying;
}

void Marker::stop(bool force)
{
    // Without force, looped and open-ended tracks keep playing.
    for (MarkerTrack* track : mTracks)
        if (force || (track->to != -1 && !track->looped))
            track->node->setPlaying(false, track->recursive);
    // If the clock has not moved there is nothing to continue, so the next play() starts afresh.
    mState = mElapsed != 0.0f ? kPaused : kStopped;
}

void Marker::skipToEnd()
{
    // A marker not yet begun is started first, so that its looped and open-ended tracks run as
    // well.
    if (mElapsed == 0.0f)
        play(true);
    for (MarkerTrack* track : mTracks) {
        if (track->to == -1 || track->looped)
            continue;
        track->node->setTime(static_cast<float>(track->to) * frameTime(track->node), track->recursive);
        track->node->pause(track->recursive);
        track->endTime = -1.0f;
    }
    mState = kFinished;
}

void Marker::update(float dt)
{
    // A finished marker still gets past this test, which keeps its looped tracks rewinding. The
    // flag turns away nested calls, which would advance the clock twice.
    if (mUpdating || mState == kStopped)
        return;
    mUpdating = true;
    mElapsed += dt;
    bool running = false;
    for (size_t i = 0; i < mTracks.size(); ++i) {
        MarkerTrack* track = mTracks[i];
        if (track->to == -1 || !(track->endTime >= 0.0f))
            continue;
        // Looped tracks never keep the marker running.
        running = running || (track->endTime > mElapsed && !track->looped);
        ISceneNode* node = track->node;
        if (node->isPlaying() || mState != kPaused) {
            if (track->from != track->to && mElapsed >= track->endTime) {
                const float ft = frameTime(node);
                if (track->looped) {
                    // The overshoot carries into the next round: frames 10 to 30 at 0.04 s end at
                    // 0.8, so at 0.85 the node restarts at 0.4 + 0.05 = 0.45 s. A backward track
                    // subtracts it instead.
                    float over = mElapsed - track->endTime;
                    if (track->to < track->from)
                        over = -over;
                    node->setTime(static_cast<float>(track->from) * ft + over, track->recursive);
                    node->update(0.0f);
                    track->endTime = mElapsed + frameSpan(track->from, track->to) * ft;
                } else if (mState == kPlaying) {
                    node->setPlaying(false, track->recursive);
                    node->setTime(static_cast<float>(track->to) * ft, track->recursive);
                    track->endTime = -1.0f;
                }
            }
        } else {
            // The clock runs on during a pause, so the end moves along with it: 0.8 against 0.5
            // becomes 0.9 against 0.6, still 0.3 s to go.
            track->endTime += dt;
        }
    }
    // The guard goes before the listeners are told: a listener may delete
    // the scene that owns this marker.
    mUpdating = false;
    if (mState == kPlaying && !running) {
        mState = kFinished;
        // The loop walks a local copy because listeners may remove themselves or delete the
        // marker. The state is set beforehand, so a listener's play() is not overwritten.
        const std::vector<MarkerListener*> listeners = mListeners;
        for (MarkerListener* listener : listeners)
            listener->onMarkerFinished(this);
    }
}

void Marker::setReversed(bool reversed)
{
    if (reversed == mReversed)
        return;
    for (MarkerTrack* track : mTracks)
        if (track->from != -1 && track->to != -1)
            std::swap(track->from, track->to);
    mReversed = reversed;
    if (isPlaying()) {
        for (MarkerTrack* track : mTracks) {
            if (track->from == -1 || track->to == -1)
                continue;
            // The way back takes as long as the time already played: reversed after 0.3 s, the
            // track ends 0.3 s after the clock is zeroed, which therefore has to happen last.
            track->endTime = mElapsed;
            track->node->playDirected(track->to < track->from, track->recursive);
        }
    } else {
        mState = kStopped;
    }
    mElapsed = 0.0f;
}

void Marker::addListener(MarkerListener* listener)
{
    if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void Marker::removeListener(MarkerListener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

Marker* Marker::clone(ISceneNode* root) const
{
    auto* copy = new Marker(mName);
    for (const MarkerTrack* track : mTracks) {
        if (!track->isValid() || root == nullptr)
            continue;
        // Tracks whose names lead to the same node under the new root collapse into the first,
        // since addTrack accepts a node once.
        ISceneNode* node = root->findChild(track->node->getName().c_str());
        if (node != nullptr)
            copy->addTrack(node, track->from, track->to, track->recursive, track->looped);
    }
    return copy;
}

} // namespace AE
