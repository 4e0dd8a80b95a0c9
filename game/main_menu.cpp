#include "main_menu.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "app_window.h"
#include "application.h"
#include "dialogs/confirm_window.h"
#include "dialogs/dialog_nodes.h"
#include "dialogs/options_window.h"
#include "facebook/facebook_integration.h"
#include "facebook/ui/facebook_message_wnd.h"
#include "function.h"
#include "game_properties.h"
#include "key_release.h"
#include "log_system.h"
#include "mesh_anim/mesh_scene_node.h"
#include "modes/mode.h"
#include "orientation_layout.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"

namespace {

constexpr const char* kLayoutScript = "main_menu_ui";
constexpr const char* kLayoutTable = "MainMenu";

int currentOrientation()
{
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getOrientation() : 0;
}

} // namespace

MainMenu::~MainMenu()
{
    unload();
}

void MainMenu::load()
{
    initializeAsync();
}

void MainMenu::initializeAsync()
{
    startLoading<MainMenu, &MainMenu::initialize>();
}

void MainMenu::initialize()
{
    ZK::logMessage("void MainMenu::initialize() -begin");
    onActivate();
    // Last: the main thread touches nothing of the menu before it sees it.
    setLoaded(true);
}

void MainMenu::onActivate()
{
    // Entered again while built: the menu is rebuilt in place, so no second
    // layout and exit question pile up over the first ones.
    releaseResources();
    // 1.
    bindCommands();
    // 2. and 3.
    loadLayout();
    // 4.
    if (mRoot != nullptr)
        mRoot->show();
    // 5.
    setFacebookButtonVisible(false);
    // 6.
    mExitQuestion = ZK_NEW ConfirmWindow("exit_question_window_ui", "ExitQuestionWindow");
    mExitQuestion->addListener(this);
    // 7. The version as it stands, not looked up as a text key.
    if (auto* version = findNode<AE::TextSceneNode>(getScene(), "#version")) {
        version->setLocaleEnabled(false);
        version->setText(getVersionString());
    }
    // 8.
    onOrientationChanged(currentOrientation());
}

void MainMenu::bindCommands()
{
    using Binder = ZK::LexBinder<MainMenu>;
    mCommands.add("exit", ZK_NEW Binder(this, &MainMenu::onExit));
    mCommands.add("activateMode", ZK_NEW ZK::LexBinder1<MainMenu>(this, &MainMenu::onActivateMode));
    mCommands.add("showOptions", ZK_NEW Binder(this, &MainMenu::onShowOptions));
    mCommands.add("connectFacebook", ZK_NEW Binder(this, &MainMenu::onConnectFacebook));
}

void MainMenu::loadLayout()
{
    mRoot = ZK::UIManager::getInstance()->loadUI(kLayoutScript, kLayoutTable, nullptr, "default");
    setupMeshes(getScene());
}

AE::ISceneNode* MainMenu::getScene() const
{
    if (mRoot == nullptr || mRoot->getType() != 7)
        return nullptr;
    return static_cast<ZK::UISceneNode*>(mRoot)->getNode();
}

void MainMenu::setupMeshes(AE::ISceneNode* node)
{
    setupMeshNodes(node);
}

void MainMenu::onDeactivate()
{
    if (isLoaded())
        unload();
}

void MainMenu::unload()
{
    if (!isLoaded())
        return;
    releaseResources();
    setLoaded(false);
}

void MainMenu::releaseResources()
{
    if (mRoot != nullptr) {
        ZK::UIManager::getInstance()->hideAllForcibly();
        ZK::UIManager::getInstance()->unloadUI(mRoot);
        mRoot = nullptr;
    }
    mCommands.clear();
    if (mExitQuestion != nullptr) {
        mExitQuestion->removeListener(this);
        mExitQuestion->release();
        mExitQuestion = nullptr;
    }
}

void MainMenu::update(float dt)
{
    (void)dt;
    if (!isLoaded())
        return;
#ifdef ZK_CHEATS
    if (isKeyReleasedThisFrame('R')) {
        // The layout anew from its file; it is not shown again and the
        // commands stay.
        ZK::UIManager::getInstance()->unloadUI(mRoot);
        loadLayout();
        onOrientationChanged(currentOrientation());
    } else if (isKeyReleasedThisFrame('P')) {
        onActivateMode("MainMode");
    }
#endif
}

void MainMenu::render()
{
    if (isLoaded())
        ZK::UIManager::getInstance()->render();
}

void MainMenu::onOrientationChanged(int orientation)
{
    (void)orientation;
    if (mRoot != nullptr)
        applyOrientationLayoutToWidgets(mRoot);
}

void MainMenu::onHidden(DialogWindow* window)
{
    if (window == nullptr || window != mExitQuestion || window->getResult() != ConfirmWindow::kAccepted)
        return;
    // The application's destroy step saves the progress and the profile.
    if (gApplication != nullptr)
        gApplication->exit();
}

void MainMenu::setFacebookButtonVisible(bool visible)
{
    AE::ISceneNode* scene = getScene();
    ZK::UIWidget* button = mRoot != nullptr ? mRoot->findChild("btnFacebook") : nullptr;
    if (scene == nullptr || button == nullptr)
        return;
    // The button with its picture in the menu's scene, and the plate behind it.
    setWidgetVisible(mRoot, "btnFacebook", visible);
    setNodeVisible(scene, "s_bt_f_pdloja_bkg_psd", visible);
}

void MainMenu::onFacebookMessage(const FacebookMessage& message)
{
    if (message.type == 1)
        setFacebookButtonVisible(false);
    else if (message.type == 2 || message.type == 3)
        setFacebookButtonVisible(true);
}

void MainMenu::onExit()
{
    if (mExitQuestion != nullptr)
        mExitQuestion->show(true);
}

void MainMenu::onActivateMode(const std::string& modeName)
{
    Mode* mode = GameProperties::hasInstance() ? GameProperties::getInstance()->getMode(modeName) : nullptr;
    // A name no mode is registered under would be a call through a null mode.
    if (mode == nullptr) {
        ZK::logMessage("MainMenu: no game mode named \"" + modeName + "\"");
        return;
    }
    mode->activate();
}

void MainMenu::onShowOptions()
{
    // The application makes the options; a menu without them (a test of the
    // menu alone) has nothing to open.
    if (OptionsWindow::hasInstance())
        OptionsWindow::getInstance()->open(true, false);
}

void MainMenu::onConnectFacebook()
{
    connectSocialSession([this] { setFacebookButtonVisible(false); });
}
