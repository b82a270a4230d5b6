// LevelUpBonus: the gifts of a new lobby level (silver, gold, extra board places), paid once
// by its free button or, the same gifts, after a rewarded video. Opened by the lobby's queued
// level-up wait (ParkingController::ShowLevelBonus).
#pragma once
#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine
class ParkingLevelTemplate;

class LevelUpBonus : public LobbyDialog {
    COMPONENT(LevelUpBonus)
public:
    engine::Ref<engine::Text> tx_newLevel, tx_giftsilvert, tx_giftgold;
    engine::Ref<engine::SceneObject> silvert, gold, place, Btn_ads;
    ParkingLevelTemplate* parkingLevelTemplate = nullptr;
    bool IsGetGift = false;

    void Awake() override;
    void PopupGiftPanel(ParkingLevelTemplate* row);
    void OnClickFree();

protected:
    void OnVideoFinished() override;
    void GetRaw() override;
};
