// Gold: one coin thrown out of a hit. It credits 1 gold when it lands on the ground
// (layer 11) or 2 when it is hit, then goes back to the pool after raising ED_OnHide.
// A coin that never lands ends after LifeTime seconds and credits as on landing, so
// nobody waits for its ED_OnHide for ever.
//   auto* gold = go->GetComponent<Gold>(); gold->ED_OnHide += ...; gold->Activate(false);
#pragma once
#include "engine/Engine.h"
#include "framework/EventDelegates.h"

class Gold : public engine::Component {
    COMPONENT(Gold)
public:
    static constexpr int kGroundLayer = 11;

    bool IsBoss = false;
    bool IsHit = false;
    bool IsVanish = false;
    bool IsLand = false;
    bool IsCanHide = false;
    ED_1Param<Gold*> ED_OnHide;
    engine::Ref<engine::SceneObject> Effect;
    float LifeTime = 6.0f;
    engine::Vector3 TemplateScale{1, 1, 1};  // the coin's own scale, read when it wakes; throws scale it

    void Awake() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    void Activate(bool isBoss);
    void Vanish();
    void HitGold();
    void RecycleEffect();
    void RecycleSelf();

private:
    void LifeTimeOver();
    void ShowScore(const char* effectName, int gold);
};

// PopupGold: throws coins from its object's position, up and a little sideways.
class PopupGold : public engine::Component {
    COMPONENT(PopupGold)
public:
    float throwForce = 6.0f;  // upper end of the throw speed

    // Fields: throwForce.
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    // One coin from the pool; `callback` hears its ED_OnHide. `count` does not change the throw.
    Gold* Popup(int count, ED_1Param<Gold*>::Listener callback = {});
};
