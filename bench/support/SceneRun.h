// Game scenes run headless the way the game runs them, for the per-scene benchmarks and the
// frame tests, and the per-frame record of what each frame cost.
//   bench_support::CampaignUnderFire campaign(50);    // map 50, ten bullets in flight
//   campaign.WarmUp();                                // pools and lists at their steady size
//   bench_support::FrameRecord record(600);
//   for (int i = 0; i < 600; ++i) record.Measure([&] { campaign.Frame(); });
//   record.allocationsPerFrame(), record.PercentileMicros(99) ...
#pragma once
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/AllocationCounter.h"

class GameScene;
class MapTemplate;
class ParkingController;

namespace bench_support {

// A fresh engine over the game's assets, a throw-away data folder whose store starts with
// `store`, the application object, then `scene` loaded as the only scene (none when empty).
// Undone when it goes.
class SceneRun {
public:
    explicit SceneRun(const std::string& scene, std::initializer_list<std::pair<const char*, int>> store = {});
    ~SceneRun();
    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;

    // One frame of 1/60 s.
    static void Frame();
    // Frames until `done` says so, `most` at most; whether it did.
    template <typename F>
    static bool FramesUntil(F&& done, int most) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

private:
    std::string mStartup;
    std::string mData;
};

// How the gun fires each frame: not at all, keeping ten bullets in flight (a new one whenever
// one stops; another count with KeepInFlight), or at the gun's own rate.
enum class Fire { None, TenInFlight, AtTheGunsRate };

// The game scene in a mode, firing with the full-automatic gun, unlimited bullets, aimed over
// the targets onto the backdrop so the map stays up however long it runs.
class ShootingScene {
public:
    // Frames enough for the pools and the lists kept across frames to reach their steady size.
    static constexpr int kWarmUpFrames = 300;
    // A minute and a half of play with the bullet pool at one size: the bullets resting before
    // their return peak late on some maps (map 50's after about a minute).
    static constexpr int kSteadyPoolFrames = 90 * 60;

    // Empty when the scene came up ready to fire, else what was missing.
    const std::string& error() const { return mError; }
    GameScene* scene() const;
    void Frame();
    // kWarmUpFrames, then on until the bullet pool has kept its size for `steadyPoolFrames`
    // (at most five minutes of play).
    void WarmUp(int steadyPoolFrames = 0);
    size_t pooledBullets() const;
    // Bullets kept in flight under Fire::TenInFlight, ten unless set.
    void KeepInFlight(int bullets) { mInFlight = bullets; }
    // Rain on the scenery or none, as the game sets it when the scenery comes up; false when the
    // scenery has no rain to set.
    bool SetRain(bool rain);

protected:
    ShootingScene(std::initializer_list<std::pair<const char*, int>> store, Fire fire);
    // Arms the gun once the mode is up; `what` names the mode for the error.
    void Arm(bool up, const char* what);

    SceneRun mRun;
    Fire mFire;
    int mInFlight = 10;
    double mSinceShot = 0;  // ms, for the gun's own rate
    std::string mError;
};

// The game's random picks (the scenery and its weather among them) from `seed`: the same each run.
void SeedTheGame(unsigned seed);

// The campaign's map rows, each map file once, in table order.
std::vector<MapTemplate*> CampaignMapsOncePerFile();

// The campaign on map `map` (1 to 100) of a player who has won every map before it.
class CampaignUnderFire : public ShootingScene {
public:
    explicit CampaignUnderFire(int map, Fire fire = Fire::TenInFlight);
};

// Hell mode, chosen as the lobby's Hell button chooses it, on its first map.
class HellUnderFire : public ShootingScene {
public:
    explicit HellUnderFire(Fire fire = Fire::TenInFlight);
};

// Bounty mode, chosen as the lobby's Bounty button chooses it, in a round that neither ends nor
// thins out (a far target, a long clock, crossings of an hour) with all its `kCap` objects up.
class BountyUnderFire : public ShootingScene {
public:
    static constexpr int kCap = 20;
    explicit BountyUnderFire(Fire fire = Fire::TenInFlight);
    ~BountyUnderFire();
};

// The parking lobby: a full board of twelve earning guns under a canvas as the game's, past
// every gun's first pop-up and a few income ticks.
class LobbyRun {
public:
    static constexpr int kGuns = 12;
    LobbyRun();
    ParkingController* lobby() const;  // null when it did not come up
    static void Frame() { SceneRun::Frame(); }

private:
    SceneRun mRun;
};

// Every frame drawn while it lives, as in a window: into an off-screen OpenGL context at the
// window's 540 x 960. When it goes, frames are drawn again only if they were before, and the
// screen size is as it found it.
class DrawnFrames {
public:
    DrawnFrames();
    ~DrawnFrames();
    DrawnFrames(const DrawnFrames&) = delete;
    DrawnFrames& operator=(const DrawnFrames&) = delete;

    // Whether frames are drawn; else why no context could be made.
    bool ok() const { return mOk; }
    const std::string& why() const { return mWhy; }

private:
    bool mOk = false;
    bool mWasDrawing = false;
    int mWidth = 0, mHeight = 0;
    std::string mWhy;
};

// Time and heap allocations of each measured frame (each inside an alloc_count::Window).
class FrameRecord {
public:
    explicit FrameRecord(size_t frames) { mFrames.reserve(frames); }

    template <typename F>
    void Measure(F&& frame) {
        const alloc_count::Totals before = alloc_count::ThisThread();
        const auto start = std::chrono::steady_clock::now();
        {
            alloc_count::Window window;
            frame();
        }
        const auto end = std::chrono::steady_clock::now();
        const alloc_count::Totals after = alloc_count::ThisThread();
        mFrames.push_back({std::chrono::duration<double, std::micro>(end - start).count(),
                           after.allocations - before.allocations, after.bytes - before.bytes,
                           after.foreign - before.foreign});
    }

    size_t frames() const { return mFrames.size(); }
    double FrameMicros(size_t i) const { return mFrames[i].micros; }
    // The frame time (microseconds) that p percent of the frames stay within.
    double PercentileMicros(double p) const;
    double allocationsPerFrame() const;
    double bytesPerFrame() const;
    // Heap calls the GPU driver made on its own behalf in a drawn frame, counted apart.
    double foreignAllocationsPerFrame() const;
    // Frames that allocated at all, and the most one frame allocated.
    int framesThatAllocated() const;
    long mostAllocationsInAFrame() const;

private:
    struct Frame {
        double micros;
        long allocations, bytes, foreign;
    };
    std::vector<Frame> mFrames;
};

}  // namespace bench_support
