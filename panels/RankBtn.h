// The leaderboard button: hidden where the platform has no leaderboards, otherwise a press
// opens the platform's leaderboard screen.
#pragma once
#include "engine/core/Component.h"

class RankBtn : public engine::Component {
    COMPONENT(RankBtn)
public:
    void Awake() override;
    void Start() override;
    void OnGameCenterClick();
};
