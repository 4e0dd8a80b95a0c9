#pragma once
#include "animationeditor/markers/marker.h"
#include "game_level/game_helper.h"
#include "game_state_manager.h"

#include "lex_binder.h"
#include "vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AE {
class ISceneNode;
}
namespace ZK {
class UIWidget;
}
class GameField;
class GameFieldRenderer;
class Mode;
class MoveWarning;

// The level's end effects, each a scene played once over the field.
enum GameLevelEffect : int
{
    WinEffect = 0,
    FailEffect = 1,
    NoMoreMovesEffect = 2,
    NoPossibleMovesEffect = 3,
    TimeUpEffect = 4,
};
constexpr int kGameLevelEffectCount = 5;

// The scene resource of an end effect; null for a value that names none.
const char* getEndEffectSceneName(GameLevelEffect effect);

// The name of the level scene's anchor of a placement: "@v:" + name in
// portrait (1), "@h:" + name in landscape (0).
std::string getLayoutAnchorName(const std::string& placement, int orientation);
// What an anchor gives: its world position, its posZ truncated toward zero as
// depth (kept within the 32-bit range, 0 for a posZ that is not a number) and
// its own rotation.
LayoutPlacement getAnchorPlacement(const AE::ISceneNode& anchor);

// The game state in which a level is played, registered as "GameLevel". The
// game-state manager makes it at its construction and owns it. The current
// mode drives it: the mode sets itself before it asks for the level, and the
// level calls it back when it is entered (the mode then sets the scenes and
// starts the level), every frame, and when an end effect has played.
//
// The level owns its field and the field's renderer, the background and
// level scenes, the five end-effect scenes and the in-level interface (a
// top-level tree of the UI manager, released at unload); the helpers in its
// list are the mode's. Helpers, bonuses and effects whose animation must end
// before play goes on lock the level while it runs; the field, its helpers
// and the mode consult the lock.
//
// Threads: load() starts a loading job that builds the field and its
// renderer and runs the first activation (interface, command, scenes, the
// mode's entry and the level start) on the job's thread, while the main
// thread runs only the application's loading forms; the loaded flag is set
// last. Nothing on the job touches the render device (textures upload at the
// end of a frame, the renderer's buffers are the main thread's). Everything
// else runs on the main thread.
class GameLevel : public IGameState, public AE::MarkerListener
{
public:
    GameLevel();
    // When loaded, the mode is told the level was left and the level is
    // deactivated (and so unloaded); the helpers still listed are dropped,
    // not deleted.
    ~GameLevel() override;

    // Starts the loading job (the game's job manager must exist).
    void load() override;
    // The clock's ticks when the running (or last) load was asked for, on the
    // main thread: the field's random choices while the job loads start from
    // them, so that they do not hang on when the job happens to run.
    int64_t getLoadTicks() const { return mLoadTicks; }
    // Deletes the field, its renderer and every scene, releases the
    // interface, the command "showIngameMenu" and the ambient sound; the
    // loaded flag goes last. Harmless on a level never loaded.
    void unload() override;
    // Nothing while not loaded. Otherwise: the first update after loading
    // lays the level and the mode's interface out; where the pointer lies
    // over the field; the fade-in, or else at most one click; the end effect, the mode, the helpers, the scenes
    // (the field follows the game-field node while a level-scene marker
    // plays), the field and its renderer.
    void update(float dt) override;
    // Background and level scenes, the helpers under the field, the field,
    // the helpers over it, the interface, the end effect, the UI manager.
    void render() override;
    // The activation: from the loading job the interface, the command and the
    // end-effect scenes first; then every time the end effect is cleared,
    // the lock counter zeroed and the mode told the level was entered.
    void onActivate() override;
    // The mode is forgotten, the helper list emptied and the level unloaded.
    void onDeactivate() override;
    std::string getName() const override { return "GameLevel"; }
    // Lays the level scene out, places the field on the game-field node and
    // the interface on "menuButton", and a shown end effect on "fieldCenter".
    void onOrientationChanged(int orientation) override;

    // The mode that drives the level; not owned, null when none.
    void setMode(Mode* mode) { mMode = mode; }
    Mode* getMode() const { return mMode; }

    // A counter: each lock needs its unlock; unlocking an unlocked level
    // leaves it unlocked (the counter never goes below 0).
    void lock();
    void unlock();
    bool isLocked() const { return mLockCount > 0; }

    // The field's fade-in factor, 0 to 1; 1 until a fade starts.
    float getAlpha() const { return mAlpha; }

    // The helpers, greatest priority first; not owned (the mode owns them).
    // Adding a helper already listed does nothing; a helper listed by
    // another level leaves that list first.
    void addHelper(GameHelper* helper);
    // Drops the helper's entry; the helper is not deleted.
    void removeHelper(GameHelper* helper);
    // Greatest priority first; helpers of equal priority keep their order of
    // addition.
    void sortHelpers();
    const std::vector<GameHelper*>& getHelpers() const { return mHelpers; }

    // Null while the level is not loaded. Virtual: a level that plays a
    // field made elsewhere answers with that one.
    virtual GameField* getField() const { return mField.get(); }
    // Null before the level is loaded and after its unload.
    MoveWarning* getMoveWarning() const { return mMoveWarning.get(); }
    GameFieldRenderer* getRenderer() const { return mRenderer.get(); }

