// FirearmsItem: one row of the shop's guns tab, a gun level L against the highest level U
// reached: L > U - 2 cannot be bought yet, L = U - 6 comes for a rewarded video, L = U - 3 and
// U - 2 for ceil(L / 2) x 300 gold, every lower level for its discounted silver price.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine
class SkinTemplate;

class FirearmsItem : public engine::Component {
    COMPONENT(FirearmsItem)
public:
    enum class Offer { None, Ads, Gold, Silver };
    static constexpr int kGoldPerTwoLevels = 300;

    engine::Ref<engine::SceneObject> Obj_Discount;
    engine::Ref<engine::Text> tx_discount, tx_name, tx_level, tx_ads, tx_price, tx_price2;
    engine::Ref<engine::Text> tx_need;  // on the locked button: the highest gun that opens the row
    engine::Ref<engine::Button> Btn_ads, Btn_silvert, Btn_no, Btn_gold;
    engine::Ref<engine::Image> sp_icon;
    int I_Gold_Price = 0;

    // How a gun level is offered when the highest level reached is `highest`.
    static Offer OfferFor(int level, int highest);
    static int GoldPrice(int level);

    SkinTemplate* SetSkinData() const { return mSkinData; }
    void SetSkinData(SkinTemplate* row);
    void UpdateShowData(SkinTemplate* row);
    Offer ShownOffer() const { return mOffer; }
    bool IsClick() const { return isClick; }

    void BuyPlaneClickSilvert();
    void BuyPlaneClickGold();
    void BuyPlaneClickAds();
    void GetRaw();

    void Awake() override;

private:
    bool isClick = false;  // a video is out for this row
    SkinTemplate* mSkinData = nullptr;
    Offer mOffer = Offer::None;
    int mAdsLevel = 0;     // the level the video is for (the row may show another by then)
    int mAdsOpening = 0;   // the shop's opening it was asked in
};
