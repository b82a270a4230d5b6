/*
 * Sells a single Bounty game through a dialog whose outcome is held in isOk until the dialog has
 * gone. Paying gold or finishing the video sets isOk and plays the close; ActiveToOFF then reads
 * it and starts mode "1002". A video that finishes too late for this path becomes a stored entry
 * instead.
 */
#include "lobby/BountyTimes.h"

#include <string>

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/ParkingController.h"
#include "panels/PopupTipsPanel.h"

using namespace engine;

REGISTER_COMPONENT(BountyTimes);

void BountyTimes::Awake() {
    LobbyDialog::Awake();
    tx_price = QelUtils::FindComponent<Text>(&gameObject(), "tx_price");
    // The label is written once, here, so a price read by Deserialize has to be in I_Price by now.
    ZebTools::SetText(tx_price.get(), std::to_string(I_Price));
    Wire("Btn_ads", [this] { PlayVideo("BountyTimes", "event_6", [] { KeepBountyEntry(); }); });
    Wire("Btn_gold", [this] { OnClickGold(); });
    Wire("btn_close", [this] { OnClickClose(); });
    RegisterMethod("OpenPlane", &BountyTimes::OpenPlane);
}

// The game a late video paid for cannot start with its dialog gone: it waits as an entry.
void BountyTimes::KeepBountyEntry() {
    GameArchives::SetBountyTimes(GameArchives::BountyTimes() + 1);
    PlayerPrefs::Save();
    Log::Info("BountyTimes: the late video's game is kept as one Bounty entry");
}

void BountyTimes::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "I_Price", I_Price);
}

void BountyTimes::OpenPlane() {
    isOk = false;
    Open();
}

// With a price of 5, a count of 5 is enough and 4 only shows the tip. PlayClose sets isClick, so a
// second tap during the close cannot spend again. Gold can still be paid while a video is out;
// that video then ends up in KeepBountyEntry.
void BountyTimes::OnClickGold() {
    if (isClick) return;
    if (GameArchives::GoldCount() < I_Price) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1019"));
        return;
    }
    GameArchives::UseGold(I_Price);
    isOk = true;
    PlayClose();
}

void BountyTimes::OnClickClose() {
    if (!isClick) PlayClose();
}

void BountyTimes::GetRaw() {
    isOk = true;
    PlayClose();
}

// isOk is copied and cleared before the base class hides the dialog, so the payment counts for one
// game. The mode starts last, with the dialog already hidden.
void BountyTimes::ActiveToOFF() {
    const bool paid = isOk;
    isOk = false;
    LobbyDialog::ActiveToOFF();
    // The day's free entries stay as they are: this game was paid for.
    if (paid)
        if (ParkingController* lobby = ParkingController::instance.get()) lobby->StartMode("1002");
}
