// Scene switches through a loading scene: GotoScene loads the loading scene on top of the
// current one; its fade object (which survives the loads) covers the screen, loads
// "LoadingBlankScene" as the only scene (which frees unused assets), then the target scene,
// and uncovers it. A request while a switch runs is dropped.
//   LoadingScene::GotoScene("GameScene");
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"

class LoadingScene : public engine::Component {
public:
    using Action = std::function<void()>;

    static inline bool Loading = false;
    static inline std::string NextScene;

    // Refused with a log line when either scene does not exist.
    static void GotoScene(const std::string& nextSceneName, const std::string& loadingSceneName = "LoadingScene");

    void Awake() override;
    virtual void Init() = 0;
    // Covers the screen, then calls back.
    virtual void Enter(Action callback) = 0;
    // Uncovers the screen, then calls back.
    virtual void Exit(Action callback) = 0;

private:
    engine::Routine LoadRoutine();
};

// The fade: a full-screen child "Image" tweened to opaque white and back over 0.3 s of real time.
class LoadingSceneFade : public LoadingScene {
    COMPONENT(LoadingSceneFade)
public:
    static constexpr float kFadeSeconds = 0.3f;
    engine::Ref<engine::Image> image;

    void Init() override;
    void Enter(Action callback) override;
    void Exit(Action callback) override;

private:
    void FadeTo(float alpha, Action callback);
};

// The empty scene between the two: releases what nothing uses any more.
class LoadingBlankScene : public engine::Component {
    COMPONENT(LoadingBlankScene)
public:
    void Start() override;
};
