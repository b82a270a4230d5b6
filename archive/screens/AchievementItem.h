// AchievementItem: one row of an achievement list (the lobby's pop-up Achievement and the main
// game's AchievementPanel): icon, name, description, progress bar and the claim button. The
// row's counter is the int the game keeps under its PlayerPrefsFrom key; "GA-Gift-" + key marks
// it claimed. The static helpers give the state of a row and the order both lists show.
//   item->SetAchievementData(row);   // stores and refreshes
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/EventDelegates.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class AchievementTemplate;
class UGUISlider;

class AchievementItem : public engine::Component {
    COMPONENT(AchievementItem)
public:
    enum class State { Claimable, InProgress, Claimed };

    static int Counter(const AchievementTemplate& row);
    static bool IsClaimed(const AchievementTemplate& row);
    static State StateOf(const AchievementTemplate& row);
    // The bar's value; a count of 0 or less is complete, so it reads as a full bar.
    static float Progress(const AchievementTemplate& row);
    // Every row: the claimable ones, then those in progress, then the claimed, each in table order.
    static std::vector<AchievementTemplate*> ListOrder();
    static bool AnyClaimable();
    // Marks the row claimed and pays it, once (a row that is not claimable pays nothing): its
    // gold through the reward panel, its gems at once when it pays no gold (the reward panel
    // pays no gems while the lobby is on). False when nothing was paid.
    static bool Claim(const AchievementTemplate& row);

    ED_Void_S ED_OnClickSelect;  // never raised

    AchievementTemplate* SetAchievementData() const { return mAchievementData; }
    void SetAchievementData(AchievementTemplate* data);
    void UpdateShowData(AchievementTemplate* data);
    void OnClickGet();
    void OnClickCant();

    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::Image> sp_icon, sp_ricon, sp_riconb;
    engine::Ref<engine::Button> btn_no, btn_get, btn_cant;
    engine::Ref<engine::Text> tx_get, tx_getb, tx_name, tx_data, tx_jd;
    engine::Ref<UGUISlider> sSlider;
    AchievementTemplate* mAchievementData = nullptr;
};
