#pragma once
// The keys sprites and fast sprites read alike from their descriptions, over
// either reader: a Lua table (LuaScript) or a cached XML element
// (XmlDataReader).
#include "lua_script_2.h"
#include "rect.h"
#include "render_data.h"
#include "report_assert.h"
#include "texture_manager.h"
#include "vector2.h"
#include "xml_data_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

namespace ZK {

// One reading procedure over either description reader.
class LuaDescription
{
public:
    explicit LuaDescription(LuaScript& script) : s(script) {}
    bool getVector2(const char* key, Vector2* v) { return s.getVector2(key, v); }
    bool getFloat(const char* key, float* v) { return s.getFloat(key, v); }
    bool getString(const char* key, std::string* v) { return s.getString(key, v); }
    bool getInt(const char* key, int* v) { return s.getInt(key, v); }
    bool getUInt(const char* key, unsigned* v) { return s.getUInt(key, v); }
    bool getRect(const char* key, Rect* v) { return s.getRect(key, v); }
    bool getColor(const char* key, Color* v) { return s.getColor(key, v); }
    bool getFlag(const char* key, bool* v) { return s.getBool(key, v); }
    bool open(const char* key) { return s.openTable(key); }
    void close() { s.closeTable(); }
    template <class F>
    void forEachEntry(F&& f)
    {
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (!s.openIteratedTable())
                continue;
            f();
            s.closeTable();
        }
    }

private:
    LuaScript& s;
};

class XmlDescription
{
public:
    explicit XmlDescription(XmlDataReader& reader) : r(reader) {}
    bool getVector2(const char* key, Vector2* v) { return r.getVector2(key, v); }
    bool getFloat(const char* key, float* v) { return r.getFloat(key, v); }
    bool getString(const char* key, std::string* v) { return r.getString(key, v); }
    bool getInt(const char* key, int* v) { return r.getInt(key, v); }
    bool getUInt(const char* key, unsigned* v) { return r.getUInt(key, v); }
    bool getRect(const char* key, Rect* v) { return r.getRect(key, v); }
    bool getColor(const char* key, Color* v) { return r.getColor(key, v); }
    bool getFlag(const char* key, bool* v)
    {
        int n = 0;
        const bool found = r.getInt(key, &n);
        *v = n != 0;
        return found;
    }
    bool open(const char* key) { return r.openNode(key); }
    void close() { r.closeNode(); }
    template <class F>
    void forEachEntry(F&& f)
    {
        for (auto it = r.begin(); it != r.end(); ++it)
            f();
    }

private:
    XmlDataReader& r;
};

// "Pos", "MirrorH", "MirrorV", "Angle" and "BlendMode" ("alpha", "color",
// "add"; anything else is alpha).
template <class Reader>
void readPlacement(Reader& reader, Vector2& pos, bool& mirrorH, bool& mirrorV, float& angle, int& blendMode)
{
    Vector2 p;
    reader.getVector2("Pos", &p);
    pos = p;
    bool mirror = false;
    reader.getFlag("MirrorH", &mirror);
    mirrorH = mirror;
    mirror = false;
    reader.getFlag("MirrorV", &mirror);
    mirrorV = mirror;
    float a = 0.0f;
    reader.getFloat("Angle", &a);
    angle = a;
    std::string blend;
    blendMode = RenderData::BM_ALPHA;
    if (reader.getString("BlendMode", &blend)) {
        if (blend == "color")
            blendMode = RenderData::BM_COLOR;
        else if (blend == "add")
            blendMode = RenderData::BM_ADDITIVE;
    }
}

// `prefix` followed by n in decimal, into `key` (big enough for any prefix
// below and any int).
inline const char* numberedKey(char (&key)[32], const char* prefix, int n)
{
    const size_t length = std::strlen(prefix);
    std::memcpy(key, prefix, length);
    *std::to_chars(key + length, key + sizeof key - 1, n).ptr = '\0';
    return key;
}

