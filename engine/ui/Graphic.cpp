/*
 * Places, colours, clips and hit-tests UI graphics, and loads their fields from JSON. Drawing and
 * hit-testing both climb the parents for enabled masks, but ClipRect intersects screen-aligned
 * bounds while Raycast tests the point against the mask rectangles themselves. Screen placement
 * uses the root canvas's event camera, except in Raycast, where the caller passes the camera.
 * Image and RawImage load the base fields first, then their own.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/JsonFields.h"

namespace engine {

REGISTER_COMPONENT(Image);
REGISTER_COMPONENT(RawImage);
REGISTER_COMPONENT(Mask);
REGISTER_COMPONENT(RectMask2D);

namespace {
// A disabled mask counts as no mask, for clipping and for hits alike.
bool Clips(const SceneObject& o) {
    if (auto* m = o.GetComponent<Mask>(); m && m->enabled()) return true;
    if (auto* m = o.GetComponent<RectMask2D>(); m && m->enabled()) return true;
    return false;
}

// The screen-aligned box around the four projected corners. A rotated rectangle gets a larger box:
// a 100-pixel square turned by 45 degrees spans about 141.
Rect ScreenBounds(RectTransform& rt, const Camera* cam) {
    auto c = rt.GetWorldCorners();
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (auto& w : c) {
        Vector2 s = RectTransformUtility::WorldToScreenPoint(cam, w);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}
}  // namespace

Canvas* Graphic::canvas() const {
    Canvas* c = gameObject().GetComponentInParent<Canvas>();
    return c ? c->rootCanvas() : nullptr;
}

std::array<Vector3, 4> Graphic::WorldCorners() { return rectTransform()->GetWorldCorners(); }

std::array<Vector2, 4> Graphic::ScreenCorners() {
    Canvas* c = canvas();
    // The camera is null both without a canvas and for an overlay canvas.
    const Camera* cam = c ? c->eventCamera() : nullptr;
    auto w = WorldCorners();
    std::array<Vector2, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = RectTransformUtility::WorldToScreenPoint(cam, w[i]);
    return out;
}

Color Graphic::DrawColor() const {
    Color c = color * tint;
    // Group alpha multiplies in last: 0.5 from colour and tint under groups at 0.5 draws at 0.25.
    c.a *= CanvasGroup::AlphaOf(gameObject());
    return c;
}

bool Graphic::ClipRect(Rect& out) {
    Canvas* c = canvas();
    const Camera* cam = c ? c->eventCamera() : nullptr;
    bool clipped = false;
    // Starts at the parent, so a mask does not clip the graphic on its own object. out is left
    // untouched when nothing clips.
    for (SceneObject* o = gameObject().parent(); o; o = o->parent()) {
        if (!Clips(*o)) continue;
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt) continue;
        Rect r = ScreenBounds(*rt, cam);
        if (!clipped) {
            out = r;
            clipped = true;
        } else {
            float x0 = std::max(out.xMin(), r.xMin()), y0 = std::max(out.yMin(), r.yMin());
            float x1 = std::min(out.xMax(), r.xMax()), y1 = std::min(out.yMax(), r.yMax());
            // Spans 0..100 and 60..200 leave 60..100. Spans that do not meet, such as 0..50 and
            // 80..120, give width 0, and the result is still true: clipped to nothing.
            out = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
    }
    return clipped;
}

// Does not look at raycastTarget, so callers have to. Masks without a RectTransform are passed
// over.
bool Graphic::Raycast(Vector2 screen, const Camera* cam) {
    if (!RectTransformUtility::RectangleContainsScreenPoint(*rectTransform(), screen, cam)) return false;
    for (SceneObject* o = gameObject().parent(); o; o = o->parent()) {
        if (!Clips(*o)) continue;
        if (auto* rt = o->GetComponent<RectTransform>(); rt && !RectTransformUtility::RectangleContainsScreenPoint(*rt, screen, cam))
            return false;
    }
    return true;
}

void Graphic::Deserialize(const nlohmann::json& f, TemplateContext&) {
    using namespace json_fields;
    Read(f, "color", color);
    Read(f, "raycastTarget", raycastTarget);
    // Read after "color" so that a separate "alpha" overrides the colour's own.
    if (auto* a = Find(f, "alpha"); a && a->is_number()) color.a = a->get<float>();
}

bool Image::SetSprite(const std::string& atlasAndName) {
    // The look-up goes into a local first, so a failed one leaves the present sprite in place.
    auto s = Sprite::Find(atlasAndName);
    if (!s) return false;
    sprite = std::move(s);
    return true;
}

void Image::SetNativeSize() {
    if (sprite) rectTransform()->SetSizeDelta(sprite->rect.size());
}

void Image::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Graphic::Deserialize(f, ctx);
    std::string s;
    Read(f, "sprite", s);
    if (!s.empty()) SetSprite(s);
    // The names stand in the order of ImageType's values, as those below do for FillMethod; keep
    // each pair in step.
    static const char* const types[] = {"Simple", "Sliced", "Tiled", "Filled"};
    // "type" names the component itself in a template, so the image type has its own key.
    ReadEnum(f, "imageType", types, type);
    static const char* const methods[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
    ReadEnum(f, "fillMethod", methods, fillMethod);
    Read(f, "fillOrigin", fillOrigin);
    Read(f, "fillClockwise", fillClockwise);
    Read(f, "preserveAspect", preserveAspect);
    float fill = mFill;
    Read(f, "fillAmount", fill);
    // Goes through the setter to be clamped to 0..1, so 1.5 in the JSON becomes 1.
    SetFillAmount(fill);
}

void RawImage::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Graphic::Deserialize(f, ctx);
    // Stores the path alone; no image is loaded here.
    Read(f, "texture", texturePath);
    Read(f, "uvRect", uvRect);
}

// Looks at the graphic's own object, not its parents, and a disabled mask does not hide its
// graphic.
bool Mask::ShowsGraphic(const Graphic& g) {
    auto* m = g.gameObject().GetComponent<Mask>();
    return !m || !m->enabled() || m->showMaskGraphic;
}

void Mask::Deserialize(const nlohmann::json& f, TemplateContext&) { json_fields::Read(f, "showMaskGraphic", showMaskGraphic); }

}  // namespace engine
