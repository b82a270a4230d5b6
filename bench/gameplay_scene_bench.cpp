// One frame of the first campaign map under automatic fire: the scene, its targets, the pooled
// bullets (ten in flight, a new one whenever one stops), cartridges and the timers they start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/Warhead.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {
constexpr int kInFlight = 10;

int InFlight(const GameScene& scene) {
    return static_cast<int>(std::count_if(scene.Lis_Warhead.begin(), scene.Lis_Warhead.end(), [](const Ref<Warhead>& w) {
        const Warhead* b = w.get();
        return b && b->gameObject().activeSelf() && !b->IsLoseEfficacy;
    }));
}

// The game scene on the first campaign map, with a fresh store in a folder of its own; the
// store, the engine and the folder go when it does.
class SceneRun {
public:
    explicit SceneRun(const char* folder) : mData(std::filesystem::temp_directory_path() / folder) {
        Engine::Instance().Reset();
        Log::SetEcho(false);  // a line per shot otherwise
        Resources::SetRoot(GAME_SOURCE_DIR "/assets");
        Application::SetPersistentDataPath(mData);
        Application::SetHeadless(true);
        PlayerPrefs::Open(mData / "prefs.sqlite");
        GameApplication::StartupScene = "";
        GameApplication::Instance();
        SceneManager::LoadScene("GameScene");
        for (int i = 0; i < 5; ++i) Engine::Instance().Tick(1.0 / 60.0);
    }
    ~SceneRun() {
        GameApplication::StartupScene = mStartup;
        Engine::Instance().Reset();
        PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(mData, ec);
    }
    GameScene* scene() const { return GameScene::instance.get(); }

private:
    std::filesystem::path mData;
    std::string mStartup = GameApplication::StartupScene;
};

void BM_CampaignFrameUnderAutomaticFire(benchmark::State& state) {
    SceneRun run("goldshot-bench-scene");
    GameScene* scene = run.scene();
    if (!scene || !scene->Obj_Muzzle || !scene->Obj_SightTager || !SkinTemplate::Tem("1005")) {
        state.SkipWithError("the game scene did not come up");
        return;
    }
    scene->SkinTemp = SkinTemplate::Tem("1005");  // full automatic
    scene->BulletCount = 1 << 30;
    // Over the targets, onto the backdrop: the map stays up however long it runs.
    scene->Obj_SightTager->transform().SetPosition(scene->Obj_Muzzle->transform().position() + Vector3(0, 12, 50));
    auto frame = [scene] {
        while (InFlight(*scene) < kInFlight) scene->OnTouchFire(0);
        Engine::Instance().Tick(1.0 / 60.0);
    };
    for (int i = 0; i < 60; ++i) frame();
    for (auto _ : state) frame();
    state.counters["pooled_bullets"] = static_cast<double>(scene->Lis_Warhead.size());
}
BENCHMARK(BM_CampaignFrameUnderAutomaticFire)->Unit(benchmark::kMicrosecond);

// Drawing one frame of the first campaign map in each scenery (the argument), with its HUD, at
// the window's 540 x 960 (off-screen, so on the machine's OpenGL).
void BM_DrawCampaignFrame(benchmark::State& state) {
    if (!Graphics::EnsureContext()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Screen::SetSize(540, 960);
    SceneRun run("goldshot-bench-draw");
    GameScene* scene = run.scene();
    if (!scene) {
        state.SkipWithError("the game scene did not come up");
        return;
    }
    const int scenery = static_cast<int>(state.range(0));
    if (scenery < 4) scene->BasicModeMapIndex = scenery;
    scene->ChangeMapByModel(scenery < 4 ? GameScene::GameMode::BasicMode
                                        : scenery == 4 ? GameScene::GameMode::BountyMode : GameScene::GameMode::HellMode);
    for (int i = 0; i < 30; ++i) Engine::Instance().Tick(1.0 / 60.0);
    for (auto _ : state) {
        RenderSystem::Instance().RenderFrame();
        Graphics::Finish();
    }
    state.counters["draw_calls"] = Graphics::stats().drawCalls;
    state.counters["triangles"] = Graphics::stats().triangles;
}
BENCHMARK(BM_DrawCampaignFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
