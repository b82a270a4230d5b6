/*
 * Turns anchors, pivot, size and anchored position into the Transform's local position, and tests
 * screen points against the resulting rectangle. Setters first take in outside moves of the
 * Transform through Sync, then change their field, then call WriteLocal to place the Transform
 * again. The mWritten fields remember the last placement, which is how Sync tells an outside move
 * from a change in the parent. Changes to anchors, pivot and size are also reported to UiTree,
 * since layout depends on them.
 */
#include "engine/ui/RectTransform.h"

#include <cstring>

#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/UiTree.h"

namespace engine {

REGISTER_COMPONENT(RectTransform);

RectTransform* RectTransform::Of(SceneObject& obj) {
    if (auto* rt = obj.GetComponent<RectTransform>()) return rt;
    return obj.AddComponent<RectTransform>();
}

// Every write of what layout reads goes through here, so the canvases can tell it changed.
void RectTransform::Store(Vector2& field, Vector2 v) {
    // Layout may write the same values again and again; comparing first keeps such writes from
    // counting as changes.
    if (std::memcmp(&field, &v, sizeof v) != 0) UiTree::NoteRectChange();
    field = v;
}

// Sync must run before the new anchor is stored, because it may need the old anchors to work out
// an anchored position from the Transform.
void RectTransform::SetAnchorMin(Vector2 v) { Sync(); Store(mAnchorMin, v); WriteLocal(); }
void RectTransform::SetAnchorMax(Vector2 v) { Sync(); Store(mAnchorMax, v); WriteLocal(); }
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    Sync();
    Store(mAnchorMin, min);
    Store(mAnchorMax, max);
    WriteLocal();
}
void RectTransform::SetPivot(Vector2 v) { Sync(); Store(mPivot, v); WriteLocal(); }
void RectTransform::SetSizeDelta(Vector2 v) { Sync(); Store(mSizeDelta, v); WriteLocal(); }

Vector2 RectTransform::anchoredPosition() { Sync(); return mAnchored; }
void RectTransform::SetAnchoredPosition(Vector2 p) {
    Sync();
    // Bypasses Store because the position is not part of the layout key: moving a rect does not
    // change its size.
    mAnchored = p;
    WriteLocal();
}
Vector3 RectTransform::anchoredPosition3D() {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, transform().localPosition().z};
}
void RectTransform::SetAnchoredPosition3D(Vector3 p) {
    Vector3 lp = transform().localPosition();
    transform().SetLocalPosition({lp.x, lp.y, p.z});
    SetAnchoredPosition({p.x, p.y});
}

Vector2 RectTransform::offsetMin() {
    Sync();
    return mAnchored - Vector2::Scale(mSizeDelta, mPivot);
}
Vector2 RectTransform::offsetMax() {
    Sync();
    return mAnchored + Vector2::Scale(mSizeDelta, Vector2::one() - mPivot);
}
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    Store(mSizeDelta, mSizeDelta - d);
    mAnchored += Vector2::Scale(d, Vector2::one() - mPivot);
    WriteLocal();
}
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    Store(mSizeDelta, mSizeDelta + d);
    mAnchored += Vector2::Scale(d, mPivot);
    WriteLocal();
}

// The parent lookup is cached until the scene's structure version changes, as rect() walks up this
// chain on each call.
RectTransform* RectTransform::parentRect() const {
    if (!mParentKnown || mParentSeen != SceneObject::structureVersion()) {
        SceneObject* p = gameObject().parent();
        mParentRect = p ? p->GetComponent<RectTransform>() : nullptr;
        mParentSeen = SceneObject::structureVersion();
        mParentKnown = true;
    }
    // The destroyed flag is read on each call, outside the cache, so a parent marked destroyed
    // counts as none.
    return mParentRect && !mParentRect->state().destroyed ? mParentRect : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

// The rect is in local space with the pivot at the origin. Under a parent 200 wide, anchors 0 to 1
// and a sizeDelta of -20 give width 180, and pivot 0.5 puts x at -90. Without a parent rect,
// sizeDelta is the whole size.
Rect RectTransform::rect() {
    Vector2 parentSize;
    if (RectTransform* p = parentRect()) parentSize = p->rect().size();
    Vector2 s = Vector2::Scale(parentSize, mAnchorMax - mAnchorMin) + mSizeDelta;
    return {-mPivot.x * s.x, -mPivot.y * s.y, s.x, s.y};
}

// Solves the size formula in rect() for sizeDelta: for a width of 150 under a parent 200 wide with
// anchors 0.25 to 0.75, sizeDelta.x becomes 150 - 100 = 50.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 parentSize;
    if (RectTransform* p = parentRect()) parentSize = p->rect().size();
    Sync();
    Vector2 d = mSizeDelta;
    if (axis == 0) d.x = size - parentSize.x * (mAnchorMax.x - mAnchorMin.x);
    else d.y = size - parentSize.y * (mAnchorMax.y - mAnchorMin.y);
    Store(mSizeDelta, d);
    WriteLocal();
}

// The corners run round the rect from the lower left through the upper left; the edge test in
// RectangleContainsScreenPoint relies on neighbours being joined by an edge.
std::array<Vector3, 4> RectTransform::GetLocalCorners() {
    Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    // Without this the matrix could still hold a position from before the parent was resized.
    Sync();
    auto c = GetLocalCorners();
    Matrix4x4 m = transform().localToWorldMatrix();
    for (auto& p : c) p = m.MultiplyPoint3x4(p);
    return c;
}

