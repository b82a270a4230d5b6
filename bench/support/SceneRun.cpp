#include "bench/support/SceneRun.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/Warhead.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace bench_support {

SceneRun::SceneRun(const std::string& scene, std::initializer_list<std::pair<const char*, int>> store)
    : mStartup(GameApplication::StartupScene) {
    const auto data = std::filesystem::temp_directory_path() / ("goldshot-scene-run-" + std::to_string(std::random_device()()));
    mData = data.string();
    Engine::Instance().Reset();
    Log::SetEcho(false);
    Resources::SetRoot(GAME_SOURCE_DIR "/assets");
    Application::SetPersistentDataPath(data);
    Application::SetHeadless(true);
    PlayerPrefs::Open(data / "prefs.sqlite");
    for (const auto& [key, value] : store) PlayerPrefs::SetInt(key, value);
    GameApplication::StartupScene = "";
    GameApplication::Instance();
    SceneManager::LoadScene(scene);
}

SceneRun::~SceneRun() {
    GameApplication::StartupScene = mStartup;
    Engine::Instance().Reset();
    PlayerPrefs::Close();
    Time::SetTimeScale(1.0f);
    Time::SetFixedDeltaTime(0.02f);
    std::error_code ec;
    std::filesystem::remove_all(mData, ec);
}

void SceneRun::Frame() { Engine::Instance().Tick(1.0 / 60.0); }

namespace {
constexpr int kInFlight = 10;

int InFlight(const GameScene& scene) {
    return static_cast<int>(std::count_if(scene.Lis_Warhead.begin(), scene.Lis_Warhead.end(), [](const Ref<Warhead>& w) {
        const Warhead* b = w.get();
        return b && b->gameObject().activeSelf() && !b->IsLoseEfficacy;
    }));
}
}  // namespace

// Maps come in groups of five: the stored group opens with its first map.
CampaignUnderFire::CampaignUnderFire(int map) : mRun("GameScene", {{"GA-OverLevelGroup", (map - 1) / 5}}) {
    for (int i = 0; i < 5; ++i) SceneRun::Frame();
    GameScene* scene = GameScene::instance.get();
    if (!scene || !scene->Obj_Muzzle || !scene->Obj_SightTager || !SkinTemplate::Tem("1005")) {
        mError = "the game scene did not come up";
        return;
    }
    if (const int slot = (map - 1) % 5; slot != scene->NowMapIndex) {
        scene->NowMapIndex = slot;
        scene->InitOject();
    }
    scene->SkinTemp = SkinTemplate::Tem("1005");  // full automatic
    scene->BulletCount = 1 << 30;
    scene->Obj_SightTager->transform().SetPosition(scene->Obj_Muzzle->transform().position() + Vector3(0, 12, 50));
}

void CampaignUnderFire::Frame() {
    if (GameScene* scene = GameScene::instance.get(); scene && mError.empty())
        while (InFlight(*scene) < kInFlight) scene->OnTouchFire(0);
    SceneRun::Frame();
}

size_t CampaignUnderFire::pooledBullets() const {
    GameScene* scene = GameScene::instance.get();
    return scene ? scene->Lis_Warhead.size() : 0;
}

double FrameRecord::PercentileMicros(double p) const {
    if (mFrames.empty()) return 0;
    std::vector<double> times;
    for (const Frame& f : mFrames) times.push_back(f.micros);
    std::sort(times.begin(), times.end());
    const double rank = std::ceil(p / 100.0 * static_cast<double>(times.size()));
    const size_t i = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(times.size()))) - 1;
    return times[i];
}

double FrameRecord::allocationsPerFrame() const {
    long total = 0;
    for (const Frame& f : mFrames) total += f.allocations;
    return mFrames.empty() ? 0 : static_cast<double>(total) / static_cast<double>(mFrames.size());
}

double FrameRecord::bytesPerFrame() const {
    long total = 0;
    for (const Frame& f : mFrames) total += f.bytes;
    return mFrames.empty() ? 0 : static_cast<double>(total) / static_cast<double>(mFrames.size());
}

int FrameRecord::framesThatAllocated() const {
    return static_cast<int>(std::count_if(mFrames.begin(), mFrames.end(), [](const Frame& f) { return f.allocations > 0; }));
}

long FrameRecord::mostAllocationsInAFrame() const {
    long most = 0;
    for (const Frame& f : mFrames) most = std::max(most, f.allocations);
    return most;
}

}  // namespace bench_support
