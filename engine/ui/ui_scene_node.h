#pragma once
#include "ui/ui_widget.h"

namespace AE {
class ISceneNode;
}

namespace ZK {

// A node tree of an animation-editor scene whose markers follow the widget's
// states: entering a state plays the marker of that name and stops those of
// the widget's other states. An owned node (a scene the widget loaded) is
// placed, advanced, drawn and deleted by the widget; a node found in an
// ancestor's scene belongs to that scene, which advances and draws it.
class UISceneNode : public UIWidget
{
public:
    // Takes the node's bounding size and starts it playing, recursively.
    UISceneNode(const std::string& name, AE::ISceneNode* node, UIWidget* parent, bool ownsNode);
    ~UISceneNode() override;

    // The node's own hit test without the alpha test, inside the content rect.
    bool hitTest(const Vector2& point) override;
    // The node's whole subtree too.
    void setVisible(bool visible) override;
    int getType() const override { return 7; }
    void draw() override;
    void update(float dt) override;
    void onStateChanged(UIState* state) override;

    // The node's scale.
    void setScale(float x, float y);
    AE::ISceneNode* getNode() const { return mNode; }
    bool ownsNode() const { return mOwnsNode; }

private:
    AE::ISceneNode* mNode;
    bool mOwnsNode;
};

} // namespace ZK
