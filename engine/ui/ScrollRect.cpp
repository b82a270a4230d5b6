/*
 * Moves a content rectangle inside a viewport in response to drags, the wheel, leftover velocity
 * and direct calls. UpdateBounds measures both rectangles in the viewport's space, CalculateOffset
 * says how far the content must shift to cover the view again, and SetContentAnchoredPosition
 * makes the move. The bounds are cached, so the public entry points and event handlers refresh
 * them before calculating with them. Drag events set the position directly, while LateUpdate
 * handles inertia, spring-back and clamping between drags. Listeners are told from LateUpdate, by
 * comparing the position with the one last seen.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/ui/JsonFields.h"

namespace engine {

REGISTER_COMPONENT(ScrollRect);

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Pulling past an edge moves less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    // An empty view has no length to scale by, and dividing by it would fail.
    if (viewSize <= 0) return 0;
    // The result approaches viewSize but stays below it. With a view of 200 and 100 of overshoot:
    // 100 * 0.55 / 200 = 0.275, and (1 - 1 / 1.275) * 200 is about 43.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}

// Critically damped spring towards target, carrying velocity from call to call. The polynomial in
// e approximates 1 / exp(x), which keeps long frames stable. dt must be above zero because of the
// division below.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime, x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or passed the target from either side; stopping there prevents
    // oscillation and leaves the velocity at zero.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}
}  // namespace

// Falls back to this object's own rectangle, added if it has none, so callers can use the result
// without a null test.
RectTransform* ScrollRect::viewRect() {
    if (RectTransform* v = viewport.get()) return v;
    return RectTransform::Of(gameObject());
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    Rect vr = view->rect();
    mView = {vr.position(), vr.position() + vr.size()};
    RectTransform* c = content.get();
    if (!c) {
        // With no content the two bounds match, so every offset and span comes out as zero.
        mContent = mView;
        return;
    }
    // The content's corners in the viewport's space.
    Matrix4x4 toView = view->transform().worldToLocalMatrix();
    // Starts inverted so that the first corner replaces both. Taking all four corners gives an
    // enclosing box even when the content is rotated or scaled against the view.
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (auto& w : c->GetWorldCorners()) {
        Vector3 p = toView.MultiplyPoint3x4(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    mContent = {lo, hi};
    // Content smaller than the view sits by its pivot, as if it filled the view.
    Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        float excess = At(mView.size(), a) - At(mContent.size(), a);
        if (excess > 0) {
            // The missing length is split by the pivot. A view 300 high with content 100 high and
            // pivot y 1 lacks 200: all of it goes below, none above, so the content rests at the
            // top.
            At(mContent.min, a) -= excess * At(pivot, a);
            At(mContent.max, a) += excess * (1 - At(pivot, a));
        }
    }
}

// The correction needed after a move by delta that has not been made yet. View 0..100, content
// -50..150 and delta 70 give a lower edge at 20, so the offset is -20. Axes that are switched off
// stay at zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    for (int a = 0; a < 2; ++a) {
        if (!(a == 0 ? horizontal : vertical)) continue;
        float mn = At(mContent.min, a) + At(delta, a), mx = At(mContent.max, a) + At(delta, a);
        if (mn > At(mView.min, a)) At(offset, a) = At(mView.min, a) - mn;
        else if (mx < At(mView.max, a)) At(offset, a) = At(mView.max, a) - mx;
    }
    return offset;
}

// Axes that cannot scroll keep their present coordinate whatever the caller asks for. Bounds are
// measured again only after a real move.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    // Unscaled time keeps scrolling alive while game time is slowed or paused.
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    Vector2 offset = CalculateOffset({});
    if (!mDragging && (offset != Vector2{} || mVelocity != Vector2{})) {
        Vector2 pos = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // Springing back takes priority over inertia on an axis that is past its edge; the
            // other axis can still coast.
            if (movementType == MovementType::Elastic && At(offset, a) != 0) {
                float speed = At(mVelocity, a);
                float smooth = inertia ? elasticity * 3 : elasticity;
                At(pos, a) = SmoothDamp(At(pos, a), At(pos, a) + At(offset, a), speed, smooth, dt);
                if (std::fabs(speed) < 1) speed = 0;
                At(mVelocity, a) = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 is 135 after one second. The cutoff below 1 ends a decay that
                // would otherwise linger.
                At(mVelocity, a) *= std::pow(decelerationRate, dt);
                if (std::fabs(At(mVelocity, a)) < 1) At(mVelocity, a) = 0;
                At(pos, a) += At(mVelocity, a) * dt;
            } else {
                At(mVelocity, a) = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Tests the pending position before it is applied, then drops the speed of an axis
            // that hit its edge so it does not keep pushing.
            Vector2 o = CalculateOffset(pos - c->anchoredPosition());
            pos += o;
            for (int a = 0; a < 2; ++a)
                if (At(o, a) != 0) At(mVelocity, a) = 0;
        }
        SetContentAnchoredPosition(pos);
    }
    // Tracks the drag's speed for use after release, blended over frames so one jerky frame counts
    // little. It must run before Notify, which overwrites mPrevPosition.
    if (mDragging && inertia && mHasPrev) {
        Vector2 now = (c->anchoredPosition() - mPrevPosition) / dt;
        mVelocity = Vector2::Lerp(mVelocity, now, dt * 10);
    }
    Notify();
}

// The first call only records the position, so the starting layout raises no event. Several moves
// within one frame give a single event.
void ScrollRect::Notify() {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 p = c->anchoredPosition();
    if (mHasPrev && p == mPrevPosition) return;
    bool first = !mHasPrev;
    mPrevPosition = p;
    mHasPrev = true;
    if (!first) onValueChanged(normalizedPosition());
}

Vector2 ScrollRect::normalizedPosition() {
    UpdateBounds();
    Vector2 n;
    for (int a = 0; a < 2; ++a) {
        // View 0..100 and content -50..250 give a span of 200 and a result of 50 / 200 = 0.25.
        // Content pulled past an edge gives values outside 0..1.
        float span = At(mContent.size(), a) - At(mView.size(), a);
        if (span <= 0) At(n, a) = At(mView.min, a) > At(mContent.min, a) ? 1.0f : 0.0f;
        else At(n, a) = (At(mView.min, a) - At(mContent.min, a)) / span;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    Vector2 pos = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
        float span = At(mContent.size(), a) - At(mView.size(), a);
        // The inverse of normalizedPosition: 0.25 of a span of 200 puts the content's lower edge
        // 50 below the view's. The content then shifts by the difference from where that edge is
        // now.
        float wantMin = At(mView.min, a) - At(n, a) * span;
        At(pos, a) += wantMin - At(mContent.min, a);
    }
    SetContentAnchoredPosition(pos);
    // Otherwise leftover inertia would carry the content away from the requested place.
    mVelocity = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { mVelocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), e.position, e.pressEventCamera(), mPointerStart);
    // Both starting points are kept so OnDrag can measure the whole movement from them, without
    // accumulating rounding or edge corrections.
    mContentStart = content->anchoredPosition();
    mDragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!mDragging || !c || !isActiveAndEnabled()) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), e.position, e.pressEventCamera(), local)) return;
    UpdateBounds();
    Vector2 pos = mContentStart + (local - mPointerStart);
    // The offset first brings the content back to the edge. Elastic then returns a damped part of
    // the overshoot: pulled 100 past a view of 200, it stays about 43 past.
    Vector2 offset = CalculateOffset(pos - c->anchoredPosition());
    pos += offset;
    if (movementType == MovementType::Elastic)
        for (int a = 0; a < 2; ++a)
            if (At(offset, a) != 0) At(pos, a) -= RubberDelta(At(offset, a), At(mView.size(), a));
    SetContentAnchoredPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { mDragging = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c || !isActiveAndEnabled()) return;
    UpdateBounds();
    Vector2 d = e.scrollDelta;
    d.y = -d.y;  // wheel up shows what is above
    // With one scrolling axis, the stronger wheel direction drives it, so a sideways wheel also
    // works on a vertical list.
    if (vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    if (horizontal && !vertical && std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    Vector2 pos = c->anchoredPosition() + d * scrollSensitivity;
    // Elastic overshoot is left in place here, and LateUpdate springs it back.
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - c->anchoredPosition());
    SetContentAnchoredPosition(pos);
}

void ScrollRect::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Read(f, "horizontal", horizontal);
    Read(f, "vertical", vertical);
    // Listed in the order of MovementType's values; keep the two in step.
    static const char* const types[] = {"Unrestricted", "Elastic", "Clamped"};
    ReadEnum(f, "movementType", types, movementType);
    Read(f, "elasticity", elasticity);
    Read(f, "inertia", inertia);
    Read(f, "decelerationRate", decelerationRate);
    Read(f, "scrollSensitivity", scrollSensitivity);
    // The callbacks test this reference, so a path resolved after the component is gone writes
    // nothing.
    Ref<ScrollRect> self(this);
    if (auto* p = Find(f, "content"))
        ctx.Resolve(*p, [self](SceneObject* o) { if (self && o) self->content = RectTransform::Of(*o); });
    if (auto* p = Find(f, "viewport"))
        ctx.Resolve(*p, [self](SceneObject* o) { if (self && o) self->viewport = RectTransform::Of(*o); });
}

}  // namespace engine
