// The lobby's silver: the board's income and its 4-second tick, the income percentage with its
// privilege and the x5 boost, the x2 boost and its countdown, the discount, the buy button and
// the three ways of paying for a gun, and the silver earned while away.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "archive/CurrencyBallance.h"
#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/UGUIAtlas.h"
#include "framework/ZebTools.h"
#include "framework/tables/PrivilegeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "gameplay/objects/RawImageMove.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingGuideManager.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/GemFlyPanel.h"
#include "panels/PopupTipsPanel.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

namespace {
// EarningPerSecond multiplies the per-second rate by this, so it has to equal the interval at
// which that method is called; a different interval would pay too much or too little.
constexpr float kTickSeconds = 4;
constexpr float kX5Percent = 500;
constexpr float kNormalPercent = 100;
// Silver purchases of one level the buy button still offers: more for the first gun.
constexpr int kFirstGunPurchases = 40;
constexpr int kOtherGunPurchases = 25;
constexpr int kOfferBelowHighest = 4;

void Toast(const char* key) { PopupTipsPanel::PopupTips(StringTemplate::TextOf(key)); }

void SetLabel(const Ref<engine::Text>& label, const std::string& value) {
    if (engine::Text* t = label.get()) t->SetText(value);
}

// The GainValue of the last privilege bought of a type (stored as type x 1000 + the next level).
float PrivilegeValue(int gaintype) {
    // The stored value names the next level to buy, hence the minus one: a stored 1003 reads row
    // 1002. When there is no such row the result is 0, so callers simply add nothing.
    const PrivilegeTemplate* row = PrivilegeTemplate::Tem(ParkingPlayerPrefs::GetGainLevel(gaintype) - 1);
    return row ? static_cast<float>(row->GainValue) : 0.0f;
}

// The boost's time left: "mm:ss", and "h:mm:ss" past 59:59 (boosts add up to hours).
std::string CountdownText(int seconds) {
    seconds = std::max(0, seconds);
    char buf[24];
    // 3599 gives "59:59" and 3725 gives "1:02:05". The hours are neither padded nor capped, and
    // the buffer has room for the largest int.
    if (seconds < 3600) std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    else std::snprintf(buf, sizeof buf, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}
}  // namespace

// Sums the board again and keeps the raw rate in EarningsSpeed; the percentage goes into the label
// only, because EarningPerSecond applies it itself. GainGold must be current before this runs. A
// raw rate of 20 at 500 percent shows as 100. The x2 boost is not part of the label.
void ParkingController::UpdateEarningsSpeed() {
    ParkingManager* board = parkingManager.get();
    EarningsSpeed = board ? board->GetEarningsSpeed() : 0.0f;
    SetLabel(tx_earningSpeed, LargeNumberController::ToText(EarningsSpeed * GainGold * 0.01f));
}

void ParkingController::EarningPerSecond() {
    if (EarningsSpeed == 0) return;
    const float m = IsGainSpeed ? 2.0f : 1.0f;
    // Pays one whole tick: a rate of 10 at 150 percent with the x2 boost on gives 1.5 x (10 x 4 x
    // 2) = 120. The buy button is checked right after, since the new balance may now cover its
    // price.
    CurrencyController::CreditBalance(0, (GainGold * 0.01f) * (EarningsSpeed * kTickSeconds * m));
    UpdateBugBtn();
}

void ParkingController::UpdateGainValue() {
    const bool x5 = ParkingPlayerPrefs::IsGainGoldX5();
    // The x5 boost replaces the base of 100 and leaves the privilege's share as it is: a privilege
    // worth 20 gives 120 normally and 520 during the boost, not 600.
    GainGold = PrivilegeValue(1) + (x5 ? kX5Percent : kNormalPercent);
    SetLabel(tx_GainGold, ZebTools::Format(StringTemplate::TextOf("@1139"), NumberText::FormatFloat(GainGold)));
    UpdateEarningsSpeed();
    // UpdateGain watches for the boost's end once a second. The IsInvoking check keeps repeated
    // calls from stacking several watchers.
    if (x5 && !IsInvoking("UpdateGain")) InvokeRepeating("UpdateGain", 0, 1);
    if (SceneObject* fx = sys_particleSystem.get()) fx->SetActive(x5);
}

void ParkingController::UpdateGain() {
    if (ParkingPlayerPrefs::IsGainGoldX5()) return;
    // The watcher stops itself before the recalculation, which finds the boost over, returns to
    // the base of 100 and so does not start it again.
    CancelInvoke("UpdateGain");
    UpdateGainValue();
}

void ParkingController::UpdateSpeedUp() {
    if (!IsInvoking("UpdateTime")) InvokeRepeating("UpdateTime", 0, 1);
}

void ParkingController::UpdateTime() {
    // The stored time is the moment the boost ends, as ExtendBoost writes it, so the difference is
    // what remains; a moment already past is cut to 0.
    const double left = ParkingPlayerPrefs::GetActionTime("speed_x2") - ZebTools::GetCurrentTime();
    timeSpeedValue = static_cast<float>(std::max(0.0, left));
    speedUpTime = CountdownText(static_cast<int>(timeSpeedValue));
    SetLabel(tx_SpeedUp, speedUpTime);
    // EarningPerSecond reads this flag and not the stored time, so the doubling lasts until this
    // method next runs.
    IsGainSpeed = ParkingPlayerPrefs::IsSpeedX2();
    SetLabel(tx_GainSpeed, ZebTools::Format(StringTemplate::TextOf("@1140"), IsGainSpeed ? "200" : "100"));
    if (RawImageMove* bg = planeBgMove.get()) bg->VerticalSpeed = IsGainSpeed ? 1.0f : 0.2f;
    if (SceneObject* fx = sys_AddSpeed.get()) fx->SetActive(IsGainSpeed);
    // Cancelled only at the end, so the last run has already put the label, the background speed
    // and the effect back to their unboosted state. UpdateSpeedUp has to start the countdown again
    // for the next boost.
    if (!IsGainSpeed) CancelInvoke("UpdateTime");
}

void ParkingController::ExtendBoost(const std::string& action, double seconds) {
    const double now = ZebTools::GetCurrentTime();
    // Time still left is kept and added to: 600 seconds left plus 1800 bought ends 2400 seconds
    // from now. An expired boost counts as 0 left, so the new one runs its full length from now.
    const double left = std::max(0.0, ParkingPlayerPrefs::GetActionTime(action) - now);
    ParkingPlayerPrefs::SetActionTime(action, now + left + seconds);
}

void ParkingController::UpdateDiscount() { Discount = PrivilegeValue(2); }

// The price depends on the level's stored price state and on Discount, so UpdateDiscount must run
// before any price is worked out or the old discount is used.
float ParkingController::SilverPrice(const SkinTemplate& temp) const {
    return ParkingPlayerPrefs::GetPrice(temp.Level, LargeNumberController::AnalysisPowerForString(temp.ParkingPrice),
                                        Discount);
}

void ParkingController::UpdatePrice() {
    const int highest = ParkingPlayerPrefs::GetUnlockedPlaneLevel();
    std::vector<SkinTemplate*>& candidates = mBuyCandidates;  // kept for its room
    candidates.clear();
    for (SkinTemplate* row : SkinTemplate::Rows()) {
        const int limit = row->key == "1001" ? kFirstGunPurchases : kOtherGunPurchases;
        // With level 10 as the highest unlocked, guns up to level 6 qualify. A shop count equal to
        // the limit still passes.
        if (row->Level <= highest - kOfferBelowHighest && ParkingPlayerPrefs::GetShopTimes(row->Level) <= limit)
            candidates.push_back(row);
    }
    // With no candidate, as when the highest level is 3 and the bound is -1, the first row is
    // offered whatever its shop count. Otherwise the pick is random, so each refresh may put a
    // different gun on the button.
    mBuySkin = candidates.empty() ? (SkinTemplate::Rows().empty() ? nullptr : SkinTemplate::Rows().front())
                                  : ZebTools::GetRandom(candidates);
    if (!mBuySkin) {
        Log::Error("ParkingController: the gun table is empty; the buy button offers nothing");
        return;
    }
    // The price is kept in Lis_BuyPrice so that UpdateBugBtn can compare it on every income tick
    // without working it out again.
    LargeNumberController::ToScientificCountForFloat(SilverPrice(*mBuySkin), Lis_BuyPrice);
    if (Image* icon = sp_Icon.get()) icon->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, mBuySkin->SkinIcon);
    const std::string price = LargeNumberController::ToText(Lis_BuyPrice);
    SetLabel(tx_buyPrice, price);
    SetLabel(tx_guidePrice, price);
    UpdateBugBtn();
}

