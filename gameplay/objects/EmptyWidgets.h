// Components that templates carry for their names alone: DestroyBorder, ScoreAddJump and
// GainController have no behaviour.
#pragma once
#include "engine/Engine.h"

class ColliderMessage;

class DestroyBorder : public engine::Component {
    COMPONENT(DestroyBorder)
public:
    // Looks up the object's ColliderMessage and keeps nothing.
    void Awake() override;
    void OnColliderMessageEnter(engine::Collider* ball, ColliderMessage* p2) {}
};

class ScoreAddJump : public engine::Component {
    COMPONENT(ScoreAddJump)
};

class GainController : public engine::Component {
    COMPONENT(GainController)
};
