// RectTransform: a UI element's rectangle, placed inside its parent's rectangle by anchors
// (fractions of the parent), a pivot (fraction of itself) and an anchored position (offset of the
// pivot from the anchor point). The object's Transform stays the truth for its local position:
// code that moves the Transform (tweens, animators) moves the anchored position with it.
//   auto* rt = RectTransform::Of(obj);  rt->SetSizeDelta({200, 80});  rt->SetAnchoredPosition({0, -40});
#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Camera;
class Canvas;

class RectTransform : public Component {
    COMPONENT(RectTransform)
public:
    // The object's RectTransform, added when it has none.
    static RectTransform* Of(SceneObject& obj);
    static RectTransform* Of(SceneObject* obj) { return obj ? Of(*obj) : nullptr; }

    Vector2 anchorMin() const { return mAnchorMin; }
    Vector2 anchorMax() const { return mAnchorMax; }
    Vector2 pivot() const { return mPivot; }
    Vector2 sizeDelta() const { return mSizeDelta; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);

    Vector2 anchoredPosition();
    void SetAnchoredPosition(Vector2 p);
    Vector3 anchoredPosition3D();
    void SetAnchoredPosition3D(Vector3 p);

    // Edges relative to the anchors: offsetMin is the lower-left corner's offset from anchorMin,
    // offsetMax the upper-right corner's from anchorMax.
    Vector2 offsetMin();
    Vector2 offsetMax();
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The rectangle in local space (the pivot at the origin).
    Rect rect();
    Vector2 size() { return rect().size(); }
    void SetSizeWithCurrentAnchors(int axis, float size);  // axis 0: width, 1: height

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners();
    std::array<Vector3, 4> GetLocalCorners();

    // The parent's rect (the screen for a root with none), and this element's canvas.
    RectTransform* parentRect() const;
    Canvas* canvas() const;

    // Re-derives the local position from the anchored position when the parent's size changed
    // (the canvas calls this before layout and drawing).
    void Sync();

    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
    // What layout reads of the rectangle (its place aside).
    void AddLayoutKey(class LayoutKey& key) const;

private:
    Vector2 AnchorReference();
    void WriteLocal();
    static void Store(Vector2& field, Vector2 v);

    // The parent's RectTransform as last looked up, good while the structure stays the same.
    mutable RectTransform* mParentRect = nullptr;
    mutable uint32_t mParentSeen = 0;
    mutable bool mParentKnown = false;
    Vector2 mAnchorMin{0.5f, 0.5f}, mAnchorMax{0.5f, 0.5f}, mPivot{0.5f, 0.5f};
    Vector2 mSizeDelta{100, 100};
    Vector2 mAnchored;
    // What this component last wrote into the Transform, to see whether someone moved it since.
    Vector2 mWrittenLocal, mWrittenRef;
    const void* mWrittenParent = nullptr;  // compared only, never followed
    bool mWritten = false;
    bool mAnchoredGiven = false;
};

// Conversions between screen points and UI rectangles. `cam` is the canvas's camera (null for a
// screen-space overlay canvas, where world units are screen pixels).
namespace RectTransformUtility {
bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screen, const Camera* cam, Vector2& local);
bool ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screen, const Camera* cam, Vector3& world);
bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screen, const Camera* cam);
Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
}  // namespace RectTransformUtility

}  // namespace engine
