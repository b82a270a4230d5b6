// AchievementsBtn: on an achievement button, shows the badge (its direct child "newa") while an
// achievement can be claimed; it looks again every 5 s.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class AchievementsBtn : public engine::Component {
    COMPONENT(AchievementsBtn)
public:
    static constexpr float kCheckSeconds = 5.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void UpdateNew();

private:
    engine::Ref<engine::SceneObject> NewTips;
};
