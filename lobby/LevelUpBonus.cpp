/*
 * Presents the gifts of one level row and pays them through the lobby before closing. The free
 * button and the finished video both end in GetRaw, where IsGetGift lets the payment through once
 * per PopupGiftPanel call. isClick settles which of the two comes first.
 */
#include "lobby/LevelUpBonus.h"

#include <string>

#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "lobby/ParkingController.h"

using namespace engine;

REGISTER_COMPONENT(LevelUpBonus);

namespace {
void Show(const Ref<SceneObject>& obj, bool on) {
    if (SceneObject* o = obj.get()) o->SetActive(on);
}
// An amount of 50 is passed through the large number format and given a leading plus sign.
std::string Plus(int amount) { return ZebTools::Format("+{0}", LargeNumberController::ToText(static_cast<float>(amount))); }
}  // namespace

void LevelUpBonus::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    tx_newLevel = QelUtils::FindComponent<Text>(root, "tx_newLevel");
    tx_giftsilvert = QelUtils::FindComponent<Text>(root, "tx_giftsilvert");
    tx_giftgold = QelUtils::FindComponent<Text>(root, "tx_giftgold");
    silvert = QelUtils::FindGameObjectByNameInAllChildren(root, "silvert");
    gold = QelUtils::FindGameObjectByNameInAllChildren(root, "gold");
    place = QelUtils::FindGameObjectByNameInAllChildren(root, "place");
    // The dialog closes only by paying its gifts: a late video finds them paid.
    if (Button* ads = Wire("Btn_ads", [this] { PlayVideo("LevelUpBonus", "event_9"); })) Btn_ads = &ads->gameObject();
    Wire("Btn_free", [this] { OnClickFree(); });
    RegisterMethod("PopupGiftPanel", &LevelUpBonus::PopupGiftPanel);
}

// Without a row there is nothing to pay, so the object is hidden rather than left open and empty.
// IsGetGift is reset here, which makes a new payment possible.
void LevelUpBonus::PopupGiftPanel(ParkingLevelTemplate* row) {
    if (!row) {
        gameObject().SetActive(false);
        return;
    }
    parkingLevelTemplate = row;
    IsGetGift = false;
    Open();
    ZebTools::SetText(tx_giftsilvert.get(), Plus(row->SilverGift));
    ZebTools::SetText(tx_giftgold.get(), Plus(row->GoldGift));
    ZebTools::SetText(tx_newLevel.get(), std::to_string(row->ParkingLevel));
    Show(silvert, row->SilverGift > 0);
    Show(gold, row->GoldGift > 0);
    Show(place, row->PlaceGift > 0);
    // The video button needs silver or gold to offer; a level that gives only board places leaves
    // just the free button.
    Show(Btn_ads, row->SilverGift > 0 || row->GoldGift > 0);
}

// Also while a video is out: a video that never reports back leaves the gifts to be taken.
void LevelUpBonus::OnClickFree() {
    if (isClick || !parkingLevelTemplate) return;
    GameArchives::SendSingleUseData("HC", "PlayerLevelUpFree=", parkingLevelTemplate->ParkingLevel, true);
    // Marks the choice as made, so a video still running will find isClick set in OnVideoResult
    // and not call GetRaw a second time. As no late action was given to PlayVideo, it then pays
    // nothing.
    isClick = true;
    GetRaw();
}

void LevelUpBonus::OnVideoFinished() {
    if (parkingLevelTemplate)
        GameArchives::SendSingleUseData("HC", "PlayerLevelUpPlayAds=", parkingLevelTemplate->ParkingLevel, true);
}

void LevelUpBonus::GetRaw() {
    if (!IsGetGift && parkingLevelTemplate) {
        // Set before the gifts are granted, so a repeated call goes straight to closing.
        IsGetGift = true;
        if (ParkingController* lobby = ParkingController::instance.get()) lobby->GrantLevelGifts(*parkingLevelTemplate);
    }
    PlayClose();
}
