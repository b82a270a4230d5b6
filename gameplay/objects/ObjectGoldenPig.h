// ObjectGoldenPig: a golden pig of the pig levels and of Bounty mode's carnival. It flies
// straight inside a rectangle of the camera's view, bounces off its edges, pays coins for every
// hit and a last handful when the hit that ends its health kills it.
//   auto* pig = go->GetComponent<ObjectGoldenPig>();          // "Object/Object_Pig" from the pool
//   pig->ScreenCorners = ZebTools::GetScreenCorners(*cam, 20, 0.8f, 0.1f, 0.6f);
//   pig->Health = 3; pig->HitGold = {8, 10}; pig->DieGold = {3, 5};
//   pig->ED_OnPigDie += ...;
// The template: the root carries this; its child "Object" the rigid body it flies by; below
// that "pig", the model with the animator ("collision", "Hit") and the collider on layer 21.
#pragma once
#include <array>
#include <optional>

#include "engine/Engine.h"
#include "framework/EventDelegates.h"

class ObjectGoldenPig : public engine::Component {
    COMPONENT(ObjectGoldenPig)
public:
    int Health = 10;
    ED_Void ED_OnPigDie;
    // Top left, top right, bottom left, bottom right, in the world.
    std::optional<std::array<engine::Vector3, 4>> ScreenCorners;
    engine::Vector2 HitGold{0, 0};
    engine::Vector2 DieGold{0, 0};

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // One hit at `hitPoint`: whether it counted, and the coins it pays in `goldcount`.
    bool Injured(const engine::RaycastHit& raycastHit, int& goldcount);
    bool Injured(engine::Vector3 hitPoint, int& goldcount);
    // Ends a stun: the pig flies on as before the first hit of it.
    void StartMove();
    // A new random velocity of 3 to 6 units a second along each axis of the view plane.
    void BounceMove();

    engine::Rigidbody* body() const { return Ri_ScenePrefab.get(); }
    engine::SceneObject* flyingPart() const { return ScenePrefab.get(); }

private:
    engine::Ref<engine::Animator> An_PigModel;
    engine::Ref<engine::SceneObject> ScenePrefab;
    engine::Ref<engine::SceneObject> LoadObject;
    engine::Ref<engine::Rigidbody> Ri_ScenePrefab;
    std::array<engine::Vector3, 4> LocaScreenCorners{};
    float RotSpeed = 3;
    engine::Vector3 _velocity;
    engine::Quaternion _quaternion = engine::Quaternion::identity();
    engine::Vector3 _Stopvelocity;
    bool mHasCorners = false;
};
