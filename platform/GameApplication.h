// The game's one application object: a component on an object of its own that survives every
// scene change and is the gateway to the platform (GameApplication::Instance()). Its wake step
// runs the start-up, which ends in the switch to the game scene; it reports the foreground
// time when paused and hands the comeback notifications on when focus is lost.
#pragma once
#include <string>

#include "platform/QelApplicationImp.h"

class GameApplication : public QelApplicationImp {
    COMPONENT(GameApplication)
public:
    using QelApplication::FBShareImage;
    using QelApplication::Share;

    // The scene start-up switches to; empty stays in the first scene.
    static inline std::string StartupScene = "GameScene";

    // The live application object; the first use creates one when no scene carried it.
    static GameApplication* Instance();
    // The "rewardedVideo" report of an offer: "action" finish or fail, "from" the offer, then
    // `extra`; a video not watched to the end adds "reason" cancel and "network" (the name of
    // the network reachability).
    static void ReportRewardedVideo(bool finished, const std::string& from, const AnalyticsParams& extra = {});

    void Awake() override;
    void OnApplicationFocus(bool isFocus) override;
    void OnApplicationPause(bool pause) override;
    void OnDestroy() override;

    // Nothing calls it: it only makes sure the player archive is initialised.
    void OnAdRewardsAddGem();

private:
    static inline engine::Ref<GameApplication> _instance;
    bool mDuplicate = false;
};
