// Fonts for UI text: one TrueType face (found through fontconfig; DejaVu Sans by default),
// measured and rasterised with stb_truetype. Text components measure with it and the renderer
// draws its glyphs from the atlas bitmap:
//   Font* f = Font::Default();
//   const Glyph& g = f->GetGlyph('A', 32);   // rasterised into the atlas on first use
//   f->atlasPixels() (8-bit coverage, atlasSize() square); re-upload when atlasVersion() changes.
// Pixel sizes are the em height. With no font file at all, glyphs measure as half-em boxes and
// draw nothing, so headless runs still lay text out. A character the face lacks (the Chinese of
// the string tables, for one) is measured and drawn from the face fontconfig falls back to for
// it (WenQuanYi Micro Hei, which scripts/setup installs), into this font's atlas.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Glyph {
    float advance = 0;            // pixels to the next pen position
    float left = 0, top = 0;      // bitmap's left edge from the pen, top edge above the baseline
    float width = 0, height = 0;  // bitmap size in pixels
    Rect uv;                      // in the atlas (0..1, origin top-left, as the bitmap rows)
    bool hasBitmap = false;
};

class Font {
public:
    // The default UI font.
    static Font* Default();
    // A face by fontconfig family name ("DejaVu Sans Mono"); the default when none matches.
    static Font* Find(const std::string& family);

    const std::string& file() const { return mFile; }
    bool loaded() const { return !mData.empty(); }
    // Whether this face or a fallback draws the character (else it shows as the missing box).
    bool HasGlyph(uint32_t codepoint) const;

    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative: below the baseline
    float LineHeight(float pixelSize) const;
    float Advance(uint32_t codepoint, float pixelSize) const;
    float Kerning(uint32_t a, uint32_t b, float pixelSize) const;
    float MeasureWidth(std::string_view utf8, float pixelSize) const;

    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
    const std::vector<uint8_t>& atlasPixels() const { return mAtlas; }
    int atlasSize() const { return mAtlasSize; }
    int atlasVersion() const { return mAtlasVersion; }

    // The face `index` of a font file (0 but in a collection); `family` is what it falls back from.
    Font(const std::string& file, int index, const std::string& family);
    ~Font();

private:
    float Scale(float pixelSize) const;
    void GrowAtlas();
    // Draws the glyph into the atlas (none yet for that character and size).
    const Glyph& Rasterise(uint32_t codepoint, int pixelSize);
    bool Has(uint32_t codepoint) const;  // this face alone
    // This face, or the fallback face when only that one has the character.
    const Font& FaceFor(uint32_t codepoint) const;

    std::string mFile, mFamily;
    std::vector<unsigned char> mData;
    struct Info;
    std::unique_ptr<Info> mInfo;
    int mAscent = 0, mDescent = 0, mLineGap = 0;
    std::map<std::pair<uint32_t, int>, Glyph> mGlyphs;
    std::vector<uint8_t> mAtlas;
    int mAtlasSize = 512, mAtlasVersion = 0;
    int mPenX = 1, mPenY = 1, mRowHeight = 0;
    mutable std::vector<const Font*> mFallbacks;  // the faces found for characters this one lacks
    mutable std::set<uint32_t> mAskedFor;         // characters fontconfig was asked about
};

}  // namespace engine
