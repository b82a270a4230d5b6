/*
 * Draws the graphics of the canvases that belong to a camera as textured triangles in target
 * pixels. Draw gathers the graphics, runs WarmGlyphs over the whole list and only then
 * DrawGraphic, which finds a Placement for each graphic and adds its quads or fans to one shared
 * Batch. The batch goes out whenever the texture or clip changes, and Draw flushes what is left at
 * the end. List order is kept throughout, so later graphics cover earlier ones. The working
 * buffers live in a Scratch that is reused from frame to frame.
 */
#include "engine/render/CanvasDraw.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// Consecutive graphics with the same texture and clip go out in one draw.
struct Batch {
    std::vector<DynamicVertex> vertices;
    std::vector<uint32_t> indices;
    const Texture* texture = nullptr;
    bool clipped = false;
    // Means something only while clipped is true.
    Rect clip;

    void Use(const Texture* t, bool isClipped, Rect r) {
        // The rects are compared only when clipping is on, so unclipped graphics share a batch
        // whatever rect they pass. Flush has to come before the new state is stored, since it
        // draws with the old texture and clip.
        if (t != texture || isClipped != clipped || (isClipped && !(r == clip))) {
            Flush();
            texture = t;
            clipped = isClipped;
            clip = r;
        }
    }
    void Flush() {
        if (indices.empty()) return;
        Graphics::SetScissor(clipped ? clip : Rect{});
        Graphics::DrawTriangles(vertices, indices, texture, BlendMode::Transparent, true, false);
        // Puts the scissor back so that later drawing is not cut by this batch's clip.
        Graphics::SetScissor({});
        vertices.clear();
        indices.clear();
    }
    // A polygon fan of n points (first point the centre) or a quad (four points, counter-clockwise).
    void AddFan(const Vector2* pos, const Vector2* uv, uint32_t n, Color c) {
        // Indices count from the start of the whole batch, so each fan is offset by the vertices
        // already there.
        uint32_t base = static_cast<uint32_t>(vertices.size());
        for (uint32_t i = 0; i < n; ++i) vertices.push_back({{pos[i].x, pos[i].y, 0}, uv[i], c});
        // Four points give the triangles 0-1-2 and 0-2-3. Fewer than three points give none.
        for (uint32_t i = 1; i + 1 < n; ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
    }
};

// Where a graphic's rect-local points land on the target: through the four screen corners
// (exact under a perspective camera), or an affine map for a rect of no size.
struct Placement {
    Rect rect;
    std::array<Vector2, 4> corners;  // bottom-left, top-left, top-right, bottom-right
    Vector2 origin, ax, ay;
    bool affine = false;

