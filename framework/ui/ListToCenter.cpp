/*
 * Eases the scroll content towards a target position frame by frame until it rests on a cell. A
 * target comes either from SetTargetPos or from the end of a drag, and both ask the list for it so
 * that they agree on rest positions. Update does the moving while _centering is set, and a new
 * drag clears that flag so the glide does not fight the pointer.
 */
#include "framework/ui/ListToCenter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/JsonFields.h"

using namespace engine;

REGISTER_COMPONENT(ListToCenter);

void ListToCenter::Awake() {
    _scrollView = GetComponent<ScrollRect>();
    if (!_scrollView) return;
    _container = _scrollView->content;
    _scrollView->movementType = setMovementType;
}

void ListToCenter::SetTargetPos(int dataIndex) {
    if (!sListScrollRect) return;
    // The rest positions of the cells are those a drag snaps to (GetAnchoredPositionByPos).
    _targetPos = sListScrollRect->GetCenteredPositionByDataIndex(dataIndex);
    _centering = true;
}

void ListToCenter::OnEndDrag(PointerEventData&) {
    if (!_container || !_scrollView || !sListScrollRect) return;
    _centering = true;
    Vector2 v = _scrollView->velocity();
    Vector2 pos = _container->anchoredPosition();
    // The direction comes from which side of the last target the content now lies, not from the
    // velocity's sign. From target 0, position -130 and speed 1000, x becomes -130 - 80 = -210
    // before snapping.
    Vector2 fling{std::fabs(v.x) * 0.08f, v.y};
    _targetPos = _targetPos.x < pos.x ? pos + fling : pos - fling;
    _targetPos = sListScrollRect->GetAnchoredPositionByPos(_targetPos);
}

void ListToCenter::Update() {
    if (!_centering || !_container) return;
    Vector2 pos = _container->anchoredPosition();
    // Clamped so that a long frame lands on the target instead of overshooting: speed 9 over 0.2 s
    // would give 1.8.
    float k = std::clamp(centerSpeed * Time::deltaTime(), 0.0f, 1.0f);
    pos = pos + (_targetPos - pos) * k;
    // The easing alone only approaches the target, so the last stretch is a jump. The test is
    // strict, so minDistance must be above 0.
    if (std::fabs(pos.x - _targetPos.x) < minDistance) {
        pos = _targetPos;
        _centering = false;
    }
    // Cancels the scroll view's own inertia, which would otherwise add to the glide.
    if (_scrollView) _scrollView->StopMovement();
    _container->SetAnchoredPosition(pos);
}

void ListToCenter::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    using namespace json_fields;
    Read(f, "centerSpeed", centerSpeed);
    Read(f, "minDistance", minDistance);
    ReadEnum(f, "setMovementType", kMovementTypeNames, setMovementType);
    Ref<ListToCenter> self(this);
    if (auto* p = Find(f, "sListScrollRect"))
        ctx.Resolve(*p, [self](SceneObject* o) {
            if (self && o) self->sListScrollRect = o->GetComponent<ListScrollRect>();
        });
}
