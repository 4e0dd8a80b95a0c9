/*
 * Draws one text through the node's world matrix, using a font reference held from the font
 * manager. Eight layout values live in members that are either bound to animation tracks or, while
 * a preset is on, unbound and partly filled from a Lua table. setUsePreset switches between these
 * two states, and construction, preset changes, snapshots and loading all pass through it. The key
 * frame methods move the same eight values between the tracks and TextFrameData, while snapshots
 * and streams copy the members directly. The text drawn is mText itself or a cached translation of
 * it, which mTextChanged marks as stale.
 */
#include "animationeditor/text_scene_node.h"

#include "animationeditor/scene_node_animation.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/vector_stream.h"
#include "config_manager.h"
#include "file_system.h"
#include "lua_script_2.h"
#include "render_system.h"
#include "string_utils.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace AE {

namespace {

// Null when no manager exists, so callers can skip font work, for example when a node outlives the
// manager.
ZK::UIFontManager* fontManager()
{
    return ZK::UIFontManager::hasInstance() ? ZK::UIFontManager::getInstance() : nullptr;
}

// The eight layout values a text key holds besides the base ones travel in
// the text record's own fields.
void readTextValues(SceneNodeAnimation& a, unsigned k, TextFrameData& out)
{
    out.mTextArea = a.getValue<ZK::Vector2>("textArea", k);
    out.mMaxChar = a.getValue<int>("maxChar", k);
    out.mXCoeff = a.getValue<float>("xcoeff", k);
    out.mYCoeff = a.getValue<float>("ycoeff", k);
    out.mHAlign = a.getValue<int>("halign", k);
    out.mVAlign = a.getValue<int>("valign", k);
    out.mClipLT = a.getValue<ZK::Vector2>("clipLT", k);
    out.mClipRB = a.getValue<ZK::Vector2>("clipRB", k);
}

// Assigns through the references getValue returns, so key k changes in place. k is a key index,
// not a frame number, and callers look it up first.
void writeTextValues(SceneNodeAnimation& a, unsigned k, const TextFrameData& values)
{
    a.getValue<ZK::Vector2>("textArea", k) = values.mTextArea;
    a.getValue<int>("maxChar", k) = values.mMaxChar;
    a.getValue<float>("xcoeff", k) = values.mXCoeff;
    a.getValue<float>("ycoeff", k) = values.mYCoeff;
    a.getValue<int>("halign", k) = values.mHAlign;
    a.getValue<int>("valign", k) = values.mVAlign;
    a.getValue<ZK::Vector2>("clipLT", k) = values.mClipLT;
    a.getValue<ZK::Vector2>("clipRB", k) = values.mClipRB;
}

// UTF-16 units as 2 bytes each, little-endian, then a 0 unit.
void writeWide(DataStream& stream, const std::u16string& text)
{
    for (char16_t unit : text) {
        // The split by shift and mask fixes the byte order whatever the machine's own is: the unit
        // 0x20AC is written as AC 20. A 0 unit inside the text would end it early for readWide.
        const unsigned char bytes[2] = {static_cast<unsigned char>(unit & 0xFF),
                                        static_cast<unsigned char>(unit >> 8)};
        stream.write(bytes, 2);
    }
    const unsigned char end[2] = {0, 0};
    stream.write(end, 2);
}

// Units up to the 0 unit; a text that ends without it fails the stream and
// reads as empty.
std::u16string readWide(DataStream& stream)
{
    std::u16string text;
    for (;;) {
        unsigned char bytes[2] = {0, 0};
        stream.read(bytes, 2);
        // Tested before the unit is used: after a failed read the zeroed bytes could pass for the
        // end unit, and a cut text would be returned as complete.
        if (stream.isFailed())
            return std::u16string();
        const char16_t unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
        if (unit == 0)
            return text;
        text.push_back(unit);
    }
}

} // namespace

int TextSceneNodeData::getSize() const
{
    return 175;
}

