/*
 * Turns a scene's node tree into one list row. Construction walks the tree once, wraps nodes with
 * a known name prefix in elements and takes the row's size from a marker of the root; the setters
 * later look slots up by name among these elements. processPointer, fed successive pointer
 * samples, keeps at most one element active and moves it between regular, select and pressed, each
 * move playing the matching transition marker. Button clicks go out to the listeners from there,
 * while cancel drops the active element without a click.
 */
#include "ui/ui_scene_list_item.h"

#include "alloc_operators.h"
#include "log_system.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "number_text.h"
#include "report_assert.h"
#include "string_utils.h"

#include <algorithm>
#include <cstring>

namespace ZK {

namespace {

// Indexed by ElementState, so the order has to match kRegular, kSelect, kPressed.
const char* const kStateNames[] = {"regular", "select", "pressed"};

const char kButtonPrefix[] = "#btn:";
const char kTextPrefix[] = "#text:";
const char kIconPrefix[] = "#icon:";
const char kSizePrefix[] = "#size:";

bool startsWith(const std::string& text, const char* prefix)
{
    // compare cuts the range to the text's length, so a text shorter than the prefix just compares
    // unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A node that is hidden or fully transparent does not react to the pointer.
bool reacts(const AE::ISceneNode* node)
{
    return node->isVisible() && node->getEffectiveColor().getAlphaByte() != 0;
}

bool hits(AE::ISceneNode* node, const Vector2& point)
{
    return node->hitTest(static_cast<int>(point.x), static_cast<int>(point.y), false);
}

} // namespace

std::string stateChangeMarker(int from, int to)
{
    return std::string(kStateNames[from]) + ">" + kStateNames[to];
}

// Only the first slash splits the text: "40/60" gives (40, 60) and true, "40" gives (40, 40) and
// false.
bool parseMarkerPair(const char* text, Vector2* out)
{
    const float first = static_cast<float>(parseDouble(text));
    const char* slash = std::strchr(text, '/');
    if (slash == nullptr) {
        out->set(first, first);
        return false;
    }
    out->set(first, static_cast<float>(parseDouble(slash + 1)));
    return true;
}

// ---- Element ----

UISceneListItem::Element::Element(const std::string& name, AE::ISceneNode* node) : mName(name), mNode(node)
{
    // A text or icon node without these markers still becomes an element: the setters can fill it,
    // but processPointer passes over it.
    mInteractive = node->findMarker("regular>select") != nullptr || node->findMarker("select>pressed") != nullptr;
    node->playMarkerIfExists("regular", true);
}

void UISceneListItem::Element::setState(int state)
{
    // A held button asks for kPressed on every step; without this return its animation would
    // restart each time.
    if (state == mState)
        return;
    mNode->stopAllMarkers(false, false);
    // mState must still hold the old state here, because the marker name is built from both, as in
    // "select>pressed".
    mNode->playMarker(stateChangeMarker(mState, state), true);
    mState = state;
}

// ---- Item ----

UISceneListItem::UISceneListItem(const std::string& scene, const std::string& name)
    : mNode(AE::ISceneNode::loadScene(scene.c_str())), mName(name)
{
    if (mNode == nullptr)
        logMessage(formatString("ERROR: Can't load list item scene %s!", scene.c_str()));
    init();
}

UISceneListItem::UISceneListItem(AE::ISceneNode* node, const std::string& name) : mNode(node), mName(name)
{
    init();
}

void UISceneListItem::init()
{
    // An item whose scene failed to load stays without elements, so processPointer reports
    // kNothing and the setters find no slot.
    if (mNode == nullptr)
        return;
    collectElements(mNode);
    for (int i = 0; i < mNode->getMarkersCount(); ++i) {
        const std::string& marker = mNode->getMarkerAt(i)->getName();
        // Only the root's own markers count and the first match wins: "#size:300/80" makes a row
        // 300 by 80, and without one the default 100 by 100 stays.
        if (startsWith(marker, kSizePrefix)) {
            parseMarkerPair(marker.c_str() + std::strlen(kSizePrefix), &mSize);
            break;
        }
    }
    if (mName.empty())
        mName = mNode->getName();
}

// Depth first, a parent before its children, also below a node that became an element. This order
// decides which of several overlapping or equally named elements is found first.
void UISceneListItem::collectElements(AE::ISceneNode* node)
{
    const std::string& name = node->getName();
    if (startsWith(name, kButtonPrefix)) {
        mElements.push_back(
            ZK_NEW TElement<AE::ISceneNode>(name.substr(std::strlen(kButtonPrefix)), node, node));
    } else if (startsWith(name, kTextPrefix)) {
        mElements.push_back(ZK_NEW TElement<AE::TextSceneNode>(name.substr(std::strlen(kTextPrefix)), node,
                                                               dynamic_cast<AE::TextSceneNode*>(node)));
    } else if (startsWith(name, kIconPrefix)) {
        mElements.push_back(ZK_NEW TElement<AE::SpriteSceneNode>(name.substr(std::strlen(kIconPrefix)), node,
                                                                 dynamic_cast<AE::SpriteSceneNode*>(node)));
    }
    for (int i = 0; i < node->getChildrenCount(); ++i)
        collectElements(node->getChild(i));
}

UISceneListItem::~UISceneListItem()
{
    // Elements only refer to their nodes, so deleting them leaves the tree intact for whoever owns
    // it.
    for (Element* element : mElements)
        delete element;
    mElements.clear();
    mActive = nullptr;
    if (mList == nullptr)
        delete mNode;
    mNode = nullptr;
}

template <class Node>
Node* UISceneListItem::findSlot(const std::string& slot) const
{
    for (Element* element : mElements) {
        // The cast tells kinds apart, so "#text:title" and "#icon:title" are separate slots. A
        // match without a typed node is skipped and the search goes on.
        auto* typed = dynamic_cast<TElement<Node>*>(element);
        if (typed != nullptr && typed->getTypedNode() != nullptr && typed->getName() == slot)
            return typed->getTypedNode();
    }
    return nullptr;
}

void UISceneListItem::setText(const std::string& slot, const std::u16string& text)
{
    AE::TextSceneNode* node = findSlot<AE::TextSceneNode>(slot);
    if (node == nullptr)
        ZK_FATAL(formatString("Not found %s text slot!", slot.c_str()));
    node->setWideText(text);
}

void UISceneListItem::setTextLocaleEnabled(const std::string& slot, bool enabled)
{
    AE::TextSceneNode* node = findSlot<AE::TextSceneNode>(slot);
    if (node == nullptr)
        ZK_FATAL(formatString("Not found %s text slot!", slot.c_str()));
    node->setLocaleEnabled(enabled);
}

void UISceneListItem::setIcon(const std::string& slot, Sprite* sprite)
{
    AE::SpriteSceneNode* node = findSlot<AE::SpriteSceneNode>(slot);
    if (node == nullptr)
        ZK_FATAL(formatString("Not found %s icon slot!", slot.c_str()));
    node->setSprite(sprite);
}

void UISceneListItem::addListener(UISceneListItemListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

// A plain click takes three steps: the pointer arrives with the button up (kActivated, select),
// the button goes down (pressed), and it comes up over the element (select again, listeners told).
// The last two return kNothing.
int UISceneListItem::processPointer(const Vector2& pointer, bool held)
{
    if (mElements.empty())
        return kNothing;
    if (mActive != nullptr) {
        if (!reacts(mActive->getNode()))
            return kNothing;
        mLastPointer = pointer;
        if (hits(mActive->getNode(), pointer)) {
            if (held) {
                mActive->setState(kPressed);
            } else if (mActive->getState() == kPressed) {
                mActive->setState(kSelect);
                if (mActive->isButton()) {
                    // A listener may add or drop listeners while it is told.
                    const std::vector<UISceneListItemListener*> listeners = mListeners;
                    const std::string button = mActive->getName();
                    for (UISceneListItemListener* listener : listeners)
                        listener->onButtonClicked(this, button);
                }
            }
            return kNothing;
        }
        // Leaving with the button held keeps the element active and pressed, so coming back and
        // releasing over it still clicks. Releasing elsewhere returns it to regular without a
        // click.
        if (!held) {
            mActive->setState(kRegular);
            mActive = nullptr;
            return kLetGo;
        }
        return kNothing;
    }
    for (Element* element : mElements) {
        if (!element->isInteractive() || !reacts(element->getNode()) || !hits(element->getNode(), pointer))
            continue;
        // Passing through kSelect first means a press is entered by "select>pressed", one of the
        // markers that make an element interactive, and not by "regular>pressed".
        element->setState(kSelect);
        // A pointer that came and was pressed since the last frame presses
        // the element at once: its release, in the next frame, is a click.
        if (held)
            element->setState(kPressed);
        mActive = element;
        mLastPointer = pointer;
        return kActivated;
    }
    return kNothing;
}

void UISceneListItem::cancel()
{
    if (mActive == nullptr)
        return;
    mActive->setState(kRegular);
    mActive = nullptr;
}

} // namespace ZK
