/*
 * Turns an animated int into starts and stops of a voice in the sound manager. acquireSound and
 * releaseSound look after the resource reference in mID, while updateDerived and the stop methods
 * look after the voice in mHandle, so a voice can end while the resource stays held. An update
 * compares mPlay with mHandle to decide whether to start or stop. The key-frame methods reach the
 * tracks by name, and save and load depend on one shared field order.
 */
#include "animationeditor/soundscenenode.h"

#include "animationeditor/scene_node_animation.h"
#include "animationeditor/vector_stream.h"
#include "log_system.h"
#include "sound_system/sound_manager.h"
#include "string_utils.h"

namespace AE {

namespace {

// Track names by row and column of the shear matrix: m[1][0] is stored in "shear10".
const char* const kShearNames[2][2] = {{"shear00", "shear01"}, {"shear10", "shear11"}};

ZK::SoundManager* soundManager()
{
    // Gives null when there is no manager, so callers can skip their work, as a node destroyed
    // after the manager must.
    return ZK::SoundManager::hasInstance() ? ZK::SoundManager::getInstance() : nullptr;
}

} // namespace

SoundSceneNode::SoundSceneNode()
{
    bindSoundParameters();
}

SoundSceneNode::SoundSceneNode(const SoundSceneNode& source, ISceneNode* parent)
    : ISceneNode(source, parent)
    , mPlay(source.mPlay)
    , mVolume(source.mVolume)
    , mGroup(source.mGroup)
    , mFading(source.mFading)
    , mPriority(source.mPriority)
{
    // Tests for -1 and not for a valid id: a source whose sound could not be obtained has 0, and
    // its copy tries to get it again.
    if (source.mID != -1)
        acquireSound(mPriority);
    // Runs in the copy as well, so that the tracks point at this node's members and not at those
    // of the source.
    bindSoundParameters();
}

SoundSceneNode::~SoundSceneNode()
{
    // The voice goes first, while the node still holds the resource it plays.
    stopVoice();
    releaseSound();
}

void SoundSceneNode::bindSoundParameters()
{
    // The animation keeps the addresses of these members. Play is stepped because a value between
    // on and off would mean nothing; volume may blend between keys.
    mAnimation->addParameter<int>("play", &mPlay, false);
    mAnimation->addParameter<float>("volume", &mVolume, true);
}

void SoundSceneNode::acquireSound(int priority)
{
    // Giving up the old reference first means that without a manager the node ends with no sound,
    // at -1.
    releaseSound();
    ZK::SoundManager* sound = soundManager();
    if (sound == nullptr)
        return;
    const SoundDescription description(mFileName, mGroup, 1.0f, false, static_cast<unsigned>(priority));
    // A resource that is already loaded only gains a reference here; 0 means it was not there, and
    // only then is it loaded. If that gives 0 too, mID becomes 0, which differs from the -1 of a
    // node that never asked.
    unsigned id = sound->retainResource(description);
    if (id == 0)
        id = sound->loadResource(description);
    mID = static_cast<int>(id);
}

void SoundSceneNode::releaseSound()
{
    // -1 (no sound yet) and 0 (none obtained) name no resource.
    if (mID > 0)
        if (ZK::SoundManager* sound = soundManager())
            sound->releaseResource(static_cast<unsigned>(mID));
    // Back to -1 in each case, so a second call releases nothing.
    mID = -1;
}

void SoundSceneNode::stopVoice()
{
    if (mHandle != 0)
        if (ZK::SoundManager* sound = soundManager())
            sound->stop(static_cast<unsigned>(mHandle));
    // Cleared even without a manager. mPlay stays as it is, so a node that is still playing and
    // visible starts a new voice at its next update if mPlay is non-zero.
    mHandle = 0;
}

void SoundSceneNode::setSound(const std::string& file, int group)
{
    // Group and file are stored first because acquireSound builds its description from them.
    mGroup = group;
    mFileName = file;
    acquireSound(mPriority);
}

void SoundSceneNode::setPriority(int priority)
{
    mPriority = priority;
    // The handle belongs to a voice of the resource that is about to be released and taken again.
    stopVoice();
    if (mID != -1)
        acquireSound(priority);
}

void SoundSceneNode::setVolume(float volume)
{
    // Sends the plain volume; with fading on, the next updateDerived replaces it with the faded
    // one.
    if (ZK::SoundManager* sound = soundManager())
        sound->setVolume(static_cast<unsigned>(mHandle), volume);
    mVolume = volume;
}

void SoundSceneNode::updateDerived(float dt)
{
    ISceneNode::updateDerived(dt);
    ZK::SoundManager* sound = soundManager();
    if (sound == nullptr)
        return;
    float volume = mVolume;
    // The alpha byte scales the volume: with mVolume 0.5 and alpha 51 the factor is 0.2 and the
    // voice gets 0.1.
    if (mFading)
        volume *= static_cast<float>(mEffectiveColor.getAlphaByte()) / 255.0f;
    const unsigned handle = static_cast<unsigned>(mHandle);
    // Checked before the start below, so a node that is stopped or hidden cannot begin a voice.
    if (!mPlaying || !mVisible) {
        stopSilencedVoice();
        return;
    }
    if (mHandle != 0)
        sound->setVolume(handle, volume);
    // The stored handle makes this a start on change: while play stays at 1 for ten updates, the
    // first one starts the voice and the others find a handle. A sound that ended by itself keeps
    // its handle too, so it is not repeated until play has gone to 0 and back.
    if (mPlay != 0 && mHandle == 0) {
        mHandle = static_cast<int>(sound->createAndPlay(static_cast<unsigned>(mID)));
        ZK::logMessage(ZK::formatString("SoundSceneNode::updateDerived, createAndPlay(mID %i); handle = %i B ", mID,
                                        mHandle));
        // The volume call above was skipped because there was no handle yet, so the new voice gets
        // its volume here.
        sound->setVolume(static_cast<unsigned>(mHandle), volume);
        // Looping is set on the resource id and not on the voice, unlike the volume.
        sound->setResourceLooped(static_cast<unsigned>(mID), mLooped);
    } else if (mPlay == 0 && mHandle != 0) {
        ZK::logMessage(ZK::formatString("SoundSceneNode::updateDerived, stop(mHandle %i); A", mHandle));
        stopVoice();
    }
}

void SoundSceneNode::updateHidden()
{
    // The tree skips updateDerived for hidden nodes; without this a hidden
    // node's voice (a looped one forever) would go on sounding.
    stopSilencedVoice();
}

void SoundSceneNode::stopSilencedVoice()
{
    ZK::SoundManager* sound = soundManager();
    if (sound == nullptr || mHandle == 0)
        return;
    const unsigned handle = static_cast<unsigned>(mHandle);
    // Play drops to 0 only when a sounding voice was cut off, so showing the node again does not
    // restart it until something sets play again.
    if (sound->isPlaying(handle)) {
        ZK::logMessage(ZK::formatString("SoundSceneNode::updateDerived, stop(mHandle %i); C ", mHandle));
        sound->stop(handle);
        mPlay = 0;
        mHandle = 0;
    }
}

void SoundSceneNode::setPlaying(bool playing, bool recursive)
{
    // Uses stopVoice, which keeps mPlay, so the sound can start anew when the node plays again.
    if (!playing)
        stopVoice();
    ISceneNode::setPlaying(playing, recursive);
}

void SoundSceneNode::stopDerived()
{
    if (mHandle != 0) {
        ZK::SoundManager* sound = soundManager();
        if (sound != nullptr && sound->isPlaying(static_cast<unsigned>(mHandle))) {
            ZK::logMessage(ZK::formatString("SoundSceneNode::stopDerived, stop(mHandle %i); ", mHandle));
            sound->stop(static_cast<unsigned>(mHandle));
            mPlay = 0;
        }
    }
    // Forgotten even when the voice had already ended, which lets a later non-zero play start a
    // new one.
    mHandle = 0;
}

// ---- key frames ----

void SoundSceneNode::addKeyFrame(int play, float volume, int frame)
{
    mAnimation->addKeyFrame(frame);
    int index = 0;
    // The key's index is needed for the writes below, and it is known only once the key is in the
    // animation.
    if (!mAnimation->findKeyFrame(frame, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    SceneNodeAnimation& a = *mAnimation;
    a.getValue<int>("play", k) = play;
    a.getValue<float>("volume", k) = volume;
    a.getValue<ZK::Color>("color", k) = mColor;
    a.getValue<float>("scaleX", k) = 1.0f;
    a.getValue<float>("scaleY", k) = 1.0f;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            a.getValue<float>(kShearNames[r][c], k) = mShear.m[r][c];
}

void SoundSceneNode::captureKeyFrame(int frame)
{
    addKeyFrame(mPlay, mVolume, frame);
}

void SoundSceneNode::insertKeyFrame(int frame)
{
    if (isKeyFrame(frame))
        return;
    // Without keys the tracks have no current value to offer, so the node's own members fill the
    // first key.
    if (mAnimation->getKeyFramesCount() == 0) {
        addKeyFrame(mPlay, mVolume, frame);
        return;
    }
    // Takes the tracks' values at the current position, so the new key follows the animation and
    // not the last key.
    const int play = mAnimation->getCurrentValue<int>("play");
    const float volume = mAnimation->getCurrentValue<float>("volume");
    addKeyFrame(play, volume, frame);
}

void SoundSceneNode::copyKeyFrame(int from, int to)
{
    int index = 0;
    // A key already at the target is never overwritten, and a missing source key does nothing.
    if (isKeyFrame(to) || !mAnimation->findKeyFrame(from, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    // Only play and volume come from the source key; addKeyFrame fills colour, scale and shear
    // from the node.
    const int play = mAnimation->getValue<int>("play", k);
    const float volume = mAnimation->getValue<float>("volume", k);
    addKeyFrame(play, volume, to);
}

void SoundSceneNode::setKeyFrameData(int frame, IFrameData* data)
{
    if (data == nullptr)
        return;
    ISceneNode::setKeyFrameData(frame, data);
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    int play = mPlay;
    float volume = mVolume;
    if (const auto* sound = dynamic_cast<const SoundFrameData*>(data)) {
        play = sound->mPlay;
        // The k > 0 test keeps k - 1 from wrapping round at the first key. For a record of another
        // type at key 2, the values come from key 1.
        volume = sound->mVolume;
    } else if (k > 0) {
        play = mAnimation->getValue<int>("play", k - 1);
        volume = mAnimation->getValue<float>("volume", k - 1);
    }
    mAnimation->getValue<int>("play", k) = play;
    mAnimation->getValue<float>("volume", k) = volume;
}

ISceneNode* SoundSceneNode::clone(ISceneNode* parent)
{
    return new SoundSceneNode(*this, parent);
}

// ---- records and snapshots ----

IFrameData* SoundSceneNode::createFrameData(int frame, bool worldSpace)
{
    auto* data = new SoundFrameData;
    data->read(this, frame, worldSpace);
    const int key = mAnimation->getKeyIndexAtFrame(frame);
    // A negative index means no key applies, and the record keeps what read() and its defaults
    // gave it.
    if (key >= 0) {
        data->mPlay = mAnimation->getValue<int>("play", static_cast<unsigned>(key));
        data->mVolume = mAnimation->getValue<float>("volume", static_cast<unsigned>(key));
    }
    return data;
}

void SoundSceneNode::setData(const ISceneNodeData* data)
{
    ISceneNode::setData(data);
    // A record of another type changes only the base part. The sound itself is not taken again
    // here; the new group counts from the next acquireSound.
    if (const auto* sound = dynamic_cast<const SoundSceneNodeData*>(data)) {
        mPlay = sound->mPlay;
        mVolume = sound->mVolume;
        mGroup = sound->mGroup;
    }
}

ISceneNodeData* SoundSceneNode::createData(bool worldSpace)
{
    auto* data = new SoundSceneNodeData;
    // getData is virtual and finds the record's type by itself, so the same call fills base and
    // sound fields.
    getData(data, worldSpace);
    return data;
}

void SoundSceneNode::getData(ISceneNodeData* data, bool worldSpace)
{
    ISceneNode::getData(data, worldSpace);
    if (auto* sound = dynamic_cast<SoundSceneNodeData*>(data)) {
        sound->mPlay = mPlay;
        sound->mVolume = mVolume;
        sound->mGroup = mGroup;
    }
}

void SoundSceneNode::save(DataStream& stream, bool worldSpace)
{
    ISceneNode::save(stream, worldSpace);
    // The ints are written as 32 bits. load reads the same fields in this order, so a change here
    // needs the same change there.
    stream << static_cast<int32_t>(mPlay) << mVolume << static_cast<int32_t>(mGroup) << mFading;
}

void SoundSceneNode::load(DataStream& stream)
{
    ISceneNode::load(stream);
    int32_t play = 0;
    int32_t group = 0;
    stream >> play >> mVolume >> group >> mFading;
    mPlay = play;
    mGroup = group;
    // The old voice must end before acquireSound releases its resource. The stream holds no
    // priority, so the sound is taken with 0.
    stopVoice();
    acquireSound(0);
}

} // namespace AE
