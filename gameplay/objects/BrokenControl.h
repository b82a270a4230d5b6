// BrokenControl: makes a model breakable. A bullet asks CanBreakToPieces(hit), which also
// picks the chunk nearest the hit; DelayBroken then breaks the model with its sound, a
// vibration, ED_OnPieces, its effects and an impact on the model's FracturedObject.
// A model that is broken (or breaking) answers false and ignores further breaks.
#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/EventDelegates.h"
#include "gameplay/objects/Fracture.h"
#include "platform/QelApplication.h"

class BrokenControl : public engine::Component {
    COMPONENT(BrokenControl)
public:
    std::string SoundKey;
    engine::Ref<engine::SceneObject> TweenId;  // the level object's root; not used here
    std::vector<engine::Ref<engine::SceneObject>> lis_Effect;
    ED_2Param<FracturedObject*, BrokenControl*> ED_OnPieces;
    bool IsBroken = false;
    bool IsDelayBroken = false;
    bool IsCanBreak = true;
    float ExplosionForce = 1.0f;
    float ExplosionRadius = 0.4f;
    engine::Ref<FracturedChunk> sFracturedChunk;
    engine::Ref<FracturedObject> sFracturedObject;
    engine::Vector3 HitPos;
    QelApplication::TapticImpactType ImpactType = QelApplication::TapticImpactType::Heavy;

    void Awake() override;
    // Fields: SoundKey, ExplosionForce, ExplosionRadius, lis_Effect (child paths).
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

    bool CanBreakToPieces(const engine::RaycastHit& hit);
    bool CanBreakToPieces(engine::Vector3 hitPoint);
    void DelayBroken(QelApplication::TapticImpactType type);
    void Impact();
    // Whole again, as built: breakable, its pieces back in place and out of the world, its
    // break effects off.
    void MakeWhole();
    // Whole and as its template made it: also without listeners, tween id or chosen chunk, and
    // breakable again.
    void MakeNew();
};
