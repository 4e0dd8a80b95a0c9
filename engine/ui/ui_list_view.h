#pragma once
#include "ui/ui_font_manager.h"
#include "ui/ui_widget.h"

#include <string>

namespace ZK {

class Sprite;
class UIScrollArea;

// A list of rows: the children of a scroll area of its own (the child
// "childScrollArea"). A release over the list selects the first row under the
// pointer and plays the UI manager's click sound; the selected row is marked
// by a selection sprite drawn behind the rows and clipped to the scroll area.
class UIListView : public UIWidget
{
public:
    static constexpr int kType = 4;

    UIListView(const std::string& name, UIWidget* parent);
    // Gives back the selection sprite and the preset's font.
    ~UIListView() override;

    // Keeps the area and makes it a child (once); an area that already lies
    // below another widget is only kept.
    void setScrollArea(UIScrollArea* area);
    UIScrollArea* getScrollArea() const { return mScrollArea; }
    // Takes ownership of a sprite of the SpriteManager<Sprite>; an earlier one
    // is given back.
    void setSelectionSprite(Sprite* sprite);
    Sprite* getSelectionSprite() const { return mSelectionSprite; }
    // Takes the preset's font reference; an earlier one is given back.
    void setFontPreset(const FontPreset& preset);
    const FontPreset& getFontPreset() const { return mFontPreset; }
    void setLineHeight(float height) { mLineHeight = height; }
    float getLineHeight() const { return mLineHeight; }
    // Negative: none.
    int getSelectedRow() const { return mSelectedRow; }

    // Press: "onPress" and the capture; release: the capture given back and
    // the row under the pointer selected. Takes every message (1).
    int processMessage(int kind) override;
    void update(float dt) override;
    void draw() override;
    void readProperties(LuaScript& script) override;
    int getType() const override { return kType; }

private:
    bool hasRows() const;

    UIScrollArea* mScrollArea = nullptr;
    FontPreset mFontPreset;
    int mSelectedRow = -1;
    Sprite* mSelectionSprite = nullptr;
    float mLineHeight = 32.0f;
};

} // namespace ZK
