// PrivilegeItem: one row of the shop's privileges tab, a level of the income privilege (type 1)
// or of the price discount (type 2). The stored "unlocked_gainlevel_" + type is type x 1000 +
// the next level to buy: a row below it is bought, the row at it can be bought for silver, the
// rows above it come later.
#pragma once
#include "archive/ScientificCount.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/EventDelegates.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class PrivilegeTemplate;

class PrivilegeItem : public engine::Component {
    COMPONENT(PrivilegeItem)
public:
    enum class State { Bought, Buyable, Later };

    engine::Ref<engine::Text> tx_name, tx_data, tx_price;
    engine::Ref<engine::Button> Btn_gold, Btn_no, Btn_un;
    engine::Ref<engine::Image> sp_icon;
    ED_Void ED_OnClickGold;  // after a purchase

    static State StateOf(const PrivilegeTemplate& row);

    PrivilegeTemplate* SetSkinData() const { return mSkinData; }
    void SetSkinData(PrivilegeTemplate* row);
    void UpdateShowData(PrivilegeTemplate* row);
    void BuyPlaneClick();
    // Taps are ignored for that long (the rows have just moved under the finger).
    void IgnoreTapsFor(float seconds);

    void Awake() override;

private:
    ScientificCountList scientificCounts;
    PrivilegeTemplate* mSkinData = nullptr;
    float mTapsFrom = 0;  // unscaled time
};
