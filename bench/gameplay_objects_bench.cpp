// One frame of the busiest campaign map (map 100: a decoy boss behind a shield with four moving
// unlock pieces, walls and bombs on tracks) while the minigun fires at its own rate over the
// targets, with the heap allocations of a frame; and a frame of a pig level of five pigs.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/support/AllocationCounter.h"
#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/ObjectShield.h"
#include "gameplay/objects/Warhead.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {
constexpr double kFrame = 1.0 / 60.0;

// The game scene on campaign map `map` of a player who has won every map before it, once its
// objects have started; null when it did not come up.
GameScene* OpenMap(const std::filesystem::path& data, int map) {
    Engine::Instance().Reset();
    Log::SetEcho(false);
    Resources::SetRoot(GAME_SOURCE_DIR "/assets");
    Application::SetPersistentDataPath(data);
    Application::SetHeadless(true);
    PlayerPrefs::Open(data / "prefs.sqlite");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(GameArchives::kCleanKey, 1);
    PlayerPrefs::SetInt("GA-OverLevelGroup", (map - 1) / 5);
    PlayerPrefs::SetInt(GameScene::kGroupPlaceKey, (map - 1) % 5);
    GameApplication::StartupScene = "";
    GameApplication::Instance();
    SceneManager::LoadScene("GameScene");
    // The lucky-shot banner comes first; the map builds when it ends.
    for (int i = 0; i < 600; ++i) {
        Engine::Instance().Tick(1.0 / 60.0);
        GameScene* scene = GameScene::instance.get();
        if (scene && scene->sTouchPanel && !scene->sTouchPanel->IsLevelEnd) break;
    }
    for (int i = 0; i < 30; ++i) Engine::Instance().Tick(1.0 / 60.0);
    GameScene* scene = GameScene::instance.get();
    return scene && scene->Obj_Muzzle && scene->Obj_SightTager ? scene : nullptr;
}

void Close(const std::filesystem::path& data, const std::string& startup) {
    GameApplication::StartupScene = startup;
    Engine::Instance().Reset();
    PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

void BM_BusiestMapFrameUnderAutomaticFire(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "goldshot-bench-objects";
    const std::string startup = GameApplication::StartupScene;
    GameScene* scene = OpenMap(data, 100);
    SkinTemplate* gun = SkinTemplate::Tem("1005");  // full automatic
    if (!scene || !gun || !scene->Tran_ObjParent ||
        !scene->Tran_ObjParent->gameObject().GetComponentInChildren<ObjectShield>()) {
        state.SkipWithError("map 100 did not come up with its shield");
        Close(data, startup);
        return;
    }
    scene->SkinTemp = gun;
    scene->BulletCount = 1 << 30;
    // Over the targets, onto the backdrop: the map stays up however long it runs.
    scene->Obj_SightTager->transform().SetPosition(scene->Obj_Muzzle->transform().position() + Vector3(0, 12, 50));
    double sinceShot = 0;
    auto frame = [scene, gun, &sinceShot] {
        sinceShot += kFrame * 1000.0;
        if (sinceShot >= gun->FiringRate) {
            sinceShot -= gun->FiringRate;
            scene->OnTouchFire(0);
        }
        Engine::Instance().Tick(kFrame);
    };
    for (int i = 0; i < 120; ++i) frame();
    const long before = alloc_count::ThisThread().allocations;
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(alloc_count::ThisThread().allocations - before) / static_cast<double>(state.iterations()));
    state.counters["objects"] = static_cast<double>(scene->Tran_ObjParent->childCount());
    Close(data, startup);
}
BENCHMARK(BM_BusiestMapFrameUnderAutomaticFire)->Unit(benchmark::kMicrosecond);

// Five golden pigs flying and bouncing (map 97), nothing fired: the pigs' own cost per frame.
void BM_PigLevelFrame(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "goldshot-bench-pigs";
    const std::string startup = GameApplication::StartupScene;
    GameScene* scene = OpenMap(data, 97);
    if (!scene || scene->Lis_ObjectGoldenPig.size() != 5) {
        state.SkipWithError("map 97 did not come up with its five pigs");
        Close(data, startup);
        return;
    }
    const long before = alloc_count::ThisThread().allocations;
    for (auto _ : state) Engine::Instance().Tick(kFrame);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(alloc_count::ThisThread().allocations - before) / static_cast<double>(state.iterations()));
    Close(data, startup);
}
BENCHMARK(BM_PigLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