void ParkingController::UpdateBugBtn() {
    // An empty price list means UpdatePrice has not set a price yet; the button stays disabled
    // until then.
    if (Button* buy = btn_buy.get())
        buy->SetInteractable(!Lis_BuyPrice.empty() && LargeNumberController::CompareTheSize(
                                                          CurrencyController::Lis_SilverBalance(), Lis_BuyPrice) >= 0);
}

void ParkingController::OnBuyClick() {
    if (mBuySkin) CheckAndSpawnNewPlaneBySilvert(mBuySkin, false);
    if (ParkingPlayerPrefs::IsGuideDone() || !mBuySkin) return;
    // During the tutorial every press counts, also one that bought nothing.
    const int level = mBuySkin->Level;
    const int presses = ParkingPlayerPrefs::GetBuyedPlane(level) + 1;
    ParkingPlayerPrefs::SetBuyedPlane(presses, level);
    CPlayerPrefs::Save();
    if (ParkingGuideManager* guide = parkingGuideManager.get()) {
        // The hints go at once on the second press, because the routine started next may first
        // have to wait for a dialog to close.
        if (presses == 2) guide->HideGuides();
        guide->StartGuide(0);
    }
}

ParkingPlace* ParkingController::PlaceForPurchase(bool canPay) {
    // Payment is checked before space, so a player short of money gets that message even when the
    // board is full too. A null result tells the caller to stop before it has spawned or charged
    // anything.
    if (!canPay) {
        Toast("@1203");
        return nullptr;
    }
    ParkingManager* board = parkingManager.get();
    ParkingPlace* place = board ? board->GetEmptyPlace() : nullptr;
    if (!place) Toast("@1205");
    return place;
}

