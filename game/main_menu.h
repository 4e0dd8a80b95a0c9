#pragma once
#include "dialogs/dialog_window.h"
#include "facebook/facebook_message.h"
#include "game_state_manager.h"
#include "lex_binder.h"

#include <string>

namespace AE {
class ISceneNode;
}
namespace ZK {
class UIWidget;
}
class ConfirmWindow;

// The game's main menu, the state "MainMenu": the layout "main_menu_ui"
// (table "MainMenu", a scene widget whose scene shows the version in
// "#version", the social button's backing "s_bt_f_pdloja_bkg_psd" and the
// animated "#mesh:" pictures, with the button "btnFacebook" below it) and the
// commands its buttons run: "exit" asks the exit question, "activateMode"
// starts a game mode by name, "showOptions" and "connectFacebook".
//
// The menu is built on a loading job of its own (initialize) while the main
// thread draws only the loading scene, and torn down whenever the game
// leaves it, so it is built anew each time the game comes back. Everything
// but initialize runs on the main thread.
class MainMenu : public IGameState, public FacebookMessageListener, public DialogWindowListener
{
public:
    // Subscribes to the social messages for the menu's whole life.
    MainMenu() : FacebookMessageListener(true) {}
    // Unloads first.
    ~MainMenu() override;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // Runs initialize on a new loading job (at once without a job manager).
    void load() override;
    // The loading job: the whole activation, then the loaded flag, last.
    void initialize();
    // Registers the commands, loads the layout, turns its "#mesh:" pictures
    // into mesh nodes, shows it with the social button hidden, makes the
    // exit question, shows the version and lays the layout out for the
    // manager's orientation.
    void onActivate() override;
    // The state's own unload.
    void onDeactivate() override;
    // Only while loaded: hides every top-level widget at once, gives the
    // layout back to the UI manager, unregisters the commands and lets the
    // exit question go.
    void unload() override;
    // Nothing before the menu is loaded. The cheats build reloads the layout
    // on a release of 'R', or else activates "MainMode" on one of 'P'.
    void update(float dt) override;
    // The UI manager's widgets, once loaded.
    void render() override;
    std::string getName() const override { return "MainMenu"; }
    // Lays the layout's scenes out from their "#hor:"/"#ver:" markers.
    void onOrientationChanged(int orientation) override;

    // The exit question closed with "yes" (result 0) ends the game.
    void onHidden(DialogWindow* window) override;

    // Shows or hides the social button and its backing; nothing without
    // the layout, its scene or the button.
    void setFacebookButtonVisible(bool visible);
    // The social layer's news: 1 (session opened) hides the social button,
    // 2 (session closed) and 3 (login failed) show it; others are ignored.
    void onFacebookMessage(const FacebookMessage& message) override;

    // Every "#mesh:" node below `node` (not those below a "#mesh:" node)
    // becomes a playing mesh node in its place. Null does nothing.
    static void setupMeshes(AE::ISceneNode* node);

    // The layout's top-level widget; null while not built.
    ZK::UIWidget* getRoot() const { return mRoot; }
    // The scene of the layout's scene widget; null while not built.
    AE::ISceneNode* getScene() const;
    ConfirmWindow* getExitQuestion() const { return mExitQuestion; }

    // The commands' handlers.
    void onExit();
    // A name GameProperties does not know is logged and ignored.
    void onActivateMode(const std::string& modeName);
    void onShowOptions();
    void onConnectFacebook();

private:
    void initializeAsync();
    void bindCommands();
    void loadLayout();
    // Gives the layout back and lets the exit question go.
    void releaseResources();

    ZK::UIWidget* mRoot = nullptr;
    // Released, never deleted, when the menu is torn down.
    ConfirmWindow* mExitQuestion = nullptr;
    ZK::LexCommandHolder mCommands;
};
