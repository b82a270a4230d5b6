/*
 * Fits root canvases to the screen or a camera, lays out their UI trees, and combines canvas group
 * settings along an object's parents. Enabled canvases sit in one shared registry, and enabling
 * the first one also adds the system whose LateFrame refreshes the root canvases in draw order. A
 * refresh settles scale, size and position first and syncs the rectangle, so that layout works on
 * current values. Layout is then repeated on later refreshes until a pass leaves its own inputs
 * unchanged.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

REGISTER_COMPONENT(Canvas);
REGISTER_COMPONENT(CanvasGroup);

namespace {
struct CanvasRegistry {
    std::vector<Ref<Canvas>> enabled;
    // Starts at 1 because an age of 0 marks a canvas that has no number yet.
    unsigned long nextAge = 1;
};

CanvasRegistry& registry() {
    static CanvasRegistry r;
    return r;
}

// Keeps canvases sized and laid out after animators and tweens moved things, before drawing.
class CanvasSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "Canvas"; }
    int Order() const override { return 100; }
    void LateFrame() override { Canvas::UpdateAll(); }
    // nextAge runs on through a reset, so a canvas numbered afterwards still sorts after older
    // ones of equal sorting order.
    void OnReset() override {
        registry().enabled.clear();
        SpriteAtlas::ClearCache();
    }
};

void EnsureSystem() {
    static CanvasSystem sys;
    static bool added = false;
    if (!added) {
        added = true;
        Engine::Instance().AddSystem(&sys);
    }
}

}  // namespace

void Canvas::OnEnable() {
    EnsureSystem();
    EventSystem::current();  // pointers reach the UI from the first canvas on
    // The age is given once and kept while disabled, so a canvas switched off and on returns to
    // its old place among equals.
    if (!mAge) mAge = registry().nextAge++;
    auto& v = registry().enabled;
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
    // Sized at once, so its scale and rectangle are usable before the next late phase.
    if (isRootCanvas()) Refresh();
}

void Canvas::OnDisable() {
    auto& v = registry().enabled;
    // Entries whose canvas is gone are swept out in the same pass.
    std::erase_if(v, [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

std::vector<Canvas*> Canvas::All() {
    std::vector<Canvas*> out;
    All(out);
    return out;
}

void Canvas::All(std::vector<Canvas*>& out) {
    out.clear();
    for (auto& r : registry().enabled)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    auto before = [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->mAge < b->mAge;
    };
    // Insertion sort in place: with sorting orders 2, 0, 1 the 0 moves to the front, then the 1
    // moves past the 2.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void Canvas::UpdateAll() {
    static std::vector<Canvas*> canvases;
    All(canvases);
    for (Canvas* c : canvases) c->Refresh();
}

// A canvas below another enabled canvas is nested, and All leaves it out. Disabled canvases above
// do not count, so switching off the sole upper canvas turns the lower one into a root.
bool Canvas::isRootCanvas() const {
    for (SceneObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

// Climbs to the very top, so the last enabled canvas met wins; with none above, the canvas is its
// own root.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (SceneObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

Camera* Canvas::eventCamera() const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    // A world canvas made by a template cannot name the scene's camera: it shows in the main one.
    if (renderMode == RenderMode::WorldSpace && !worldCamera) return Camera::main();
    // Null for a ScreenSpaceCamera canvas without a camera, which agrees with Refresh placing such
    // a canvas as an overlay.
    return worldCamera.get();
}

float Canvas::ComputeScale(Vector2 px) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // Blending the logarithms lets opposite ratios cancel: 1600x300 against 800x600 gives 1 and
    // -1, which at a match of 0.5 blend to 0, a scale of 1. Blending the ratios 2 and 0.5 directly
    // would give 1.25.
    float lw = std::log2(px.x / referenceResolution.x), lh = std::log2(px.y / referenceResolution.y);
    return std::pow(2.0f, Mathf::Lerp(lw, lh, matchWidthOrHeight));
}

void Canvas::Refresh() {
    RectTransform* rt = rectTransform();
    Camera* cam = worldCamera.get();
    if (renderMode != RenderMode::WorldSpace) {
        bool overlay = renderMode == RenderMode::ScreenSpaceOverlay || !cam;
        Vector2 px = overlay ? Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()))
                             : Vector2(static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight()));
        mScale = ComputeScale(px);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0.5f, 0.5f});
        // Size times scale gives back the pixels: 1600x1200 at scale 2 becomes 800x600 units. As
        // an overlay it is centred at (800, 600), so one world unit is one pixel.
        rt->SetSizeDelta(px / mScale);
        Transform& t = transform();
        if (overlay) {
            t.SetPosition({px.x * 0.5f, px.y * 0.5f, 0});
            t.SetRotation(Quaternion::identity());
            t.SetLocalScale(Vector3::one() * mScale);
        } else {
            // In front of the camera at planeDistance, filling its view.
            Transform& ct = cam->transform();
            // The height the camera sees at planeDistance. orthographicSize is half of it; in
            // perspective, 60 degrees at distance 100 gives about 115.5 units.
            float viewH = cam->orthographic ? cam->orthographicSize * 2.0f
                                            : 2.0f * planeDistance * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
            t.SetPosition(ct.position() + ct.forward() * planeDistance);
            t.SetRotation(ct.rotation());
            // View height over canvas height in units: a view 10 high and a canvas 600 high give a
            // scale of 1/60.
            t.SetLocalScale(Vector3::one() * (viewH / (px.y / mScale)));
        }
        rt->Sync();
    } else {
        // A world canvas keeps the transform and size it was given, but its layout still runs
        // below.
        mScale = 1.0f;
    }
    // Layout again only when something it reads changed since it last ran, or when that run
    // changed something itself (it runs until a pass changes nothing, as it did every frame).
    UiTree& t = tree();
    if (mLayoutSettled && !t.LayoutInputsChanged()) return;
    // Fitters (each after what is below it), then groups (each before), then every element
    // placed parents first, so one that nothing else asks (a group without a graphic) still
    // carries its children to where its anchors put it.
    t.PostOrder([](const UiTree::Node& n) {
        if (n.fitter && n.fitter->enabled()) n.fitter->SetLayoutSize();
    });
    t.PreOrder([&t](const UiTree::Node& n) {
        const UiTree::Part* parts = t.parts(n);
        for (uint32_t i = 0; i < n.partCount; ++i)
            if (parts[i].kind == UiTree::kLayout && parts[i].component->enabled())
                static_cast<LayoutGroup*>(parts[i].component)->SetLayout();
    });
    // tree() is called again instead of reusing t, because its Update brings the nodes up to date
    // with what layout just added.
    tree().PreOrder([](const UiTree::Node& n) {  // layout may have given elements a rectangle
        if (n.rect) n.rect->Sync();
    });
    // Stays false when the pass altered its own inputs, which forces another pass at the next
    // Refresh.
    mLayoutSettled = !tree().LayoutInputsChanged();
}

std::vector<Graphic*> Canvas::Graphics() {
    std::vector<Graphic*> out;
    Graphics(out);
    return out;
}

// Adds to `out` without emptying it, so a caller reusing a list must clear it first.
void Canvas::Graphics(std::vector<Graphic*>& out) {
    UiTree& t = tree();
    t.PreOrder([&](const UiTree::Node& n) {
        const UiTree::Part* parts = t.parts(n);
        for (uint32_t i = 0; i < n.partCount; ++i)
            if (parts[i].kind == UiTree::kGraphic && parts[i].component->enabled() && !parts[i].component->state().destroyed)
                out.push_back(static_cast<Graphic*>(parts[i].component));
    });
}

Rect Canvas::safeArea() const {
    Rect s = Screen::safeArea();
    // Keeps the division sound if the scale is not positive. At scale 2, a safe area 1600 pixels
    // wide is 800 units wide.
    float k = mScale > 0 ? mScale : 1.0f;
    return {s.x / k, s.y / k, s.width / k, s.height / k};
}

void Canvas::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    static const char* const modes[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
    ReadEnum(f, "renderMode", modes, renderMode);
    static const char* const scales[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
    ReadEnum(f, "scaleMode", scales, scaleMode);
    Read(f, "planeDistance", planeDistance);
    Read(f, "sortingOrder", sortingOrder);
    Read(f, "referenceResolution", referenceResolution);
    Read(f, "matchWidthOrHeight", matchWidthOrHeight);
    // The field sets the constant factor that ComputeScale reads, not the computed scale that
    // scaleFactor() returns.
    Read(f, "scaleFactor", constantScaleFactor);
    if (auto* cam = Find(f, "worldCamera"))
        ctx.Resolve(*cam, [self = Ref<Canvas>(this)](SceneObject* o) {
            // The callback holds a Ref and tests it, so nothing is written if the canvas is gone
            // when the object is resolved.
            if (self && o) self->worldCamera = o->GetComponent<Camera>();
        });
}

namespace {
// Calls f on each enabled group from obj up, until f says stop or a group ignores its parents.
template <typename F>
void WalkGroups(const SceneObject& obj, F f) {
    for (const SceneObject* o = &obj; o; o = o->parent()) {
        auto* g = o->GetComponent<CanvasGroup>();
        // A disabled group is passed over whole: its ignoreParentGroups does not end the climb
        // either.
        if (!g || !g->enabled()) continue;
        if (!f(*g) || g->ignoreParentGroups) return;
    }
}
}  // namespace

float CanvasGroup::AlphaOf(const SceneObject& obj) {
    float a = 1.0f;
    // Alphas multiply: 0.5 on the object and 0.5 on a parent give 0.25. With no groups the result
    // stays 1.
    WalkGroups(obj, [&](const CanvasGroup& g) { a *= g.alpha; return true; });
    return a;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& obj) {
    bool ok = true;
    // Assigns and returns the flag in one step, so the first blocking group ends the climb with
    // false.
    WalkGroups(obj, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& obj) {
    bool ok = true;
    WalkGroups(obj, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

void CanvasGroup::Deserialize(const nlohmann::json& f, TemplateContext&) {
    using namespace json_fields;
    Read(f, "alpha", alpha);
    Read(f, "interactable", interactable);
    Read(f, "blocksRaycasts", blocksRaycasts);
    Read(f, "ignoreParentGroups", ignoreParentGroups);
}

}  // namespace engine
