/*
 * Pays a reward at once and then plays it as icons flying to the currency counters. Payment and
 * show are separate: Add credits the amounts a single time, whether Open or SuperOnStart reaches
 * it first, while Fly moves clones of the three template icons. Since the balance is already new
 * when the show begins, two static totals hold the gold and gems that counters should not show
 * yet. CountUp lowers them during the show, and OnDestroy gives back what is left, so they return
 * to zero even if a panel ends early. Several panels may share the totals, so each one changes
 * them just by its own part.
 */
#include "panels/GemFlyPanel.h"

#include <cmath>

#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/ui/PanelManager.h"
#include "panels/GoldPanel.h"
#include "panels/LiveLobby.h"

using namespace engine;

REGISTER_COMPONENT(GemFlyPanel);

namespace {
// Used for both the icons' departure and the start of the count-up, which keeps the two together.
constexpr float kFlightDelay = 1.0f;
constexpr float kSpread = 110.0f;
constexpr float kCountSeconds = 1.0f;

// The counter an icon of that kind lands on, as it is now (none: the icon does not fly).
Transform* TargetOf(GemFlyPanel::Icon kind) {
    Image* image = nullptr;
    if (kind == GemFlyPanel::Icon::Silver) {
        image = LiveLobby::SilverIcon();
    } else if (kind == GemFlyPanel::Icon::Gold) {
        if (const GoldPanel* counter = GoldPanel::Instance.get()) image = counter->image.get();
    } else if (const GemPanel* counter = GemPanel::Instance.get()) {
        image = counter->image.get();
    }
    return image ? &image->gameObject().transform() : nullptr;
}

// Icon and counter may sit under different canvases, so each is converted through its own canvas's
// camera before their distance is measured in pixels.
Vector2 OnScreen(const SceneObject& object, Vector3 world) {
    const Canvas* canvas = object.GetComponentInParent<Canvas>();
    return RectTransformUtility::WorldToScreenPoint(canvas ? canvas->eventCamera() : nullptr, world);
}

// Indexed by the Icon value, so the order must follow the enum: Silver, Gold, Gem.
constexpr const char* kIconNames[] = {"silver", "gold", "gem"};
}  // namespace

GemFlyPanel* GemFlyPanel::Open(int goldCount, float silverCount, int gemCount) {
    auto* panel = PanelManager::Create<GemFlyPanel>(kPrefab, SceneObject::Find("Canvas"), [&](GemFlyPanel* p) {
        p->GoldCount = goldCount;
        p->SilverCount = silverCount;
        p->GemCount = gemCount;
    });
    // The reward is paid on either path, but not on both: directly here, or by the panel's Add
    // below.
    if (!panel) {
        Log::Warning("GemFlyPanel: no reward panel to show; its amounts are credited without it");
        Credit(goldCount, silverCount, gemCount);
        return nullptr;
    }
    panel->Add();  // now, in the opener's commit
    return panel;
}

void GemFlyPanel::Credit(int goldCount, float silverCount, int gemCount) {
    // Silver set by the opener is paid whatever the lobby switch; with it off no silver icon flies.
    if (GameArchives::IsParkingOpen() || silverCount > 0) CurrencyController::CreditBalance(0, silverCount);
    // With the lobby on, a reward of 50 gold and 3 gems credits the gold and leaves the gems out.
    if (!GameArchives::IsParkingOpen() && gemCount > 0) GameArchives::AddGem(gemCount);
    if (goldCount > 0) GameArchives::AddGold(goldCount);
}

void GemFlyPanel::SuperOnAwake() {
    gem = QelUtils::FindComponent<RectTransform>(&gameObject(), "gem");
    gold = QelUtils::FindComponent<RectTransform>(&gameObject(), "gold");
    silver = QelUtils::FindComponent<RectTransform>(&gameObject(), "silver");
    if (CanvasGroup* group = canvasGroup()) group->blocksRaycasts = false;  // the show takes no touches
}

void GemFlyPanel::SuperOnStart() {
    if (GameArchives::IsParkingOpen()) {
        if (LiveLobby::SilverIcon() && SilverCount > 0) {
            // The amount is capped before the cast, since a float beyond the range of int has no
            // defined conversion. 2.3 silver gives 3 icons and 5000 gives 20.
            const int icons = std::min(kMaxIcons, static_cast<int>(std::ceil(std::min(SilverCount, 1e6f))));
            for (int i = 0; i < icons; ++i) SilverFly();
        }
    } else if (const GemPanel* counter = GemPanel::Instance.get(); counter && counter->image && GemCount >= 1) {
        for (int i = 0; i < std::min(GemCount, kMaxIcons); ++i) GemFly();
    }
    if (const GoldPanel* counter = GoldPanel::Instance.get(); counter && counter->image && GoldCount >= 1)
        for (int i = 0; i < std::min(GoldCount, kMaxIcons); ++i) GoldFly();
    // The templates are models and not part of the show, so they are hidden whether or not an icon
    // flew.
    for (const Ref<RectTransform>& icon : {gem, gold, silver})
        if (RectTransform* rt = icon.get()) rt->gameObject().SetActive(false);
    // Does nothing after Open, which has already called it; a panel created another way is
    // credited here.
    Add();
    Singleton<TimerManager>::Instance()->DoOnce(kLifeMillis, Handler<>(this, &GemFlyPanel::DirectDestroy));
}

void GemFlyPanel::Add() {
    if (mAdded) return;
    mAdded = true;
    Credit(GoldCount, SilverCount, GemCount);
    // The same conditions as in Credit, so a counter does not hold back an amount that was not
    // paid.
    if (!GameArchives::IsParkingOpen() && GemCount > 0) CountUp(GemCount, mGemHeld, sGemInFlight);
    if (GoldCount > 0) CountUp(GoldCount, mGoldHeld, sGoldInFlight);
}