// ---- construction ----

TextSceneNode::TextSceneNode(const std::string& fontName, const std::u16string& text)
    : mText(text)
{
    // Binds the layout members to their tracks. If setFont then finds no such font, the node stays
    // without one and render draws nothing.
    setUsePreset(false);
    setFont(fontName);
}

TextSceneNode::TextSceneNode(const TextSceneNode& source, ISceneNode* parent)
    : ISceneNode(source, parent)
{
    // The name first, so that a preset copy reads its source's preset.
    mPresetName = source.mPresetName;
    // Applying a preset overwrites alignment, coefficients, word wrap and font, so this comes
    // before those are copied. The source's own values then win, even where they were changed
    // after its preset was read.
    setUsePreset(source.mUsePreset);
    mText = source.mText;
    mTextArea = source.mTextArea;
    setFont(source.mFileName);
    mWordWrap = source.mWordWrap;
    mClipping = source.mClipping;
    mXCoeff = source.mXCoeff;
    mYCoeff = source.mYCoeff;
    mVAlign = source.mVAlign;
    mHAlign = source.mHAlign;
    mClipLT = source.mClipLT;
    mClipRB = source.mClipRB;
    mPixelPrecision = source.mPixelPrecision;
    mMaxChar = source.mMaxChar;
    mLocaleEnabled = source.mLocaleEnabled;
    mStencil = source.mStencil;
    mDistortion = source.mDistortion;
    // The cached translation is not copied, so the clone has to look up its own at its first
    // localized draw.
    mTextChanged = true;
}

TextSceneNode::~TextSceneNode()
{
    holdFont(nullptr);
}

ISceneNode* TextSceneNode::clone(ISceneNode* parent)
{
    return new TextSceneNode(*this, parent);
}

// Takes over one reference to the given font, or none for null, and gives back the one held
// before. The destructor passes null to drop the last reference.
void TextSceneNode::holdFont(ZK::UIFont* font)
{
    ZK::UIFont* old = mFont;
    mFont = font;
    if (old != nullptr)
        if (ZK::UIFontManager* fonts = fontManager())
            fonts->releaseFont(old);
}

// ---- text, font and preset ----

void TextSceneNode::setText(const std::string& text)
{
    mText = ZK::stringToWString(text);
    mTextChanged = true;
}

void TextSceneNode::setWideText(const std::u16string& text)
{
    mText = text;
    mTextChanged = true;
}

// Looks for the font in the current language's package, then in "default". If neither lists it, or
// a manager is missing, the node keeps both its font and its file name, so the two stay in step.
void TextSceneNode::setFont(const std::string& name)
{
    ZK::UIFontManager* fonts = fontManager();
    if (fonts == nullptr || !ZK::FileSystem::hasInstance())
        return;
    ZK::FileSystem* files = ZK::FileSystem::getInstance();
    const std::string language =
        ZK::ConfigManager::hasInstance() ? ZK::ConfigManager::getInstance()->getCurrentLanguage() : "default";
    if (!files->hasFile(language, name) && !files->hasFile("default", name))
        return;
    // The new reference is taken first: a node set to its own font keeps it.
    holdFont(fonts->getFont(name));
    mFileName = name;
}

void TextSceneNode::bindTextParameters()
{
    // Removing first keeps a repeated bind from registering a member twice. The constructor gets
    // here before anything was added, so removal has to cope with absent parameters.
    unbindTextParameters();
    mAnimation->addParameter<ZK::Vector2>("textArea", &mTextArea, true);
    mAnimation->addParameter<int>("maxChar", &mMaxChar, false);
    mAnimation->addParameter<float>("xcoeff", &mXCoeff, true);
    mAnimation->addParameter<float>("ycoeff", &mYCoeff, true);
    mAnimation->addParameter<int>("halign", &mHAlign, false);
    mAnimation->addParameter<int>("valign", &mVAlign, false);
    mAnimation->addParameter<ZK::Vector2>("clipLT", &mClipLT, true);
    mAnimation->addParameter<ZK::Vector2>("clipRB", &mClipRB, true);
}