    // Replaces the background scene (played with its children); an empty
    // name leaves none.
    void setBackgroundScene(const std::string& name);
    // Replaces the level scene: its "init" marker plays, it is laid out for
    // the orientation, its layout anchors ('@' nodes) are hidden, and the
    // field and the interface are placed on it. An empty name leaves none; a
    // scene that is missing or has no node "#game_field" is a fatal error.
    void setLevelScene(const std::string& name);
    // Loads the level data into the field, starts the fade-in, lets the field
    // run, tells the mode to prepare the level, zeroes the lock and starts
    // the ambient sound again.
    void startLevel(const std::string& levelDataName);

    // The placement of the level scene's anchor of that name for the current
    // orientation. Asked without a level scene, or of an anchor the scene
    // lacks, it is a fatal error naming both.
    LayoutPlacement getLayoutPlacement(const std::string& name) const;

    // Plays the end effect's scene at "fieldCenter" and mutes the ambient
    // sound; the mode hears when its "init" marker ends. An effect whose
    // scene is missing or has no "init" is reported played at once.
    void showEndEffect(GameLevelEffect effect);
    // True while the shown end effect's "init" marker plays.
    bool isEndEffectPlaying() const { return mEndEffectMarker != nullptr; }
    void setInterfaceEnabled(bool enabled);
    // The ambient voice's own volume; nothing without a voice.
    void setAmbientVolume(float volume);
    // The command "showIngameMenu": the mode's in-game menu, unless the
    // tutorial blocks.
    void onShowIngameMenu();

    AE::ISceneNode* getBackgroundScene() const { return mBackgroundScene.get(); }
    AE::ISceneNode* getLevelScene() const { return mLevelScene.get(); }
    AE::ISceneNode* getEndEffectScene(GameLevelEffect effect) const;
    // The end effect shown since the last activation, or null.
    AE::ISceneNode* getShownEndEffect() const { return mShownEndEffect; }
    ZK::UIWidget* getInterface() const { return mInterface; }
    unsigned getAmbientResource() const { return mAmbientResource; }
    unsigned getAmbientVoice() const { return mAmbientVoice; }

    // Plays the level scene's marker of that name, after stopping the one the
    // level played before, and listens for its end. Nothing without a level
    // scene; a name the scene lacks only stops the marker played before.
    void playMarker(const std::string& name);

    // The end of the level-scene marker: the game-field node goes back to
    // time 0, the field back onto it, and no level-scene marker plays any
    // more. The end of the end effect's "init": the mode hears which effect
    // has played.
    void onMarkerFinished(AE::Marker* marker) override;

protected:
    // The loading job's body.
    void initializeAsync();
    // Hands a click at a point in field pixels to the field.
    virtual void clickField(const ZK::Vector2& point, bool left);
    // Tells the field where the pointer lies: the cell under it, or nowhere
    // while a dialog is shown or pending, the pointer is out of the window
    // or off the playable cells.
    void updatePointer();

    // Empties the helper list; the helpers are not deleted.
    void clearHelpers();

    // The field's fade-in starts: alpha 0, climbing to 1 over two seconds.
    void startFadeIn();
    // Advances a running fade-in by the step. True when a fade-in ran in
    // this step: the level takes no click in such a step.
    bool updateFadeIn(float dt);

private:
    // The first activation's part: the command, the interface and the
    // end-effect scenes.
    void loadInterface();
    // "showIngameMenu", which does nothing while the level is not loaded.
    void registerCommands();
    void clearEndEffect();
    // The field renderer onto the game-field node's world position.
    void placeField();
    void restartAmbientSound();
    void releaseAmbientSound();
    // The game-state manager's orientation (landscape without one).
    static int currentOrientation();

    // Owned; null when none.
    std::unique_ptr<AE::ISceneNode> mBackgroundScene;
    std::unique_ptr<AE::ISceneNode> mLevelScene;
    std::string mLevelSceneName;
    // The level-scene marker the level plays; a marker of the level scene,
    // null when none plays.
    AE::Marker* mLevelSceneMarker = nullptr;
    // The level scene's node "#game_field"; the field is placed on it.
    AE::ISceneNode* mGameFieldNode = nullptr;
    // Indexed by effect; null where a scene failed to load.
    std::array<std::unique_ptr<AE::ISceneNode>, kGameLevelEffectCount> mEndEffectScenes;
    // One of the end-effect scenes, or null.
    AE::ISceneNode* mShownEndEffect = nullptr;
    // Its "init" marker while it plays, else null.
    AE::Marker* mEndEffectMarker = nullptr;
    GameLevelEffect mEndEffect = WinEffect;
    std::unique_ptr<GameField> mField;
    std::unique_ptr<GameFieldRenderer> mRenderer;
    // Counts down the last moves; made by each load, gone at unload.
    std::unique_ptr<MoveWarning> mMoveWarning;
    Mode* mMode = nullptr;
    // The UI manager's top-level tree; released at unload.
    ZK::UIWidget* mInterface = nullptr;
    // "showIngameMenu", from the first activation to the unload.
    ZK::LexCommandHolder mCommands;
    // The field's fade-in: while fading, alpha climbs from 0 to 1.
    bool mFading = false;
    float mAlpha = 1.0f;
    int32_t mLockCount = 0;
    std::vector<GameHelper*> mHelpers;
    uint64_t mNextAddition = 0;
    unsigned mAmbientResource = 0;
    unsigned mAmbientVoice = 0;
    // Set at the end of loading; the first update lays the level out.
    bool mGuiReady = false;
    // Written before the loading job starts, read by it.
    int64_t mLoadTicks = 0;
};
