// Obstacle: a brick wall that breaks in stages. A shot of charge grade HitBreakForce or more,
// or any shot at the last stage, breaks it; a weaker one knocks it one stage on.
#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/EventDelegates.h"

class BrokenControl;

class Obstacle : public engine::Component {
    COMPONENT(Obstacle)
public:
    std::string PlaySound;
    int HitBreakForce = 0;
    std::vector<engine::Ref<engine::SceneObject>> Lis_Models;  // one per stage, intact first
    ED_Void ED_OnBreakToPieces;
    bool IsBroken = false;
    int BreakLevel = 0;

    void Start() override;
    // Fields: PlaySound, HitBreakForce, Lis_Models (child paths).
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

    // Marks the wall broken when a shot of charge grade `force` breaks through.
    bool CanHitObstacle(int force);
    // The same answer without breaking anything.
    bool WouldBreakThrough(int force) const { return force >= HitBreakForce || AtLastStage(); }
    void HitObstacle(const engine::RaycastHit& hit);
    void HitObstacle(engine::Vector3 hitPoint);
    void UpdateBreakLevel(int level);
    BrokenControl* CurrentBrokenControl() const;
    // Whole and as its template made it: at its first stage, each stage whole, no listener.
    void MakeNew();

private:
    bool AtLastStage() const { return BreakLevel >= static_cast<int>(Lis_Models.size()) - 1; }
    void Break();
};