// Must name the same parameters and members as bindTextParameters; a value added there needs its
// counterpart here.
void TextSceneNode::unbindTextParameters()
{
    mAnimation->removeParameter<ZK::Vector2>("textArea", &mTextArea);
    mAnimation->removeParameter<int>("maxChar", &mMaxChar);
    mAnimation->removeParameter<float>("xcoeff", &mXCoeff);
    mAnimation->removeParameter<float>("ycoeff", &mYCoeff);
    mAnimation->removeParameter<int>("halign", &mHAlign);
    mAnimation->removeParameter<int>("valign", &mVAlign);
    mAnimation->removeParameter<ZK::Vector2>("clipLT", &mClipLT);
    mAnimation->removeParameter<ZK::Vector2>("clipRB", &mClipRB);
}

// Turning a preset on unbinds the tracks before the preset's values are read. If the preset cannot
// be read, the call repeats itself once with false, which binds the tracks again and leaves
// mUsePreset false, so callers may find the flag off after asking for on.
void TextSceneNode::setUsePreset(bool use)
{
    mUsePreset = use;
    if (!use) {
        bindTextParameters();
        return;
    }
    unbindTextParameters();
    if (!applyPreset())
        setUsePreset(false);
}

// Returns false before changing any member when the script or the table named mPresetName cannot
// be opened. Otherwise each entry is optional, and a missing one leaves the member as it was. Text
// area, length limit and clip corners do not come from a preset.
bool TextSceneNode::applyPreset()
{
    // Without a file system there is no preset to read.
    if (!ZK::FileSystem::hasInstance())
        return false;
    ZK::UIFontManager* fonts = fontManager();
    const std::string package = fonts != nullptr ? fonts->getFontPackage() : "default";
    ZK::LuaScript script;
    if (!script.load("font_presets_lua", package) || !script.openTable(mPresetName.c_str()))
        return false;
    int intValue = 0;
    float floatValue = 0.0f;
    bool flag = false;
    ZK::Color color;
    std::string font;
    if (script.getInt("halign", &intValue))
        mHAlign = intValue;
    if (script.getInt("valign", &intValue))
        mVAlign = intValue;
    if (script.getFloat("xcoeff", &floatValue))
        mXCoeff = floatValue;
    if (script.getFloat("ycoeff", &floatValue))
        mYCoeff = floatValue;
    if (script.getBool("wordWrap", &flag))
        mWordWrap = flag;
    if (script.getColor("color", &color))
        mColor = color;
    // A font that setFont cannot find does not make the preset fail; the node goes on with the
    // font it has.
    if (script.getString("font", &font))
        setFont(font);
    script.closeTable();
    return true;
}

// With the preset on, this reads the new one at once, and a name without a table switches the
// preset off. With it off, the name is only kept for later.
void TextSceneNode::setPreset(const std::string& name)
{
    mPresetName = name;
    setUsePreset(mUsePreset);
}

// ---- drawing ----

ZK::Vector2 TextSceneNode::getSize()
{
    if (mTextArea.x == 0.0f && mTextArea.y == 0.0f)
        return ZK::Vector2(64.0f, 64.0f);
    return mTextArea;
}

