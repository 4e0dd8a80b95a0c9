/*
 * Writes texts and visibility into a dialog's scene and widget trees, and tells whether a social
 * session is open. A null node or root, or a name not found, ends a call without effect. The text
 * setters differ in the node's locale flag, which each sets anew, so one node can switch between a
 * key and a finished text.
 */
#include "dialogs/dialog_nodes.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_format.h"
#include "facebook/facebook_integration.h"
#include "ui/text_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

void setKey(AE::TextSceneNode* node, const char* key)
{
    if (node == nullptr)
        return;
    node->setLocaleEnabled(true);
    node->setText(key);
}

void setNumber(AE::TextSceneNode* node, int value)
{
    if (node == nullptr)
        return;
    node->setLocaleEnabled(false);
    node->setText(std::to_string(value));
}

void setWordedNumber(AE::TextSceneNode* node, const char* key, int value)
{
    if (node == nullptr)
        return;
    if (!ZK::TextManager::hasInstance()) {
        setNumber(node, value);
        return;
    }
    // The words are localised already, so the node must not take them for a key.
    node->setLocaleEnabled(false);
    node->setWideText(formatLocalizedText(key, {value}));
}

void setWidgetVisible(ZK::UIWidget* root, const char* name, bool visible)
{
    ZK::UIWidget* widget = root != nullptr ? root->findChild(name) : nullptr;
    if (widget == nullptr)
        return;
    // The loop below reaches direct children only, not looks nested deeper.
    widget->setVisible(visible);
    // A button's look may be a node of the dialog's own scene, which the
    // scene draws whatever the button's flag says: it goes with the button.
    for (ZK::UIWidget* child : widget->getChildren())
        if (auto* look = dynamic_cast<ZK::UISceneNode*>(child))
            look->setVisible(visible);
}

void setNodeVisible(AE::ISceneNode* root, const char* name, bool visible)
{
    if (AE::ISceneNode* node = root != nullptr ? root->findChild(name) : nullptr)
        node->setVisible(visible);
}

bool isLoggedIn()
{
    const FacebookIntegration* social = FacebookIntegration::getInstanceUnchecked();
    return social != nullptr && social->isSessionOpen();
}
