#pragma once
#include "animationeditor/markers/marker.h"
#include "game_state_manager.h"
#include "movies/movie_state_listener.h"

#include <string>
#include <vector>

namespace AE {
class ISceneNode;
class TextSceneNode;
}

// The state "MovieState": plays an animated cut-scene, an animation-editor
// scene cut into parts by its markers "#part:1", "#part:2", ... (numbered
// without gaps). A part waits for a left click when its marker has ended; a
// part whose marker is named with the suffix "a" ("#part:2a") runs on into
// the next by itself, once the texts it shows at its marker's end have stood
// for their reading time (at once when it shows none). The click (or run-on)
// after the last part tells the listener, which then switches states; the
// state stays on its last part until then. The marker "init", when the scene
// has one, is played with the first part.
//
// A full-window video still playing when the scene has loaded (the intro)
// holds the scene back until the video ends.
//
// The scene loads on a loading job of its own (loadMovie) while the main
// thread draws only the loading scene; the loaded flag is set last, and
// everything else runs on the main thread.
class MovieState : public IGameState, public AE::MarkerListener
{
public:
    struct Part
    {
        // Of the scene's root; not owned.
        AE::Marker* marker = nullptr;
        bool autoAdvance = false;
    };

    MovieState() = default;
    // Unloads first.
    ~MovieState() override;
    MovieState(const MovieState&) = delete;
    MovieState& operator=(const MovieState&) = delete;

    // The scene resource id played at the next load.
    void setScene(const std::string& scene) { mScene = scene; }
    const std::string& getScene() const { return mScene; }
    // Not owned; null: nobody is told.
    void setListener(MovieStateListener* listener) { mListener = listener; }
    MovieStateListener* getListener() const { return mListener; }
    // The release of the click that ends the intro video is swallowed (it
    // would otherwise also skip the first part): the flag holds while that
    // click is still down in the state's first frames, and goes as soon as
    // the button is up, or goes down anew, without a release to swallow.
    void setSkipNextClick(bool skip) { mSkipNextClick = skip; }
    bool getSkipNextClick() const { return mSkipNextClick; }

    // Runs initializeAsync.
    void load() override;
    // Unloads a scene loaded while the state was not current, then runs
    // initializeAsync.
    void onActivate() override;
    // The state's own unload.
    void onDeactivate() override;
    // Only while loaded: deletes the scene and forgets the parts.
    void unload() override;
    // Only while loaded: starts the scene once the video has ended, advances
    // the scene, and goes to the next part on a left click. The cheats build
    // restarts the movie from its first part on a release of 'R'.
    void update(float dt) override;
    // Only while loaded: the scene, then the UI manager's widgets on top.
    void render() override;
    std::string getName() const override { return "MovieState"; }
    // Only while loaded: lays the scene out from its "#hor:"/"#ver:" markers.
    void onOrientationChanged(int orientation) override;

    // A part's marker has ended: a run-on part goes to the next one, after
    // the reading time of the texts it shows.
    void onMarkerFinished(AE::Marker* marker) override;

    // Seconds a reader needs for a text of `characters` characters: a
    // moment to find it plus a time per character; none without text.
    static float readingSeconds(size_t characters);

    // Runs loadMovie on a loading job (at once without a job manager),
    // unless a load of the movie runs already.
    void initializeAsync();
    // The loading body: loads the scene, finds its parts, starts the first
    // one unless a video plays, and sets the loaded flag last. Nothing when
    // already loaded.
    void loadMovie();
    // To the next part, or, after the last one, tells the listener.
    void nextPart();

    AE::ISceneNode* getRoot() const { return mRoot; }
    int getCurrentPart() const { return mCurrentPart; }
    const std::vector<Part>& getParts() const { return mParts; }
    bool isWaitingForVideo() const { return mWaitingForVideo; }
    // Seconds the current run-on part still stands before the next part;
    // 0 when it does not wait.
    float getReadingLeft() const { return mReadingLeft; }
    // Whether a press now is a click on the current page: its own text (or,
    // without one, the page itself) has been readable (half opaque) for the
    // time a player needs to answer it. A press made sooner was meant for the
    // page before.
    bool takesClicks() const;
    // The same for a press made at `time` (getClockMilliseconds()): the
    // reaction time counts on the presses' clock from the first frame that
    // showed the page's text readable, however slow the frames are.
    bool takesClickMadeAt(uint32_t time) const;

private:
    // "init" when the scene has it, then the current part's marker, listened to.
    void startScene();
    void playPart(AE::Marker* marker);
    // After the scene moved: notes when the current page first shows, its
    // text readable.
    void followPageEntrance(float dt);
    // When the first frame that showed the current page was shown; false
    // while it has not been.
    bool pageShownAt(uint32_t& time) const;

    std::string mScene;
    AE::ISceneNode* mRoot = nullptr;
    int mCurrentPart = 0;
    std::vector<Part> mParts;
    bool mSkipNextClick = false;
    // The part that showed when the left button last went down (-1: none
    // since the scene started).
    int mPartAtPress = -1;
    MovieStateListener* mListener = nullptr;
    bool mWaitingForVideo = false;
    // A scene with no parts has been reported to the listener.
    bool mEmptyReported = false;
    // The reading time left of a run-on part whose marker has ended.
    float mReadingLeft = 0.0f;
    // The texts the current part brings in (shown by none before it).
    std::vector<AE::TextSceneNode*> mPageTexts;
    // Seconds since the current part began, and since its page first
    // showed (-1: not yet).
    float mPartSeconds = 0.0f;
    float mPageShownSeconds = -1.0f;
    // When the update that first showed the page's text readable ran, and
    // the first frame shown after it (getClockMilliseconds()).
    uint32_t mPageShowsFrom = 0;
    uint32_t mPageShownAt = 0;
    bool mPageShownAtKnown = false;
    // The current part's marker has played to its end.
    bool mPartPlayed = false;
};
