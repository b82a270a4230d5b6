/*
 * Runs a dialog that pays an amount once and can add a multiple of it for gold or a video.
 * OpenPanel sets the amount and resets the flags; the close button, the gold choice and the video
 * reward then all end in Close. Close and a pause share PayAmount, where mPaid keeps the credit
 * from being made twice.
 */
#include "archive/screens/OfflineEarnings.h"

#include <string>

#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/ParkingController.h"
#include "panels/GemFlyPanel.h"
#include "panels/PopupTipsPanel.h"

using namespace engine;

REGISTER_COMPONENT(OfflineEarnings);

void OfflineEarnings::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    tx_giftsilvert = QelUtils::FindComponent<engine::Text>(root, "tx_giftsilvert");
    tx_price = QelUtils::FindComponent<engine::Text>(root, "tx_price");
    Wire("Btn_ads", [this] { OnClickAds(); });
    Wire("Btn_gold", [this] { OnClickGold(); });
    Wire("btn_close", [this] { OnClickClose(); });
    RegisterMethod("OpenPanel", &OfflineEarnings::OpenPanel);
}

void OfflineEarnings::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "I_Price", I_Price);
}

// Resetting both flags lets the same dialog open again. Until the first opening mPaid is true, so
// PayAmount has nothing to pay.
void OfflineEarnings::OpenPanel(float giftsilvert) {
    giftSilvert = giftsilvert;
    isClose = false;
    mPaid = false;
    ZebTools::SetText(tx_giftsilvert.get(), LargeNumberController::ToText(giftSilvert));
    ZebTools::SetText(tx_price.get(), std::to_string(I_Price));
    Open();
}

void OfflineEarnings::PayAmount() {
    if (mPaid) return;
    mPaid = true;
    ParkingController::MarkOfflinePaid();  // committed with the credit
    CurrencyController::CreditBalance(0, giftSilvert);
}

void OfflineEarnings::OnApplicationPause(bool paused) {
    // After this payment the dialog stays open, and a later Close plays its animation without
    // crediting again.
    if (paused && IsShown()) PayAmount();
}

void OfflineEarnings::OnApplicationQuit() { OnApplicationPause(true); }

// Works while a video is out (a video that never reports back leaves the way out open), not
// while a choice is being paid.
void OfflineEarnings::OnClickClose() {
    if (!isClick) Close();
}

// Every way out comes here: the amount is always paid.
void OfflineEarnings::Close() {
    if (isClose) return;
    isClose = true;
    PayAmount();
    PlayClose();
}

void OfflineEarnings::OnClickGold() {
    if (isClick || isClose || VideoOut()) return;
    if (GameArchives::GoldCount() < I_Price) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1019"));
        return;
    }
    isClick = true;
    // Lives to the end of the method, so it spans the gold spent, the reward and the payment made
    // by Close.
    PlayerPrefs::SaveTogether once;
    GameArchives::UseGold(I_Price);
    // For an amount of 500 the reward panel gets 1000, and Close credits the 500 itself.
    GemFlyPanel::Open(0, giftSilvert * kGoldTimes);
    Close();
}

void OfflineEarnings::OnClickAds() {
    if (isClose) return;
    // The extra is worked out now and captured by value, 1500 for an amount of 500, so this
    // callback does not read the dialog later.
    PlayVideo("ProbationBPanel", "event_1", [extra = giftSilvert * kVideoTimes] {
        CurrencyController::CreditBalance(0, extra);
    });
}

void OfflineEarnings::GetRaw() {
    PlayerPrefs::SaveTogether once;
    GemFlyPanel::Open(0, giftSilvert * kVideoTimes);
    Close();
}
