// Paradrop: the parachute's offer. It draws one of three rewards (income x5 for 60 s, speed x2
// for 150 s, four gift boxes) and grants it for 300 gold or a rewarded video; its close, taken
// or not, starts the next parachute's countdown.
#pragma once
#include <array>

#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class Text;
}

class Paradrop : public LobbyDialog {
    COMPONENT(Paradrop)
public:
    static constexpr int kPrice = 300;
    static constexpr double kX5Seconds = 60;
    static constexpr double kX2Seconds = 150;
    static constexpr int kBoxes = 4;
    enum Reward { kIncomeX5 = 0, kSpeedX2 = 1, kGiftBoxes = 2 };

    engine::Ref<engine::Text> tx_price, tx_explain;
    int index = 0;
    std::array<const char*, 3> explains{"@1148", "@1149", "@1150"};

    void Awake() override;
    void OpenPlane();
    void OnClickGold();
    void OnClickClose();

protected:
    void OnVideoFinished() override;
    void GetRaw() override;
    void ActiveToOFF() override;

private:
    // Grants reward `drawn` into the open store transaction (also with the dialog gone).
    static void Grant(int drawn);
};
