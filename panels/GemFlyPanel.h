// GemFlyPanel: the reward panel. The opener sets the amounts in its set-up callback; when the
// panel starts it credits them all at once (silver and gold, and gems while the lobby switch is
// off), so nothing is lost if the game stops during the show, then flies up to twenty icons of
// each currency to its counter (silver icons while the lobby is on, gem icons while it is off),
// each to where its counter is as the icon leaves. The gold counters count up to the new
// balance between the first and the second second. The panel removes itself after 20 s.
//   GemFlyPanel::Open(50);             // 50 gold, under "Canvas"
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

    enum class Icon { Silver, Gold, Gem };

    int GemCount = 0;
    int GoldCount = 0;
    float SilverCount = 0;

    // Opens the panel under "Canvas" with these amounts and credits them at once, so they reach
    // the store with whatever the opener stores with them. Without the panel (no template) they
    // are credited all the same: a reward is never lost with its show.
    static GemFlyPanel* Open(int goldCount, float silverCount = 0, int gemCount = 0);

    // Gold (gems) already credited that the counters do not show yet: they count it up.
    static int GoldInFlight() { return sGoldInFlight; }
    static int GemInFlight() { return sGemInFlight; }

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnDestroy() override;

    void SilverFly();
    void GoldFly();
    void GemFly();
    // Credits the amounts (once, however often it is called) and starts the counters' count-up.
    void Add();
    // What Add credits, in the store at once: silver (gems with the lobby off) and gold.
    static void Credit(int goldCount, float silverCount, int gemCount);

private:
    // One icon cloned from the template, spread when the amount is above one, flying to its
    // counter where the counter is as it leaves.
    void Fly(engine::RectTransform* icon, Icon kind, bool spread, const char* sound);
    // An icon's flight ended this far from its counter (-1: no counter to land on); logged
    // once the last icon of its kind is down.
    void Landed(Icon kind, float missPixels);
    // Counts `amount` into the counters over the second second of the panel's life.
    void CountUp(int amount, int& held, int& total);

    engine::Ref<engine::RectTransform> gem, gold, silver;
    bool mAdded = false;
    int mGoldHeld = 0;  // this panel's part of sGoldInFlight
    int mGemHeld = 0;
    int mFlying[3] = {};
    int mLanded[3] = {};
    float mMiss[3] = {};
    static inline int sGoldInFlight = 0;
    static inline int sGemInFlight = 0;
};
