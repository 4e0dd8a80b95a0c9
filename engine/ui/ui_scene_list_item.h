#pragma once
#include "vector2.h"

#include <string>
#include <type_traits>
#include <vector>

namespace AE {
class ISceneNode;
class SpriteSceneNode;
class TextSceneNode;
} // namespace AE

namespace ZK {

class Sprite;
class UISceneList;
class UISceneListItem;

// Told when a "#btn:" element of an item is clicked.
class UISceneListItemListener
{
public:
    virtual ~UISceneListItemListener() = default;
    // `button` is the element's name without its "#btn:" prefix.
    virtual void onButtonClicked(UISceneListItem* item, const std::string& button)
    {
        (void)item;
        (void)button;
    }
};

// The marker a scene button plays when its state (0 "regular", 1 "select",
// 2 "pressed") changes from `from` to `to`: "regular>select" and so on.
std::string stateChangeMarker(int from, int to);

// Reads "a/b" or "a" (both values a) after a marker's prefix, the numbers as
// C atof reads them whatever the locale. True when two values were given.
bool parseMarkerPair(const char* text, Vector2* out);

// One row of a scene list: its own scene, whose nodes named "#btn:name",
// "#text:name" and "#icon:name" become buttons, text slots and icon slots.
// Elements animate through the marker states "regular", "select" and
// "pressed"; a click on a button reaches the listeners. The item deletes its
// node unless it belongs to a list (the list's scene then owns the node).
class UISceneListItem
{
public:
    enum ElementState
    {
        kRegular = 0,
        kSelect = 1,
        kPressed = 2,
    };

    // What processPointer reports.
    enum PointerResult
    {
        kNothing = 0,
        kActivated = 1,
        kLetGo = 2,
    };

    // A named node of the item's scene that reacts to the pointer.
    class Element
    {
    public:
        Element(const std::string& name, AE::ISceneNode* node);
        virtual ~Element() = default;
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

        const std::string& getName() const { return mName; }
        AE::ISceneNode* getNode() const { return mNode; }
        int getState() const { return mState; }
        // The node has a marker "regular>select" or "select>pressed".
        bool isInteractive() const { return mInteractive; }
        // A "#btn:" element: its clicks are reported.
        virtual bool isButton() const { return false; }
        // Stops the node's own markers and plays "old>new" from its start;
        // nothing when the state does not change.
        void setState(int state);

    private:
        std::string mName;
        AE::ISceneNode* mNode;
        int mState = kRegular;
        bool mInteractive = false;
    };

    // An element whose node is of kind Node: null from getTypedNode when the
    // scene gave a node of another kind under that prefix (the slot then
    // counts as missing).
    template <class Node>
    class TElement : public Element
    {
    public:
        TElement(const std::string& name, AE::ISceneNode* node, Node* typed) : Element(name, node), mTyped(typed) {}
        Node* getTypedNode() const { return mTyped; }
        bool isButton() const override { return std::is_same_v<Node, AE::ISceneNode>; }

    private:
        Node* mTyped;
    };

    // Loads the scene resource `scene` (package "default"); an empty `name`
    // takes the scene root's name.
    UISceneListItem(const std::string& scene, const std::string& name);
    // Uses an existing node (owned by the item while it is in no list).
    UISceneListItem(AE::ISceneNode* node, const std::string& name);
    virtual ~UISceneListItem();
    UISceneListItem(const UISceneListItem&) = delete;
    UISceneListItem& operator=(const UISceneListItem&) = delete;

    // The text slot `slot` shows `text`. A missing slot is fatal.
    void setText(const std::string& slot, const std::u16string& text);
    // The text slot's text is a text key of the text manager (or plain text
    // again). A missing slot is fatal.
    void setTextLocaleEnabled(const std::string& slot, bool enabled);
    // The icon slot `slot` shows `sprite` (owned by the node from then on).
    // A missing slot is fatal.
    void setIcon(const std::string& slot, Sprite* sprite);
    // Once per listener.
    void addListener(UISceneListItemListener* listener);

    // One pointer step with the pointer at `pointer` and the left button
    // `held`: an element under the pointer becomes active (kActivated), a
    // held button presses it, a release over a pressed element clicks it;
    // leaving the active element with the button up lets go (kLetGo).
    int processPointer(const Vector2& pointer, bool held);
    // The active element returns to regular; none is active afterwards.
    void cancel();

    AE::ISceneNode* getNode() const { return mNode; }
    const std::string& getName() const { return mName; }
    const Vector2& getSize() const { return mSize; }
    UISceneList* getList() const { return mList; }
    void setList(UISceneList* list) { mList = list; }
    const std::vector<Element*>& getElements() const { return mElements; }
    Element* getActiveElement() const { return mActive; }
    const std::vector<UISceneListItemListener*>& getListeners() const { return mListeners; }

protected:
    // The first element of kind Node named `slot` whose node is of that kind.
    template <class Node>
    Node* findSlot(const std::string& slot) const;

private:
    void init();
    void collectElements(AE::ISceneNode* node);

    AE::ISceneNode* mNode = nullptr;
    std::string mName;
    UISceneList* mList = nullptr;
    Vector2 mLastPointer;
    std::vector<Element*> mElements;
    Element* mActive = nullptr;
    std::vector<UISceneListItemListener*> mListeners;
    Vector2 mSize{100.0f, 100.0f};
};

} // namespace ZK