// The point in the parent's local space from which the anchored position is measured, picked
// between the anchors by the pivot. In a 200 by 100 parent with a centred pivot, both anchors at
// (0, 1) give (-100, 50).
Vector2 RectTransform::AnchorReference() {
    RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    Vector2 a = mAnchorMin + Vector2::Scale(mAnchorMax - mAnchorMin, mPivot);
    return pr.position() + Vector2::Scale(pr.size(), a);
}

// Brings mAnchored and the Transform into agreement. If neither the Transform nor the parent
// changed, mAnchored stands and WriteLocal just follows a resized parent.
void RectTransform::Sync() {
    Vector3 lp = transform().localPosition();
    Vector2 cur{lp.x, lp.y};
    const void* parentNow = gameObject().parent();
    if (!mWritten) {
        // Before the first write, an anchored position read from a template is kept unless the
        // Transform has moved since.
        if (!mAnchoredGiven || cur != mWrittenLocal) mAnchored = cur - AnchorReference();
    } else if (parentNow != mWrittenParent) {
        // After a change of parent the local position is kept and expressed against the new
        // parent's anchors.
        mAnchored = cur - AnchorReference();
    } else if (cur != mWrittenLocal) {
        // Uses the reference from the last write, not the present one, so a resize of the parent
        // is not taken for part of the move. With the old reference at 100 and the Transform moved
        // to 130, the anchored position is 30 even if the reference is now 150.
        mAnchored = cur - mWrittenRef;  // someone moved the Transform since
    }
    WriteLocal();
}

void RectTransform::WriteLocal() {
    Vector2 ref = AnchorReference();
    Vector3 lp = transform().localPosition();
    Vector2 local = ref + mAnchored;
    if (lp.x != local.x || lp.y != local.y) transform().SetLocalPosition({local.x, local.y, lp.z});
    mWrittenLocal = local;
    mWrittenRef = ref;
    mWrittenParent = gameObject().parent();
    mWritten = true;
}

void RectTransform::AddLayoutKey(LayoutKey& key) const {
    for (Vector2 v : {mAnchorMin, mAnchorMax, mPivot, mSizeDelta}) {
        key.Add(v.x);
        key.Add(v.y);
    }
}

void RectTransform::Deserialize(const nlohmann::json& f, TemplateContext&) {
    using namespace json_fields;
    // The reads below write the fields directly instead of through Store, so the change is noted
    // here.
    UiTree::NoteRectChange();
    Read(f, "anchorMin", mAnchorMin);
    Read(f, "anchorMax", mAnchorMax);
    Read(f, "pivot", mPivot);
    Read(f, "sizeDelta", mSizeDelta);
    if (Find(f, "anchoredPosition")) {
        Read(f, "anchoredPosition", mAnchored);
        mAnchoredGiven = true;
        Vector3 lp = transform().localPosition();
        mWrittenLocal = {lp.x, lp.y};  // a later move of the Transform before the first sync wins
    }
}

namespace RectTransformUtility {

// Intersects a ray with the plane of the rect, whether or not the hit lies within its edges.
// Without a camera the ray runs along z through the screen point, so the hit keeps the screen's x
// and y.
bool ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screen, const Camera* cam, Vector3& world) {
    Ray ray = cam ? cam->ScreenPointToRay(screen) : Ray({screen.x, screen.y, -100000.0f}, {0, 0, 1});
    Transform& t = rect.transform();
    Vector3 normal = t.rotation() * Vector3::back();
    float den = Vector3::Dot(ray.direction, normal);
    // The ray runs almost parallel to the plane; dividing would blow up, so `world` is left
    // untouched.
    if (std::fabs(den) < 1e-6f) return false;
    float dist = Vector3::Dot(t.position() - ray.origin, normal) / den;
    world = ray.GetPoint(dist);
    return true;
}

bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screen, const Camera* cam, Vector2& local) {
    Vector3 world;
    rect.Sync();
    if (!ScreenPointToWorldPointInRectangle(rect, screen, cam, world)) return false;
    Vector3 l = rect.transform().InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screen, const Camera* cam) {
    if (!cam) {
        // Overlay: world units are pixels, so the point is tested against the corners in 2D.
        Rect r = rect.rect();
        // A rect collapsed to a point would make every cross product zero and pass the test below.
        if (r.width <= 0 || r.height <= 0) return false;
        auto c = rect.GetWorldCorners();
        bool pos = false, neg = false;
        for (int i = 0; i < 4; ++i) {
            Vector3 a = c[i], b = c[(i + 1) % 4];
            // The sign tells which side of the edge the point is on. Mixed signs mean outside; one
            // sign throughout, whichever it is, means inside, so rotated and mirrored rects work
            // too. A zero, on an edge's line, does not count against the point.
            float cross = (b.x - a.x) * (screen.y - a.y) - (b.y - a.y) * (screen.x - a.x);
            pos = pos || cross > 0;
            neg = neg || cross < 0;
        }
        return !(pos && neg);
    }
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, cam, local)) return false;
    // The point is now in local space, the same space as rect(), so plain bounds suffice; the
    // edges count as inside.
    Rect r = rect.rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world) {
    if (!cam) return {world.x, world.y};
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

}  // namespace RectTransformUtility
}  // namespace engine
