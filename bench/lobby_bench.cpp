// The parking lobby: one frame of a full board of twelve earning guns with their income pop-ups
// (and the income tick every 4 s), and one save of that board.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "archive/GameArchives.h"
#include "bench/support/AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/PanelManager.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {

constexpr int kGuns = 12;

// A lobby of twelve open places, each with a gun, under a canvas as the game's.
class LobbyBench {
public:
    LobbyBench() : mData(std::filesystem::temp_directory_path() / "goldshot-bench-lobby") {
        Engine::Instance().Reset();
        Log::SetEcho(false);
        Resources::SetRoot(GAME_SOURCE_DIR "/assets");
        Application::SetPersistentDataPath(mData);
        Application::SetHeadless(true);
        PlayerPrefs::Open(mData / "prefs.sqlite");
        mStartup = GameApplication::StartupScene;
        GameApplication::StartupScene = "";
        GameApplication::Instance();
        GameArchives::CleanStoreOnce();
        Parking::ParkingPlayerPrefs::SetNumOfPlaces(kGuns);
        Parking::ParkingPlayerPrefs::SetReturnedPlane();
        SceneObject* canvas = SceneObject::Create("Canvas");
        auto* c = canvas->AddComponent<Canvas>();
        c->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        c->referenceResolution = {1080, 1920};
        c->matchWidthOrHeight = 0.5f;
        lobby = PanelManager::Create<ParkingController>(ParkingController::kPrefab, canvas);
        Tick(1);
        if (!lobby) return;
        for (int i = 0; i < kGuns; ++i) lobby->SpawnAPlane(1 + 3 * i, lobby->parkingManager->GetPlace(i), false, true);
        Tick(13 * 60);  // every gun past its first pop-up, a few income ticks
    }
    ~LobbyBench() {
        GameApplication::StartupScene = mStartup;
        Engine::Instance().Reset();
        PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(mData, ec);
    }
    static void Tick(int frames) {
        for (int i = 0; i < frames; ++i) Engine::Instance().Tick(1.0 / 60.0);
    }

    ParkingController* lobby = nullptr;

private:
    std::filesystem::path mData;
    std::string mStartup;
};

void BM_LobbyFrameTwelveGunsEarning(benchmark::State& state) {
    LobbyBench bench;
    if (!bench.lobby) {
        state.SkipWithError("the lobby did not come up");
        return;
    }
    const long before = alloc_count::ThisThread().allocations;
    for (auto _ : state) LobbyBench::Tick(1);
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(alloc_count::ThisThread().allocations - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LobbyFrameTwelveGunsEarning)->Unit(benchmark::kMicrosecond);

void BM_LobbyBoardSave(benchmark::State& state) {
    LobbyBench bench;
    if (!bench.lobby) {
        state.SkipWithError("the lobby did not come up");
        return;
    }
    for (auto _ : state) bench.lobby->SaveGame();
}
BENCHMARK(BM_LobbyBoardSave)->Unit(benchmark::kMicrosecond);

}  // namespace
