/*
 * Shows one gun level of the shop and sells it by the single means that OfferFor picks from the
 * level and the highest level reached. UpdateShowData stores that choice in mOffer and shows the
 * matching button, and the purchase methods check mOffer again before acting. Gold and silver go
 * straight to the lobby, after which the row is redrawn. A video keeps its level and shop opening
 * aside, and its result goes either through GetRaw or, if the shop has moved on, directly to the
 * lobby.
 */
#include "lobby/FirearmsItem.h"

#include <string>

#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/NumberText.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/LobbyDialog.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "lobby/ShopDialog.h"
#include "panels/PopupTipsPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(FirearmsItem);

namespace {
// Levels counted down from the highest reached.
constexpr int kAdsBelow = 6;
constexpr int kGoldBelowFrom = 3, kGoldBelowTo = 2;

ParkingController* Lobby() { return ParkingController::instance.get(); }

// Null when the row does not sit under a shop; callers check for it.
ShopDialog* Shop(const Component& row) { return row.gameObject().GetComponentInParent<ShopDialog>(); }
}  // namespace

// With 10 as the highest level, 9 and up give None, 4 gives Ads, 7 and 8 give Gold, and 1 to 3, 5
// and 6 give Silver. The Ads test must come before the Silver fallthrough, or level 4 would be
// sold for silver. With a highest level of 2, even level 1 gives None.
FirearmsItem::Offer FirearmsItem::OfferFor(int level, int highest) {
    if (level > highest - kGoldBelowTo) return Offer::None;
    if (level == highest - kAdsBelow) return Offer::Ads;
    if (level >= highest - kGoldBelowFrom) return Offer::Gold;
    return Offer::Silver;
}

// Integer division rounds the pairs up: levels 7 and 8 both give 4 x 300 = 1200, level 9 gives 5 x
// 300 = 1500.
int FirearmsItem::GoldPrice(int level) { return (level + 1) / 2 * kGoldPerTwoLevels; }

void FirearmsItem::Awake() {
    SceneObject* root = &gameObject();
    Obj_Discount = QelUtils::FindGameObjectByNameInAllChildren(root, "Obj_Discount");
    tx_discount = QelUtils::FindComponent<Text>(root, "tx_discount");
    tx_name = QelUtils::FindComponent<Text>(root, "tx_name");
    tx_level = QelUtils::FindComponent<Text>(root, "tx_level");
    tx_ads = QelUtils::FindComponent<Text>(root, "tx_ads");
    tx_price = QelUtils::FindComponent<Text>(root, "tx_price");
    tx_price2 = QelUtils::FindComponent<Text>(root, "tx_price2");
    sp_icon = QelUtils::FindComponent<Image>(root, "sp_icon");
    Btn_ads = WireButton(*root, "Btn_ads", [this] { BuyPlaneClickAds(); }, "FirearmsItem");
    Btn_silvert = WireButton(*root, "Btn_silvert", [this] { BuyPlaneClickSilvert(); }, "FirearmsItem");
    Btn_gold = WireButton(*root, "Btn_gold", [this] { BuyPlaneClickGold(); }, "FirearmsItem");
    Btn_no = QelUtils::FindComponent<Button>(root, "Btn_no");
    tx_need = QelUtils::FindComponent<engine::Text>(root, "tx_need");
    RegisterMethod("GetRaw", &FirearmsItem::GetRaw);
}

void FirearmsItem::SetSkinData(SkinTemplate* row) {
    if (!row) return;
    mSkinData = row;
    UpdateShowData(row);
}

