// OfflineEarnings: the lobby's dialog for the silver earned while the player was away (300 s
// or more). Its close pays the amount as it stands; 1000 gold adds twice the amount, a
// rewarded video three times, both through the reward panel, then it closes. The amount is
// the player's from the moment the dialog shows: a game paused or quit meanwhile pays it.
#pragma once
#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class Text;
}  // namespace engine

class OfflineEarnings : public LobbyDialog {
    COMPONENT(OfflineEarnings)
public:
    static constexpr int kGoldTimes = 2;   // added for gold, on top of the amount
    static constexpr int kVideoTimes = 3;  // added for a video

    engine::Ref<engine::Text> tx_giftsilvert, tx_price;
    int I_Price = 1000;
    float giftSilvert = 0;
    bool isClose = false;

    void Awake() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void OpenPanel(float giftsilvert);
    void OnClickClose();
    void OnClickGold();
    void OnClickAds();

protected:
    void GetRaw() override;

private:
    void Close();
    // The amount as it stands, once per opening (the close, or a pause before it).
    void PayAmount();
    bool mPaid = true;
};
