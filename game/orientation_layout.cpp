/*
 * Places scene nodes for the current screen orientation, following commands written in their
 * marker names. One snapshot of prefix, crop origin and design size serves the whole walk, which
 * lays out a node before its children. For each node the matching marker name is parsed into a
 * Command, and that is turned into position, scale, rotation and visibility. Whatever a command
 * leaves out keeps the node's present value, so a rotation set for one orientation stays after a
 * switch unless the other command sets it too.
 */
#include "orientation_layout.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "game_state_manager.h"
#include "number_text.h"
#include "ui/ui_scene_node.h"
#include "vector2.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kLandscapePrefix = "#hor:";
constexpr const char* kPortraitPrefix = "#ver:";
// Both prefixes must have this length: it bounds the comparison and also steps over the prefix to
// the first layout letter.
constexpr std::size_t kPrefixLength = 5;

// Anchor bits: an axis with both of its bits set is centred.
constexpr int kTop = 1;
constexpr int kBottom = 2;
constexpr int kVertical = kTop | kBottom;
constexpr int kLeft = 4;
constexpr int kRight = 8;
constexpr int kHorizontal = kLeft | kRight;

// Plain comparisons instead of std::isdigit keep the answer free of the locale and defined for
// negative char values.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Copies the run of characters that `accept` takes, at most `limit` of them,
// into `buffer` (limit + 1 bytes, terminated) and returns the position after
// the copied ones.
template <class Accept>
const char* copyRun(const char* text, std::size_t limit, char* buffer, Accept accept)
{
    std::size_t n = 0;
    while (n < limit && text[n] != '\0' && accept(text[n])) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = '\0';
    return text + n;
}

// The first marker of the node whose name begins with the prefix; null when
// none does.
const std::string* findCommand(const AE::ISceneNode* node, const char* prefix)
{
    for (int i = 0; i < node->getMarkersCount(); ++i) {
        const AE::Marker* marker = node->getMarkerAt(i);
        // A name shorter than the prefix simply compares unequal, so it needs no length check. The
        // first match wins; a second command for the same orientation on this node is ignored.
        if (marker != nullptr && marker->getName().compare(0, kPrefixLength, prefix) == 0)
            return &marker->getName();
    }
    return nullptr;
}

// The parsed command of one node.
struct Command
{
    // Needed because 0 degrees is a rotation a command can ask for.
    bool rotationGiven = false;
    int rotation = 0;
    int anchors = 0;
    bool fixedX = false; // "!": no crop correction
    bool fixedY = false;
    int x = 0;
    int y = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool visibilityGiven = false;
    bool visible = true;
};

// An edge anchor's argument: an optional "!" and a dash integer.
const char* readEdge(const char* p, bool& fixed, int& value)
{
    if (*p == '!') {
        fixed = true;
        ++p;
    }
    return parseDashInt(p, value);
}

// Letters act from left to right. Anchor bits add up while a later number for the same axis
// replaces the earlier one, so "t-10b-20" ends up centred vertically with y = 20.
void parseCommand(const char* p, Command& command)
{
    while (*p != '\0') {
        // Stepping past the letter first means every round consumes at least one character, so the
        // loop ends even when a number reader consumes nothing.
        const char letter = *p++;
        switch (letter) {
        case 'a':
            command.rotationGiven = true;
            p = parseDashInt(p, command.rotation);
            break;
        case 't':
            command.anchors |= kTop;
            p = readEdge(p, command.fixedY, command.y);
            break;
        case 'b':
            command.anchors |= kBottom;
            p = readEdge(p, command.fixedY, command.y);
            break;
        case 'l':
            command.anchors |= kLeft;
            p = readEdge(p, command.fixedX, command.x);
            break;
        case 'r':
            command.anchors |= kRight;
            p = readEdge(p, command.fixedX, command.x);
            break;
        case 'c':
            // A "c" without its axis letter is skipped like any other.
            if (*p == 'h') {
                command.anchors |= kHorizontal;
                p = parseDashInt(p + 1, command.x);
            } else if (*p == 'v') {
                command.anchors |= kVertical;
                p = parseDashInt(p + 1, command.y);
            }
            break;
        case 's':
            if (*p == 'h' || *p == 'v') {
                // The reference is bound before p moves on, because the choice reads the axis
                // letter.
                float& scale = *p == 'h' ? command.scaleX : command.scaleY;
                ++p;
                // The separator before the number; at the end of the name
                // there is none to skip.
                if (*p != '\0')
                    ++p;
                p = parseFloat(p, scale);
            }
            break;
        case 'e': {
            int shown = 0;
            p = parseInt(p, shown);
            command.visibilityGiven = true;
            command.visible = shown != 0;
            break;
        }
        default:
            break;
        }
    }
}

