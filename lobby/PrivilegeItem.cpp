/*
 * Shows one privilege and sells it for silver. A row keeps no state of its own: StateOf compares
 * its key with the one number stored for its type, so raising that number turns this row into a
 * bought one and makes the next one buyable. A tap passes the delay, state and balance checks
 * before anything is written; then the row is redrawn, the listener is told and the lobby
 * refreshes what the privilege affects.
 */
#include "lobby/PrivilegeItem.h"

#include <string>

#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/PrivilegeTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/LobbyDialog.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/PopupTipsPanel.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

REGISTER_COMPONENT(PrivilegeItem);

namespace {
constexpr int kTypeStep = 1000;  // a row's key and the stored level are type x 1000 + level
constexpr int kIncomeType = 1;

int ValueOf(const PrivilegeTemplate& row) { return row.GainType * kTypeStep + row.GainLevel; }
}  // namespace

PrivilegeItem::State PrivilegeItem::StateOf(const PrivilegeTemplate& row) {
    const int next = ParkingPlayerPrefs::GetGainLevel(row.GainType);
    const int value = ValueOf(row);
    // With 2003 stored for type 2, rows 2001 and 2002 are bought, 2003 can be bought and 2004
    // comes later.
    return value < next ? State::Bought : value == next ? State::Buyable : State::Later;
}

void PrivilegeItem::Awake() {
    SceneObject* root = &gameObject();
    tx_name = QelUtils::FindComponent<Text>(root, "tx_name");
    tx_data = QelUtils::FindComponent<Text>(root, "tx_data");
    tx_price = QelUtils::FindComponent<Text>(root, "tx_price");
    sp_icon = QelUtils::FindComponent<Image>(root, "sp_icon");
    // Only this button gets a handler here; the other two are just shown or hidden.
    Btn_gold = WireButton(*root, "Btn_gold", [this] { BuyPlaneClick(); }, "PrivilegeItem");
    Btn_no = QelUtils::FindComponent<Button>(root, "Btn_no");
    Btn_un = QelUtils::FindComponent<Button>(root, "Btn_un");
}

void PrivilegeItem::SetSkinData(PrivilegeTemplate* row) {
    // A null row is ignored and the item keeps the one it had.
    if (!row) return;
    mSkinData = row;
    UpdateShowData(row);
}

void PrivilegeItem::UpdateShowData(PrivilegeTemplate* row) {
    // The parsed price is kept for the purchase too, so the label, the balance check and the debit
    // all use the same amount.
    scientificCounts = LargeNumberController::ToScientificCountForFloat(LargeNumberController::AnalysisPowerForString(row->Price));
    SetGameSprite(sp_icon.get(), "gain_" + std::to_string(row->GainType));
    ZebTools::SetText(tx_name.get(), ZebTools::Format(StringTemplate::TextOf(row->Name), std::to_string(row->GainLevel)));
    ZebTools::SetText(tx_data.get(), ZebTools::Format(StringTemplate::TextOf(row->Description), std::to_string(row->GainValue)));
    ZebTools::SetText(tx_price.get(), LargeNumberController::ToText(scientificCounts));
    const State state = StateOf(*row);
    auto show = [](const Ref<Button>& b, bool on) {
        if (Button* button = b.get()) button->gameObject().SetActive(on);
    };
    show(Btn_un, state == State::Bought);
    show(Btn_gold, state == State::Buyable);
    show(Btn_no, state == State::Later);
}

// Unscaled time keeps the delay the same length whatever the game's time scale.
void PrivilegeItem::IgnoreTapsFor(float seconds) { mTapsFrom = Time::unscaledTime() + seconds; }

void PrivilegeItem::BuyPlaneClick() {
    if (Time::unscaledTime() < mTapsFrom) return;
    PrivilegeTemplate* row = mSkinData;
    // The state is worked out anew on each tap, so a second tap after a purchase finds the row
    // bought and pays nothing.
    if (!row || StateOf(*row) != State::Buyable) return;
    // Only a smaller balance is refused; one equal to the price is enough.
    if (LargeNumberController::CompareTheSize(CurrencyController::Lis_SilverBalance(), scientificCounts) < 0) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1203"));
        return;
    }
    // The new level is committed by the debit that pays for it.
    ParkingPlayerPrefs::SetGainLevel(ValueOf(*row) + 1, row->GainType);
    CurrencyController::DebitBalance(0, scientificCounts);
    // The stored number is now one past this row, so the redraw shows it as bought.
    UpdateShowData(row);
    if (ED_OnClickGold) ED_OnClickGold();
    const std::string next = std::to_string(row->GainLevel + 1);
    GameArchives::SendSingleUseData("HC", "ShopPrivilegeLevelType" + std::to_string(row->GainType) + "=" + next, true);
    ParkingController* lobby = ParkingController::instance.get();
    if (!lobby) return;
    if (row->GainType == kIncomeType) {
        lobby->UpdateGainValue();
    } else {
        // Gun prices are reduced by the discount, so it is refreshed before them.
        lobby->UpdateDiscount();
        lobby->UpdatePrice();
    }
}
