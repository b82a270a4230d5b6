/*
 * Carries a scene switch from the request to the uncovered target scene. GotoScene sets the static
 * Loading flag; the object in the loading scene takes over in Awake, from where Init, Enter,
 * LoadRoutine and Exit follow one another through callbacks. Loading stays set until Exit calls
 * back, so GotoScene cannot replace NextScene while the routine still has to read it.
 */
#include "framework/LoadingScene.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "framework/QelUtils.h"
#include "framework/Singleton.h"

using namespace engine;

REGISTER_COMPONENT(LoadingSceneFade);
REGISTER_COMPONENT(LoadingBlankScene);

namespace {
constexpr const char* kBlankScene = "LoadingBlankScene";
}

// The static hooked registers the reset handler once, at the first call; the comma expression
// merely gives it a value to hold.
void LoadingScene::GotoScene(const std::string& nextSceneName, const std::string& loadingSceneName) {
    // An engine reset (tests) ends any switch under way.
    static const bool hooked = (singleton_detail::OnEngineReset([] {
        Loading = false;
        NextScene.clear();
    }), true);
    (void)hooked;
    if (Loading) return;
    for (const std::string* name : {&nextSceneName, &loadingSceneName})
        if (!SceneManager::SceneExists(*name)) {
            Log::Error(Str("LoadingScene: there is no scene '", *name, "'; staying in this one"));
            return;
        }
    Loading = true;
    NextScene = nextSceneName;
    SceneManager::LoadScene(loadingSceneName, LoadSceneMode::Additive);
}

void LoadingScene::Awake() {
    DontDestroyOnLoad(&gameObject());
    // Init comes first because the fade needs the image it finds. The callback holds a Ref, so no
    // routine starts if this component is gone once the screen is covered.
    Init();
    Ref<LoadingScene> self(this);
    Enter([self] {
        if (LoadingScene* s = self.get()) s->StartRoutine(s->LoadRoutine());
    });
}

Routine LoadingScene::LoadRoutine() {
    co_await WaitFor(SceneManager::LoadSceneAsync(kBlankScene, LoadSceneMode::Single));
    co_await WaitFor(SceneManager::LoadSceneAsync(NextScene, LoadSceneMode::Single));
    Ref<SceneObject> obj(&gameObject());
    Exit([obj] {
        // The lambda avoids this, since destroying the object takes the component with it. Loading
        // is cleared even when the object has already gone.
        if (SceneObject* o = obj.get()) DestroyImmediate(o);
        Loading = false;
    });
}

void LoadingSceneFade::Init() {
    image = QelUtils::FindComponent<Image>(&gameObject(), "Image");
    // Starts as transparent white, so the tween changes alpha alone.
    if (Image* img = image.get()) img->color = Color(1, 1, 1, 0);
    else Log::Error(Str("LoadingSceneFade: '", gameObject().name, "' has no child 'Image'; switching without a fade"));
}

void LoadingSceneFade::Enter(Action callback) { FadeTo(1.0f, std::move(callback)); }
void LoadingSceneFade::Exit(Action callback) { FadeTo(0.0f, std::move(callback)); }

void LoadingSceneFade::FadeTo(float alpha, Action callback) {
    Image* img = image.get();
    if (!img) {
        callback();  // without a cover the switch still completes
        return;
    }
    // Real time: a switch started in slow motion still takes 0.3 s.
    Tween::Color(img, Color(1, 1, 1, alpha), kFadeSeconds).SetUpdate(true).OnComplete(std::move(callback));
}

void LoadingBlankScene::Start() {
    Log::Info("Loading Blank Scene: release resources.");
    Resources::UnloadUnusedAssets();
}
