/*
 * Runs the wheel from the draw to the payment. Both kinds of spin meet in StartTurnDial, which
 * draws the row first and only then turns the dial to it, so the animation never decides the
 * prize. GiftTweenEnd closes the wheel and pays. The drawn row's key stays in the store from the
 * draw until payment, and PayPendingPrize settles a key left behind. mSpinning marks that whole
 * span: it blocks new spins and closing, and lets GiftTweenEnd pay once only.
 */
#include "archive/screens/WheelSurf.h"

#include <algorithm>
#include <cstdio>

#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/UGUIAtlas.h"
#include "framework/ZebTools.h"
#include "framework/tables/DialTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/PopupTipsPanel.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

REGISTER_COMPONENT(WheelSurf);

// Exists for its side effect: the comma expression subscribes during static initialization and
// then yields true. PayPendingPrize is static, so a leftover prize can be paid with no wheel
// object around.
static const bool kPaysWithTheLobby = (ParkingController::ED_OnBoardLoaded() += [] { WheelSurf::PayPendingPrize(); }, true);

namespace {
// These are the numbers the dial table's GiftType column is compared with, so renumbering them
// would change what the rows pay.
enum GiftType { kSilver = 1, kGold = 2, kSpeedX2 = 3, kGainX5 = 4, kGiftBoxes = 5 };

void SetLobbySprite(Image* image, const std::string& name) {
    if (image) image->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Parking, name);
}

}  // namespace

void WheelSurf::PayPendingPrize() {
    const std::string key = PlayerPrefs::GetString(kPrizeKey, "");
    if (key.empty()) return;
    // Removed before the payment, so a commit made while paying cannot leave the key behind to be
    // paid twice. A key whose row is no longer in the table is dropped without a payment.
    PlayerPrefs::DeleteKey(kPrizeKey);
    if (const DialTemplate* row = DialTemplate::Tem(key)) {
        Log::Info(Str("WheelSurf: the prize ", key, " of a spin the game stopped in is paid now"));
        PayAward(*row);
    }
    PlayerPrefs::Save();
}

// Takes one number below the total and walks the rows, subtracting each weight until the number
// falls inside one. With weights 10, 0 and 30 the total is 40: a pick of 9 wins the first row,
// while 10 becomes 0, passes the empty second row and wins the third. The final return is reached
// only if `pick` answers outside its range.
DialTemplate* WheelSurf::DrawAward(const std::vector<DialTemplate*>& rows, const std::function<int(int)>& pick) {
    int total = 0;
    for (const DialTemplate* row : rows) total += std::max(row->Probability, 0);
    if (total <= 0) return nullptr;
    int at = pick(total);
    for (DialTemplate* row : rows) {
        // Clamped as in the sum above; if the two passes treated a negative weight differently,
        // the picks would no longer line up with the rows.
        const int weight = std::max(row->Probability, 0);
        if (at < weight) return row;
        at -= weight;
    }
    return nullptr;
}

float WheelSurf::SilverOf(const DialTemplate& row) {
    const ParkingController* lobby = ParkingController::instance.get();
    // GainGold is a percentage: an income of 20 for 600 seconds at a GainGold of 150 gives 20 *
    // 600 * 1.5 = 18000. Without a lobby the prize is worth 0.
    return lobby ? lobby->EarningsSpeed * row.GiftValue * (lobby->GainGold * 0.01f) : 0.0f;
}

bool WheelSurf::BoardEarns() {
    const ParkingController* lobby = ParkingController::instance.get();
    return lobby && lobby->EarningsSpeed > 0;
}

std::string WheelSurf::AmountText(const DialTemplate& row) {
    switch (row.GiftType) {
        case kSilver: return "+" + LargeNumberController::ToText(SilverOf(row));
        case kGold: return "+" + LargeNumberController::ToText(static_cast<float>(row.GiftValue));
        case kSpeedX2:
        case kGainX5: {
            // Minutes do not roll over into hours: 90 shows as "+01:30" and 3600 as "+60:00". Even
            // the largest int needs only eight digits of minutes, which fits the buffer.
            const int seconds = std::max(row.GiftValue, 0);
            char buf[16];
            std::snprintf(buf, sizeof buf, "+%02d:%02d", seconds / 60, seconds % 60);
            return buf;
        }
        case kGiftBoxes: return "x" + std::to_string(row.GiftValue);
        default: return "";
    }
}

