// CommodityItem: one cell of the gun list. It shows a gun row as owned, selected, or locked with
// the one price button of its currency type (1 gold, 2 rewarded videos, 3 gems, 5 an
// achievement; 4 and 6 are owned without purchase), and buys, unlocks and selects the gun
// through the player archive. Video guns count one watched video at a time.
//   cell->ED_OnClickSelect += ED_Void_S::Listener(list, &SkinPanel::OnSelectSkin);
//   cell->SetSkinData(SkinTemplate::Tem("1005"));
#pragma once
#include <string>

#include "engine/core/Object.h"
#include "panels/GunCell.h"
#include "panels/RewardedVideo.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine
class SkinTemplate;

class CommodityItem : public GunCell {
    COMPONENT(CommodityItem)
public:
    static constexpr int kEffectMs = 2000;

    void SetSkinData(SkinTemplate* data) override;
    // Owned: unlocked, or of a currency type owned without purchase (4, 6).
    static bool IsOwned(const SkinTemplate& gun);
    // One more video watched toward the gun; true when that unlocked it.
    static bool CountVideo(const std::string& key);

    void UpdateShowData(SkinTemplate* data);
    void OnClickSelect();
    void OnClickBuy();
    void PlayAds();
    void GetRaw();

    void Awake() override;
    void Start() override;

private:
    void Bought(bool goldEffect);
    // A pooled effect over the canvas at `at`'s place, back in the pool 2000 ms later.
    static void PlayShopEffect(const char* path, engine::SceneObject* at);

    int AdsTimes = 0;
    RewardedVideo mVideo;
    engine::Ref<engine::Image> sp_0, sp_1, sp_2, sp_icon, is_equip, isnew;
    engine::Ref<engine::Button> Gold, Ads, AdsPrice, Achievement, IconButton;
    engine::Ref<engine::Text> tx_price, tx_ads, tx_adsprice, tx_achievement, tx_name;
};
