#pragma once
#include <AL/al.h>
#include <AL/alc.h>

namespace ZK {

// True while the application has the user's focus; without an application
// object (tools, tests) sound counts as active.
bool isApplicationActive();

// Reads alGetError; on an error logs "OpenAL Error: %i %s at %s:%i" and returns true.
bool checkOpenALError(const char* file, int line);

#define ZK_CHECK_AL_ERROR() ::ZK::checkOpenALError(__FILE__, __LINE__)

// The OpenAL device, its context and the listener.
class SoundDeviceOal
{
public:
    SoundDeviceOal() = default;
    ~SoundDeviceOal();
    SoundDeviceOal(const SoundDeviceOal&) = delete;
    SoundDeviceOal& operator=(const SoundDeviceOal&) = delete;

    // Opens the default device and a context with default attributes, makes it
    // current and places the listener. False (and nothing left open) when there
    // is no device or no context.
    bool open();
    // Makes no context current, destroys the context and closes the device.
    void close();
    // Listener gain 1 while the application is active, 0 otherwise.
    void updateListenerGain();

    bool isOpen() const { return mContext != nullptr; }

private:
    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;
};

} // namespace ZK