// Gold and boost time can be paid without a lobby; a boost then just skips the lobby's refresh.
// Silver and gift boxes go into the lobby's board, so without one they reach the error at the end.
void WheelSurf::PayAward(const DialTemplate& row) {
    ParkingController* lobby = ParkingController::instance.get();
    Log::Info(Str("WheelSurf: prize ", row.key, " (type ", row.GiftType, ", ", row.GiftValue, ")"));
    switch (row.GiftType) {
        case kGold: GameArchives::AddGold(row.GiftValue); return;
        case kSilver:
            if (lobby) CurrencyController::CreditBalance(0, SilverOf(row));
            break;
        case kSpeedX2:
            ParkingController::ExtendBoost("speed_x2", row.GiftValue);
            if (lobby) lobby->UpdateSpeedUp();
            break;
        case kGainX5:
            ParkingController::ExtendBoost("gaingold_x5", row.GiftValue);
            if (lobby) lobby->UpdateGainValue();
            break;
        case kGiftBoxes:
            if (lobby) lobby->CacheAndSpawnNewPlane(ParkingController::DrawGiftBoxLevel(), row.GiftValue, true);
            break;
        default: Log::Warning(Str("WheelSurf: prize ", row.key, " has type ", row.GiftType, ", which pays nothing")); return;
    }
    if (!lobby && row.GiftType != kSpeedX2 && row.GiftType != kGainX5)
        Log::Error(Str("WheelSurf: no lobby to pay the prize ", row.key, " into"));
}

void WheelSurf::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    awardIcon = QelUtils::FindComponent<Image>(root, "awardIcon");
    tx_price = QelUtils::FindComponent<engine::Text>(root, "tx_price");
    tx_explain = QelUtils::FindComponent<engine::Text>(root, "tx_explain");
    tx_times = QelUtils::FindComponent<engine::Text>(root, "tx_times");
    tx_amount = QelUtils::FindComponent<engine::Text>(root, "tx_amount");
    tx_noincome = QelUtils::FindGameObjectByNameInAllChildren(root, "tx_noincome");
    if (SceneObject* why = tx_noincome.get()) ZebTools::SetText(why, StringTemplate::TextOf("@1938"));
    AwardDial = QelUtils::FindGameObjectByNameInAllChildren(root, "AwardDial");
    if (!AwardDial) Log::Error("WheelSurf: the template has no dial \"AwardDial\"");
    Btn_ads = Wire("Btn_ads", [this] { OnClickAds(); });
    Btn_gold = Wire("Btn_gold", [this] { OnClickGold(); });
    btn_close = Wire("btn_close", [this] { OnClickClose(); });
    // The "gift" animation finishes the spin through this event; its name has to match the one the
    // animation raises.
    if (auto* relay = GetComponent<UGUIAnimationEvent>())
        relay->SetCallBackEvent("GiftTweenEnd", ED_Void(this, &WheelSurf::GiftTweenEnd));
    RegisterMethod("OpenPlane", &WheelSurf::OpenPlane);
}

void WheelSurf::Start() {
    mLis_DialTemp = DialTemplate::Lis();
    for (const DialTemplate* row : mLis_DialTemp) {
        // A sector is found by the row's key, so the objects under the dial must be named after
        // the keys. A row without a sector is only left undrawn; it stays in the list and can
        // still be won.
        SceneObject* sector = AwardDial ? QelUtils::FindGameObjectByNameInAllChildren(AwardDial.get(), row->key) : nullptr;
        if (!sector) {
            Log::Warning(Str("WheelSurf: the dial has no sector \"", row->key, "\""));
            continue;
        }
        SetLobbySprite(QelUtils::FindComponent<Image>(sector, "sp_gift"), row->Icon);
        ZebTools::SetText(QelUtils::FindComponent<engine::Text>(sector, "tx_giftexplain"), StringTemplate::TextOf(row->Description));
    }
    ZebTools::SetText(tx_price.get(), std::to_string(kGoldPrice));
}

