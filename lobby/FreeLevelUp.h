// FreeLevelUp: the offer of a tapped gift box to hold a gun one level higher, for a rewarded
// video. Opened by the lobby's queued free-upgrade wait (ParkingController::ShowFreeLevelUp);
// when it has closed it tells the box whether the video was watched, and the box opens.
#pragma once
#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "lobby/LobbyDialog.h"
#include "lobby/ParkingController.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class ParkingGiftBox;
class ParkingPlace;

class FreeLevelUp : public LobbyDialog {
    COMPONENT(FreeLevelUp)
public:
    engine::Ref<engine::Image> sp_left_lcon, sp_right_lcon;
    engine::Ref<engine::Text> tx_left_name, tx_left_level, tx_right_name, tx_right_level;
    ED_Void_B ED_Callback;
    int NewLevel = 0;
    GiftBoxRef parkingGiftBox;
    bool IsLevelUp = false;

    void Awake() override;
    void OpenPlane(FreeLevelUpOffer offer);
    void OnClickClose();

protected:
    void OnVideoFinished() override;
    void GetRaw() override;
    void ActiveToOFF() override;

private:
    std::string Upgrade() const;  // "4*To*5"
    static void RaiseLate(const GiftBoxRef& box, const engine::Ref<ParkingPlace>& place, int level);
};
