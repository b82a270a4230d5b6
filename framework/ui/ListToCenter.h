// ListToCenter: on a horizontal carousel's scroll view, glides the content to rest on a whole
// cell of its ListScrollRect after a drag (0.08 s of the fling's velocity further).
#pragma once
#include "engine/core/Object.h"
#include "engine/ui/ScrollRect.h"
#include "framework/ui/ListScrollRect.h"

class ListToCenter : public engine::Component, public engine::IEndDragHandler, public engine::IDragHandler {
    COMPONENT(ListToCenter)
public:
    engine::Ref<ListScrollRect> sListScrollRect;
    float centerSpeed = 9;
    float minDistance = 1;
    engine::ScrollRect::MovementType setMovementType = engine::ScrollRect::MovementType::Unrestricted;
    engine::Ref<engine::ScrollRect> _scrollView;
    engine::Ref<engine::RectTransform> _container;
    engine::Vector2 _targetPos;
    bool _centering = false;

    void SetTargetPos(int dataIndex);

    void OnEndDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override { _centering = false; }
    void Awake() override;
    void Update() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
};
