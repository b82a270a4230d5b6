/*
 * Runs the parachute's endless cycle of countdown, wait for a free lobby, fall, and tap or miss.
 * OnTweenEnd is where each round begins: it hides the parachute and sets a timer, which leads
 * through IsCanCreateParachute to CreateParachute. A finished fall comes back to OnTweenEnd by
 * itself, while a tap kills the fall and leaves the return to the offer's close.
 */
#include "lobby/ParachutePlane.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/QelUtils.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "lobby/ParkingController.h"

using namespace engine;

REGISTER_COMPONENT(ParachutePlane);

namespace {
constexpr float kPoll = 0.5f;

// A lobby that is gone counts as busy, so no parachute sets off without one.
bool LobbyBusy() {
    const ParkingController* lobby = ParkingController::instance.get();
    return !lobby || lobby->IsDialogShowed();
}
}  // namespace

void ParachutePlane::Awake() {
    rectTransform = RectTransform::Of(gameObject());
    parachute = QelUtils::FindComponent<RectTransform>(&gameObject(), "parachute");
    Btn_parachute = QelUtils::FindComponent<Button>(&gameObject(), "parachute");
    if (!parachute || !Btn_parachute) Log::Error("ParachutePlane: the template has no button \"parachute\"");
}

void ParachutePlane::Start() {
    if (Button* b = Btn_parachute.get()) b->onClick += Event<>::Listener(this, &ParachutePlane::OnClickParachute);
    OnTweenEnd();
}

bool ParachutePlane::IsFalling() const {
    const RectTransform* p = parachute.get();
    return p && p->gameObject().activeSelf();
}

void ParachutePlane::OnTweenEnd() {
    if (RectTransform* p = parachute.get()) p->gameObject().SetActive(false);
    const int wait = ZebTools::RandomRange(kFirstWaitMillis, kLastWaitMillis);
    Singleton<TimerManager>::Instance()->DoOnce(wait, Handler<>(this, &ParachutePlane::IsCanCreateParachute));
}

void ParachutePlane::IsCanCreateParachute() {
    if (!LobbyBusy()) CreateParachute();
    else StartRoutine(WaitForFreeLobby());
}

Routine ParachutePlane::WaitForFreeLobby() {
    while (LobbyBusy()) co_await WaitForSeconds(kPoll);
    CreateParachute();
}

void ParachutePlane::CreateParachute() {
    RectTransform* p = parachute.get();
    RectTransform* layer = rectTransform.get();
    if (!p || !layer) return;
    Tween::KillById(p);
    p->gameObject().SetActive(true);
    const Vector2 size = layer->size();
    const float drift = kDriftShare * size.x;
    // On a layer 1080 wide and 1920 high, the fall runs from y 1260 to -1260 and x stays within
    // 432 of the middle.
    const float edge = size.y * 0.5f + kBeyondEdge;
    const Vector2 from{ZebTools::RandomBetween(-drift, drift), edge};
    const Vector2 to{ZebTools::RandomBetween(-drift, drift), -edge};
    p->SetAnchoredPosition(from);
    // The id lets KillById find this fall. The callback asks its Ref again because the plane may
    // be gone when the fall ends.
    Tween::AnchorPos(p, to, kFallSeconds).SetEase(Ease::Linear).SetId(p).OnComplete([self = Ref<ParachutePlane>(this)] {
        if (ParachutePlane* plane = self.get()) plane->OnTweenEnd();
    });
}

void ParachutePlane::OnClickParachute() {
    RectTransform* p = parachute.get();
    if (!p || !IsFalling()) return;
    p->gameObject().SetActive(false);
    Tween::KillById(p);  // its completion does not run: the offer's close starts the next countdown
    ParkingController* lobby = ParkingController::instance.get();
    // An offer that did not open has no close to restart the countdown, so it restarts here.
    if (!lobby || !lobby->OnParadropClick()) OnTweenEnd();
}