void FirearmsItem::UpdateShowData(SkinTemplate* row) {
    const int highest = Parking::ParkingPlayerPrefs::GetUnlockedPlaneLevel();
    const int level = row->Level;
    ZebTools::SetText(tx_level.get(), std::to_string(level));
    const bool reached = level <= highest;
    SetGameSprite(sp_icon.get(), reached ? row->SkinIcon : row->SkinIcon + "_locked");
    ZebTools::SetText(tx_name.get(), reached ? StringTemplate::TextOf(row->SkinName) : "???");

    mOffer = OfferFor(level, highest);
    auto show = [](const Ref<Button>& b, bool on) {
        if (Button* button = b.get()) button->gameObject().SetActive(on);
    };
    show(Btn_no, mOffer == Offer::None);
    show(Btn_ads, mOffer == Offer::Ads);
    show(Btn_gold, mOffer == Offer::Gold);
    show(Btn_silvert, mOffer == Offer::Silver);
    const ParkingController* lobby = Lobby();
    const float discount = lobby ? lobby->Discount : 0.0f;
    // The discount tag belongs to silver prices only; without a lobby the discount counts as 0 and
    // the tag is hidden.
    if (SceneObject* tag = Obj_Discount.get()) tag->SetActive(mOffer == Offer::Silver && discount > 0);
    switch (mOffer) {
    case Offer::Ads:
        ZebTools::SetText(tx_ads.get(), StringTemplate::TextOf("@1179"));
        break;
    case Offer::Gold:
        // The price is kept so that BuyPlaneClickGold charges the amount shown. It is set only for
        // a gold offer, which is why that method insists on one.
        I_Gold_Price = GoldPrice(level);
        ZebTools::SetText(tx_price2.get(), LargeNumberController::ToText(static_cast<float>(I_Gold_Price)));
        break;
    case Offer::Silver:
        if (lobby) ZebTools::SetText(tx_price.get(), LargeNumberController::ToText(lobby->SilverPrice(*row)));
        if (discount > 0) ZebTools::SetText(tx_discount.get(), NumberText::FormatFloat(discount) + "%");
        break;
    // For level 9 the text names 11: at a highest level of 11 the test 9 > 11 - 2 fails and the
    // row becomes a gold offer.
    case Offer::None:
        // What opens the row: a highest gun this many levels above it.
        ZebTools::SetText(tx_need.get(), ZebTools::Format(StringTemplate::TextOf("@1940"), std::to_string(level + kGoldBelowTo)));
        break;
    }
}

void FirearmsItem::BuyPlaneClickSilvert() {
    ParkingController* lobby = Lobby();
    if (!lobby || !mSkinData || mOffer != Offer::Silver) return;
    lobby->CheckAndSpawnNewPlaneBySilvert(mSkinData, true);
    UpdateShowData(mSkinData);
}

void FirearmsItem::BuyPlaneClickGold() {
    ParkingController* lobby = Lobby();
    if (!lobby || !mSkinData || mOffer != Offer::Gold) return;
    lobby->CheckAndSpawnNewPlaneByGold(mSkinData->Level, I_Gold_Price, true);
    UpdateShowData(mSkinData);
}

// A free board place is required before the video starts, so the player is not asked to watch one
// with nowhere to put the gun.
void FirearmsItem::BuyPlaneClickAds() {
    ParkingController* lobby = Lobby();
    if (isClick || !lobby || !mSkinData || mOffer != Offer::Ads) return;
    ParkingManager* board = lobby->parkingManager.get();
    if (!board || !board->GetEmptyPlace()) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1205"));
        return;
    }
    const ShopDialog* shop = Shop(*this);
    // The level and the opening are fixed now because the row may show another gun, or the shop
    // may have been reopened, when the video ends.
    mAdsLevel = mSkinData->Level;
    mAdsOpening = shop ? shop->Opening() : 0;
    // Set before the call, so that a result arriving during it is not overwritten afterwards; a
    // video that could not start clears it again below.
    isClick = true;
    Ref<FirearmsItem> self(this);
    if (!ShowLobbyVideo("ShopDialog", [self, level = mAdsLevel](bool finished) {
            FirearmsItem* row = self.get();
            if (row) row->isClick = false;
            if (!finished) return;
            const ShopDialog* open = row ? Shop(*row) : nullptr;
            // The result is late if the row or shop is gone, or the shop is hidden, closing or in
            // another opening. The gun is then paid through the lobby using the captured level,
            // without touching the row.
            if (!open || !open->IsShown() || open->isClick || open->Opening() != row->mAdsOpening) {
                PayLateVideo("ShopDialog", "event_4", [level] {
                    GameArchives::SendSingleUseData("HC", "ShopDialogPlayAdsGetGun", false);
                    if (ParkingController* lobby = ParkingController::instance.get()) lobby->CacheAndSpawnNewPlane(level, 1, true);
                });
                return;
            }
            GameArchives::SendSingleUseData("HC", "ShopDialogPlayAdsGetGun", false);
            GameApplication::Instance()->ReYunTrackEvent("event_4");
            row->Invoke("GetRaw", LobbyDialog::kRewardDelay);
        }))
        isClick = false;
}

// Uses mAdsLevel rather than mSkinData, so the player gets the gun the video was watched for, and
// then closes the shop.
void FirearmsItem::GetRaw() {
    if (ParkingController* lobby = Lobby()) lobby->CheckAndSpawnNewPlaneByAds(mAdsLevel, true);
    if (ShopDialog* shop = Shop(*this)) shop->OnClickClose();
}
