/*
 * Runs game scenes without a window, steps them by hand at 1/60 s, keeps the gun firing in them
 * and turns recorded frames into averages and percentiles. A mode's constructor passes through
 * ShootingScene into SceneRun, which resets the engine, opens a temporary store and loads the
 * scene; it then steps frames until the mode is up and calls Arm, which readies the gun or leaves
 * an error. The engine, the store and the tuning asset are shared by the whole process, so a
 * second run would reset the engine under the first, and the destructors clear up what a run
 * changed.
 */
#include "bench/support/SceneRun.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/ZebTools.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/objects/Warhead.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace bench_support {

SceneRun::SceneRun(const std::string& scene, std::initializer_list<std::pair<const char*, int>> store)
    : mStartup(GameApplication::StartupScene) {
    // A random number in the folder's name keeps benchmark programs that run side by side out of
    // each other's store.
    const auto data = std::filesystem::temp_directory_path() / ("goldshot-scene-run-" + std::to_string(std::random_device()()));
    mData = data.string();
    Engine::Instance().Reset();
    Log::SetEcho(false);
    Resources::SetRoot(GAME_SOURCE_DIR "/assets");
    Application::SetPersistentDataPath(data);
    Application::SetHeadless(true);
    PlayerPrefs::Open(data / "prefs.sqlite");
    // The store is filled before the application object and the scene are asked for, so what they
    // read while starting already finds these values.
    for (const auto& [key, value] : store) PlayerPrefs::SetInt(key, value);
    GameApplication::StartupScene = "";
    GameApplication::Instance();
    if (!scene.empty()) SceneManager::LoadScene(scene);
}

SceneRun::~SceneRun() {
    GameApplication::StartupScene = mStartup;
    Engine::Instance().Reset();
    // Closed before its folder is removed below, since some platforms refuse to delete an open
    // file.
    PlayerPrefs::Close();
    // Fixed values, not remembered ones: a scene that slowed or stopped time must not pass that on
    // to the next run.
    Time::SetTimeScale(1.0f);
    Time::SetFixedDeltaTime(0.02f);
    // With an error code remove_all reports a failure instead of throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(mData, ec);
}

void SceneRun::Frame() { Engine::Instance().Tick(1.0 / 60.0); }

namespace {
// One step of Frame in milliseconds, about 16.67. It has to match the 1.0 / 60.0 s given to Tick,
// or the gun's rate drifts from the game's clock.
constexpr double kFrameMs = 1000.0 / 60.0;

// The list also holds empty, inactive and spent entries, so its size alone would count too many.
int InFlight(const GameScene& scene) {
    return static_cast<int>(std::count_if(scene.Lis_Warhead.begin(), scene.Lis_Warhead.end(), [](const Ref<Warhead>& w) {
        const Warhead* b = w.get();
        return b && b->gameObject().activeSelf() && !b->IsLoseEfficacy;
    }));
}
}  // namespace

ShootingScene::ShootingScene(std::initializer_list<std::pair<const char*, int>> store, Fire fire)
    : mRun("GameScene", store), mFire(fire) {}

GameScene* ShootingScene::scene() const { return GameScene::instance.get(); }

void ShootingScene::Arm(bool up, const char* what) {
    GameScene* s = scene();
    SkinTemplate* gun = SkinTemplate::Tem("1005");  // full automatic
    if (!up || !s || !s->Obj_Muzzle || !s->Obj_SightTager || !gun) {
        mError = Str(what, " did not come up");
        return;
    }
    s->SkinTemp = gun;
    // 1 << 30 is 1,073,741,824, more than a run can fire, and still fits an int.
    s->BulletCount = 1 << 30;
    // 12 up for 50 forward is a line of fire that rises by about 13.5 degrees.
    s->Obj_SightTager->transform().SetPosition(s->Obj_Muzzle->transform().position() + Vector3(0, 12, 50));
}

