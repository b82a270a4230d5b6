// A steady frame of the game allocates nothing: the campaign's busiest maps, Hell mode and a
// Bounty round at its cap of objects under automatic fire, and the lobby's board of earning guns
// through its income ticks and balance saves and under a falling parachute, once the pools and
// the lists kept across frames have reached their size; both as the headless game runs them and
// drawn, as in a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "archive/GameArchives.h"
#include "bench/support/SceneRun.h"
#include "engine/core/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "framework/ZebTools.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/Gold.h"
#include "lobby/ParachutePlane.h"
#include "lobby/ParkingController.h"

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

// The lobby once its first parachute (50 to 80 s after it came up) has been falling for a second.
Steady LobbyUnderAParachute() {
    Steady steady = Lobby();
    if (!steady.error.empty()) return steady;
    ParachutePlane* plane = ParkingController::instance->parachutePlane.get();
    if (!plane) return {steady.run, "the lobby has no parachute layer", steady.frame};
    if (!bench_support::SceneRun::FramesUntil([plane] { return plane->IsFalling(); }, 80 * 60))
        return {steady.run, "no parachute set off", steady.frame};
    for (int i = 0; i < 60; ++i) steady.frame();
    return steady;
}

struct FrameCase {
    const char* what;
    std::function<Steady()> start;
    int frames = 240;
    // Drawn frames (off-screen OpenGL at the window's size): this many before measuring (the
    // drawing's own lists and glyphs, each text's first layout), then `drawnFrames` measured.
    int drawnWarmUp = 30;
    int drawnFrames = 120;
};

// Whether each frame is drawn, for the test's length.
class Drawing {
public:
    explicit Drawing(bool on) : mWas(engine::RenderSystem::Instance().drawEachFrame) {
        engine::RenderSystem::Instance().drawEachFrame = on;
    }
    ~Drawing() { engine::RenderSystem::Instance().drawEachFrame = mWas; }

private:
    bool mWas;
};

// Test names and failures name the scene.
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.what; }

class FrameAllocations : public ::testing::TestWithParam<FrameCase> {
protected:
    // The game's dice (coins thrown, rain, drops) from a seed a failure names; FRAME_TEST_SEED
    // plays one again.
    void SetUp() override {
        const char* given = std::getenv("FRAME_TEST_SEED");
        const auto seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
        ZebTools::RandomSource().seed(seed);
        mSeed.emplace(__FILE__, __LINE__, "FRAME_TEST_SEED=" + std::to_string(seed));
    }
    void TearDown() override { mSeed.reset(); }

    static void ExpectNoneAllocated(Steady& steady, int frames) {
        bench_support::FrameRecord record(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) record.Measure(steady.frame);
        EXPECT_EQ(record.framesThatAllocated(), 0)
            << "up to " << record.mostAllocationsInAFrame()
            << " allocations in a frame; in a debugger, alloc_count::AllocatedInWindow stops at each";
    }

private:
    std::optional<::testing::ScopedTrace> mSeed;
};

// As the headless game runs: nothing drawn, whether or not a GL context is left from before.
TEST_P(FrameAllocations, SteadyFramesAllocateNothing) {
    const FrameCase& c = GetParam();
    Drawing off(false);
    Steady steady = c.start();
    ASSERT_TRUE(steady.error.empty()) << steady.error;
    ExpectNoneAllocated(steady, c.frames);
}

// As in a window: every frame drawn.
TEST_P(FrameAllocations, DrawnFramesAllocateNothing) {
    const FrameCase& c = GetParam();
    Steady steady = c.start();
    ASSERT_TRUE(steady.error.empty()) << steady.error;
    bench_support::DrawnFrames drawn;
    if (!drawn.ok()) GTEST_SKIP() << "no OpenGL context can be made: " << drawn.why();
    for (int i = 0; i < c.drawnWarmUp; ++i) steady.frame();
    ExpectNoneAllocated(steady, c.drawnFrames);
    EXPECT_GT(engine::Graphics::stats().drawCalls, 0) << "the frames drew nothing";
}

const FrameCase kCases[] = {
    {"map_50_ten_in_flight", [] { return Shooting(std::make_shared<bench_support::CampaignUnderFire>(50)); }},
    {"map_100_at_the_guns_rate",
     [] { return Shooting(std::make_shared<bench_support::CampaignUnderFire>(100, Fire::AtTheGunsRate)); }},
    {"hell_ten_in_flight", [] { return Shooting(std::make_shared<bench_support::HellUnderFire>()); }},
    {"bounty_at_its_cap_ten_in_flight", [] { return Shooting(std::make_shared<bench_support::BountyUnderFire>()); }},
    // Ten seconds: income ticks every four, the balance stored at each; drawn, every gun's income
    // pop-up shown once first (each within four seconds).
    {"lobby_twelve_guns_earning", Lobby, 600, 250, 600},
    // Within the 25 s of its fall, drawn or not.
    {"lobby_under_a_falling_parachute", LobbyUnderAParachute, 600, 250, 600},
};
INSTANTIATE_TEST_SUITE_P(Scenes, FrameAllocations, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

// A drawn run leaves the drawing and the screen size as it found them: a headless run after
// it (each ctest case is a process of its own: no context before) is not drawn.
TEST(DrawnFrames, LeaveDrawingAsTheyFoundIt) {
    auto drawing = [] { return engine::RenderSystem::Instance().drawEachFrame && engine::Graphics::available(); };
    const bool wasDrawing = drawing();
    const int width = engine::Screen::width(), height = engine::Screen::height();
    engine::Screen::SetSize(320, 240);
    {
        bench_support::DrawnFrames drawn;
        if (!drawn.ok()) GTEST_SKIP() << "no OpenGL context can be made: " << drawn.why();
        EXPECT_TRUE(engine::Graphics::available());
        EXPECT_TRUE(engine::RenderSystem::Instance().drawEachFrame);
        EXPECT_EQ(engine::Screen::width(), 540);
    }
    EXPECT_EQ(drawing(), wasDrawing) << "frames after a drawn run are drawn only if they were before";
    EXPECT_EQ(engine::Screen::width(), 320);
    EXPECT_EQ(engine::Screen::height(), 240);
    engine::Screen::SetSize(width, height);
}


// Combo streaks, one after another: the counter made while play warmed is shown at each
// streak's first hit, counts up (digits, flames, sparkles) and hides at the miss, building
// nothing once a first streak has been played.
TEST(ComboStreaks, AStreakAfterAMissBuildsNothing) {
    Drawing off(false);
    bench_support::CampaignUnderFire run(50, Fire::None);
    ASSERT_TRUE(run.error().empty()) << run.error();
    run.WarmUp();
    GameScene* scene = run.scene();
    ASSERT_NE(scene, nullptr);
    scene->sPopupGold = nullptr;  // the combo's coins are a path of their own (each throw logs a line)
    auto streak = [&] {
        for (int combo = 1; combo <= 6; ++combo) {
            GameArchives::ComboCount = combo;
            scene->AddGodScore(0);
            for (int i = 0; i < 20; ++i) run.Frame();
        }
        scene->MissTagert();
        for (int i = 0; i < 150; ++i) run.Frame();  // the sparkles' time runs out
    };
    streak();
    ASSERT_FALSE(scene->sPopupScorePanel) << "the miss hides the counter";
    bench_support::FrameRecord record(1);
    record.Measure(streak);
    EXPECT_EQ(record.framesThatAllocated(), 0) << record.mostAllocationsInAFrame() << " heap calls in the second streak";
    EXPECT_FALSE(scene->sPopupScorePanel);
}

}  // namespace
