/*
 * Finds font files through fontconfig, reads them with stb_truetype and packs glyph bitmaps into
 * one growing square atlas per font. Find returns a cached face. Measuring and drawing both pass
 * through FaceFor, which picks this face or a fallback for a character, so widths and bitmaps come
 * from the same outlines. GetGlyph serves its cache and leaves the rest to Rasterise, which
 * advances the atlas pen and may double the atlas. The static map in faces() owns the fonts made
 * here, which is why raw pointers to them can be handed out and kept as fallbacks.
 */
#include "engine/ui/Font.h"

#include <fstream>
#include <iterator>

#include <fontconfig/fontconfig.h>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

namespace engine {

// Defined here so that the header needs no stb_truetype. stb keeps a pointer into the file's
// bytes, so mData must stay allocated and unmoved for as long as face is used.
struct Font::Info {
    stbtt_fontinfo face{};
};

namespace {
struct FaceFile {
    std::string file;
    int index = 0;  // the face within a collection (.ttc)
};

// The face fontconfig picks for `family`; with a code point, one that has that character, the
// way the system's own text falls back. No file when there is none.
FaceFile MatchFile(const std::string& family, uint32_t codepoint = 0) {
    // An empty file name is the failure result; callers test for that or end up with a font that
    // is not loaded.
    FaceFile out;
    if (!FcInit()) return out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) {
        FcFini();
        return out;
    }
    // The pattern holds its own reference to the character set, so ours is dropped at once. The
    // match is a best effort and may still lack the character, which is why FaceFor checks the
    // face it gets.
    if (codepoint) {
        FcCharSet* chars = FcCharSetCreate();
        FcCharSetAddChar(chars, codepoint);
        FcPatternAddCharSet(pat, FC_CHARSET, chars);
        FcCharSetDestroy(chars);
    }
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed with
    // the configuration's rules and defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &res)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to match, so it is copied before match is destroyed. The index
            // stays 0 if the pattern has none.
            out.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    FcFini();  // fontconfig is used for this look-up alone; keep no state behind
    return out;
}

// Every face read, by family name (Find) or by file and index (fallbacks).
std::map<std::string, std::unique_ptr<Font>>& faces() {
    // Entries are not erased, and the map holds pointers, so a Font keeps its address when others
    // are added.
    static std::map<std::string, std::unique_ptr<Font>> f;
    return f;
}

// The key is built from file and index, such as "a.ttc#1", so characters that fall back to the
// same face share one Font.
Font* FaceOf(const FaceFile& face, const std::string& family) {
    const std::string key = face.file + "#" + std::to_string(face.index);
    auto& all = faces();
    if (auto it = all.find(key); it != all.end()) return it->second.get();
    return all.emplace(key, std::make_unique<Font>(face.file, face.index, family)).first->second.get();
}
}  // namespace

Font* Font::Default() { return Find("DejaVu Sans"); }

// A failed look-up is cached too: the warning comes once per family, and later calls get the same
// unloaded font.
Font* Font::Find(const std::string& family) {
    auto& all = faces();
    if (auto it = all.find(family); it != all.end()) return it->second.get();
    FaceFile face = MatchFile(family);
    if (face.file.empty()) Log::Warning(Str("font '", family, "': no font file found, text will not draw"));
    return all.emplace(family, std::make_unique<Font>(face.file, face.index, family)).first->second.get();
}

Font::Font(const std::string& file, int index, const std::string& family)
    : mFile(file), mFamily(family), mInfo(std::make_unique<Info>()) {
    // The atlas is allocated even without a file, so atlasPixels() matches atlasSize() for an
    // unloaded font.
    mAtlas.assign(static_cast<size_t>(mAtlasSize) * mAtlasSize, 0);
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    mData.assign(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened leaves mData empty and takes the same failure path as a bad
    // face index.
    const int offset = mData.empty() ? -1 : stbtt_GetFontOffsetForIndex(mData.data(), index);
    if (offset < 0 || !stbtt_InitFont(&mInfo->face, mData.data(), offset)) {
        Log::Warning(Str("font file ", file, " (face ", index, ") cannot be read"));
        // loaded() tests mData, so clearing it switches every measure to its no-font estimate.
        mData.clear();
        return;
    }
    stbtt_GetFontVMetrics(&mInfo->face, &mAscent, &mDescent, &mLineGap);
}

// Defaulted here, where Info is complete, because unique_ptr needs the full type to delete it.
Font::~Font() = default;

// Turns font units into pixels: with 2048 units to the em, 32 px gives 1/64, so an advance of 1024
// units becomes 16 px. The estimates without a font at 20 px are ascent 16, descent -4 and line
// height 23.
float Font::Scale(float px) const { return loaded() ? stbtt_ScaleForMappingEmToPixels(&mInfo->face, px) : 0.0f; }
float Font::Ascent(float px) const { return loaded() ? mAscent * Scale(px) : px * 0.8f; }
float Font::Descent(float px) const { return loaded() ? mDescent * Scale(px) : -px * 0.2f; }
float Font::LineHeight(float px) const { return loaded() ? (mAscent - mDescent + mLineGap) * Scale(px) : px * 1.15f; }

bool Font::Has(uint32_t cp) const { return loaded() && stbtt_FindGlyphIndex(&mInfo->face, static_cast<int>(cp)) != 0; }

bool Font::HasGlyph(uint32_t cp) const { return FaceFor(cp).Has(cp); }

const Font& Font::FaceFor(uint32_t cp) const {
    // ASCII stays with this face even when the glyph is missing, so plain text does not trigger a
    // fontconfig search.
    if (!loaded() || cp < 0x80 || Has(cp)) return *this;
    for (const Font* fallback : mFallbacks)
        if (fallback->Has(cp)) return *fallback;
    // Fontconfig is asked once per character that no face read so far has.
    if (!mAskedFor.insert(cp).second) return *this;
    // An unusable match has no file and so fails Has, and the character then shows as this face's
    // missing glyph.
    const Font* found = FaceOf(MatchFile(mFamily.empty() ? "sans-serif" : mFamily, cp), "");
    if (found == this || !found->Has(cp)) return *this;
    mFallbacks.push_back(found);
    return *found;
}

float Font::Advance(uint32_t cp, float px) const {
    if (!loaded()) return px * 0.5f;
    const Font& face = FaceFor(cp);
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&face.mInfo->face, static_cast<int>(cp), &adv, &lsb);
    return adv * face.Scale(px);
}

