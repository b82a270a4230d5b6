/*
 * Compares a gift box's gun with the next level up and reports, once the dialog has closed,
 * whether the player earned the upgrade. OpenPlane takes the offer and stores its callback; GetRaw
 * marks success, and ActiveToOFF delivers the answer. If the video ends after that answer has gone
 * out, RaiseLate applies the level to the box or to the gun that came from it.
 */
#include "lobby/FreeLevelUp.h"

#include <string>

#include "archive/GameArchives.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingGiftBox.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlane.h"
#include "engine/core/Log.h"

using namespace engine;

REGISTER_COMPONENT(FreeLevelUp);

namespace {
void ShowGun(Image* icon, Text* name, Text* level, const SkinTemplate* row) {
    if (!row) return;
    SetGameSprite(icon, row->SkinIcon);
    ZebTools::SetText(name, StringTemplate::TextOf(row->SkinName));
    ZebTools::SetText(level, "Lv." + std::to_string(row->Level));
}
}  // namespace

void FreeLevelUp::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    sp_left_lcon = QelUtils::FindComponent<Image>(root, "sp_left_lcon");
    sp_right_lcon = QelUtils::FindComponent<Image>(root, "sp_right_lcon");
    tx_left_name = QelUtils::FindComponent<Text>(root, "tx_left_name");
    tx_left_level = QelUtils::FindComponent<Text>(root, "tx_left_level");
    tx_right_name = QelUtils::FindComponent<Text>(root, "tx_right_name");
    tx_right_level = QelUtils::FindComponent<Text>(root, "tx_right_level");
    // Box, place and level are captured at the tap, since the dialog may be serving another box
    // when the video ends. NewLevel - 1 is the box's own level: for an upgrade from 4 to 5 it
    // passes 4.
    Wire("Btn_ads", [this] {
        ParkingGiftBox* box = parkingGiftBox.get();
        PlayVideo("FreeLevelUp", "event_7",
                  [box = parkingGiftBox, place = Ref<ParkingPlace>(box ? box->parkPlace.get() : nullptr),
                   level = NewLevel - 1] { RaiseLate(box, place, level); });
    });
    Wire("btn_close", [this] { OnClickClose(); });
    RegisterMethod("OpenPlane", &FreeLevelUp::OpenPlane);
}

// An offer whose box has gone is answered with false at once, so whoever waits for the answer is
// not left hanging.
void FreeLevelUp::OpenPlane(FreeLevelUpOffer offer) {
    ParkingGiftBox* box = offer.box.get();
    if (!box) {
        gameObject().SetActive(false);
        if (offer.onFreeLevelUp) offer.onFreeLevelUp(false);
        return;
    }
    Open();
    parkingGiftBox = offer.box;
    NewLevel = box->Level() + 1;
    ED_Callback += [answer = offer.onFreeLevelUp](bool up) mutable { answer(up); };
    ShowGun(sp_left_lcon.get(), tx_left_name.get(), tx_left_level.get(), box->PlaneSkinTemplate);
    ShowGun(sp_right_lcon.get(), tx_right_name.get(), tx_right_level.get(), offer.upskin);
}

// Also while a video is out: a video that never reports back leaves the close working.
// The level a late video earned: the box opens one level up when it has not opened yet; the gun
// it gave is raised while it still stands on the box's place at the box's level.
void FreeLevelUp::RaiseLate(const GiftBoxRef& box, const Ref<ParkingPlace>& place, int level) {
    if (ParkingGiftBox* closed = box.get(); closed && !closed->opened) {
        closed->isLevelUp = true;
        return;
    }
    ParkingController* lobby = ParkingController::instance.get();
    ParkingPlace* at = place.get();
    ParkingPlane* gun = at ? at->GetPlane() : nullptr;
    // The level must still match, so a gun that has since changed is not raised by mistake, and a
    // row for the next level must exist. A level 4 gun is raised to 5 only if level 5 is in the
    // table.
    if (!lobby || !gun || !gun->PlaneSkinTemplate() || gun->PlaneSkinTemplate()->Level != level || !lobby->RowOfLevel(level + 1)) {
        Log::Warning("FreeLevelUp: the box's gun has moved on; the late video's level has nothing to raise");
        return;
    }
    lobby->PlaneLevelUp(level + 1, gun, true);
    lobby->SaveGame();
}

void FreeLevelUp::OnClickClose() {
    if (!isClick) PlayClose();
}

// Falls back to NewLevel - 1 when the box is gone, so the report still has both levels.
std::string FreeLevelUp::Upgrade() const {
    const ParkingGiftBox* box = parkingGiftBox.get();
    return std::to_string(box ? box->Level() : NewLevel - 1) + "*To*" + std::to_string(NewLevel);
}

void FreeLevelUp::OnVideoFinished() { GameArchives::SendSingleUseData("HC", "FreeLevelUp", Upgrade(), false); }

void FreeLevelUp::GetRaw() {
    GameArchives::SendSingleUseData("HC", "CloseFreeLevelUp", Upgrade(), false);
    IsLevelUp = true;
    PlayClose();
}

// Callback and flag are taken out and reset before anything else runs, so a callback that opens
// the dialog again finds it clean and its new callback is not wiped. The answer goes out after the
// dialog is hidden.
void FreeLevelUp::ActiveToOFF() {
    ED_Void_B callback = std::move(ED_Callback);
    ED_Callback = nullptr;
    const bool up = IsLevelUp;
    IsLevelUp = false;
    LobbyDialog::ActiveToOFF();
    if (callback) callback(up);
}
