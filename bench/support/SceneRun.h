// Game scenes run headless the way the game runs them, for the per-scene benchmarks and the
// frame tests, and the per-frame record of what each frame cost.
//   bench_support::CampaignUnderFire campaign(50);    // the campaign's busiest map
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

namespace bench_support {

// A fresh engine over the game's assets, a throw-away data folder whose store starts with
// `store`, the application object, then `scene` loaded as the only scene. Undone when it goes.
class SceneRun {
public:
    explicit SceneRun(const std::string& scene, std::initializer_list<std::pair<const char*, int>> store = {});
    ~SceneRun();
    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;

    // One frame of 1/60 s.
    static void Frame();

private:
    std::string mStartup;
    std::string mData;
};

// The campaign scene on map `map` (1 to 50) under automatic fire: the full
// automatic gun, unlimited bullets, aimed over the targets onto the backdrop so the map stays
// up however long it runs, and ten bullets in flight (a new one whenever one stops).
class CampaignUnderFire {
public:
    explicit CampaignUnderFire(int map);
    // Empty when the scene came up ready to fire, else what was missing.
    const std::string& error() const { return mError; }
    void Frame();
    size_t pooledBullets() const;

private:
    SceneRun mRun;
    std::string mError;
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
                           after.allocations - before.allocations, after.bytes - before.bytes});
    }

    size_t frames() const { return mFrames.size(); }
    // The frame time (microseconds) that p percent of the frames stay within.
    double PercentileMicros(double p) const;
    double allocationsPerFrame() const;
    double bytesPerFrame() const;
    // Frames that allocated at all, and the most one frame allocated.
    int framesThatAllocated() const;
    long mostAllocationsInAFrame() const;

private:
    struct Frame {
        double micros;
        long allocations, bytes;
    };
    std::vector<Frame> mFrames;
};

}  // namespace bench_support
