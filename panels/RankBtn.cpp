#include "panels/RankBtn.h"

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(RankBtn);

void RankBtn::Awake() {
    if (!GameApplication::Instance()->leaderboardSupported()) gameObject().SetActive(false);
    if (auto* button = gameObject().GetComponent<Button>()) button->onClick += Event<>::Listener(this, &RankBtn::OnGameCenterClick);
}

// A screen that shows its buttons after they woke (the home menu does) cannot bring this one back.
void RankBtn::Start() {
    if (!GameApplication::Instance()->leaderboardSupported()) gameObject().SetActive(false);
}

void RankBtn::OnGameCenterClick() {
    GameApplication* app = GameApplication::Instance();
    app->ShowLeaderboard();
    app->EngineAnalyticsCustom("setting", AnalyticsParams{{"type", std::string("GameCenter")}});
}