    Vector2 At(Vector2 local) const {
        if (affine) return origin + ax * local.x + ay * local.y;
        // The division holds because PlacementOf leaves affine false only for a rect with both
        // sides above 1e-4.
        return AtUnit({(local.x - rect.x) / rect.width, (local.y - rect.y) / rect.height});
    }
    Vector2 AtUnit(Vector2 u) const {
        if (affine) return At({rect.x + u.x * rect.width, rect.y + u.y * rect.height});
        // Goes along the bottom edge (corners 0 to 3) and the top edge (1 to 2) by u.x, then
        // between the two by u.y. The corner order matters here: it runs up the left side first.
        Vector2 bottom = corners[0] + (corners[3] - corners[0]) * u.x;
        Vector2 top = corners[1] + (corners[2] - corners[1]) * u.x;
        return bottom + (top - bottom) * u.y;
    }
};

Placement PlacementOf(Graphic& g, const Camera* cam) {
    Placement p;
    p.rect = g.rectTransform() ? g.rectTransform()->rect() : Rect{};
    if (p.rect.width > 1e-4f && p.rect.height > 1e-4f) {
        p.corners = g.ScreenCorners();
        return p;
    }
    const Transform& t = g.gameObject().transform();
    p.affine = true;
    // Projects the local origin and one unit along each axis; At then adds multiples of those two
    // steps. This lets text be placed on a rect of no size, while DrawGraphic leaves images out.
    p.origin = RectTransformUtility::WorldToScreenPoint(cam, t.TransformPoint({0, 0, 0}));
    p.ax = RectTransformUtility::WorldToScreenPoint(cam, t.TransformPoint({1, 0, 0})) - p.origin;
    p.ay = RectTransformUtility::WorldToScreenPoint(cam, t.TransformPoint({0, 1, 0})) - p.origin;
    return p;
}

Vector2 Lerp(Rect r, Vector2 u) { return {r.x + r.width * u.x, r.y + r.height * u.y}; }

// A sub-rectangle of the graphic (unit coordinates) showing the picture `quadUv` whole.
void AddQuad(Batch& b, const Placement& p, Rect unit, Rect quadUv, Color c) {
    // Counter-clockwise from the bottom left, the order AddFan expects of a quad.
    const Vector2 u[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vector2 pos[4], tex[4];
    for (int k = 0; k < 4; ++k) {
        pos[k] = p.AtUnit(Lerp(unit, u[k]));
        tex[k] = Lerp(quadUv, u[k]);
    }
    b.AddFan(pos, tex, 4, c);
}

// A sub-rectangle of the graphic (unit coordinates) showing its part of the picture `uv` that
// covers the whole graphic (a partly filled image).
void AddUnitQuad(Batch& b, const Placement& p, Rect unit, Rect uv, Color c) {
    // Cuts the picture rather than squeezing it: unit {0.75, 0, 0.25, 1} with the full uv shows
    // just the right quarter of the picture, at its normal scale.
    Vector2 o = Lerp(uv, {unit.xMin(), unit.yMin()});
    AddQuad(b, p, unit, {o.x, o.y, uv.width * unit.width, uv.height * unit.height}, c);
}

// The point where a ray from c (inside the unit square) leaves it.
Vector2 UnitBoundary(Vector2 c, float degrees) {
    float a = degrees * Mathf::Deg2Rad;
    Vector2 d{std::cos(a), std::sin(a)};
    // Takes the smallest distance to a side the ray is heading for. From (0.5, 0.5) at 0 degrees
    // that is 0.5, giving (1, 0.5).
    float t = 1e9f;
    // The 1e-6 margin matters for upright and level rays. The cosine of 90 degrees comes out as a
    // tiny negative float, and from a pivot at x = 0 it would otherwise count as leaving at once,
    // collapsing the fan onto the pivot.
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    return {Mathf::Clamp01(c.x + d.x * t), Mathf::Clamp01(c.y + d.y * t)};
}

// A radial fill as a fan around its pivot: from `start` degrees sweeping `sweep` (negative: clockwise).
void AddRadial(Batch& b, const Placement& p, Rect uv, Color c, Vector2 pivot, float start, float sweep) {
    if (std::fabs(sweep) < 1e-3f) return;
    // Corners inside the sweep keep the fan's edges on the rect: the start, up to four corners
    // and the end.
    float angles[6] = {0};
    // Slot 0 already holds the start of the sweep, at relative angle 0.
    uint32_t n = 1;
    for (Vector2 corner : {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}}) {
        Vector2 d = corner - pivot;
        // A pivot that sits on a corner has no direction to that corner.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // The corner's angle past the start, measured the way the sweep turns. fmod keeps the sign
        // of its input, so 720 is added first. Clockwise from 90, a corner at 45 gives 45; one at
        // 135 gives -45, which wraps to 315.
        float rel = std::fmod((a - start) * (sweep < 0 ? -1.0f : 1.0f) + 720.0f, 360.0f);
        if (rel > 0 && rel < std::fabs(sweep)) angles[n++] = rel;
    }
    angles[n++] = std::fabs(sweep);
    // The corners were tested in a fixed order, but the fan needs its points in sweep order or its
    // triangles would overlap.
    for (uint32_t i = 1; i < n; ++i)  // a handful: sorted in place
        for (uint32_t j = i; j > 0 && angles[j - 1] > angles[j]; --j) std::swap(angles[j - 1], angles[j]);
    // Seven slots hold the pivot, which AddFan wants first, and up to six boundary points.
    Vector2 pos[7] = {p.AtUnit(pivot)}, tex[7] = {Lerp(uv, pivot)};
    for (uint32_t i = 0; i < n; ++i) {
        Vector2 u = UnitBoundary(pivot, start + (sweep < 0 ? -angles[i] : angles[i]));
        pos[i + 1] = p.AtUnit(u);
        tex[i + 1] = Lerp(uv, u);
    }
    b.AddFan(pos, tex, n + 1, c);
}

void AddFilled(Batch& b, const Placement& p, const Image& img, Rect uv, Color c) {
    float f = img.fillAmount();
    if (f <= 0) return;
    int o = img.fillOrigin;
    float dir = img.fillClockwise ? -1.0f : 1.0f;
    switch (img.fillMethod) {
    case FillMethod::Horizontal:
        // Origin 1 fills from the far side: an amount of 0.25 covers x from 0.75 to 1.
        AddUnitQuad(b, p, o == 1 ? Rect{1 - f, 0, f, 1} : Rect{0, 0, f, 1}, uv, c);
        break;
    case FillMethod::Vertical:
        AddUnitQuad(b, p, o == 1 ? Rect{0, 1 - f, 1, f} : Rect{0, 0, 1, f}, uv, c);
        break;
    case FillMethod::Radial90: {
        const Vector2 pivots[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Starts on the edge of the corner's quarter from which the sweep turns into the rect. For
        // origin 0, the bottom left, that is 90 degrees clockwise and 0 the other way. The mask by
        // 3 keeps the pivot index in range.
        float start = 90.0f - 90.0f * (o & 3) - (img.fillClockwise ? 0.0f : 90.0f);
        AddRadial(b, p, uv, c, pivots[o & 3], start, dir * 90.0f * f);
        break;
    }
    case FillMethod::Radial180: {
        const Vector2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        // For origin 0, the middle of the bottom edge, a clockwise fill starts at 180 degrees and
        // passes through 90, staying inside the rect. Each further origin turns that by 90
        // degrees.
        float start = (img.fillClockwise ? 180.0f : 0.0f) - 90.0f * (o & 3);
        AddRadial(b, p, uv, c, pivots[o & 3], start, dir * 180.0f * f);
        break;
    }
    case FillMethod::Radial360:
        // Both directions share a start: down for origin 0, then right, up and left. Half a
        // clockwise fill from origin 0 covers the left half.
        AddRadial(b, p, uv, c, {0.5f, 0.5f}, -90.0f + 90.0f * (o & 3), dir * 360.0f * f);
        break;
    }
}

// Nine pieces: the corners keep their size, the edges and centre stretch.
void AddSliced(Batch& b, const Placement& p, const Sprite& s, Rect uv, Color c) {
    Rect r = p.rect;
    float l = s.border.x, bo = s.border.y, ri = s.border.z, t = s.border.w;
    // Borders too big for the rect shrink together. Left and right of 30 in a width of 40 are
    // scaled by 2/3 to 20 each, leaving no middle.
    float sx = l + ri > r.width ? r.width / (l + ri) : 1.0f, sy = bo + t > r.height ? r.height / (bo + t) : 1.0f;
    float xs[4] = {0, l * sx / r.width, 1 - ri * sx / r.width, 1};
    float ys[4] = {0, bo * sy / r.height, 1 - t * sy / r.height, 1};
    // Cuts in the picture are fractions of the sprite's size, those above of the rect's. A left
    // border of 10 is 0.2 of a sprite 50 wide but 0.05 of a rect 200 wide. These are not shrunk,
    // so a squeezed corner still shows its whole picture.
    float us[4] = {0, l / s.rect.width, 1 - ri / s.rect.width, 1};
    float vs[4] = {0, bo / s.rect.height, 1 - t / s.rect.height, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Rect unit{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            Rect sub{uv.x + uv.width * us[i], uv.y + uv.height * vs[j], uv.width * (us[i + 1] - us[i]),
                     uv.height * (vs[j + 1] - vs[j])};
            // Leaves out pieces with no area, such as those of a zero border.
            if (unit.width > 0 && unit.height > 0) AddQuad(b, p, unit, sub, c);
        }
}

// The font atlas as a texture (white, the coverage in alpha), rebuilt when glyphs were added.
const Texture* FontTexture(Font& font) {
    struct Entry {
        std::shared_ptr<Texture2D> tex;
        int version = -1;
    };
    static std::map<const Font*, Entry> cache;
    Entry& e = cache[&font];
    if (!e.tex) e.tex = std::make_shared<Texture2D>();
    if (e.version != font.atlasVersion() || e.tex->width() != font.atlasSize()) {
        int n = font.atlasSize();
        const auto& a = font.atlasPixels();
        // Filling with 255 makes red, green and blue white, so the vertex colour alone tints the
        // text. The loop below replaces the alpha.
        std::vector<uint8_t> rgba(static_cast<size_t>(n) * n * 4, 255);
        for (size_t i = 0; i < a.size() && i * 4 + 3 < rgba.size(); ++i) rgba[i * 4 + 3] = a[i];
        e.tex->SetRawData(n, n, std::move(rgba));
        e.version = font.atlasVersion();
    }
    // The cache keeps ownership, so a batch can hold the bare pointer until it is flushed.
    return e.tex.get();
}

// Glyph quads of laid-out lines in the rect's local space (bitmap rows top-down in the atlas).
void AddText(Batch& b, const Placement& p, Font& font, const Text::TextLayout& layout, Color c) {
    int px = layout.fontSize;
    for (const Text::Line& line : layout.lines) {
        float pen = line.x;
        uint32_t prev = 0;
        for (size_t i = 0; i < line.text.size();) {
            uint32_t cp = utf8::Next(line.text, i);
            // No kerning before the first character of a line, where prev is 0.
            if (prev) pen += font.Kerning(prev, cp, static_cast<float>(px));
            const Glyph& g = font.GetGlyph(cp, px);
            // A glyph without a bitmap draws nothing but still moves the pen below.
            if (g.hasBitmap) {
                // y runs upwards: a baseline of 100 with top 12 and height 15 spans 112 down to
                // 97.
                float x0 = pen + g.left, x1 = x0 + g.width, top = line.baseline + g.top, bottom = top - g.height;
                const Vector2 pos[4] = {p.At({x0, bottom}), p.At({x1, bottom}), p.At({x1, top}), p.At({x0, top})};
                float u0 = g.uv.x, u1 = g.uv.x + g.uv.width, vTop = g.uv.y, vBottom = g.uv.y + g.uv.height;
                // The atlas stores a glyph's top row first, so the lower corners take the larger
                // v.
                const Vector2 tex[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
                b.AddFan(pos, tex, 4, c);
            }
            pen += g.advance;
            prev = cp;
        }
    }
}

// What drawing the canvases works in, kept across frames for its room.
struct Scratch {
    Batch batch;
    std::vector<Canvas*> canvases;
    std::vector<Graphic*> graphics;
    Text::TextLayout label;  // a flat sprite's
    bool inUse = false;
};

void DrawGraphic(Scratch& scratch, Graphic& g, const Camera* cam) {
    Batch& b = scratch.batch;
    if (!Mask::ShowsGraphic(g)) return;
    Color color = g.DrawColor();
    if (color.a <= 0) return;
    Rect clip;
    bool clipped = g.ClipRect(clip);
    // Flush passes an empty rect for an unclipped batch, so a clip of no area has to be dropped
    // here and not handed on.
    if (clipped && (clip.width <= 0 || clip.height <= 0)) return;
    Placement p = PlacementOf(g, cam);
    auto load = [](const std::string& path) -> const Texture* { return Texture2D::Load(path).get(); };

    if (auto* text = dynamic_cast<Text*>(&g)) {
        Font* font = text->font();
        if (!font || !font->loaded() || text->text().empty()) return;
        const Text::TextLayout& layout = text->Layout();
        b.Use(FontTexture(*font), clipped, clip);
        AddText(b, p, *font, layout, color);
        return;
    }
    if (auto* raw = dynamic_cast<RawImage*>(&g)) {
        // A texture set directly wins over the path. With neither, the quad is drawn without a
        // texture.
        const Texture* tex = raw->texture ? raw->texture.get() : raw->texturePath.empty() ? nullptr : load(raw->texturePath);
        b.Use(tex, clipped, clip);
        AddUnitQuad(b, p, {0, 0, 1, 1}, raw->uvRect, color);
        return;
    }
    auto* img = dynamic_cast<Image*>(&g);
    // Stopping at a rect of no size also protects the divisions by its width and height in
    // AddSliced and the aspect code below.
    if (!img || p.affine) return;
    const Sprite* s = img->sprite.get();
    // A flat sprite has no picture: it is drawn untextured, with its own colour multiplied into
    // the graphic's.
    const Texture* tex = s && !s->flat() ? load(s->texture) : nullptr;
    Rect uv = s && !s->flat() ? s->uv() : Rect{0, 0, 1, 1};
    Color fill = s && s->flat() ? color * s->color : color;
    b.Use(tex, clipped, clip);
    if (img->type == ImageType::Filled) {
        AddFilled(b, p, *img, uv, fill);
    } else if (img->type == ImageType::Sliced && s && !s->flat() && s->rect.width > 0 && s->rect.height > 0 &&
               (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0)) {
        AddSliced(b, p, *s, uv, fill);
    } else {
        Rect unit{0, 0, 1, 1};
        if (img->preserveAspect && s && s->rect.width > 0 && s->rect.height > 0) {
            // Centres the largest area with the sprite's shape. A square sprite in a 200 by 100
            // rect has want 1 and have 2, so it gets {0.25, 0, 0.5, 1}.
            float want = s->rect.width / s->rect.height, have = p.rect.width / p.rect.height;
            if (have > want) unit = {0.5f - 0.5f * want / have, 0, want / have, 1};
            else unit = {0, 0.5f - 0.5f * have / want, 1, have / want};
        }
        AddQuad(b, p, unit, uv, fill);
    }
    // The label is added after the fill, so it lands on top.
    if (s && s->flat() && !s->label.empty()) {
        Font* font = Font::Default();
        if (!font || !font->loaded()) return;
        // In a colour that stands out from the fill.
        Text::TextLayout& layout = scratch.label;
        FlatLabelLayout(*font, s->label, p.rect, layout);
        // Weighted brightness of the fill: pure yellow gives 0.89 and gets dark ink, pure red 0.3
        // and gets white.
        float lum = 0.3f * fill.r + 0.59f * fill.g + 0.11f * fill.b;
        Color ink = lum > 0.6f ? Color{0.1f, 0.1f, 0.1f, color.a} : Color{1, 1, 1, color.a};
        b.Use(FontTexture(*font), clipped, clip);
        AddText(b, p, *font, layout, ink);
    }
}

// Rasterises the glyphs a graphic will draw. Done for the whole frame before drawing, since a
// growing atlas moves the uvs of glyphs already batched.
void WarmGlyphs(Graphic& g, Text::TextLayout& label) {
    // Asks for each glyph at the size AddText will use and drops the result; only the rasterising
    // matters.
    auto warm = [](Font& font, const Text::TextLayout& layout) {
        for (const auto& line : layout.lines)
            for (size_t i = 0; i < line.text.size();) font.GetGlyph(utf8::Next(line.text, i), layout.fontSize);
    };
    // These tests follow the text and label branches of DrawGraphic. Text newly drawn there needs
    // warming here too, or the atlas could grow in the middle of a batch.
    if (auto* text = dynamic_cast<Text*>(&g)) {
        if (Font* font = text->font(); font && font->loaded() && !text->text().empty()) warm(*font, text->Layout());
    } else if (auto* img = dynamic_cast<Image*>(&g); img && img->sprite && img->sprite->flat() && !img->sprite->label.empty()) {
        Font* font = Font::Default();
        if (font && font->loaded() && img->rectTransform())
        {
            FlatLabelLayout(*font, img->sprite->label, img->rectTransform()->rect(), label);
            warm(*font, label);
        }
    }
}

}  // namespace

namespace CanvasDraw {

void Draw(Camera* camera, int targetWidth, int targetHeight) {
    if (!Graphics::available()) return;
    Graphics::SetViewport(0, 0, targetWidth, targetHeight);
    static Scratch kept;
    Scratch nested;  // for a draw inside a draw
    // The first draw to get here takes the kept buffers. One that starts while it is running uses
    // its own, so it can't clear the lists the outer one is still walking.
    Scratch& s = kept.inUse ? nested : kept;
    const bool outer = !kept.inUse;
    kept.inUse = true;
    s.graphics.clear();
    Canvas::All(s.canvases);
    for (Canvas* canvas : s.canvases)
        if (canvas->eventCamera() == camera) canvas->Graphics(s.graphics);
    // Has to finish for the whole list before the next loop starts, not graphic by graphic.
    for (Graphic* g : s.graphics) Engine::SafeCall("WarmGlyphs", g, [&] { WarmGlyphs(*g, s.label); });
    for (Graphic* g : s.graphics) Engine::SafeCall("Draw", g, [&] { DrawGraphic(s, *g, camera); });
    s.batch.Flush();
    // Only the draw that took the kept buffers releases them; a nested one leaves the mark set for
    // the outer.
    if (outer) kept.inUse = false;
}

}  // namespace CanvasDraw

}  // namespace engine
