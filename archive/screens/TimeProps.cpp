/*
 * Sells blocks of the board's income at fixed gold prices. OpenPlane reads the lobby's income
 * once, works out the three amounts and keeps them in `earnings`; OnClickBuy credits those same
 * amounts, so a purchase pays what the dialog showed even if the income has changed since. Awake
 * has to find the widgets before Start and OpenPlane can write to them.
 */
#include "archive/screens/TimeProps.h"

#include <string>

#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/Selectable.h"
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
    // Offers count from 0 in code but from 1 in the widget names, so offer 0 uses "Btn_buy_1".
    // Each handler captures its own copy of `i`.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        tx_price[i] = QelUtils::FindComponent<engine::Text>(root, "tx_price_" + n);
        tx_earnings[i] = QelUtils::FindComponent<engine::Text>(root, "tx_earnings_" + n);
        Btn_buy[i] = Wire(("Btn_buy_" + n).c_str(), [this, i] { OnClickBuy(i); });
    }
    Wire("Btn_Close", [this] { OnClickClose(); });
    tx_noincome = QelUtils::FindGameObjectByNameInAllChildren(root, "tx_noincome");
    if (SceneObject* why = tx_noincome.get()) ZebTools::SetText(why, StringTemplate::TextOf("@1938"));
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
    // Without a lobby the income counts as 0, which turns all three offers off.
    const float perSecond = lobby ? lobby->EarningsSpeed : 0.0f;
    mPerSecond = perSecond;
    for (int i = 0; i < 3; ++i) {
        // At 10 silver a second the offers are worth 144000, 864000 and 1728000.
        earnings[i] = LargeNumberController::ToScientificCountForFloat(perSecond * kSeconds[i]);
        ZebTools::SetText(tx_earnings[i].get(), LargeNumberController::ToText(earnings[i]));
        if (Button* buy = Btn_buy[i].get()) buy->SetInteractable(perSecond > 0);
    }
    // Time of a board that earns nothing is worth nothing: not sold, and the dialog says why.
    if (SceneObject* why = tx_noincome.get()) why->SetActive(perSecond <= 0);
    // Opened last, when the amounts, buttons and explanation are already set for this income.
    Open();
}

void TimeProps::OnClickBuy(int offer) {
    if (isClick || offer < 0 || offer >= 3) return;
    const int price = static_cast<int>(i_price[offer]);
    // OpenPlane already disables the buttons in this case; this also covers a call that does not
    // come from an enabled button.
    if (mPerSecond <= 0) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1938"));
        return;
    }
    if (GameArchives::GoldCount() < price) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1019"));
        return;
    }
    GameArchives::SendSingleUseData("HC", kEvents[offer], false);
    // Spans the gold taken and the silver credited, so keep both calls below it.
    PlayerPrefs::SaveTogether once;
    GameArchives::UseGold(price);
    CurrencyController::CreditBalance(0, earnings[offer]);
}

void TimeProps::OnClickClose() { PlayClose(); }
