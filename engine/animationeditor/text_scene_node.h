#pragma once
#include "animationeditor/frame_data.h"
#include "animationeditor/scenenode.h"

#include <string>

namespace ZK {
class UIFont;
}

namespace AE {

// The text node's snapshot: its layout, flags, text and preset name (not its
// stencil flag).
class TextSceneNodeData : public ISceneNodeData
{
public:
    // The size of the record's fixed part: 175 bytes.
    int getSize() const override;

    ZK::Vector2 mTextArea;
    ZK::Vector2 mClipLT;
    ZK::Vector2 mClipRB;
    bool mWordWrap = false;
    bool mClipping = false;
    bool mPixelPrecision = true;
    bool mLocaleEnabled = false;
    float mXCoeff = 0.0f;
    float mYCoeff = 0.0f;
    int mVAlign = 0;
    int mHAlign = 0;
    int mMaxChar = -1;
    // Bytes of the text with its terminating unit (2 x length + 2), and of the
    // preset name with its terminating 0 (length + 1).
    int mTextSize = 2;
    int mPresetNameSize = 1;
    bool mUsePreset = false;
    bool mDistortion = false;
    std::u16string mText;
    std::string mPresetName;
};

// A scene node (kind 4) that draws a UTF-16 text with a bitmap font through
// its world matrix. Its layout (text area, alignments, spacing coefficients,
// clip corners, character limit) is driven by its key frames, or taken from
// a named font preset instead. With localisation on, the text is a text id
// looked up through the text manager the first time it draws after a
// change. The node's file name is its font's name; the node holds one
// reference on that font.
class TextSceneNode : public ISceneNode
{
public:
    TextSceneNode(const std::string& fontName, const std::u16string& text);
    // The copy clone() makes: the source's preset with its bindings, its text,
    // layout and a reference of its own on the same font.
    TextSceneNode(const TextSceneNode& source, ISceneNode* parent);
    // Gives the font reference back.
    ~TextSceneNode() override;

    int getType() const override { return 4; }
    // The text area; (64, 64) when it is exactly (0, 0).
    ZK::Vector2 getSize() override;
    void setSize(const ZK::Vector2& size) override { mTextArea = size; }
    // The base values and the eight text values into the key at `frame`.
    void captureKeyFrame(int frame) override;
    // The base values, then the eight text values from a text record, else
    // from the key before, else from the node.
    void setKeyFrameData(int frame, IFrameData* data) override;
    ISceneNode* clone(ISceneNode* parent) override;
    IFrameData* createFrameData(int frame, bool worldSpace) override;
    // Not the text nor the stencil flag.
    void setData(const ISceneNodeData* data) override;
    ISceneNodeData* createData(bool worldSpace) override;
    void getData(ISceneNodeData* data, bool worldSpace) override;
    // The use-preset byte, the base snapshot, then the text and every field.
    void save(DataStream& stream, bool worldSpace) override;
    // The same fields; the preset is applied again and the font taken again by
    // the node's file name.
    void load(DataStream& stream) override;
    // Nothing without font or text or when hidden; masked by the nearest
    // masking sprite ancestor when the stencil flag is on.
    void render() override;

    // UTF-8 text (bad sequences become U+FFFD).
    void setText(const std::string& text);
    void setWideText(const std::u16string& text);
    const std::u16string& getText() const { return mText; }
    // The text drawn last with localisation on.
    const std::u16string& getLocalizedText() const { return mLocalizedText; }
    // A font that neither the current language's package nor "default" lists
    // leaves the font as it is; otherwise the font held before is released.
    void setFont(const std::string& name);
    ZK::UIFont* getFont() const { return mFont; }
    // Off: the eight text tracks drive the node's layout. On: they are
    // unbound and the preset table of "font_presets_lua" named by the preset
    // name sets alignments, coefficients, word wrap, colour and font; a
    // preset that cannot be read turns the switch off again.
    void setUsePreset(bool use);
    bool getUsePreset() const { return mUsePreset; }
    // Stores the name and applies the current use-preset switch again.
    void setPreset(const std::string& name);
    const std::string& getPresetName() const { return mPresetName; }
    void setLocaleEnabled(bool enabled) { mLocaleEnabled = enabled; }
    bool getLocaleEnabled() const { return mLocaleEnabled; }

    const ZK::Vector2& getTextArea() const { return mTextArea; }
    bool getWordWrap() const { return mWordWrap; }
    void setWordWrap(bool wrap) { mWordWrap = wrap; }
    bool getClipping() const { return mClipping; }
    void setClipping(bool clipping) { mClipping = clipping; }
    float getXCoeff() const { return mXCoeff; }
    void setXCoeff(float coeff) { mXCoeff = coeff; }
    float getYCoeff() const { return mYCoeff; }
    void setYCoeff(float coeff) { mYCoeff = coeff; }
    int getVAlign() const { return mVAlign; }
    void setVAlign(int align) { mVAlign = align; }
    int getHAlign() const { return mHAlign; }
    void setHAlign(int align) { mHAlign = align; }
    const ZK::Vector2& getClipLT() const { return mClipLT; }
    void setClipLT(const ZK::Vector2& corner) { mClipLT = corner; }
    const ZK::Vector2& getClipRB() const { return mClipRB; }
    void setClipRB(const ZK::Vector2& corner) { mClipRB = corner; }
    bool getPixelPrecision() const { return mPixelPrecision; }
    void setPixelPrecision(bool precision) { mPixelPrecision = precision; }
    int getMaxChar() const { return mMaxChar; }
    void setMaxChar(int count) { mMaxChar = count; }
    bool getStencil() const { return mStencil; }
    void setStencil(bool stencil) { mStencil = stencil; }
    bool getDistortion() const { return mDistortion; }
    void setDistortion(bool distortion) { mDistortion = distortion; }

private:
    void bindTextParameters();
    void unbindTextParameters();
    // The eight values a text key holds, as the node has them now.
    void currentTextValues(TextFrameData& out) const;
    // Reads the preset table; false when the file or the table is missing.
    bool applyPreset();
    // Holds `font` (already referenced) in place of the font held before.
    void holdFont(ZK::UIFont* font);

    std::u16string mText;
    std::u16string mLocalizedText;
    bool mTextChanged = true;
    ZK::Vector2 mTextArea;
    ZK::UIFont* mFont = nullptr;
    std::string mPresetName;
    bool mWordWrap = false;
    bool mClipping = false;
    float mXCoeff = 0.0f;
    float mYCoeff = 0.0f;
    int mVAlign = 0;
    int mHAlign = 0;
    ZK::Vector2 mClipLT;
    ZK::Vector2 mClipRB;
    bool mPixelPrecision = true;
    int mMaxChar = -1;
    bool mLocaleEnabled = false;
    bool mUsePreset = false;
    bool mStencil = false;
    bool mDistortion = false;
};

} // namespace AE
