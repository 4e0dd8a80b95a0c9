#pragma once
#include "animationeditor/frame_data.h"
#include "animationeditor/scenenode.h"

#include <string>

namespace AE {

// A scene node that plays one sound resource in step with its scene. Its int
// track "play" (stepped) switches the sound: when it turns non-zero while the
// node plays and is visible, a voice starts through the sound manager; when
// it returns to 0 the voice stops. Its float track "volume" sets the voice's
// volume every frame, optionally faded by the effective colour's alpha. The
// node holds one reference on its sound resource from the time the sound is
// set until it is destroyed.
class SoundSceneNode : public ISceneNode
{
public:
    SoundSceneNode();
    // The copy that clone() makes: no voice, and a reference of its own on
    // the source's sound.
    SoundSceneNode(const SoundSceneNode& source, ISceneNode* parent);
    // Stops the voice and releases the sound.
    ~SoundSceneNode() override;

    int getType() const override { return 3; }
    void updateDerived(float dt) override;
    // Hidden in a tree: a voice still sounding stops, as in updateDerived.
    void updateHidden() override;
    // Stopping ends the voice.
    void setPlaying(bool playing, bool recursive) override;
    // Play value and volume into the key at `frame`, with the node's own
    // colour, scale 1 and its shear; the other tracks keep their key values.
    void captureKeyFrame(int frame) override;
    // The base values, then play value and volume from a sound record, else
    // from the previous key, else from the node.
    void setKeyFrameData(int frame, IFrameData* data) override;
    void copyKeyFrame(int from, int to) override;
    void insertKeyFrame(int frame) override;
    ISceneNode* clone(ISceneNode* parent) override;
    IFrameData* createFrameData(int frame, bool worldSpace) override;
    void setData(const ISceneNodeData* data) override;
    ISceneNodeData* createData(bool worldSpace) override;
    void getData(ISceneNodeData* data, bool worldSpace) override;
    // A voice still sounding stops and the play value drops to 0.
    void stopDerived() override;
    // The base record, then play value, volume, group and fading (not the
    // priority).
    void save(DataStream& stream, bool worldSpace) override;
    // The same fields; the sound is taken again by the node's file name.
    void load(DataStream& stream) override;

    // Takes a reference on the sound `file` in `group` (loading it when it is
    // not loaded yet) in place of the one held.
    void setSound(const std::string& file, int group);
    // Stops the voice and takes the sound again with the new priority.
    void setPriority(int priority);
    int getPriority() const { return mPriority; }
    void setPlay(bool play) { mPlay = play ? 1 : 0; }
    int getPlay() const { return mPlay; }
    // Sets the voice's volume, then stores it.
    void setVolume(float volume);
    float getVolume() const { return mVolume; }
    void setFading(bool fading) { mFading = fading; }
    bool getFading() const { return mFading; }
    int getGroup() const { return mGroup; }
    // The sound manager's resource id, -1 before a sound is set.
    int getSoundId() const { return mID; }
    // The voice, 0 when none.
    int getHandle() const { return mHandle; }

    using ISceneNode::addKeyFrame;
    // Makes sure a key exists at `frame` and writes the play value, volume,
    // the node's own colour, scale 1 and the node's shear into it.
    void addKeyFrame(int play, float volume, int frame);

private:
    void bindSoundParameters();
    // Drops the reference held and takes one on the node's file with
    // `priority`.
    void acquireSound(int priority);
    void releaseSound();
    // Not playing or hidden: a voice still sounding stops and the play value
    // drops to 0; a voice that ended by itself keeps its handle.
    void stopSilencedVoice();
    void stopVoice();

    int mPlay = 0;
    float mVolume = 1.0f;
    int mID = -1;
    int mHandle = 0;
    int mGroup = 0;
    bool mFading = false;
    int mPriority = 0;
};

} // namespace AE