void WheelSurf::SetButtons(bool on) {
    for (const Ref<Button>& b : {Btn_ads, Btn_gold, btn_close})
        if (Button* button = b.get()) button->SetInteractable(on);
}

void WheelSurf::DialAngle(float angle) {
    if (SceneObject* dial = AwardDial.get()) dial->transform().SetLocalEulerAngles({0, 0, angle});
}

void WheelSurf::OpenPlane() {
    // Must come before UpdateTimes: this turns all three buttons on, and UpdateTimes then switches
    // off the spins that cannot be paid for. The other way round they would end up enabled.
    SetButtons(true);
    UpdateTimes();
    DialAngle(0);
    Open();
}

void WheelSurf::UpdateTimes() {
    const int spins = ParkingPlayerPrefs::GetWheelSurfTimes();
    ZebTools::SetText(tx_times.get(), ZebTools::Format(StringTemplate::TextOf("@1177"), std::to_string(spins)));
    // A spin on a board that earns nothing could win silver worth nothing: both spins wait.
    const bool earns = BoardEarns();
    if (SceneObject* why = tx_noincome.get()) why->SetActive(!earns);
    // During a spin only the count and the explanation are refreshed, so the buttons StartTurnDial
    // switched off stay off.
    if (!mSpinning) {
        if (Button* b = Btn_ads.get()) b->SetInteractable(earns && spins > 0);
        if (Button* b = Btn_gold.get()) b->SetInteractable(earns && GameArchives::GoldCount() >= kGoldPrice);
    }
}

void WheelSurf::OnClickAds() {
    // Only checks that a spin is left. It is spent once the video has finished, in OnVideoFinished
    // or SpinUnseen.
    if (isClick || mSpinning || ParkingPlayerPrefs::GetWheelSurfTimes() <= 0) return;
    if (!BoardEarns()) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1938"));
        return;
    }
    PlayVideo("WheelSurf", "event_3", [] { SpinUnseen(); });
}

void WheelSurf::SpinUnseen() {
    const int left = ParkingPlayerPrefs::GetWheelSurfTimes() - 1;
    // The count is read again here because it may have run out since the click.
    if (left < 0) return;
    ParkingPlayerPrefs::SetWheelSurfTimes(left);
    // Reports which of the day's spins this was: with 3 left before it, `left` is 2 and the event
    // says 5 - 2 = 3.
    GameArchives::SendSingleUseData("HC", "WheelSurfPlayAdsTimes=" + std::to_string(kDailySpins - left), false);
    // Reads the table directly, since there may be no wheel whose loaded list could be used.
    if (const DialTemplate* row = DrawAward(DialTemplate::Lis(), [](int n) { return ZebTools::RandomRange(0, n); })) {
        // No dial turns for it: the toast says what was won, as the prize card would.
        PopupTipsPanel::PopupTips(StringTemplate::TextOf(row->Description) + " " + AmountText(*row));
        PayAward(*row);
    }
    PlayerPrefs::Save();
}

// Does not save by itself; the Save in GetRaw commits the spent spin together with the prize drawn
// for it.
void WheelSurf::OnVideoFinished() {
    const int left = ParkingPlayerPrefs::GetWheelSurfTimes() - 1;
    ParkingPlayerPrefs::SetWheelSurfTimes(left);
    GameArchives::SendSingleUseData("HC", "WheelSurfPlayAdsTimes=" + std::to_string(kDailySpins - left), false);
}

void WheelSurf::GetRaw() {
    UpdateTimes();
    StartTurnDial();
    PlayerPrefs::Save();  // the spent spin and the drawn prize
}

void WheelSurf::OnClickGold() {
    if (isClick || mSpinning || VideoOut()) return;
    if (!BoardEarns()) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1938"));
        return;
    }
    if (GameArchives::GoldCount() < kGoldPrice) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1019"));
        return;
    }
    isClick = true;
    GameArchives::SendSingleUseData("HC", "WheelSurfUseGold", false);
    // Has to come before UseGold so that the prize key is already set when the gold is committed.
    // It also sets mSpinning, so the UpdateTimes below leaves the buttons off.
    StartTurnDial();
    GameArchives::UseGold(kGoldPrice);  // commits the drawn prize with the gold it cost
    UpdateTimes();
}

