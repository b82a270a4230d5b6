/*
 * Breaking takes two calls that share state. CanBreakToPieces stores the hit point and the nearest
 * chunk, and DelayBroken passes through Impact, which hands both to the FracturedObject. The query
 * therefore has to come before the break. MakeWhole and MakeNew undo a break so the same model can
 * be broken again.
 */
#include "gameplay/objects/BrokenControl.h"

#include <nlohmann/json.hpp>

#include "engine/ui/JsonFields.h"
#include "framework/SampleSound2D.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(BrokenControl);

void BrokenControl::Awake() {
    sFracturedObject = GetComponent<FracturedObject>();
}

void BrokenControl::Deserialize(const nlohmann::json& fields, TemplateContext& ctx) {
    json_fields::Read(fields, "SoundKey", SoundKey);
    json_fields::Read(fields, "ExplosionForce", ExplosionForce);
    json_fields::Read(fields, "ExplosionRadius", ExplosionRadius);
    if (auto* effects = json_fields::Find(fields, "lis_Effect"); effects && effects->is_array()) {
        // The list gets its full size first because each callback writes its own slot by index. A
        // slot left empty is skipped when effects are switched on or off.
        lis_Effect.assign(effects->size(), Ref<SceneObject>());
        for (size_t i = 0; i < effects->size(); ++i)
            ctx.Resolve((*effects)[i], [this, i](SceneObject* go) { lis_Effect[i] = go; });
    }
}

bool BrokenControl::CanBreakToPieces(const RaycastHit& hit) {
    return CanBreakToPieces(hit.point);
}

bool BrokenControl::CanBreakToPieces(Vector3 hitPoint) {
    if (!IsCanBreak || IsDelayBroken || IsBroken) return false;
    HitPos = hitPoint;
    FracturedObject* fractured = sFracturedObject.get();
    if (!fractured) return false;
    // Only chunks closer than 999 units can be picked. The strict comparison keeps the first of
    // equals: distances 0.5, 0.2, 0.2 pick the second chunk.
    float best = 999.0f;
    for (auto& ref : fractured->ListFracturedChunks) {
        FracturedChunk* chunk = ref.get();
        if (!chunk) continue;
        float d = Vector3::Distance(chunk->position(), hitPoint);
        if (d < best) {
            best = d;
            sFracturedChunk = chunk;
        }
    }
    return sFracturedChunk.get() != nullptr;
}

void BrokenControl::DelayBroken(QelApplication::TapticImpactType type) {
    // A second break of the same model (two bullets in one hit window) is ignored.
    if (IsDelayBroken || IsBroken) return;
    if (!SoundKey.empty()) SampleSound2D::PlayEffect(SoundKey);
    ImpactType = type;
    // Set here because Impact tests only IsBroken; it stays set until MakeWhole.
    IsDelayBroken = true;
    Impact();
}

void BrokenControl::Impact() {
    FracturedChunk* chunk = sFracturedChunk.get();
    if (!chunk || IsBroken) return;
    GameApplication::Instance()->TapticImpact(QelApplication::TapticImpactType::Heavy);
    // Set before the listeners run, so one that calls Impact or DelayBroken again gets an
    // immediate return.
    IsBroken = true;
    if (ED_OnPieces) ED_OnPieces(sFracturedObject.get(), this);
    for (auto& effect : lis_Effect)
        if (auto* go = effect.get()) go->SetActive(true);
    if (auto* fractured = sFracturedObject.get())
        fractured->Impact(chunk, HitPos, ExplosionForce, ExplosionRadius, true);
}

void BrokenControl::MakeWhole() {
    IsBroken = false;
    IsDelayBroken = false;
    // With no chunk held, Impact does nothing until CanBreakToPieces picks a new one.
    sFracturedChunk = nullptr;
    for (auto& effect : lis_Effect)
        if (auto* go = effect.get()) go->SetActive(false);
    if (auto* fractured = sFracturedObject.get()) fractured->ResetChunks();
}

void BrokenControl::MakeNew() {
    MakeWhole();
    ED_OnPieces.Clear();
    TweenId = nullptr;
    IsCanBreak = true;
    HitPos = engine::Vector3::zero();
    ImpactType = QelApplication::TapticImpactType::Heavy;
}
