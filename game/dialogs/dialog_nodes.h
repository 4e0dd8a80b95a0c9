#pragma once
#include "animationeditor/scenenode.h"

#include <string>

namespace AE {
class TextSceneNode;
} // namespace AE

namespace ZK {
class UIWidget;
}

// Small steps the dialogs take on their scene and widget trees. Each one
// leaves a missing node alone, so a layout without it still opens. Main
// thread only.

// The child `name` of `root` as a `Node`: null when `root` is null, the
// child is missing or it is of another kind.
template <class Node>
Node* findNode(AE::ISceneNode* root, const char* name)
{
    return root != nullptr ? dynamic_cast<Node*>(root->findChild(name)) : nullptr;
}

// `node` shows the localised text of `key`.
void setKey(AE::TextSceneNode* node, const char* key);
// `node` shows `value` as it stands, not looked up as a key.
void setNumber(AE::TextSceneNode* node, int value);
// `node` shows `value` in the words of the localised format `key` ("You have
// %d"), so that a number says what it counts; without loaded texts, the
// number alone.
void setWordedNumber(AE::TextSceneNode* node, const char* key, int value);
// The keys of those words: the player's money of one currency, and a price.
inline constexpr const char* kPurseWords = "PURSE_AMOUNT";
inline constexpr const char* kPriceWords = "PRICE_AMOUNT";
// A dialog that shows both purses names the currency of each in its words.
inline constexpr const char* kSilverPurseWords = "PURSE_SILVER_AMOUNT";
inline constexpr const char* kGoldPurseWords = "PURSE_GOLD_AMOUNT";
// Shows or hides the widget `name` under `root`, with the looks (scene
// widgets) among its children.
void setWidgetVisible(ZK::UIWidget* root, const char* name, bool visible);
// Shows or hides the scene node `name` under `root`.
void setNodeVisible(AE::ISceneNode* root, const char* name, bool visible);

// Being logged in to the social layer means its session is open (logged out
// while no social integration exists).
bool isLoggedIn();
