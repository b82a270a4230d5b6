/*
 * Draws one reward per opening and grants it against gold or a finished video. OpenPlane sets
 * index and the text that describes it, and the gold button, GetRaw and the late video step all
 * pay through Grant. Closing by any button ends in ActiveToOFF, which hands control back to the
 * parachute layer.
 */
#include "lobby/Paradrop.h"

#include <string>

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/ParachutePlane.h"
#include "lobby/ParkingController.h"
#include "panels/PopupTipsPanel.h"

using namespace engine;

REGISTER_COMPONENT(Paradrop);

void Paradrop::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    tx_price = QelUtils::FindComponent<Text>(root, "tx_price");
    tx_explain = QelUtils::FindComponent<Text>(root, "tx_explain");
    Wire("Btn_ads", [this] {
        // The draw is copied because a later opening replaces index, and a late video must pay the
        // reward it was watched for.
        PlayVideo("Paradrop", "event_5", [drawn = index] {
            GameArchives::SendSingleUseData("HC", "ParadropPlayAds", false);
            Grant(drawn);
            CPlayerPrefs::Save();
        });
    });
    Wire("Btn_gold", [this] { OnClickGold(); });
    Wire("btn_close", [this] { OnClickClose(); });
    RegisterMethod("OpenPlane", &Paradrop::OpenPlane);
}

void Paradrop::OpenPlane() {
    Open();
    // The upper bound is excluded, so the draw is 0, 1 or 2; explains must keep the order of
    // Reward.
    index = ZebTools::RandomRange(0, static_cast<int>(explains.size()));
    ZebTools::SetText(tx_explain.get(), StringTemplate::TextOf(explains[static_cast<size_t>(index)]));
}

void Paradrop::OnClickGold() {
    if (isClick) return;
    if (GameArchives::GoldCount() < kPrice) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1019"));
        return;
    }
    GameArchives::SendSingleUseData("HC", "ParadropUseGold", false);
    // Set before anything is granted, so a second tap returns at the top.
    isClick = true;
    Grant(index);
    GameArchives::UseGold(kPrice);  // commits the reward with the gold it cost
    PlayClose();
}

// Works at any time, also while a video is out.
void Paradrop::OnClickClose() {
    if (!isClick) PlayClose();
}

void Paradrop::OnVideoFinished() { GameArchives::SendSingleUseData("HC", "ParadropPlayAds", false); }

void Paradrop::GetRaw() {
    Grant(index);
    // A video costs no gold, so no UseGold call commits this reward and it is saved here.
    CPlayerPrefs::Save();
    PlayClose();
}

void Paradrop::Grant(int drawn) {
    ParkingController* lobby = ParkingController::instance.get();
    Log::Info(Str("Paradrop: reward ", drawn, " taken"));
    switch (drawn) {
    case kGiftBoxes:
        if (lobby) lobby->CacheAndSpawnNewPlane(ParkingController::DrawGiftBoxLevel(), kBoxes, true);
        break;
    case kSpeedX2:
        ParkingController::ExtendBoost("speed_x2", kX2Seconds);
        if (lobby) lobby->UpdateSpeedUp();
        break;
    // Takes kIncomeX5. The boosts are extended without a lobby object; a live one is needed just
    // to refresh its display.
    default:
        ParkingController::ExtendBoost("gaingold_x5", kX5Seconds);
        if (lobby) lobby->UpdateGainValue();
        break;
    }
}

void Paradrop::ActiveToOFF() {
    LobbyDialog::ActiveToOFF();
    if (ParkingController* lobby = ParkingController::instance.get())
        if (ParachutePlane* plane = lobby->parachutePlane.get()) plane->OnTweenEnd();
}