void ShootingScene::Frame() {
    GameScene* s = scene();
    if (s && mError.empty()) {
        if (mFire == Fire::TenInFlight) {
            // The bullets in flight are counted once, before the first shot: with 7 of 10 flying,
            // three shots are tried. A shot that yields no bullet therefore costs one try and
            // cannot hold the loop.
            for (int n = InFlight(*s); n < mInFlight; ++n) s->OnTouchFire(0);
        } else if (mFire == Fire::AtTheGunsRate && s->SkinTemp) {
            // The time left over is carried on, so the average rate holds. At a FiringRate of 40
            // ms the third frame reaches 50 and fires with 10 kept, and the fifth reaches 43.3 and
            // fires again. At most one shot leaves per frame.
            mSinceShot += kFrameMs;
            if (mSinceShot >= s->SkinTemp->FiringRate) {
                mSinceShot -= s->SkinTemp->FiringRate;
                s->OnTouchFire(0);
            }
        }
    }
    SceneRun::Frame();
}

void ShootingScene::WarmUp(int steadyPoolFrames) {
    constexpr int kMostFrames = 300 * 60;
    size_t pooled = pooledBullets();
    // Steady frames inside the first 300 count too: asked for 5400, with the last change of size
    // in the 100th frame, the loop ends after 5500. Asked for none, it runs exactly 300. A pool
    // that keeps changing is given up at 18000 frames.
    for (int frame = 0, steady = 0; frame < kWarmUpFrames || (steady < steadyPoolFrames && frame < kMostFrames); ++frame) {
        Frame();
        steady = pooledBullets() == pooled ? steady + 1 : 0;
        pooled = pooledBullets();
    }
}

// Effect and background sound are switched together; when the effect is not found, the sound is
// left as it was.
bool ShootingScene::SetRain(bool rain) {
    GameScene* s = scene();
    SceneObject* fx = s && s->MapModel ? QelUtils::FindGameObjectByName(s->MapModel.get(), "FX_Rain") : nullptr;
    if (!fx) return false;
    fx->SetActive(rain);
    if (rain) SampleSound2D::PlayBackground("rain", 0.0f);
    else SampleSound2D::StopBackground();
    return true;
}

// Picks already made are not redone, so seed before building the scene whose scenery should
// repeat.
void SeedTheGame(unsigned seed) { ZebTools::RandomSource().seed(seed); }

size_t ShootingScene::pooledBullets() const {
    GameScene* s = scene();
    return s ? s->Lis_Warhead.size() : 0;
}

// Maps come in groups of five; the store says which group and place the campaign is at.
CampaignUnderFire::CampaignUnderFire(int map, Fire fire)
    : ShootingScene({{GameArchives::kCleanKey, 1}, {"GA-OverLevelGroup", (map - 1) / 5},
                     {GameScene::kGroupPlaceKey, (map - 1) % 5}},
                    fire) {
    // A banner may come first; the map builds when it ends.
    const bool up = SceneRun::FramesUntil(
        [this] {
            GameScene* s = scene();
            return s && s->sTouchPanel && !s->sTouchPanel->IsLevelEnd;
        },
        600);
    // Half a second more before Arm reads the positions of muzzle and sight. SceneRun::Frame ticks
    // without firing.
    for (int i = 0; i < 30; ++i) SceneRun::Frame();
    Arm(up, Str("campaign map ", map).c_str());
}

HellUnderFire::HellUnderFire(Fire fire) : ShootingScene({{GameArchives::kCleanKey, 1}}, fire) {
    SceneRun::Frame();
    GameScene* s = scene();
    ModeTemplate* hell = ModeTemplate::Tem("1003");
    if (s && hell) s->OnClickSelectModel(hell, 6);
    // The wait starts only once the mode has really changed, and lasts at most 900 frames, 15 s of
    // play. The order of the tests also keeps a null scene out of the lambda.
    const bool up = s && hell && s->Enum_GameMode == GameScene::GameMode::HellMode &&
                    SceneRun::FramesUntil(
                        [s] {
                            TouchPanel* touch = s->sTouchPanel.get();
                            return touch && !s->IsMapEnd && !touch->IsLevelEnd && !touch->IsCameraMove &&
                                   !s->Lis_BrokenControl.empty();
                        },
                        900);
    Arm(up, "Hell mode");
}

