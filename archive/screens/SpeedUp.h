// SpeedUp: the lobby's dialog that extends the double-income boost ("speed_x2") by 150 s for
// 300 gold or a rewarded video, while at most 1680 s are left (so it reaches 1830 s at most).
// The time left is read from the store when a reward is granted, so two quick rewards both
// count and neither passes the ceiling.
#pragma once
#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class UGUISlider;

class SpeedUp : public LobbyDialog {
    COMPONENT(SpeedUp)
public:
    static constexpr int kGoldPrice = 300;
    static constexpr double kStepSeconds = 150;
    static constexpr double kFullSeconds = 1800;  // the bar's full length
    static constexpr double kRoomSeconds = 120;   // a purchase needs left + this <= full
    static constexpr int kGoldAgainMillis = 1000;

    // Seconds of x2 left, from the stored end time.
    static double TimeLeft();
    // Whether the boost takes one more step with `left` seconds on it.
    static bool HasRoom(double left) { return left + kRoomSeconds <= kFullSeconds; }
    // One step of the x2 boost, stored and shown by the lobby (also with the dialog gone).
    static void GrantStep();

    engine::Ref<engine::Button> Btn_ads, Btn_gold, btn_close;
    engine::Ref<engine::Text> tx_price, tx_time;
    engine::Ref<UGUISlider> TimeSlider;

    void Awake() override;
    void OpenPlane();
    void UpdateTime();
    void OnClickAds();
    void OnClickGold();
    void OnClickClose();

protected:
    void OnVideoFinished() override;
    void GetRaw() override;
    void ActiveToOFF() override;

private:
    void GoldAgain();
};