// What every node of one walk is laid out against.
struct Frame
{
    const char* prefix;
    ZK::Vector2 origin;
    ZK::Vector2 design;
};

void layOutNode(AE::ISceneNode* node, const Frame& frame)
{
    const std::string* name = findCommand(node, frame.prefix);
    if (name == nullptr)
        return;

    Command command;
    // Parsing starts from the node's own scale, so the unconditional setScaleX and setScaleY below
    // change nothing for an axis the command does not name.
    command.scaleX = node->getScaleX();
    command.scaleY = node->getScaleY();
    parseCommand(name->c_str() + kPrefixLength, command);

    const ZK::Vector2& origin = frame.origin;
    const ZK::Vector2& design = frame.design;
    ZK::Vector2 position = node->getPosition();
    const float x = static_cast<float>(command.x);
    const float y = static_cast<float>(command.y);
    // The mask leaves only this axis's bits; with none set the node keeps its coordinate. With a
    // design height of 768 and an origin y of 40, "t-10" gives 50, "b-10" gives 768 - 10 - 40 =
    // 718, "b!-10" gives 758 and "cv--20" gives 384 - 20 = 364.
    switch (command.anchors & kVertical) {
    case kTop:
        position.y = command.fixedY ? y : y + origin.y;
        break;
    case kBottom:
        position.y = command.fixedY ? design.y - y : design.y - y - origin.y;
        break;
    case kVertical:
        position.y = y + design.y * 0.5f;
        break;
    default:
        break;
    }
    switch (command.anchors & kHorizontal) {
    case kLeft:
        position.x = command.fixedX ? x : x + origin.x;
        break;
    case kRight:
        position.x = command.fixedX ? design.x - x : design.x - x - origin.x;
        break;
    case kHorizontal:
        position.x = x + design.x * 0.5f;
        break;
    default:
        break;
    }

    if (command.rotationGiven)
        node->setRotation(static_cast<float>(command.rotation));
    node->setPosition(position);
    node->setScaleX(command.scaleX);
    node->setScaleY(command.scaleY);
    // The node's transforms follow at once, before anything reads them.
    node->update(0.0f);
    if (command.visibilityGiven)
        node->setVisible(command.visible);
}

void layOutTree(AE::ISceneNode* node, const Frame& frame)
{
    layOutNode(node, frame);
    for (int i = 0; i < node->getChildrenCount(); ++i) {
        if (AE::ISceneNode* child = node->getChild(i))
            layOutTree(child, frame);
    }
}

} // namespace

const char* parseDashInt(const char* text, int& value)
{
    value = 0;
    if (*text != '-')
        return text;
    ++text;
    // The sign uses up one of the seven characters, and seven digits fit an int. Digits beyond the
    // limit stay in the text, where parseCommand skips them as unknown letters.
    constexpr std::size_t kLimit = 7;
    char buffer[kLimit + 1];
    std::size_t n = 0;
    if (*text == '-')
        buffer[n++] = *text++;
    text = copyRun(text, kLimit - n, buffer + n, isDigit);
    value = ZK::parseInt32(buffer);
    return text;
}

const char* parseInt(const char* text, int& value)
{
    char buffer[32];
    text = copyRun(text, sizeof(buffer) - 1, buffer, [](char c) { return isDigit(c) || c == '-'; });
    value = ZK::parseInt32(buffer);
    return text;
}

const char* parseFloat(const char* text, float& value)
{
    char buffer[32];
    // An "e" ends the run, so there is no exponent form: in "sh-0.5e0" the scale is 0.5 and "e0"
    // is left to hide the node.
    text = copyRun(text, sizeof(buffer) - 1, buffer, [](char c) { return isDigit(c) || c == '.' || c == '-'; });
    value = static_cast<float>(ZK::parseDouble(buffer));
    return text;
}

void applyOrientationLayout(AE::ISceneNode* node)
{
    if (node == nullptr)
        return;
    const GameStateManager* manager = GameStateManager::getInstance();
    // Orientation 1 selects the portrait commands, every other value the landscape ones.
    const Frame frame{manager->getOrientation() == 1 ? kPortraitPrefix : kLandscapePrefix,
                      manager->getScreenOrigin(), manager->getDesignSize()};
    layOutTree(node, frame);
}

void applyOrientationLayoutToWidgets(ZK::UIWidget* widget)
{
    if (widget == nullptr)
        return;
    // The children are walked whatever the widget's type, and a scene widget without a node is
    // covered by the null check in applyOrientationLayout.
    if (widget->getType() == 7) {
        if (auto* sceneWidget = dynamic_cast<ZK::UISceneNode*>(widget))
            applyOrientationLayout(sceneWidget->getNode());
    }
    for (ZK::UIWidget* child : widget->getChildren())
        applyOrientationLayoutToWidgets(child);
}
