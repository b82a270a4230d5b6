/*
 * Shows the gun row it is handed together with a gold gift, then pays that gift through one of two
 * exits. OpenPlane keeps the row in skinTemplate; the close button pays the gift once and GetRaw
 * pays it double, and both end in PlayClose. The close animation then leads to ActiveToOFF, which
 * makes the kept row's gun the player's, so neither exit selects the gun itself.
 */
#include "lobby/NewWeapon.h"

#include <string>

#include "archive/GameArchives.h"
#include "engine/ui/JsonFields.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/ParkingController.h"

using namespace engine;

REGISTER_COMPONENT(NewWeapon);

void NewWeapon::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    tx_data = QelUtils::FindComponent<Text>(root, "tx_data");
    tx_gift = QelUtils::FindComponent<Text>(root, "tx_gift");
    Icon = QelUtils::FindComponent<Image>(root, "Icon");
    // Late, the close has paid the gift once: the doubled gift pays its second half.
    Wire("Btn_ads", [this] {
        // The amount is copied at the tap because this step may run without the dialog: 500 from
        // the close plus 500 here make the 1000 that GetRaw pays.
        PlayVideo("NewWeapon", "event_8", [gold = i_GiftGoldCount] {
            GameArchives::SendSingleUseData("HC", "NewWeaponPlayAds", false);
            GameArchives::AddGold(gold);
        });
    });
    Wire("btn_close", [this] { OnClickClose(); });
    // The title is a picture in the player's language.
    SetGameSprite(QelUtils::FindComponent<Image>(root, "sp_top_icon"), StringTemplate::TextOf("@1115"));
    // The lobby finds this method by the text "OpenPlane", so both spellings must stay equal.
    RegisterMethod("OpenPlane", &NewWeapon::OpenPlane);
}

void NewWeapon::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "i_GiftGoldCount", i_GiftGoldCount);
}

void NewWeapon::OpenPlane(SkinTemplate* row) {
    // Without a row the dialog hides before Open, so nothing is paid or selected.
    if (!row) {
        gameObject().SetActive(false);
        return;
    }
    Open();
    skinTemplate = row;
    SetGameSprite(Icon.get(), row->SkinIcon);
    ZebTools::SetText(tx_data.get(), "Lv." + std::to_string(row->Level) + "  " + StringTemplate::TextOf(row->SkinName));
    ZebTools::SetText(tx_gift.get(), std::to_string(i_GiftGoldCount));
}

// Also while a video is out: a video that never reports back leaves the close working.
void NewWeapon::OnClickClose() {
    if (isClick) return;
    GameArchives::SendSingleUseData("HC", "NewWeaponClose", false);
    GameArchives::AddGold(i_GiftGoldCount);
    PlayClose();
}

void NewWeapon::OnVideoFinished() { GameArchives::SendSingleUseData("HC", "NewWeaponPlayAds", false); }

void NewWeapon::GetRaw() {
    GameArchives::AddGold(i_GiftGoldCount * 2);
    PlayClose();
}

void NewWeapon::ActiveToOFF() {
    // The gun is chosen before the lobby redraws, since UpdateUseSkin reads the player's model
    // back from GameArchives.
    if (skinTemplate) GameArchives::SetSelectModel(skinTemplate->key);
    if (ParkingController* lobby = ParkingController::instance.get()) lobby->UpdateUseSkin();
    LobbyDialog::ActiveToOFF();
}
