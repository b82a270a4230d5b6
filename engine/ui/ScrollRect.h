// ScrollRect: drags its content inside a viewport, with elastic or clamped edges and inertia.
// Positions are the content's anchored position; normalizedPosition is 0..1 per axis
// (0 = left / bottom edge shown). onValueChanged fires whenever the content moved.
#pragma once
#include "engine/core/Delegate.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler,
                   public IDragHandler, public IEndDragHandler, public IScrollHandler {
    COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: this object's rect
    bool horizontal = true, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    float scrollSensitivity = 1.0f;
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return mVelocity; }
    void SetVelocity(Vector2 v) { mVelocity = v; }
    void StopMovement() { mVelocity = {}; }
    bool dragging() const { return mDragging; }
    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 n);
    float horizontalNormalizedPosition() { return normalizedPosition().x; }
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void SetContentAnchoredPosition(Vector2 p);

    void LateUpdate() override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
    };
    RectTransform* viewRect();
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void Notify();

    Bounds mView, mContent;
    Vector2 mVelocity, mPointerStart, mContentStart, mPrevPosition;
    bool mDragging = false, mHasPrev = false;
};

}  // namespace engine
