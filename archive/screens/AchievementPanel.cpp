/*
 * Gives the game scene a function that creates this panel, and connects the panel's widgets to its
 * list and close event. The function is assigned during static initialisation, so GameScene can
 * open the panel without naming its class. After that the list is bound in SuperOnAwake and filled
 * in SuperOnStart.
 */
#include "archive/screens/AchievementPanel.h"

#include "archive/GameArchives.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "framework/QelUtils.h"
#include "framework/ui/ListScrollRect.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/GameScene.h"

using namespace engine;

REGISTER_COMPONENT(AchievementPanel);

// The game scene opens the list from its home menu.
static const bool kOpensFromTheGameScene =
    (GameScene::OpenAchievementList = [](SceneObject* canvas, ED_Void::Listener onClose) -> EffectWidget* {
        return PanelManager::Create<AchievementPanel>(
            AchievementPanel::kPrefab, canvas, [onClose](AchievementPanel* p) { p->ED_OnClickClose += onClose; },
            PanelManager::CloseType::FadeIn, 0.9f, Ease::InOutSine);
    }, true);

void AchievementPanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    if (auto* close = QelUtils::FindComponent<Button>(root, "btn_close"))
        close->onClick += Event<>::Listener(this, &AchievementPanel::OnClickClose);
    mList.Bind(QelUtils::FindGameObjectByNameInAllChildren(root, "achievement"),
               QelUtils::FindComponent<ListScrollRect>(root, "Content"));
    tempItemKey = GameArchives::PlayerModel();
}

// Needs the Bind done in SuperOnAwake: without a template and a list view, UpdateList returns
// before it builds a view.
void AchievementPanel::SuperOnStart() { mList.UpdateList(); }

void AchievementPanel::OnClickClose() {
    if (ED_OnClickClose) ED_OnClickClose();
}