void TextSceneNode::render()
{
    if (mFont == nullptr || !mVisible || mText.empty())
        return;
    applyCamera();
    // Set before each draw because the font comes from the manager and other nodes may hold the
    // same one.
    mFont->setColor(mEffectiveColor);
    ZK::RenderSystem* renderer = ZK::RenderSystem::hasInstance() ? ZK::RenderSystem::getInstance() : nullptr;
    // The search for a mask starts at the parent, since this node is no mask itself. The mask is
    // drawn before the distortion target is begun below.
    if (mStencil && renderer != nullptr)
        SpriteSceneNode::beginMaskedDraw(mParent, renderer);
    if (mDistortion && renderer != nullptr)
        renderer->beginDistortion();
    const ZK::Vector2 t = mWorldMatrix.getTranslation();
    // The clip corners are offsets from the world translation alone, so rotation and scale do not
    // affect them. With a translation of (100, 50), clipLT (-10, -5) and clipRB (30, 20), the
    // corners are (90, 45) and (130, 70).
    const ZK::Rect clip(t.x + mClipLT.x, t.y + mClipLT.y, t.x + mClipRB.x, t.y + mClipRB.y);
    const std::u16string* text = &mText;
    if (mLocaleEnabled) {
        // mText serves as the lookup key, and the result is kept until the text changes. While
        // localization is off the flag stays set, so turning it on later still triggers the
        // lookup.
        if (mTextChanged) {
            mLocalizedText = ZK::TextManager::hasInstance()
                                 ? ZK::TextManager::getInstance()->getText(ZK::wstringToString(mText))
                                 : ZK::TextManager::getErrorText();
            mTextChanged = false;
        }
        text = &mLocalizedText;
    }
    mFont->drawTransformedText(mWorldMatrix, text->c_str(), mWordWrap, mTextArea, mHAlign, mVAlign, mXCoeff,
                               mYCoeff, mClipping, clip, mPixelPrecision, mMaxChar);
    if (mStencil && renderer != nullptr)
        renderer->endStencilTest();
    if (mDistortion && renderer != nullptr)
        renderer->endDistortion();
}

// ---- key frames ----

void TextSceneNode::currentTextValues(TextFrameData& out) const
{
    out.mTextArea = mTextArea;
    out.mMaxChar = mMaxChar;
    out.mXCoeff = mXCoeff;
    out.mYCoeff = mYCoeff;
    out.mHAlign = mHAlign;
    out.mVAlign = mVAlign;
    out.mClipLT = mClipLT;
    out.mClipRB = mClipRB;
}

void TextSceneNode::captureKeyFrame(int frame)
{
    // The base call goes first because it may add the key or shift indices; the index is looked up
    // only afterwards.
    ISceneNode::captureKeyFrame(frame);
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index))
        return;
    TextFrameData values;
    currentTextValues(values);
    writeTextValues(*mAnimation, static_cast<unsigned>(index), values);
}

void TextSceneNode::setKeyFrameData(int frame, IFrameData* data)
{
    if (data == nullptr)
        return;
    ISceneNode::setKeyFrameData(frame, data);
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    TextFrameData values;
    // Copies the whole record, but only the eight layout values are written below. Any other
    // record takes them from the previous key: at index 2, from key 1. The first key has none
    // before it and uses the node's current values.
    if (const auto* text = dynamic_cast<const TextFrameData*>(data))
        values = *text;
    else if (k > 0)
        readTextValues(*mAnimation, k - 1, values);
    else
        currentTextValues(values);
    writeTextValues(*mAnimation, k, values);
}

// The node keeps no pointer to the new record, so the caller owns it. Without a key for the frame,
// the layout fields stay as read left them.
IFrameData* TextSceneNode::createFrameData(int frame, bool worldSpace)
{
    auto* data = new TextFrameData;
    data->read(this, frame, worldSpace);
    const int key = mAnimation->getKeyIndexAtFrame(frame);
    if (key >= 0)
        readTextValues(*mAnimation, static_cast<unsigned>(key), *data);
    return data;
}

// ---- snapshots ----

ISceneNodeData* TextSceneNode::createData(bool worldSpace)
{
    auto* data = new TextSceneNodeData;
    getData(data, worldSpace);
    return data;
}

