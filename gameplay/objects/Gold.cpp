#include "gameplay/objects/Gold.h"

#include <nlohmann/json.hpp>

#include "archive/GameArchives.h"
#include "engine/ui/JsonFields.h"
#include "framework/PoolManager.h"
#include "framework/SampleSound2D.h"

using namespace engine;

REGISTER_COMPONENT(Gold);

void Gold::Awake() {
    RegisterMethod("Vanish", &Gold::Vanish);
    RegisterMethod("RecycleEffect", &Gold::RecycleEffect);
    RegisterMethod("RecycleSelf", &Gold::RecycleSelf);
    RegisterMethod("LifeTimeOver", &Gold::LifeTimeOver);
    RegisterMethod("HitGold", &Gold::HitGold);
}

void Gold::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "LifeTime", LifeTime);
}

void Gold::Activate(bool isBoss) {
    IsCanHide = true;
    IsBoss = isBoss;
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(true);
    CancelInvoke("LifeTimeOver");
    Invoke("LifeTimeOver", LifeTime);
}

void Gold::OnCollisionEnter(const Collision& collision) {
    SceneObject* other = collision.gameObject();
    if (!IsCanHide || IsLand || !other || other->layer() != kGroundLayer) return;
    SampleSound2D::PlayEffect("goldD");
    CancelInvoke("LifeTimeOver");
    if (IsBoss)
        Vanish();
    else
        Invoke("Vanish", 1.0f);
    IsLand = true;
}

void Gold::LifeTimeOver() {
    if (!IsCanHide || IsLand) return;
    IsLand = true;
    Vanish();
}

void Gold::ShowScore(const char* effectName, int gold) {
    auto* pool = PoolManager::Instance();
    SceneObject* effect = pool->CreatePool(effectName, PoolType::Effect, nullptr);
    Effect = effect;
    if (effect) {
        effect->transform().SetPosition(transform().position());
        Invoke("RecycleEffect", 2.0f);
    }
    GameArchives::AddGold(gold);
    if (auto* anim = GetComponent<Animator>()) anim->Play("hide");
    Invoke("RecycleSelf", 0.1f);
}

void Gold::Vanish() {
    if (IsHit || IsVanish) return;
    IsVanish = true;
    ShowScore("score/+1", 1);
}

void Gold::HitGold() {
    if (IsHit || IsVanish) return;
    CancelInvoke("Vanish");
    CancelInvoke("LifeTimeOver");
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(false);
    IsHit = true;
    ShowScore("score/+2", 2);
}

void Gold::RecycleEffect() {
    if (auto* effect = Effect.get()) PoolManager::Instance()->RecycleObj(effect);
    Effect = nullptr;
}

void Gold::RecycleSelf() {
    if (ED_OnHide) ED_OnHide(this);
    IsHit = IsVanish = IsLand = IsCanHide = false;
    ED_OnHide.Clear();
    CancelInvoke("LifeTimeOver");
    PoolManager::Instance()->RecycleObj(&gameObject());
}