void GemFlyPanel::CountUp(int amount, int& held, int& total) {
    held = amount;
    // Added to the total, not assigned, because another panel may still be counting: 50 here and
    // 30 there hold back 80.
    total += amount;
    Ref<GemFlyPanel> self(this);
    Tween::Value(0, static_cast<float>(amount), kCountSeconds, [self, amount, &held, &total](float v) {
        // `held` is a field of the panel, so the panel must be known to exist before it is
        // touched.
        if (!self) return;
        // For an amount of 50, a value of 20.7 leaves 30 held and takes 20 off the total; at 50
        // nothing is held. The min keeps a value rounded above the amount from making it negative.
        const int stillHeld = amount - std::min(amount, static_cast<int>(v));
        total += stillHeld - held;
        held = stillHeld;
    })
        .SetDelay(kFlightDelay)
        .SetEase(Ease::Linear)
        .SetTarget(this);
}

void GemFlyPanel::OnDestroy() {
    // The count-up stops first, so it cannot change the totals after the rest is returned. With 30
    // gold still held, the total drops by 30 and the counters can show the full balance.
    Tween::Kill(this);
    sGoldInFlight -= mGoldHeld;
    sGemInFlight -= mGemHeld;
    mGoldHeld = mGemHeld = 0;
}

void GemFlyPanel::SilverFly() { Fly(silver.get(), Icon::Silver, SilverCount > 1.0f, "Silver_Collect"); }

void GemFlyPanel::GoldFly() { Fly(gold.get(), Icon::Gold, GoldCount > 1, "Gold_Collect"); }

// Gems pass no sound, and Fly then lands them silently.
void GemFlyPanel::GemFly() { Fly(gem.get(), Icon::Gem, GemCount > 1, nullptr); }

// The target is read as the icon leaves, a second after the panel opened: by then the screen
// that opened it is laid out (a lobby opened in the same frame is not yet).
void GemFlyPanel::Fly(RectTransform* icon, Icon kind, bool spread, const char* sound) {
    // Without a counter nothing is cloned. The test is repeated at departure, as the counter may
    // vanish during the delay.
    if (!icon || !TargetOf(kind)) return;
    SceneObject* clone = icon->gameObject().Clone(icon->gameObject().parent());
    if (!clone) return;
    // A random speed keeps the clones from animating in step.
    if (Animator* a = clone->GetComponent<Animator>()) a->speed = ZebTools::RandomBetween(0.4f, 1.0f);
    const Vector2 start =
        spread ? Vector2(ZebTools::RandomBetween(-kSpread, kSpread), ZebTools::RandomBetween(-kSpread, kSpread))
               : Vector2::zero();
    if (RectTransform* rt = RectTransform::Of(clone)) rt->SetAnchoredPosition(start);
    // The shrinking and the flight draw their durations separately, so an icon may reach half size
    // before or after it lands.
    Tween::Scale(clone->transform(), 0.5f, ZebTools::RandomBetween(0.0f, 1.0f)).SetDelay(kFlightDelay).SetTarget(clone);
    const float flight = ZebTools::RandomBetween(0.0f, 1.0f);
    // Counted before the delay, so the whole batch is in the air before its first icon lands and
    // Landed can tell which is the last.
    mFlying[static_cast<int>(kind)] += 1;
    Ref<SceneObject> ref(clone);
    Ref<GemFlyPanel> self(this);
    Tween::DelayedCall(kFlightDelay, [ref, self, kind, flight, sound] {
        SceneObject* c = ref.get();
        Transform* target = TargetOf(kind);
        // The counter went away during the delay: the icon is removed where it is and reported as
        // -1, which keeps the number in the air right.
        if (!c || !target) {
            if (c) Destroy(c);
            if (GemFlyPanel* panel = self.get()) panel->Landed(kind, -1);
            return;
        }
        // The destination is fixed at departure. The counter is looked up again on landing, so a
        // counter that moved meanwhile shows up as a distance in the log.
        Tween::Move(c->transform(), target->position(), flight).SetTarget(c).OnComplete([ref, self, kind, sound] {
            if (sound) SampleSound2D::PlayEffect(sound);
            SceneObject* landed = ref.get();
            if (!landed) return;
            if (GemFlyPanel* panel = self.get()) {
                Transform* now = TargetOf(kind);
                panel->Landed(kind, now ? Vector2::Distance(OnScreen(*landed, landed->transform().position()),
                                                            OnScreen(now->gameObject(), now->position()))
                                        : -1.0f);
            }
            Destroy(landed);
        });
    }).SetTarget(clone);
    // Needed when the template is already hidden, as it is after SuperOnStart, since a clone may
    // start out inactive too.
    clone->SetActive(true);
}

void GemFlyPanel::Landed(Icon kind, float missPixels) {
    const int k = static_cast<int>(kind);
    mFlying[k] -= 1;
    // Adds 1 for a real landing and 0 for -1. If 18 of 20 icons land and 2 lose their counter, the
    // log says 18, and the two leave the farthest distance unchanged because it starts at 0.
    mLanded[k] += missPixels >= 0;
    mMiss[k] = std::max(mMiss[k], missPixels);
    if (mFlying[k] > 0 || mLanded[k] == 0) return;
    Log::Info(Str("GemFlyPanel: ", mLanded[k], " ", kIconNames[k], " icons landed, the farthest ",
                  static_cast<int>(std::lround(mMiss[k])), " px from the counter"));
    // Cleared so that a later batch of the same kind reports its own numbers.
    mLanded[k] = 0;
    mMiss[k] = 0;
}
