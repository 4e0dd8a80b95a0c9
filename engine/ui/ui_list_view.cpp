/*
 * Selects a row of a scroll area by pointer release and marks it with a sprite. processMessage
 * stores the row's index in mSelectedRow, update takes the list's size from the scroll area and
 * places the sprite over that row, and draw renders it with the widget's transparency. The sprite
 * therefore shows the position of the latest update, which has to run before draw.
 */
#include "ui/ui_list_view.h"

#include "sound_system/sound_manager.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"

#include <algorithm>

namespace ZK {

UIListView::UIListView(const std::string& name, UIWidget* parent) : UIWidget(name, parent)
{
}

UIListView::~UIListView()
{
    // The setters give back what the list holds when they are passed empty values.
    setSelectionSprite(nullptr);
    setFontPreset(FontPreset());
}

void UIListView::setScrollArea(UIScrollArea* area)
{
    mScrollArea = area;
    // An area another widget of the tree holds stays with that owner.
    if (area != nullptr && (area->getParent() == nullptr || area->getParent() == this))
        addChild(area);
}

void UIListView::setSelectionSprite(Sprite* sprite)
{
    // Without this test the sprite would be released and then stored again.
    if (mSelectionSprite == sprite)
        return;
    if (mSelectionSprite != nullptr && SpriteManager<Sprite>::hasInstance())
        SpriteManager<Sprite>::getInstance()->release(mSelectionSprite);
    mSelectionSprite = sprite;
}

void UIListView::setFontPreset(const FontPreset& preset)
{
    UIFont* old = mFontPreset.font;
    mFontPreset = preset;
    if (old != nullptr && old != preset.font && UIFontManager::hasInstance())
        UIFontManager::getInstance()->releaseFont(old);
}

bool UIListView::hasRows() const
{
    return mScrollArea != nullptr && !mScrollArea->getChildren().empty();
}

int UIListView::processMessage(int kind)
{
    UIManager* manager = UIManager::getInstance();
    if (kind == 2) {
        setState("onPress");
        // With the capture the release arrives here even if the pointer has left the list; the hit
        // test in the release branch then leaves the selection as it was.
        manager->setCapture(this);
    } else if (kind == 3) {
        manager->releaseCapture(this);
        UIController* controller = manager->getController();
        if (controller != nullptr && mScrollArea != nullptr) {
            const Vector2 pointer = controller->getPointerPosition();
            if (hitTest(pointer)) {
                const std::vector<UIWidget*>& rows = mScrollArea->getChildren();
                for (size_t i = 0; i < rows.size(); ++i) {
                    if (!rows[i]->hitTest(pointer))
                        continue;
                    mSelectedRow = static_cast<int>(i);
                    // Only a release that picked a row clicks.
                    if (SoundManager::hasInstance())
                        SoundManager::getInstance()->createAndPlay(manager->getClickSoundName());
                    break;
                }
            }
        }
    }
    return 1;
}

void UIListView::update(float)
{
    // A list view without its scroll area has nothing to show.
    if (mScrollArea == nullptr)
        return;
    const Vector2 view = mScrollArea->getViewSize();
    setSize(view);
    if (mSelectedRow < 0 || mSelectionSprite == nullptr || !hasRows())
        return;
    const int last = static_cast<int>(mScrollArea->getChildren().size()) - 1;
    // Rows may have gone since the selection: index 5 with 3 rows left becomes 2. The hasRows test
    // above keeps the last index from being -1.
    mSelectedRow = std::min(mSelectedRow, last);
    const Vector2 spriteSize = mSelectionSprite->getSize();
    // Centres the sprite across the view and on one line height. A view 300 wide, a 280 by 40
    // sprite and a line height of 32 give the offset (10, -4).
    const Vector2 offset(view.x / 2.0f - spriteSize.x / 2.0f, mLineHeight / 2.0f - spriteSize.y / 2.0f);
    mSelectionSprite->setPos(mScrollArea->getChildren()[static_cast<size_t>(mSelectedRow)]->getAbsolutePosition() +
                             offset);
    mSelectionSprite->setClipEnabled(true);
    mSelectionSprite->setClipRect(mScrollArea->getContentRect());
}

void UIListView::draw()
{
    // Nothing is marked while the list holds no rows.
    if (mSelectedRow < 0 || mSelectionSprite == nullptr || !hasRows())
        return;
    mSelectionSprite->setColor(Color(1.0f, 1.0f, 1.0f, getTransparency()));
    mSelectionSprite->render();
}

void UIListView::readProperties(LuaScript& script)
{
    UIManager* manager = UIManager::getInstance();
    manager->readWidgetProperties(this, script);
    manager->readListViewProperties(this, script);
}

} // namespace ZK
