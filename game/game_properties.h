#pragma once
#include "profile.h"
#include "singleton.h"

#include <map>
#include <memory>
#include <set>
#include <string>

class Mode;

// The game's properties: the game modes, the current mode and the profile.
//
// The application creates it in its create step and deletes it in its destroy
// step; it owns the modes (one per class name of the platform configuration,
// created at construction and deleted with it, before the profile) and the
// profile. The current mode is not owned: a mode sets itself when it is
// activated and clears it when deactivated. Main thread only.
class GameProperties : public ZK::Singleton<GameProperties>
{
public:
    // Makes a mode of a class name with its parameters, or null (createMode).
    using ModeFactory = Mode* (*)(const std::string& className, std::map<std::string, std::string>& params);

    // Creates the modes of the platform configuration's entries in their
    // order, through `factory`; a class that has a mode already keeps its
    // first. Without a platform configuration there are no modes.
    explicit GameProperties(ModeFactory factory = nullptr);
    ~GameProperties() override;

    Profile* getProfile() { return &mProfile; }

    // The mode of that class name, or null. The mode stays ours.
    Mode* getMode(const std::string& className) const;
    // The class names that have a mode, in name order.
    std::map<std::string, Mode*> getModes() const;

    // The current mode, or null when no mode is active.
    Mode* getCurrentMode() const { return mCurrentMode; }
    void setCurrentMode(Mode* mode) { mCurrentMode = mode; }

    // Every mode adds its game states, in name order; once, in the create step.
    void createModeStates();
    // The mode registered as "MainMode" hears the social messages from now
    // on; once, in the create step. Nothing without such a mode, when it is
    // no social listener, or while no dispatcher exists (logged).
    void registerSocialListener();

    // Writes "last_profile.dat" and the profile file "profile_<id>.dat" (the
    // profile, every mode's blob and the tutorial's state); true when the
    // profile file was written, or handed to the save writer while it runs.
    bool save();
    // Resets everything, then reads the profile file of that user id; true
    // when it was found and read. A file that is refused is moved aside (see
    // setSaveFileAside) and leaves the reset state, never part of it read.
    bool load(const UserId& id);
    // The progress reset the options offer: the profile's, then every mode's.
    void resetProgress();
    // The profile and every mode back to their fresh state.
    void resetAll();

private:
    // The user id of "last_profile.dat", and that user's profile file.
    void loadLastProfile();
    // Moves a refused file aside; one that cannot be moved is never saved over.
    void refuseFile(const std::string& name, const std::string& reason);

    std::map<std::string, std::unique_ptr<Mode>> mModes;
    Mode* mCurrentMode = nullptr;
    Profile mProfile;
    // Refused files that could not be moved aside.
    std::set<std::string> mBlockedFiles;
};