bool ParkingController::CheckAndSpawnNewPlaneBySilvert(SkinTemplate* temp, bool hasBox) {
    ScientificCountList& price = mPurchasePrice;
    // The price is worked out before SetPrice moves the level on to its next one, and is held in a
    // list of its own, so the debit takes exactly the amount that was compared.
    LargeNumberController::ToScientificCountForFloat(SilverPrice(*temp), price);
    ParkingPlace* place =
        PlaceForPurchase(LargeNumberController::CompareTheSize(CurrencyController::Lis_SilverBalance(), price) >= 0);
    if (!place) return false;
    SpawnOn(place, temp->Level, hasBox ? CacheObject::kBox : CacheObject::kGun);
    ParkingPlayerPrefs::SetPrice(temp->Level, LargeNumberController::AnalysisPowerForString(temp->ParkingPrice));
    // The gun, its next price and the silver it cost are committed together by the debit (which
    // cannot refuse: the balance was compared above).
    WriteBoard();
    CurrencyController::DebitBalance(0, price);
    RefreshSilverLabel();
    // Comes after the debit, so the new offer is checked against the reduced balance.
    UpdatePrice();
    return true;
}

bool ParkingController::CheckAndSpawnNewPlaneByGold(int level, int price, bool hasBox) {
    // The caller names the gold price; neither the discount nor the level's silver price plays a
    // part here.
    ParkingPlace* place = PlaceForPurchase(GameArchives::GoldCount() >= price);
    if (!place) return false;
    SpawnOn(place, level, hasBox ? CacheObject::kBox : CacheObject::kGun);
    WriteBoard();
    GameArchives::UseGold(price);  // stores the gold and commits the board with it
    return true;
}

bool ParkingController::CheckAndSpawnNewPlaneByAds(int level, bool hasBox) {
    ParkingPlace* place = PlaceForPurchase(true);
    if (!place) return false;
    SpawnOn(place, level, hasBox ? CacheObject::kBox : CacheObject::kGun);
    // No payment follows that would commit the board, so this path saves by itself. Only the lack
    // of an empty place can refuse it.
    SaveGame();
    return true;
}

void ParkingController::CheckAndShowOfflineEarning() {
    // A clock set back credits nothing.
    const double away = std::max(0.0, std::floor(ParkingPlayerPrefs::GetActionDeltaTime("offline_earning")));
    if (EarningsSpeed > 0 && away > 0) {
        // EarningsSpeed must be up to date here. The raw rate is used, without the income
        // percentage or the x2 boost: 90 seconds at 20 per second earn 1800.
        const float earning = EarningsSpeed * static_cast<float>(away);
        if (away >= kOfflineDialogSeconds) {
            // The dialog pays, and marks the span paid, when the player takes it.
            ShowOfflineEarnings(earning);
        } else if (IsOpen) {
            MarkOfflinePaid();  // committed with the panel's credit
            GemFlyPanel::Open(0, earning);
        } else {
            MarkOfflinePaid();
            CurrencyController::CreditBalance(0, earning);
        }
    }
    RefreshSilverLabel();
}

// Moves the stored moment forward so that the same span is not paid twice.
void ParkingController::MarkOfflinePaid() { ParkingPlayerPrefs::SetActionTime("offline_earning"); }
