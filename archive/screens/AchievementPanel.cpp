#include "archive/screens/AchievementPanel.h"

#include "archive/GameArchives.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "framework/QelUtils.h"
#include "framework/ui/ListScrollRect.h"

using namespace engine;

REGISTER_COMPONENT(AchievementPanel);

void AchievementPanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    if (auto* close = QelUtils::FindComponent<Button>(root, "btn_close"))
        close->onClick += Event<>::Listener(this, &AchievementPanel::OnClickClose);
    mList.Bind(QelUtils::FindGameObjectByNameInAllChildren(root, "achievement"),
               QelUtils::FindComponent<ListScrollRect>(root, "Content"));
    tempItemKey = GameArchives::PlayerModel();
}

void AchievementPanel::SuperOnStart() { mList.UpdateList(); }

void AchievementPanel::OnClickClose() {
    if (ED_OnClickClose) ED_OnClickClose();
}
