/*
 * Runs OpenAL from start-up to shutdown: open() builds the device, then the context, then the
 * listener, and close() takes them down in reverse. A context pointer that is not null marks the
 * device as open. The error check serves the buffer code as well as the listener calls here.
 */
#include "sound_system/sound_device_oal.h"

#include "application.h"
#include "log_system.h"
#include "string_utils.h"

namespace ZK {

bool isApplicationActive()
{
    return gApplication == nullptr || gApplication->isActive();
}

bool checkOpenALError(const char* file, int line)
{
    // alGetError also clears the error, so a check right after each call ties the error to that
    // call.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    const char* text = alGetString(error);
    LogSystem::getInstance()->log(
        formatString("OpenAL Error: %i %s at %s:%i", static_cast<int>(error), text ? text : "", file, line), 0);
    return true;
}

SoundDeviceOal::~SoundDeviceOal()
{
    close();
}

bool SoundDeviceOal::open()
{
    close();
    LogSystem* log = LogSystem::getInstance();
    log->log("Creating AL Device...", 0);
    mDevice = alcOpenDevice(nullptr);
    if (mDevice == nullptr) {
        log->log("ERROR: Failed to create AL Device", 0);
        return false;
    }
    log->log("Creating AL Context...", 0);
    mContext = alcCreateContext(mDevice, nullptr);
    if (mContext == nullptr) {
        log->log("ERROR: Failed to create AL context", 0);
        alcCloseDevice(mDevice);
        mDevice = nullptr;
        return false;
    }
    alcMakeContextCurrent(mContext);
    // Drops an error left from before, so that the first check below reports its own call.
    alGetError();

    const ALfloat origin[] = {0.0f, 0.0f, 0.0f};
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerf(AL_GAIN, 1.0f);
    ZK_CHECK_AL_ERROR();
    alListenerfv(AL_POSITION, origin);
    ZK_CHECK_AL_ERROR();
    alListenerfv(AL_VELOCITY, origin);
    ZK_CHECK_AL_ERROR();
    alListenerfv(AL_ORIENTATION, orientation);
    ZK_CHECK_AL_ERROR();
    updateListenerGain();
    return true;
}

void SoundDeviceOal::close()
{
    if (mContext != nullptr) {
        // A context must not be current when it is destroyed, and the device can close only once
        // its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
        mContext = nullptr;
    }
    if (mDevice != nullptr) {
        alcCloseDevice(mDevice);
        mDevice = nullptr;
    }
}

void SoundDeviceOal::updateListenerGain()
{
    if (mContext == nullptr)
        return;
    alListenerf(AL_GAIN, isApplicationActive() ? 1.0f : 0.0f);
    ZK_CHECK_AL_ERROR();
}

} // namespace ZK