// Kerning pairs exist within one face, so a pair that touches a fallback face gets none.
float Font::Kerning(uint32_t a, uint32_t b, float px) const {
    if (!loaded() || &FaceFor(a) != this || &FaceFor(b) != this) return 0;
    return stbtt_GetCodepointKernAdvance(&mInfo->face, static_cast<int>(a), static_cast<int>(b)) * Scale(px);
}

float Font::MeasureWidth(std::string_view s, float px) const {
    float w = 0;
    uint32_t prev = 0;
    // utf8::Next moves i past the character it decodes. Kerning is added between neighbours, so
    // "AV" is A's advance, the A-V kerning, then V's advance.
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = utf8::Next(s, i);
        if (prev) w += Kerning(prev, cp, px);
        w += Advance(cp, px);
        prev = cp;
    }
    return w;
}

void Font::GrowAtlas() {
    // Doubling keeps earlier glyphs at the same pixels; their uvs are recomputed.
    int old = mAtlasSize;
    // Rows are copied one by one because the stride doubles: growing from 512, row 3 moves from
    // offset 1536 to 3072.
    std::vector<uint8_t> bigger(static_cast<size_t>(old) * 2 * old * 2, 0);
    for (int y = 0; y < old; ++y)
        std::copy_n(mAtlas.begin() + static_cast<long>(y) * old, old, bigger.begin() + static_cast<long>(y) * old * 2);
    mAtlas.swap(bigger);
    mAtlasSize = old * 2;
    // A glyph at pixel 256 of 512 had uv 0.5 and now has 0.25. Uvs copied out before a growth are
    // therefore stale.
    for (auto& [key, g] : mGlyphs) g.uv = {g.uv.x / 2, g.uv.y / 2, g.uv.width / 2, g.uv.height / 2};
}

const Glyph& Font::GetGlyph(uint32_t cp, int px) {
    auto key = std::make_pair(cp, px);
    if (auto it = mGlyphs.find(key); it != mGlyphs.end()) return it->second;
    // A number's first digit at a size brings all of them, so a counter growing through new
    // digits draws from the atlas as it stands.
    if (cp >= '0' && cp <= '9')
        for (uint32_t d = '0'; d <= '9'; ++d)
            if (d != cp && !mGlyphs.count({d, px})) Rasterise(d, px);
    return Rasterise(cp, px);
}

// Caches the glyph even when it has no bitmap, as for a space, so it still advances the pen and is
// not tried again.
const Glyph& Font::Rasterise(uint32_t cp, int px) {
    Glyph g;
    g.advance = Advance(cp, static_cast<float>(px));
    if (loaded()) {
        const Font& face = FaceFor(cp);
        float sc = face.Scale(static_cast<float>(px));
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&face.mInfo->face, static_cast<int>(cp), sc, sc, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0 && w < 1024 && h < 1024) {
            while (true) {
                // Glyphs fill rows left to right with a one-pixel gap. From pen (1, 1), a 20x24
                // glyph moves the pen to x 22, and the next row starts at y 26.
                if (mPenX + w + 1 > mAtlasSize) {
                    mPenX = 1;
                    mPenY += mRowHeight + 1;
                    mRowHeight = 0;
                }
                if (mPenY + h + 1 <= mAtlasSize) break;
                if (mAtlasSize >= 4096) { w = 0; break; }  // full: the glyph goes without a bitmap
                GrowAtlas();
            }
            if (w > 0) {
                stbtt_MakeCodepointBitmap(&face.mInfo->face, mAtlas.data() + static_cast<long>(mPenY) * mAtlasSize + mPenX, w,
                                          h, mAtlasSize, sc, sc, static_cast<int>(cp));
                float as = static_cast<float>(mAtlasSize);
                g.uv = {mPenX / as, mPenY / as, w / as, h / as};
                g.left = static_cast<float>(x0);
                // stb's y runs downwards from the baseline, so a y0 of -23 means the top lies 23
                // pixels above it.
                g.top = static_cast<float>(-y0);
                g.width = static_cast<float>(w);
                g.height = static_cast<float>(h);
                g.hasBitmap = true;
                mPenX += w + 1;
                mRowHeight = std::max(mRowHeight, h);
                ++mAtlasVersion;
            }
        }
    }
    return mGlyphs.emplace(std::make_pair(cp, px), g).first->second;
}

}  // namespace engine
