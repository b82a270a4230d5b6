/*
 * Draws one gun row as a shop cell and turns taps on it into a selection, a purchase or a rewarded
 * video. Ownership, prices paid and the selected gun come from GameArchives, while the count of
 * watched videos sits in PlayerPrefs under the gun's key. A tap on the icon selects an owned gun
 * and otherwise goes to OnClickBuy, which a price button calls directly. After an unlock, control
 * returns to OnClickSelect, and the cell is then redrawn from the stored state.
 */
#include "archive/screens/CommodityItem.h"

#include "archive/GameArchives.h"
#include "archive/Saturating.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(CommodityItem);

namespace {
enum Currency { kGold = 1, kVideos = 2, kGems = 3, kOwned = 4, kAchievement = 5, kGift = 6 };

void Show(const Ref<Image>& image, bool on) {
    if (Image* i = image.get()) i->gameObject().SetActive(on);
}

void Show(const Ref<Button>& button, bool on) {
    if (Button* b = button.get()) b->gameObject().SetActive(on);
}

void SetText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get()) t->SetText(value);
}

// The object right under the canvas that holds `o` (the panel it is part of), or none.
SceneObject* PanelOf(SceneObject* o, const SceneObject* canvas) {
    while (o && o->parent() && o->parent() != canvas) o = o->parent();
    // For Canvas > List > Cell > icon, the climb from the icon passes Cell and stops at List,
    // whose parent is the canvas.
    return o && o->parent() == canvas ? o : nullptr;
}

}  // namespace

bool CommodityItem::IsOwned(const SkinTemplate& gun) {
    return GameArchives::IsUnlockModel(gun.key) || gun.CurrencyType == kOwned || gun.CurrencyType == kGift;
}

void CommodityItem::Awake() {
    SceneObject* root = &gameObject();
    sp_0 = QelUtils::FindComponent<Image>(root, "sp_0");
    sp_1 = QelUtils::FindComponent<Image>(root, "sp_1");
    sp_2 = QelUtils::FindComponent<Image>(root, "sp_2");
    sp_icon = QelUtils::FindComponent<Image>(root, "sp_icon");
    is_equip = QelUtils::FindComponent<Image>(root, "is_equip");
    isnew = QelUtils::FindComponent<Image>(root, "new");
    tx_price = QelUtils::FindComponent<Text>(root, "tx_price");
    tx_ads = QelUtils::FindComponent<Text>(root, "tx_ads");
    tx_adsprice = QelUtils::FindComponent<Text>(root, "tx_adsprice");
    tx_achievement = QelUtils::FindComponent<Text>(root, "tx_achievement");
    tx_name = QelUtils::FindComponent<Text>(root, "tx_name");
    Ref<Button>* prices[] = {&Gold, &Ads, &AdsPrice, &Achievement};
    const char* names[] = {"Gold", "Ads", "AdsPrice", "Achievement"};
    // The two arrays run in parallel, so a button and its name must keep the same place in both.
    // The four buttons share one handler because the row's currency type, not the button, decides
    // what a tap does.
    for (int i = 0; i < 4; ++i) {
        *prices[i] = QelUtils::FindComponent<Button>(root, names[i]);
        if (Button* b = prices[i]->get())
            b->onClick += Event<>::Listener(this, &CommodityItem::OnClickBuy);
        else
            Log::Error(Str("CommodityItem: the cell has no price button \"", names[i], "\""));
    }
    IconButton = QelUtils::FindComponent<Button>(root, "sp_icon");
    if (Button* b = IconButton.get()) b->onClick += Event<>::Listener(this, &CommodityItem::OnClickSelect);
    RegisterMethod("GetRaw", &CommodityItem::GetRaw);
}

// A row set before Awake had found the widgets drew nothing, since null references are skipped;
// this second draw makes it show.
void CommodityItem::Start() {
    if (mSkinData) UpdateShowData(mSkinData);
}

