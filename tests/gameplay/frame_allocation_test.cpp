// A steady frame of the game allocates nothing: the campaign's busiest maps, Hell mode and a
// Bounty round at its cap of objects under automatic fire, and the lobby's board of earning guns
// through its income ticks and balance saves, once the pools and the lists kept across frames
// have reached their size; also when each frame is drawn, as in a window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/support/SceneRun.h"
#include "engine/core/Screen.h"
#include "engine/render/Graphics.h"

namespace {

using bench_support::Fire;

// A scene run up to its steady state, and its frame.
struct Steady {
    std::shared_ptr<void> run;
    std::string error;
    std::function<void()> frame;
};

Steady Shooting(std::shared_ptr<bench_support::ShootingScene> s) {
    std::string error = s->error();
    if (error.empty()) s->WarmUp();
    bench_support::ShootingScene* scene = s.get();
    return {std::move(s), error, [scene] { scene->Frame(); }};
}

Steady Lobby() {
    auto run = std::make_shared<bench_support::LobbyRun>();
    std::string error = run->lobby() ? "" : "the lobby did not come up";
    return {std::move(run), error, [] { bench_support::LobbyRun::Frame(); }};
}

struct FrameCase {
    const char* what;
    std::function<Steady()> start;
    int frames = 240;
    // When more than 0: from here each frame is drawn (off-screen OpenGL) at the window's size,
    // this many before measuring (the drawing's own lists and glyphs, each text's first layout).
    int drawnWarmUp = 0;
};

class FrameAllocations : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameAllocations, SteadyFramesAllocateNothing) {
    const FrameCase& c = GetParam();
    Steady steady = c.start();
    ASSERT_TRUE(steady.error.empty()) << steady.error;
    if (c.drawnWarmUp > 0) {
        std::string why;
        if (!engine::Graphics::EnsureContext(&why)) GTEST_SKIP() << "no OpenGL context can be made: " << why;
        engine::Screen::SetSize(540, 960);
        for (int i = 0; i < c.drawnWarmUp; ++i) steady.frame();
    }
    bench_support::FrameRecord record(static_cast<size_t>(c.frames));
    for (int i = 0; i < c.frames; ++i) record.Measure(steady.frame);
    EXPECT_EQ(record.framesThatAllocated(), 0)
        << "up to " << record.mostAllocationsInAFrame()
        << " allocations in a frame; in a debugger, alloc_count::AllocatedInWindow stops at each";
}

const FrameCase kCases[] = {
    {"map_50_ten_in_flight", [] { return Shooting(std::make_shared<bench_support::CampaignUnderFire>(50)); }},
    {"map_100_at_the_guns_rate",
     [] { return Shooting(std::make_shared<bench_support::CampaignUnderFire>(100, Fire::AtTheGunsRate)); }},
    {"hell_ten_in_flight", [] { return Shooting(std::make_shared<bench_support::HellUnderFire>()); }},
    {"bounty_at_its_cap_ten_in_flight", [] { return Shooting(std::make_shared<bench_support::BountyUnderFire>()); }},
    // Ten seconds: income ticks every four, the balance stored at each.
    {"lobby_twelve_guns_earning", Lobby, 600},
    {"map_50_drawn", [] { return Shooting(std::make_shared<bench_support::CampaignUnderFire>(50)); }, 60, 30},
    // Every gun's income pop-up shown once first (each within four seconds).
    {"lobby_drawn", Lobby, 60, 250},
};
INSTANTIATE_TEST_SUITE_P(Scenes, FrameAllocations, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
