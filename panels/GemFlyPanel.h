// GemFlyPanel: the reward panel. The opener sets the amounts in its set-up callback; when the
// panel starts it credits them all at once (silver, gold, and gems while the lobby switch is
// off), so nothing is lost if the game stops during the show, then flies up to twenty icons of
// each currency to its counter. The gold counters count up to the new balance between the first
// and the second second. The panel removes itself after 20 s.
//   PanelManager::Create<GemFlyPanel>(GemFlyPanel::kPrefab, canvas, [](GemFlyPanel* p) { p->GoldCount = 50; });
#pragma once
#include "engine/core/Object.h"
#include "framework/ui/EffectWidget.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

class GemFlyPanel : public EffectWidget {
    COMPONENT(GemFlyPanel)
public:
    static constexpr const char* kPrefab = "UI/Prefabs/GemFlyPanel";
    static constexpr int kMaxIcons = 20;
    static constexpr int kLifeMillis = 20000;

    int GemCount = 0;
    int GoldCount = 0;
    float SilverCount = 0;

    // Gold (gems) already credited that the counters do not show yet: they count it up.
    static int GoldInFlight() { return sGoldInFlight; }
    static int GemInFlight() { return sGemInFlight; }

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnDestroy() override;

    void SilverFly();
    void GoldFly();
    void GemFly();
    void Add();

private:
    // One icon cloned from the template, spread when the amount is above one, flying to target.
    void Fly(engine::RectTransform* icon, engine::Transform* target, bool spread, const char* sound);
    // Counts `amount` into the counters over the second second of the panel's life.
    void CountUp(int amount, int& held, int& total);

    engine::Ref<engine::RectTransform> gem, gold, silver;
    int mGoldHeld = 0;  // this panel's part of sGoldInFlight
    int mGemHeld = 0;
    static inline int sGoldInFlight = 0;
    static inline int sGemInFlight = 0;
};