void CommodityItem::SetSkinData(SkinTemplate* data) {
    mSkinData = data;
    UpdateShowData(data);
}

// Both outcomes, owned and locked, set the same markers, and the price buttons are hidden before
// either. A cell given another row therefore keeps no marker or price of the former one; a new
// widget has to be set on both paths too.
void CommodityItem::UpdateShowData(SkinTemplate* data) {
    if (!data) return;
    const SkinTemplate& gun = *data;
    const bool unlocked = GameArchives::IsUnlockModel(gun.key);
    const bool selected = GameArchives::PlayerModel() == gun.key;
    if (Image* icon = sp_icon.get())
        icon->sprite =
            UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, unlocked ? gun.SkinIcon : gun.SkinIcon + "_locked");
    SetText(tx_name, StringTemplate::TextOf(gun.SkinName));
    for (auto* b : {&Gold, &Ads, &AdsPrice, &Achievement}) Show(*b, false);
    if (unlocked || gun.CurrencyType == kOwned || gun.CurrencyType == kGift) {
        Show(is_equip, selected);
        Show(sp_2, selected);
        Show(isnew, false);
        Show(sp_1, false);
        return;
    }
    Show(sp_1, true);
    Show(is_equip, false);
    Show(sp_2, false);
    // With false the result just drives the badge; OnClickBuy passes true to the same call when it
    // wants to buy.
    Show(isnew, GameArchives::UnlockModel(gun.key, false));
    // Read again on each draw of a locked gun, so the label follows the store: 2 videos stored for
    // a gun that needs 5 shows "2/5".
    AdsTimes = PlayerPrefs::GetInt("GA-AdsTimes" + gun.key, 0);
    switch (gun.CurrencyType) {
        case kGold:
            Show(Gold, true);
            SetText(tx_price, std::to_string(gun.Price));
            break;
        case kVideos:
            Show(Ads, true);
            SetText(tx_ads, Str(AdsTimes, "/", gun.AdsTimes));
            break;
        case kGems:
            Show(AdsPrice, true);
            SetText(tx_adsprice, std::to_string(gun.AdsPrice));
            break;
        case kAchievement:
            Show(Achievement, true);
            SetText(tx_achievement, StringTemplate::TextOf(gun.CurrencyText));
            break;
        default: break;
    }
}

// Bought and GetRaw come back here after an unlock and rely on IsOwned being true by then. If it
// were not, the call would turn into another purchase attempt instead of selecting the gun.
void CommodityItem::OnClickSelect() {
    if (!mSkinData) return;
    if (!IsOwned(*mSkinData)) {
        OnClickBuy();
        return;
    }
    SampleSound2D::PlayEffect("selection");
    if (ED_OnClickSelect) ED_OnClickSelect(mSkinData->key);
}

void CommodityItem::OnClickBuy() {
    if (!mSkinData) return;
    const SkinTemplate& gun = *mSkinData;
    switch (gun.CurrencyType) {
        case kAchievement: RewardedVideo::Toast("@1056"); return;
        case kGold:
        case kVideos:
        case kGems: break;
        default: return;  // owned without purchase: no price button shows
    }
    // A video already under way counts first; its reward decides the purchase.
    if (mVideo.pending()) return;
    // The unlock is tried first for all three purchasable types. Only when it fails does the type
    // matter: gold and gems end in a toast, and a video gun starts its next video.
    if (GameArchives::UnlockModel(gun.key, true)) {
        Bought(true);
        return;
    }
    if (gun.CurrencyType == kGold)
        RewardedVideo::Toast("@1019");
    else if (gun.CurrencyType == kVideos)
        PlayAds();
    else
        RewardedVideo::Toast("@1054");
}

void CommodityItem::Bought(bool goldEffect) {
    SampleSound2D::PlayEffect("Shop");
    OnClickSelect();
    PlayShopEffect("Shop/coloured", sp_icon ? &sp_icon->gameObject() : nullptr);
    if (goldEffect) PlayShopEffect("Shop/gold", Gold ? &Gold->gameObject() : nullptr);
    // Comes last so that the cell is drawn from the state the unlock and the selection have left
    // behind.
    UpdateShowData(mSkinData);
}