void TextSceneNode::getData(ISceneNodeData* data, bool worldSpace)
{
    ISceneNode::getData(data, worldSpace);
    // Data of another type gets the base values only.
    auto* text = dynamic_cast<TextSceneNodeData*>(data);
    if (text == nullptr)
        return;
    text->mTextArea = mTextArea;
    text->mClipLT = mClipLT;
    text->mClipRB = mClipRB;
    text->mWordWrap = mWordWrap;
    text->mClipping = mClipping;
    text->mPixelPrecision = mPixelPrecision;
    text->mLocaleEnabled = mLocaleEnabled;
    text->mXCoeff = mXCoeff;
    text->mYCoeff = mYCoeff;
    text->mVAlign = mVAlign;
    text->mHAlign = mHAlign;
    text->mMaxChar = mMaxChar;
    // Both sizes count the terminator, in bytes: a text of three units gives 2 * 3 + 2 = 8, a
    // preset name of five characters gives 6.
    text->mTextSize = static_cast<int>(2 * mText.size() + 2);
    text->mPresetNameSize = static_cast<int>(mPresetName.size() + 1);
    text->mUsePreset = mUsePreset;
    text->mDistortion = mDistortion;
    text->mText = mText;
    text->mPresetName = mPresetName;
}

void TextSceneNode::setData(const ISceneNodeData* data)
{
    ISceneNode::setData(data);
    const auto* text = dynamic_cast<const TextSceneNodeData*>(data);
    if (text == nullptr)
        return;
    mTextArea = text->mTextArea;
    mWordWrap = text->mWordWrap;
    mClipping = text->mClipping;
    mXCoeff = text->mXCoeff;
    mYCoeff = text->mYCoeff;
    mVAlign = text->mVAlign;
    mHAlign = text->mHAlign;
    mClipLT = text->mClipLT;
    mClipRB = text->mClipRB;
    mPixelPrecision = text->mPixelPrecision;
    mMaxChar = text->mMaxChar;
    mLocaleEnabled = text->mLocaleEnabled;
    mDistortion = text->mDistortion;
    // An empty name in the snapshot keeps the node's present preset name.
    if (!text->mPresetName.empty())
        mPresetName = text->mPresetName;
    // Comes last because it needs the preset name, and so that an active preset's values replace
    // those just copied.
    setUsePreset(text->mUsePreset);
}

// The order and integer widths here are the stream format, and load must mirror them. The preset
// flag goes ahead of the base data.
void TextSceneNode::save(DataStream& stream, bool worldSpace)
{
    stream << mUsePreset;
    ISceneNode::save(stream, worldSpace);
    writeWide(stream, mText);
    stream << mPresetName << mTextArea << mClipLT << mClipRB;
    stream << mWordWrap << mClipping << mPixelPrecision << mLocaleEnabled;
    stream << mXCoeff << mYCoeff << static_cast<int32_t>(mVAlign) << static_cast<int32_t>(mHAlign)
           << static_cast<int32_t>(mMaxChar);
    stream << mStencil << mDistortion;
}

void TextSceneNode::load(DataStream& stream)
{
    // Held in a local until the end, because switching the preset on now would read it under the
    // old name and the fields read later would overwrite its values.
    bool usePreset = false;
    stream >> usePreset;
    ISceneNode::load(stream);
    mText = readWide(stream);
    stream >> mPresetName >> mTextArea >> mClipLT >> mClipRB;
    stream >> mWordWrap >> mClipping >> mPixelPrecision >> mLocaleEnabled;
    // Read through 32-bit locals to match the width save writes.
    int32_t vAlign = 0;
    int32_t hAlign = 0;
    int32_t maxChar = 0;
    stream >> mXCoeff >> mYCoeff >> vAlign >> hAlign >> maxChar;
    mVAlign = vAlign;
    mHAlign = hAlign;
    mMaxChar = maxChar;
    stream >> mStencil >> mDistortion;
    mTextChanged = true;
    // With the loaded preset name in place, so that the preset and the track
    // bindings are those of the node that was saved.
    setUsePreset(usePreset);
    // Taken again by name; a name no package lists leaves the font held.
    setFont(mFileName);
}

} // namespace AE
