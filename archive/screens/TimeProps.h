// TimeProps: the lobby's dialog that sells 4 hours, 1 day or 2 days of the board's income (as it
// is when the dialog opens) for 5500, 25500 or 43000 gold. It stays open after a purchase; the
// same offer can be bought again. While the board earns nothing, nothing is sold.
#pragma once
#include <array>

#include "archive/ScientificCount.h"
#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

class TimeProps : public LobbyDialog {
    COMPONENT(TimeProps)
public:
    static constexpr std::array<float, 3> kSeconds{14400, 86400, 172800};
    static constexpr std::array<const char*, 3> kEvents{"TimeProps_4Hhour", "TimeProps_1Day", "TimeProps_2Day"};

    std::array<engine::Ref<engine::Text>, 3> tx_price, tx_earnings;
    std::array<engine::Ref<engine::Button>, 3> Btn_buy;
    engine::Ref<engine::SceneObject> tx_noincome;  // why nothing is sold while the board earns nothing
    std::array<ScientificCountList, 3> earnings;
    std::array<float, 3> i_price{5500, 25500, 43000};

    void Awake() override;
    void Start() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void OpenPlane();
    // Offer 0, 1 or 2.
    void OnClickBuy(int offer);
    void OnClickClose();

private:
    float mPerSecond = 0;  // the board's income when the dialog opened
};
