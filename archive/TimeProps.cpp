/*
 * Runs a dialog that sells three amounts of earnings for gold. Deserialize supplies the prices and
 * Start shows them once, while OpenPlane works out the amounts anew from the lobby's current
 * earning speed. OnClickBuy pays out the amounts OpenPlane stored, so the player gets what was on
 * display even if the speed has changed since.
 */
#include "archive/TimeProps.h"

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
#include "panels/PopupTipsPanel.h"

using namespace engine;

REGISTER_COMPONENT(TimeProps);

void TimeProps::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    for (int i = 0; i < 3; ++i) {
        // Object names count from 1 and the arrays from 0, so "Btn_buy_1" buys offer 0.
        const std::string n = std::to_string(i + 1);
        tx_price[i] = QelUtils::FindComponent<engine::Text>(root, "tx_price_" + n);
        tx_earnings[i] = QelUtils::FindComponent<engine::Text>(root, "tx_earnings_" + n);
        Wire(("Btn_buy_" + n).c_str(), [this, i] { OnClickBuy(i); });
    }
    Wire("Btn_Close", [this] { OnClickClose(); });
    RegisterMethod("OpenPlane", &TimeProps::OpenPlane);
}

void TimeProps::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "i_price_1", i_price[0]);
    json_fields::Read(fields, "i_price_2", i_price[1]);
    json_fields::Read(fields, "i_price_3", i_price[2]);
}

void TimeProps::Start() {
    for (int i = 0; i < 3; ++i) ZebTools::SetText(tx_price[i].get(), LargeNumberController::ToText(i_price[i]));
}

void TimeProps::OpenPlane() {
    const ParkingController* lobby = ParkingController::instance.get();
    // Without a lobby the speed is 0 and the three offers show "0".
    const float perSecond = lobby ? lobby->EarningsSpeed : 0.0f;
    for (int i = 0; i < 3; ++i) {
        earnings[i] = LargeNumberController::ToScientificCountForFloat(perSecond * kSeconds[i]);
        ZebTools::SetText(tx_earnings[i].get(), LargeNumberController::ToText(earnings[i]));
    }
    Open();
}

void TimeProps::OnClickBuy(int offer) {
    if (isClick || offer < 0 || offer >= 3) return;
    // Gold is compared and spent in whole units, so a fraction in the price is dropped.
    const int price = static_cast<int>(i_price[offer]);
    if (GameArchives::GoldCount() < price) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1019"));
        return;
    }
    GameArchives::SendSingleUseData("HC", kEvents[offer], false);
    // Lives until the function returns, so its scope spans both the gold payment and the credit.
    PlayerPrefs::SaveTogether once;
    GameArchives::UseGold(price);
    CurrencyController::CreditBalance(0, earnings[offer]);
}

void TimeProps::OnClickClose() { PlayClose(); }