// "Image<n>", "Package<n>" and "SrcRect<n>" for n = 0, 1, ... up to the first
// missing image: each texture is added to `data` and its rectangle (image 0:
// the whole texture; image n: rectangle 0) handed to setRect(rect, n).
template <class Reader, class SetRect>
void readImages(Reader& reader, RenderData& data, SetRect&& setRect)
{
    Rect first;
    for (int n = 0;; ++n) {
        char key[32];
        numberedKey(key, "Image", n);
        std::string image;
        if (!reader.getString(key, &image))
            break;
        numberedKey(key, "Package", n);
        std::string package;
        if (!reader.getString(key, &package))
            package = "default";
        Texture* texture = TextureManager::getInstance()->loadTexture(image, package);
        if (texture == nullptr)
            ZK_FATAL("Failed to load texture");
        data.addTexture(texture);
        numberedKey(key, "SrcRect", n);
        Rect rect;
        if (!reader.getRect(key, &rect))
            rect = n == 0 ? Rect(0.0f, 0.0f, static_cast<float>(texture->getWidth()),
                                 static_cast<float>(texture->getHeight()))
                          : first;
        if (n == 0)
            first = rect;
        setRect(rect, n);
    }
}

// Rectangle n, or (0, 0, 0, 0) when n is negative or past the end.
inline Rect rectAt(const std::vector<Rect>& rects, int n)
{
    if (n < 0 || static_cast<size_t>(n) >= rects.size())
        return Rect();
    return rects[static_cast<size_t>(n)];
}

// Rectangle n takes the value; n at or past the end appends one instead.
inline void storeRect(std::vector<Rect>& rects, const Rect& rect, int n)
{
    if (n < 0 || static_cast<size_t>(n) >= rects.size())
        rects.push_back(rect);
    else
        rects[static_cast<size_t>(n)] = rect;
}

// Texture n of the render data, null when absent.
inline Texture* textureAt(const RenderData* data, int n)
{
    if (data == nullptr || n < 0 || static_cast<size_t>(n) >= data->textures.size())
        return nullptr;
    return data->textures[static_cast<size_t>(n)];
}

// (1 / width, 1 / height) of the texture; 0 on an axis without pixels and
// (0, 0) without a texture.
inline Vector2 texelScaleOf(const Texture* texture)
{
    Vector2 scale(0.0f, 0.0f);
    if (texture == nullptr)
        return scale;
    if (texture->getWidth() > 0)
        scale.x = 1.0f / static_cast<float>(texture->getWidth());
    if (texture->getHeight() > 0)
        scale.y = 1.0f / static_cast<float>(texture->getHeight());
    return scale;
}

// How a picture taking `rect` (in texels) of `texture` is sampled. One lying
// within its texture is clamped at the texture's edges: stretched, its edge
// texels would otherwise be filtered with those of the opposite edge. One
// reaching past its texture tiles it, and wraps.
inline int addressModeFor(const Rect& rect, const Texture* texture)
{
    if (texture == nullptr)
        return RenderData::AM_WRAP;
    const float w = static_cast<float>(texture->getWidth());
    const float h = static_cast<float>(texture->getHeight());
    const bool inside = std::min(rect.left, rect.right) >= 0.0f && std::max(rect.left, rect.right) <= w &&
                        std::min(rect.top, rect.bottom) >= 0.0f && std::max(rect.top, rect.bottom) <= h;
    return inside ? RenderData::AM_CLAMP : RenderData::AM_WRAP;
}

// The middle value of three, so that a reversed range still yields a value
// between its edges.
inline float middleOf(float value, float a, float b)
{
    return std::max(std::min(value, a), std::min(std::max(value, a), b));
}

// A scale this close to 0 has the inverse 0.
inline float inverseScale(float scale)
{
    return std::fabs(scale) <= 1.1920929e-7f ? 0.0f : 1.0f / scale;
}

} // namespace ZK
