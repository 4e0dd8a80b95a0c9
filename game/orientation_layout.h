#pragma once

namespace AE {
class ISceneNode;
}
namespace ZK {
class UIWidget;
}

// Scene nodes say where they go in each screen orientation through a marker
// named "#hor:" (landscape) or "#ver:" (portrait) followed by layout letters:
//   a  rotation in degrees          (dash integer)
//   t  b  anchor to the top / bottom edge, an optional "!" before the dash
//         integer leaves out the crop correction; t and b together centre
//   cv vertical centre               (dash integer below the middle)
//   l  r  anchor to the left / right edge, "!" as for t and b; together centre
//   ch horizontal centre             (dash integer right of the middle)
//   sh sv scale x / y                (one skipped character, then a decimal)
//   e  visibility of the subtree     (integer, 0 hides)
// Any other character is skipped. Edges are those of the design area as far
// as the window shows it: the game-state manager's screen origin corrects
// for the part the window crops. Positions are local to the node's parent,
// which is expected to sit at the design origin. Main thread only.

// Lays the node and its whole subtree out for the game-state manager's
// current orientation. Nothing for a null node. A node without a command
// for the orientation keeps its place; its children are still laid out.
void applyOrientationLayout(AE::ISceneNode* node);

// applyOrientationLayout on the scene of the widget and of every scene-node
// widget below it, in child order. Nothing for a null widget.
void applyOrientationLayoutToWidgets(ZK::UIWidget* widget);

// The number readers of layout commands and of other name suffixes. Each
// reads at `text`, stores what it read in `value` and returns the position
// after it; none reads past the end of the text, and none depends on the
// process's numeric locale.

// A dash integer: a leading "-" is consumed, then one more "-" is the sign,
// then decimal digits ("-10" is 10, "--10" is -10). Without the leading "-"
// the value is 0 and nothing is consumed. At most 7 characters (sign and
// digits) are read.
const char* parseDashInt(const char* text, int& value);
// A run of digits and "-" read as a decimal integer (0 when it is not one);
// at most 31 characters.
const char* parseInt(const char* text, int& value);
// A run of digits, "." and "-" read as a decimal number (0 when it is not
// one); at most 31 characters.
const char* parseFloat(const char* text, float& value);