void CommodityItem::PlayShopEffect(const char* path, SceneObject* at) {
    if (!at) return;
    SceneObject* canvas = SceneObject::Find("Canvas");
    SceneObject* effect =
        Singleton<PoolManager>::Instance()->CreatePool(path, PoolType::Effect, canvas ? &canvas->transform() : nullptr);
    if (!effect) return;
    effect->transform().SetPosition(at->transform().position());
    // Drawn just over the list, under what the purchase opened on top of it (the new gun's card).
    SceneObject* panel = PanelOf(at, canvas);
    // Sibling indices can be compared only between children of the same parent, so the order is
    // left alone unless the effect sits directly under the canvas, as the panel does.
    if (panel && effect->parent() == canvas) {
        const int list = panel->GetSiblingIndex();
        // Moving the effect up from below the list shifts the list down by one. With the list at 3
        // and the effect at 1, taking the effect out puts the list at 2, so index 3 is just above
        // it. An effect that starts at 5 shifts nothing below it and needs index 4.
        effect->SetSiblingIndex(effect->GetSiblingIndex() < list ? list : list + 1);
    }
    // The effect goes back to the pool even when the list has closed in the meantime.
    Ref<SceneObject> ref(effect);
    // The callback holds a reference to the effect and nothing of the cell, so the cell may be
    // gone by then. An effect destroyed in the meantime reads as null and is skipped.
    Singleton<TimerManager>::Instance()->DoOnce(kEffectMs, Handler<>([ref] {
                                                    if (SceneObject* e = ref.get())
                                                        Singleton<PoolManager>::Instance()->RecycleObj(e);
                                                }));
}

void CommodityItem::PlayAds() {
    if (!mSkinData) return;
    const std::string key = mSkinData->key;
    // The callbacks capture a copy of the key, not the cell or its row. As CountVideo is static,
    // the last one can record the video without a cell.
    mVideo.Show(
        *this, "shop", {{"skinkey", key}},
        [key] {
            GameApplication::Instance()->EngineAnalyticsCustom("Ads_shop_" + key, AnalyticsParams{{"skinkey", key}});
            GameApplication::Instance()->EngineAnalyticsCustom("Ads_shop_All",
                                                               AnalyticsParams{{"action", std::string("Ads")}});
        },
        {}, [key] { CountVideo(key); });
}

bool CommodityItem::CountVideo(const std::string& key) {
    // The new count is written and saved before UnlockModel is asked, so this video is on record
    // when the unlock is decided. If the gun stays locked the count remains for the next video: a
    // stored 2 becomes 3.
    const int watched = SaturatingAdd(PlayerPrefs::GetInt("GA-AdsTimes" + key, 0), 1);
    PlayerPrefs::SetInt("GA-AdsTimes" + key, watched);
    PlayerPrefs::Save();
    return GameArchives::UnlockModel(key, true);
}

void CommodityItem::GetRaw() {
    // Runs ahead of the row check, so the video is marked done even on a cell without a row.
    // OnClickBuy refuses to act while a video is pending.
    mVideo.Done();
    if (!mSkinData) return;
    RewardedVideo::OpenRewardPanel(1);
    const bool unlocked = CountVideo(mSkinData->key);
    // CountVideo works on the store alone, so the member has to be read back from there.
    AdsTimes = PlayerPrefs::GetInt("GA-AdsTimes" + mSkinData->key, 0);
    // A video that does not complete the price skips the sound, selection and effect; the redraw
    // below still shows the new count.
    if (unlocked) {
        SampleSound2D::PlayEffect("Shop");
        OnClickSelect();
        PlayShopEffect("Shop/coloured", sp_icon ? &sp_icon->gameObject() : nullptr);
    }
    UpdateShowData(mSkinData);
}
