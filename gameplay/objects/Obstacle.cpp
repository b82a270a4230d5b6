/*
 * Steps a wall through its stage models and settles when it counts as broken. CanHitObstacle
 * answers for a shot's force and raises the break event, while HitObstacle changes what is seen:
 * it shows the next model or, at the last stage, hands over to that model's BrokenControl. Both
 * paths share BreakLevel and IsBroken, and MakeNew resets them for another use.
 */
#include "gameplay/objects/Obstacle.h"

#include <nlohmann/json.hpp>

#include "engine/ui/JsonFields.h"
#include "framework/PoolManager.h"
#include "framework/SampleSound2D.h"
#include "gameplay/objects/BrokenControl.h"

using namespace engine;

REGISTER_COMPONENT(Obstacle);

void Obstacle::Deserialize(const nlohmann::json& fields, TemplateContext& ctx) {
    json_fields::Read(fields, "PlaySound", PlaySound);
    json_fields::Read(fields, "HitBreakForce", HitBreakForce);
    if (auto* models = json_fields::Find(fields, "Lis_Models"); models && models->is_array()) {
        // Sized before the paths resolve, so each callback writes by index and the stage order
        // holds.
        Lis_Models.assign(models->size(), Ref<SceneObject>());
        for (size_t i = 0; i < models->size(); ++i)
            ctx.Resolve((*models)[i], [this, i](SceneObject* go) { Lis_Models[i] = go; });
    }
}

void Obstacle::Start() {
    UpdateBreakLevel(BreakLevel);
}

void Obstacle::Break() {
    IsBroken = true;
    if (ED_OnBreakToPieces) ED_OnBreakToPieces();
}

bool Obstacle::CanHitObstacle(int force) {
    if (!WouldBreakThrough(force)) return false;
    if (!IsBroken) Break();
    return true;
}

BrokenControl* Obstacle::CurrentBrokenControl() const {
    // With no models, level 0 already counts as the last stage (0 >= -1), so this check is what
    // stops a read at index 0.
    if (BreakLevel < 0 || BreakLevel >= static_cast<int>(Lis_Models.size())) return nullptr;
    SceneObject* model = Lis_Models[static_cast<size_t>(BreakLevel)].get();
    return model ? model->GetComponent<BrokenControl>() : nullptr;
}

void Obstacle::HitObstacle(const RaycastHit& hit) {
    HitObstacle(hit.point);
}

void Obstacle::HitObstacle(Vector3 hitPoint) {
    if (AtLastStage()) {
        BrokenControl* control = CurrentBrokenControl();
        if (!control || control->IsBroken) return;
        if (control->CanBreakToPieces(hitPoint)) {
            // CanHitObstacle may already have marked the wall; the test keeps ED_OnBreakToPieces
            // from firing a second time.
            if (!IsBroken) Break();
            control->DelayBroken(QelApplication::TapticImpactType::Heavy);
        }
        return;
    }
    if (!PlaySound.empty()) SampleSound2D::PlayEffect(PlaySound);
    auto* pool = PoolManager::Instance();
    if (SceneObject* effect = pool->CreatePool("bick/bick", PoolType::Effect, nullptr)) {
        effect->transform().SetPosition(transform().position());
        pool->RecyclePool(2.0f, effect, false);
    }
    UpdateBreakLevel(BreakLevel + 1);
}

void Obstacle::UpdateBreakLevel(int level) {
    BreakLevel = level;
    for (size_t i = 0; i < Lis_Models.size(); ++i)
        if (auto* model = Lis_Models[i].get()) model->SetActive(static_cast<int>(i) == level);
}

void Obstacle::MakeNew() {
    IsBroken = false;
    // Listeners go too, so whoever wants the break event must subscribe after this call.
    ED_OnBreakToPieces.Clear();
    for (auto& stage : Lis_Models)
        if (SceneObject* model = stage.get())
            if (auto* broken = model->GetComponent<BrokenControl>()) broken->MakeNew();
    UpdateBreakLevel(0);
}
