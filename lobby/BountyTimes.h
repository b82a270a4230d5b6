// BountyTimes: one more Bounty game for 5 gold or a rewarded video, offered by the lobby's
// Bounty button once the day's free entries are used. The paid game starts when the dialog has
// closed; the close button alone starts nothing.
#pragma once
#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class Text;
}

class BountyTimes : public LobbyDialog {
    COMPONENT(BountyTimes)
public:
    engine::Ref<engine::Text> tx_price;
    int I_Price = 5;
    bool isOk = false;

    void Awake() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void OpenPlane();
    void OnClickGold();
    static void KeepBountyEntry();
    void OnClickClose();

protected:
    void GetRaw() override;
    void ActiveToOFF() override;
};