BountyUnderFire::BountyUnderFire(Fire fire) : ShootingScene({{GameArchives::kCleanKey, 1}}, fire) {
    GameSetting* setting = GameSetting::Instance();
    setting->AllPigTime = 1 << 20;
    GameSetting::BountyModeInfo step;
    step.MaxScore = 1 << 30;
    step.TargetbCount = kCap;
    step.TargetSpeed = {3600, 3600};
    // Every level gets the same single step, so the round is the same whichever level the mode
    // starts on. This comes before the first frame and before the mode is chosen.
    for (auto& level : setting->BountyModeLevelInfos) {
        level.AllScore = 1 << 30;
        level.BountyModeInfos = {step};
    }
    SceneRun::Frame();
    GameScene* s = scene();
    ModeTemplate* bounty = ModeTemplate::Tem(std::string(GameScene::kBountyModeKey));
    if (s && bounty) s->OnClickSelectModel(bounty, 6);
    const bool up = s && bounty && s->Enum_GameMode == GameScene::GameMode::BountyMode &&
                    SceneRun::FramesUntil([s] { return static_cast<int>(s->Lis_Obj.size()) >= kCap; }, 60 * 16);
    Arm(up, "Bounty mode");
}

// The tuning asset outlives the scene: the next run reads it as shipped.
BountyUnderFire::~BountyUnderFire() { GameSetting::Unload(); }

LobbyRun::LobbyRun() : mRun("") {
    GameArchives::CleanStoreOnce();
    Parking::ParkingPlayerPrefs::SetNumOfPlaces(kGuns);
    Parking::ParkingPlayerPrefs::SetReturnedPlane();
    SceneObject* canvas = SceneObject::Create("Canvas");
    auto* c = canvas->AddComponent<Canvas>();
    c->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    c->referenceResolution = {1080, 1920};
    c->matchWidthOrHeight = 0.5f;
    ParkingController* lobby = PanelManager::Create<ParkingController>(ParkingController::kPrefab, canvas);
    Frame();
    if (!lobby) return;
    // Places 0 to 11 get the guns 1, 4, 7 and so on up to 34.
    for (int i = 0; i < kGuns; ++i) lobby->SpawnAPlane(1 + 3 * i, lobby->parkingManager->GetPlace(i), false, true);
    for (int i = 0; i < 13 * 60; ++i) Frame();  // every gun past its first pop-up, a few income ticks
}

ParkingController* LobbyRun::lobby() const { return ParkingController::instance.get(); }

// The old state is read before EnsureContext, after which available() could no longer tell that
// there was no context: a set flag without a context counts as not drawing.
DrawnFrames::DrawnFrames()
    : mWasDrawing(RenderSystem::Instance().drawEachFrame && Graphics::available()), mWidth(Screen::width()), mHeight(Screen::height()) {
    mOk = Graphics::EnsureContext(&mWhy);
    if (!mOk) return;
    Screen::SetSize(540, 960);
    RenderSystem::Instance().drawEachFrame = true;
}

DrawnFrames::~DrawnFrames() {
    if (!mOk) return;
    RenderSystem::Instance().drawEachFrame = mWasDrawing;
    Screen::SetSize(mWidth, mHeight);
    // A context it made stays (closing it unloads Mesa's driver, whose own leaks the sanitizer
    // run could then no longer tell apart from ours), so the flag alone says whether later
    // frames draw.
}

// Takes the nearest rank, without interpolating: of 10 frames, p = 95 gives rank 9.5, rounded up
// to the 10th smallest time at index 9. The clamp keeps p = 0 on the first frame and a p above 100
// on the last.
double FrameRecord::PercentileMicros(double p) const {
    if (mFrames.empty()) return 0;
    std::vector<double> times;
    for (const Frame& f : mFrames) times.push_back(f.micros);
    std::sort(times.begin(), times.end());
    const double rank = std::ceil(p / 100.0 * static_cast<double>(times.size()));
    const size_t i = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(times.size()))) - 1;
    return times[i];
}

// The sum stays whole and only the division is in double, so 3 allocations in 600 frames show as
// 0.005 and not as 0.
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

double FrameRecord::foreignAllocationsPerFrame() const {
    long total = 0;
    for (const Frame& f : mFrames) total += f.foreign;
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

// Of several rows that name the same file the first in the table is kept.
std::vector<MapTemplate*> CampaignMapsOncePerFile() {
    std::vector<MapTemplate*> rows;
    for (MapTemplate* row : MapTemplate::Lis())
        if (!row->IsNull && std::none_of(rows.begin(), rows.end(), [row](const MapTemplate* r) { return r->MapConfigName == row->MapConfigName; }))
            rows.push_back(row);
    return rows;
}

}  // namespace bench_support
