/*
 * Runs a pooled coin from throw to return. PopupGold takes a coin from the pool, attaches the
 * listener and calls Activate, which arms landing and the life timer. Landing or timeout leads to
 * Vanish and a hit leads to HitGold; both credit through ShowScore, which schedules RecycleSelf.
 * The flags make sure one throw pays once, and RecycleSelf clears them for the next.
 */
#include "gameplay/objects/Gold.h"

#include <algorithm>
#include <random>

#include <nlohmann/json.hpp>

#include "archive/GameArchives.h"
#include "engine/ui/JsonFields.h"
#include "framework/PoolManager.h"
#include "framework/SampleSound2D.h"
#include "framework/ZebTools.h"

using namespace engine;

REGISTER_COMPONENT(Gold);

void Gold::Awake() {
    TemplateScale = transform().localScale();
    // Invoke and CancelInvoke find methods by these strings, so a renamed method needs the same
    // name in every call.
    RegisterMethod("Vanish", &Gold::Vanish);
    RegisterMethod("RecycleEffect", &Gold::RecycleEffect);
    RegisterMethod("RecycleSelf", &Gold::RecycleSelf);
    RegisterMethod("LifeTimeOver", &Gold::LifeTimeOver);
    RegisterMethod("HitGold", &Gold::HitGold);
    // Room for a throw's listener, kept when it is cleared, so a coin's first throw allocates nothing.
    ED_OnHide.Reserve(1);
    // And for its life timer.
    Invoke("LifeTimeOver", LifeTime);
    CancelInvoke("LifeTimeOver");
}

void Gold::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "LifeTime", LifeTime);
}

void Gold::Activate(bool isBoss) {
    // Until this is set, ground contacts and the life timer are ignored.
    IsCanHide = true;
    IsBoss = isBoss;
    // HitGold switched the collider off if the last throw ended with a hit.
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(true);
    CancelInvoke("LifeTimeOver");
    Invoke("LifeTimeOver", LifeTime);
}

void Gold::OnCollisionEnter(const Collision& collision) {
    SceneObject* other = collision.gameObject();
    if (!IsCanHide || IsLand || !other || other->layer() != kGroundLayer) return;
    SampleSound2D::PlayEffect("goldD");
    CancelInvoke("LifeTimeOver");
    // A boss coin pays at once. Any other coin waits a second, during which HitGold can still turn
    // its 1 gold into 2.
    if (IsBoss)
        Vanish();
    else
        Invoke("Vanish", 1.0f);
    IsLand = true;
}

void Gold::LifeTimeOver() {
    if (!IsCanHide || IsLand) return;
    // Marked as landed, so touching the ground afterwards does not start a second ending.
    IsLand = true;
    Vanish();
}

void Gold::ShowScore(const char* effectName, int gold) {
    auto* pool = PoolManager::Instance();
    SceneObject* effect = pool->CreatePool(effectName, PoolType::Effect, nullptr);
    Effect = effect;
    if (effect) {
        effect->transform().SetPosition(transform().position());
        // The pool returns it: the coin rests long before the 2 s are up, and a resting
        // coin runs no delayed calls.
        pool->RecyclePool(2.0f, effect, false);
    }
    GameArchives::AddGold(gold);
    if (auto* anim = GetComponent<Animator>()) anim->Play("hide");
    // The short delay leaves time for the hide animation; IsHit or IsVanish stays set meanwhile
    // and blocks a second credit.
    Invoke("RecycleSelf", 0.1f);
}

void Gold::Vanish() {
    if (IsHit || IsVanish) return;
    IsVanish = true;
    ShowScore("score/+1", 1);
}

void Gold::HitGold() {
    if (IsHit || IsVanish) return;
    // A landed coin may have a Vanish waiting. Left alone, it could fire after RecycleSelf has
    // cleared IsHit and credit the coin again.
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
    // Listeners hear the coin before its flags are cleared, so they can still read how it ended.
    if (ED_OnHide) ED_OnHide(this);
    IsHit = IsVanish = IsLand = IsCanHide = false;
    // Listeners belong to one throw; the next user of this coin adds its own.
    ED_OnHide.Clear();
    CancelInvoke("LifeTimeOver");
    PoolManager::Instance()->RecycleObj(&gameObject());
}

REGISTER_COMPONENT(PopupGold);

void PopupGold::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "throwForce", throwForce);
}

Gold* PopupGold::Popup(int, ED_1Param<Gold*>::Listener callback) {
    SceneObject* go = PoolManager::Instance()->CreatePool("gold/PopupGold", PoolType::Object, nullptr);
    Gold* gold = go ? go->GetComponent<Gold>() : nullptr;
    if (!gold) {
        Log::Warning("PopupGold: no coin template \"gold/PopupGold\" with a Gold component");
        return nullptr;
    }
    go->transform().SetPosition(transform().position());
    if (callback) {
        // A coin from the pool still has the listener of its last throw: it hears once.
        gold->ED_OnHide -= callback;
        gold->ED_OnHide += callback;
    }
    // Thrown as a boss coin, so it credits the moment it lands.
    gold->Activate(true);
    // The upper bound is never below 3, because the distribution needs its ends in order; a
    // throwForce of 2 gives a speed of 3.
    std::uniform_real_distribution<float> side(-20.0f, 20.0f), speed(3.0f, std::max(3.0f, throwForce));
    float up = static_cast<float>(ZebTools::RandomRange(60, 100));
    // Sideways is at most 0.2 against at least 0.6 up, so the throw leans no more than about 18
    // degrees from the object's up axis, before its scale.
    Vector3 local{side(ZebTools::RandomSource()) * 0.01f, up * 0.01f, 0};
    // Going through TransformPoint applies the object's rotation and scale; normalizing leaves
    // only the direction, and the speed is drawn separately.
    Vector3 dir = (transform().TransformPoint(local) - transform().position()).normalized();
    if (auto* body = go->GetComponent<Rigidbody>()) body->SetVelocity(dir * speed(ZebTools::RandomSource()));
    return gold;
}
