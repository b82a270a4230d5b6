// NewWeapon: the lobby's dialog for a newly reached highest gun. Its close pays 500 gold, a
// finished video 1000 instead; either way the new gun becomes the player's gun once the dialog
// has closed. Opened by the lobby's queued new-gun wait (ParkingController::ShowMergeNewPlane).
#pragma once
#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class SkinTemplate;

class NewWeapon : public LobbyDialog {
    COMPONENT(NewWeapon)
public:
    engine::Ref<engine::Text> tx_data, tx_gift;
    engine::Ref<engine::Image> Icon;
    int i_GiftGoldCount = 500;
    SkinTemplate* skinTemplate = nullptr;

    void Awake() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void OpenPlane(SkinTemplate* row);
    void OnClickClose();

protected:
    void OnVideoFinished() override;
    void GetRaw() override;
    void ActiveToOFF() override;
};
