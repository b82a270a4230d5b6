// Small contact components: LandSound vibrates lightly the first time a marked object
// (layer 4, "not landed yet") lands on it; ColliderMessage relays contacts as events.
#pragma once
#include "engine/Engine.h"
#include "framework/EventDelegates.h"

class LandSound : public engine::Component {
    COMPONENT(LandSound)
public:
    static constexpr int kNotLandedLayer = 4;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

class ColliderMessage : public engine::Component {
    COMPONENT(ColliderMessage)
public:
    enum class ColliderType { None = 0, Player = 1, EveryMan = 2, AIMan = 3, Heeler = 4 };
    ColliderType mColliderType = ColliderType::None;
    ED_2Param<const engine::Collision*, ColliderMessage*> ED_CollisionTag;
    ED_2Param<const engine::Collision*, ColliderMessage*> ED_CollisionEnter;
    ED_2Param<engine::Collider*, ColliderMessage*> ED_TriggerEnter;
    ED_2Param<engine::Collider*, ColliderMessage*> ED_TriggerStay;

    // Fields: mColliderType (int).
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
