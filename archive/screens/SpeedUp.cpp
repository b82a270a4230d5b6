/*
 * Sells steps of the x2 boost and shows its remaining time. OpenPlane fills the labels at once and
 * starts a repeat that runs UpdateTime until ActiveToOFF cancels it. The gold button goes through
 * GetRaw to GrantStep, and the callback handed to PlayVideo calls GrantStep directly. The stored
 * end time decides whether a step fits, while the label and bar show the lobby's own values, so
 * GrantStep refreshes the lobby before GetRaw redraws the dialog.
 */
#include "archive/screens/SpeedUp.h"

#include <algorithm>

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUISlider.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/PopupTipsPanel.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

REGISTER_COMPONENT(SpeedUp);

namespace {
void Toast(const char* key) { PopupTipsPanel::PopupTips(StringTemplate::TextOf(key)); }
}  // namespace

// The store holds an end time, not a remaining length, so an end already in the past would come
// out negative; it counts as 0.
double SpeedUp::TimeLeft() {
    return std::max(0.0, ParkingPlayerPrefs::GetActionTime("speed_x2") - ZebTools::GetCurrentTime());
}

void SpeedUp::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    tx_price = QelUtils::FindComponent<engine::Text>(root, "tx_price");
    tx_time = QelUtils::FindComponent<engine::Text>(root, "tx_time");
    TimeSlider = QelUtils::FindComponent<UGUISlider>(root, "TimeSlider");
    Btn_ads = Wire("Btn_ads", [this] { OnClickAds(); });
    Btn_gold = Wire("Btn_gold", [this] { OnClickGold(); });
    btn_close = Wire("btn_close", [this] { OnClickClose(); });
    RegisterMethod("OpenPlane", &SpeedUp::OpenPlane);
    RegisterMethod("UpdateTime", &SpeedUp::UpdateTime);
}

void SpeedUp::OpenPlane() {
    Open();
    UpdateTime();
    // The check keeps a second OpenPlane from adding a second repeat.
    if (!IsInvoking("UpdateTime")) InvokeRepeating("UpdateTime", 1, 1);
}

void SpeedUp::UpdateTime() {
    const ParkingController* lobby = ParkingController::instance.get();
    if (!lobby) return;
    ZebTools::SetText(tx_time.get(), lobby->speedUpTime);
    // A timeSpeedValue of 900 puts the bar at 900 / 1800 = 0.5.
    if (UGUISlider* bar = TimeSlider.get()) bar->Value = static_cast<float>(lobby->timeSpeedValue / kFullSeconds);
}

void SpeedUp::OnClickAds() {
    // Tested before the video starts, so none is watched for a step that would be refused. With
    // 1680 s left, 1680 + 120 = 1800 still passes; anything more does not.
    if (!HasRoom(TimeLeft())) {
        Toast("@1204");
        return;
    }
    // The callback captures nothing of this dialog, so it can still grant the step once the dialog
    // is gone.
    PlayVideo("SpeedUp", "event_2", [] {
        GameArchives::SendSingleUseData("HC", "SpeedUpPlayAds", false);
        GrantStep();
    });
}

void SpeedUp::OnVideoFinished() { GameArchives::SendSingleUseData("HC", "SpeedUpPlayAds", false); }

void SpeedUp::OnClickGold() {
    if (isClick) return;  // a video's step is being granted, or the dialog closes
    Button* gold = Btn_gold.get();
    if (gold) gold->SetInteractable(false);
    // Started before the checks below, so the button comes back after a second whether the
    // purchase succeeds or is refused.
    Singleton<TimerManager>::Instance()->DoOnce(kGoldAgainMillis, Handler<>(this, &SpeedUp::GoldAgain));
    if (!HasRoom(TimeLeft())) {
        Toast("@1204");
        return;
    }
    if (GameArchives::GoldCount() < kGoldPrice) {
        Toast("@1019");
        return;
    }
    // Lives until the method returns, so it spans both the gold spent and the boost that GetRaw
    // stores.
    PlayerPrefs::SaveTogether once;
    GameArchives::UseGold(kGoldPrice);
    GameArchives::SendSingleUseData("HC", "SpeedUpUseGold", false);
    GetRaw();
}

void SpeedUp::GoldAgain() {
    if (Button* gold = Btn_gold.get()) gold->SetInteractable(true);
}

void SpeedUp::GetRaw() {
    GrantStep();
    UpdateTime();
    isClick = false;  // the dialog stays open for another step
}

void SpeedUp::GrantStep() {
    // Read again now: a reward granted since the check (or since the lobby's last tick) counts.
    // One that came after the check cannot push the boost past the ceiling.
    const double left = std::min(TimeLeft(), kFullSeconds - kRoomSeconds);
    // With 1000 s left the new end is 1150 s from now. With 1830 s left, `left` is capped at 1680
    // and the end is again 1830 s away.
    ParkingPlayerPrefs::SetActionTime("speed_x2", ZebTools::GetCurrentTime() + left + kStepSeconds);
    PlayerPrefs::Save();
    if (ParkingController* lobby = ParkingController::instance.get()) {
        lobby->UpdateTime();  // its time left at once, not at its next tick
        lobby->UpdateSpeedUp();
    } else {
        Log::Error("SpeedUp: no lobby to start the boost's countdown");
    }
}

void SpeedUp::OnClickClose() {
    if (!isClick) PlayClose();  // not while a video's step waits to be granted
}

void SpeedUp::ActiveToOFF() {
    CancelInvoke("UpdateTime");
    LobbyDialog::ActiveToOFF();
}
