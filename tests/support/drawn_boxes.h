#pragma once
// What a scene tree draws and where: every shown picture (sprite node) and
// text (text node) with the box it covers on the design screen, in the order
// the tree draws them (pre-order, stably sorted by depth). A text's box is
// the one its glyphs cover, laid out as the font draws it; a picture's box
// is its whole frame.
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "string_utils.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ZKTest {

struct DrawnBox
{
    std::string name;   // the node's path below the tree's root
    std::string text;   // the text drawn (texts only)
    bool isText = false;
    int order = 0;      // place in the tree's drawing
    float left = 0, top = 0, right = 0, bottom = 0;

    // Grows the box to hold `other` as well.
    void extend(const DrawnBox& other)
    {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    // Whether `other` lies inside this box, `slack` pixels allowed.
    bool holds(const DrawnBox& other, float slack = 1.0f) const
    {
        return other.left >= left - slack && other.top >= top - slack && other.right <= right + slack &&
               other.bottom <= bottom + slack;
    }
    // The area both boxes cover, each side shrunk by `slack` pixels.
    float overlap(const DrawnBox& other, float slack = 1.0f) const
    {
        const float w = std::min(right, other.right) - std::max(left, other.left) - 2 * slack;
        const float h = std::min(bottom, other.bottom) - std::max(top, other.top) - 2 * slack;
        return w > 0 && h > 0 ? w * h : 0.0f;
    }
};

inline std::string nodePath(AE::ISceneNode* node)
{
    std::string path = node->getName();
    for (AE::ISceneNode* up = node->getParent(); up != nullptr && up->getParent() != nullptr; up = up->getParent())
        path = up->getName() + "/" + path;
    return path;
}

inline void boxOfCorners(const Matrix3& world, float l, float t, float r, float b, DrawnBox& box)
{
    const ZK::Vector2 corners[4] = {world.transformPoint(ZK::Vector2(l, t)), world.transformPoint(ZK::Vector2(r, t)),
                                    world.transformPoint(ZK::Vector2(l, b)), world.transformPoint(ZK::Vector2(r, b))};
    box.left = box.right = corners[0].x;
    box.top = box.bottom = corners[0].y;
    for (const ZK::Vector2& c : corners) {
        box.left = std::min(box.left, c.x);
        box.right = std::max(box.right, c.x);
        box.top = std::min(box.top, c.y);
        box.bottom = std::max(box.bottom, c.y);
    }
}

// The text a text node draws now: its key's localisation, or itself.
inline std::u16string drawnText(AE::TextSceneNode* node)
{
    if (!node->getLocaleEnabled())
        return node->getText();
    if (!ZK::TextManager::hasInstance())
        return ZK::TextManager::getErrorText();
    return ZK::TextManager::getInstance()->getText(ZK::wstringToString(node->getText()));
}

// The glyphs' box in the node's own space, laid out as the font draws them.
// False when nothing is drawn.
inline bool localGlyphBox(AE::TextSceneNode* node, const std::u16string& text, float& l, float& t, float& r,
                          float& b)
{
    ZK::UIFont* font = node->getFont();
    if (font == nullptr || text.empty())
        return false;
    const ZK::Vector2 area = node->getTextArea();
    ZK::UIFont::TextLine lines[ZK::UIFont::kMaxLines];
    const int count = font->layoutWideText(text.c_str(), static_cast<int>(text.size()), node->getWordWrap(), area.x,
                                           node->getXCoeff(), lines);
    const float lineHeight = font->getLineHeight(node->getYCoeff());
    const float textHeight = font->getTextHeight(count, node->getYCoeff());
    const int vAlign = node->getVAlign();
    const int hAlign = node->getHAlign();
    const float top = vAlign == 1 ? (area.y - textHeight) / 2.0f : vAlign == 2 ? area.y - textHeight : 0.0f;
    const float advance = font->getLetterSpacing() * node->getXCoeff();
    const int maxGlyphs = node->getMaxChar();
    bool any = false;
    int taken = 0;
    float lineY = 0.0f;
    for (int i = 0; i < count; ++i) {
        const ZK::UIFont::TextLine& line = lines[i];
        const float left = hAlign == 1 ? (area.x - line.width) / 2.0f : hAlign == 2 ? area.x - line.width : 0.0f;
        float penX = 0.0f;
        for (int c = line.first; c <= line.last && c < static_cast<int>(text.size()); ++c) {
            if (maxGlyphs > 0 && taken >= maxGlyphs)
                break;
            const ZK::UIFont::Glyph* glyph = font->getGlyph(static_cast<std::uint16_t>(text[c]), 0);
            if (glyph == nullptr)
                continue;
            const float x = left + penX;
            const float y = top + lineY;
            // Blanks draw nothing one can see.
            if (text[c] != u' ' && text[c] != u'\n') {
                l = any ? std::min(l, x) : x;
                t = any ? std::min(t, y) : y;
                r = any ? std::max(r, x + glyph->width) : x + glyph->width;
                b = any ? std::max(b, y + glyph->height) : y + glyph->height;
                any = true;
            }
            penX += advance + glyph->width;
            ++taken;
        }
        lineY += lineHeight;
    }
    return any;
}

// Whether the node draws at all: its own flag (drawing reads no ancestor's)
// and its colour as its ancestors make it, at a size one can see.
inline bool drawsSomething(AE::ISceneNode* node)
{
    if (!node->isVisible() || node->getEffectiveColor().getAlphaByte() <= 1)
        return false;
    const Matrix3& m = node->getWorldMatrix();
    const float det = m.getRow0().x * m.getRow1().y - m.getRow0().y * m.getRow1().x;
    return std::fabs(det) > 1e-4f;
}

// Every shown picture and text of the tree under `root`, in drawing order.
inline std::vector<DrawnBox> drawnBoxes(AE::ISceneNode* root)
{
    std::vector<AE::ISceneNode*> preorder;
    std::vector<AE::ISceneNode*> stack{root};
    while (!stack.empty()) {
        AE::ISceneNode* node = stack.back();
        stack.pop_back();
        preorder.push_back(node);
        for (int i = node->getChildrenCount() - 1; i >= 0; --i)
            stack.push_back(node->getChild(i));
    }
    std::stable_sort(preorder.begin(), preorder.end(),
                     [](AE::ISceneNode* a, AE::ISceneNode* b) { return a->getPosZ() < b->getPosZ(); });
    std::vector<DrawnBox> boxes;
    int order = 0;
    for (AE::ISceneNode* node : preorder) {
        ++order;
        if (!drawsSomething(node))
            continue;
        DrawnBox box;
        box.name = nodePath(node);
        box.order = order;
        if (auto* text = dynamic_cast<AE::TextSceneNode*>(node)) {
            const std::u16string shown = drawnText(text);
            float l = 0, t = 0, r = 0, b = 0;
            if (!localGlyphBox(text, shown, l, t, r, b))
                continue;
            box.isText = true;
            box.text = ZK::wstringToString(shown);
            boxOfCorners(node->getWorldMatrix(), l, t, r, b, box);
        } else if (auto* sprite = dynamic_cast<AE::SpriteSceneNode*>(node)) {
            if (sprite->getSprite() == nullptr)
                continue;
            const ZK::Vector2 size = sprite->getSize();
            boxOfCorners(node->getWorldMatrix(), 0, 0, size.x, size.y, box);
        } else {
            continue;
        }
        boxes.push_back(box);
    }
    return boxes;
}

} // namespace ZKTest
