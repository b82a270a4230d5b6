// WheelSurf: the lobby's lucky wheel. A spin costs one of the day's free spins, each paid for by
// watching a rewarded video, or 500 gold. The prize (a row of the dial table, DialTemplate) is
// drawn by weight when the spin starts; the dial turns for 8 s to an angle in the prize's sector
// and the prize is paid when the "gift" animation ends: silver (seconds of the lobby's income),
// gold, time on the x2 or the x5 boost, or gift boxes.
// The drawn prize is stored with what the spin cost ("wheel_prize") and cleared with its payment,
// so a game that stops mid-spin pays it when the wheel starts again.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class Button;
class Image;
class Text;
class SceneObject;
}  // namespace engine
class DialTemplate;

class WheelSurf : public LobbyDialog {
    COMPONENT(WheelSurf)
public:
    static constexpr int kGoldPrice = 500;
    static constexpr int kDailySpins = 5;
    static constexpr float kSpinSeconds = 8.0f;
    static constexpr float kTurns = 3600.0f;      // ten turns backwards to the drawn angle
    static constexpr float kTickDegrees = 50.0f;  // a tick sound each time the dial has turned this far
    static constexpr const char* kPrizeKey = "wheel_prize";

    // A row by weight: each row wins Probability / the sum of all (rows of 0 or less never);
    // `pick(n)` answers a whole number in [0, n). None when no row has a weight.
    static DialTemplate* DrawAward(const std::vector<DialTemplate*>& rows, const std::function<int(int)>& pick);
    // Pays a prize row by its GiftType (an unknown type pays nothing, logged).
    static void PayAward(const DialTemplate& row);
    // What the prize card says a row pays: "+1.2k" silver or gold, "+02:00" of a boost, "x2" boxes.
    static std::string AmountText(const DialTemplate& row);
    // The silver a silver prize pays now: seconds of the board's income.
    static float SilverOf(const DialTemplate& row);
    // The board earns silver (both spins wait while it does not).
    static bool BoardEarns();
    // Pays the prize of a spin the game stopped in (when the lobby has loaded its board).
    static void PayPendingPrize();
    // The spin of a video that finished after the wheel closed: spent, its prize drawn, paid and
    // told by the toast.
    static void SpinUnseen();

    engine::Ref<engine::Image> awardIcon;
    engine::Ref<engine::Button> Btn_ads, Btn_gold, btn_close;
    engine::Ref<engine::Text> tx_price, tx_explain, tx_times, tx_amount;
    engine::Ref<engine::SceneObject> tx_noincome;  // why the spins are off
    engine::Ref<engine::SceneObject> AwardDial;  // turned about its z axis
    float TagerAngle = 0;

    void Awake() override;
    void Start() override;

    void OpenPlane();
    void UpdateTimes();
    void OnClickAds();
    void OnClickGold();
    void OnClickClose();
    void StartTurnDial();
    void GiftTweenEnd();
    DialTemplate* RandomAward();
    const DialTemplate* Drawn() const { return mRandomAward; }
    // Spinning from the start of a spin until the prize is paid.
    bool IsSpinning() const { return mSpinning; }

protected:
    void OnVideoFinished() override;
    void GetRaw() override;

private:
    void SetButtons(bool on);
    void DialAngle(float angle);

    DialTemplate* mRandomAward = nullptr;
    std::vector<DialTemplate*> mLis_DialTemp;
    float mTickFrom = 0;
    bool mSpinning = false;
};