void WheelSurf::OnClickClose() {
    if (!isClick && !mSpinning) PlayClose();
}

// Draws the row, keeps it for GiftTweenEnd and fills the prize card while the dial has yet to
// turn. With no row to win it returns early: the dial still turns, to the angle already in
// TagerAngle, but no key is stored and nothing is paid.
DialTemplate* WheelSurf::RandomAward() {
    mRandomAward = DrawAward(mLis_DialTemp, [](int n) { return ZebTools::RandomRange(0, n); });
    if (!mRandomAward) {
        Log::Error("WheelSurf: no dial row has a weight; the spin wins nothing");
        return nullptr;
    }
    if (Image* icon = awardIcon.get()) {
        SetLobbySprite(icon, mRandomAward->GiftIcon);
        icon->SetNativeSize();
    }
    ZebTools::SetText(tx_explain.get(), StringTemplate::TextOf(mRandomAward->Description));
    ZebTools::SetText(tx_amount.get(), AmountText(*mRandomAward));
    // A random spot between the row's two angles, so the dial need not stop at the same place for
    // the same prize. It affects only the picture.
    TagerAngle = ZebTools::RandomBetween(mRandomAward->MinAngle, mRandomAward->MaxAngle);
    return mRandomAward;
}

void WheelSurf::StartTurnDial() {
    mSpinning = true;
    SetButtons(false);
    // Covers a spin that begins while the list is still empty, for example before Start has filled
    // it.
    if (mLis_DialTemp.empty()) mLis_DialTemp = DialTemplate::Lis();
    // Stored with what the spin cost, by the caller's commit.
    if (RandomAward()) PlayerPrefs::SetString(kPrizeKey, mRandomAward->key);
    const float from = AwardDial ? AwardDial->transform().localEulerAngles().z : 0.0f;
    mTickFrom = 0;
    Ref<WheelSurf> self(this);
    // Subtracting whole turns leaves the final direction unchanged: from 0 to a drawn angle of 90
    // the dial runs to -3510, which looks the same as 90.
    Tween::Value(from, TagerAngle - kTurns, kSpinSeconds,
                 [self](float angle) {
                     WheelSurf* wheel = self.get();
                     // The tween holds only a Ref, so a wheel that goes away during the spin is
                     // noticed here and in OnComplete instead of being used.
                     if (!wheel) return;
                     wheel->DialAngle(angle);
                     // The angle falls as the dial turns, so the difference grows. From a mark of
                     // 0, a frame at -30 is silent and one at -55 ticks and becomes the new mark;
                     // the next tick needs an angle below -105.
                     if (wheel->mTickFrom - angle > kTickDegrees) {
                         SampleSound2D::PlayEffect("Turntable");
                         wheel->mTickFrom = angle;
                     }
                 })
        .SetEase(Ease::InOutCubic)
        .SetTarget(this)
        .OnComplete([self] {
            WheelSurf* wheel = self.get();
            if (!wheel) return;
            // Playing the animation leaves the payment to its closing event. Without that state no
            // event would come and mSpinning would stay set, hence the direct call.
            if (wheel->animator && wheel->animator->HasState("gift")) wheel->animator->Play("gift");
            else wheel->GiftTweenEnd();  // no prize show: paid at once
            SampleSound2D::PlayEffect("Award");
        });
}

void WheelSurf::GiftTweenEnd() {
    // A repeated event finds mSpinning already cleared and pays nothing more.
    if (!mSpinning) return;
    mSpinning = false;
    ActiveToOFF();
    // The key goes before the payment, as in PayPendingPrize, and the Save at the end commits
    // whatever is still unsaved of the two.
    PlayerPrefs::DeleteKey(kPrizeKey);
    if (mRandomAward) PayAward(*mRandomAward);
    PlayerPrefs::Save();
}
