/*
 * Tests TimerManager by scheduling callbacks, stepping frames of a chosen length and comparing
 * when or in what order they ran. Delays count either game milliseconds or frames, and due timers
 * run during the manager's pass in each frame, so a callback sees the time of the frame and not
 * its exact due time. Timers are cancelled by an equal handler, which is why the tests can build a
 * new handler from the same probe. The manager is a singleton that survives scene loads and hands
 * out null after the engine quits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/Engine.h"
#include "framework/TimerManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

struct Probe {
    std::vector<int64_t> times;
    std::function<void()> extra;
    // The time is stored before the extra action runs, so that action can already count the
    // current call in times.
    void Hit() {
        times.push_back(Singleton<TimerManager>::Instance()->CurrentTime());
        if (extra) extra();
    }
    void HitValue(int v, std::string s) { values.push_back(std::to_string(v) + s); }
    std::vector<std::string> values;
};

class FwTimer : public testing_support::EngineTest {
protected:
    TimerManager* tm() { return Singleton<TimerManager>::Instance(); }
    // Handlers built from the same probe and method compare equal, so a fresh one can cancel an
    // earlier timer. The handler points at the probe, which must outlive the runs.
    Handler<> H(Probe& p) { return Handler<>(&p, &Probe::Hit); }
    // Runs frames of `delta` until `seconds` of real time have passed.
    void RunFor(double seconds, double delta = 0.125) { Frames(static_cast<int>(seconds / delta + 0.5), delta); }
};

// One row of the table test: what to schedule, how time passes and the times expected in return.
struct TimelineCase {
    const char* name;
    std::function<void(TimerManager&, Handler<>)> schedule;
    float timeScale;
    double seconds;
    double delta;
    std::vector<int64_t> expected;  // game-time ms at each run
};

class FwTimerTimeline : public FwTimer, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(FwTimerTimeline, RunsAtExpectedTimes) {
    const TimelineCase& c = GetParam();
    // The normal limit of a third of a second would cut the 3.2 s frame short. It is a global
    // setting, so the test puts it back at the end.
    Time::SetMaximumDeltaTime(10.0f);
    Time::SetTimeScale(c.timeScale);
    Probe p;
    c.schedule(*tm(), H(p));
    RunFor(c.seconds, c.delta);
    EXPECT_EQ(p.times, c.expected);
    Time::SetMaximumDeltaTime(0.3333333f);
}

// LoopCatchesUp is due at 500, 1500 and 2500, so one frame ending at 3200 runs it three times.
// HalfTimeScale turns 2 s of real time into the 1000 ms it waits for. FrameLoop runs in frames 2,
// 5 and 8, which at 125 ms each are 250, 625 and 1000. ZeroPeriodIsOneMs has a frame of 62.5 ms,
// cut to 62, and runs once for each millisecond from 0 to 62, which makes 63 runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, FwTimerTimeline,
    ::testing::Values(
        TimelineCase{"LoopKeepsPhase", [](TimerManager& t, Handler<> h) { t.DoLoop(500, 1000, h); }, 1.0f, 3.0, 0.125,
                     {500, 1500, 2500}},
        // One late frame of 3.2 s runs every elapsed period back to back.
        TimelineCase{"LoopCatchesUp", [](TimerManager& t, Handler<> h) { t.DoLoop(500, 1000, h); }, 1.0f, 3.2, 3.2,
                     {3200, 3200, 3200}},
        TimelineCase{"HalfTimeScale", [](TimerManager& t, Handler<> h) { t.DoOnce(1000, h); }, 0.5f, 2.5, 0.25, {1000}},
        // The due record itself goes, not the first with an equal callback.
        TimelineCase{"SameDelegateTwice",
                     [](TimerManager& t, Handler<> h) {
                         t.DoOnce(1000, h);
                         t.DoOnce(100, h);
                     },
                     1.0f, 1.5, 0.125, {125, 1000}},
        TimelineCase{"FrameOnceNextPass", [](TimerManager& t, Handler<> h) { t.DoFrameOnce(1, h); }, 1.0f, 0.5, 0.125,
                     {125}},
        TimelineCase{"FrameLoop", [](TimerManager& t, Handler<> h) { t.DoFrameLoop(2, 3, h); }, 1.0f, 1.0, 0.125,
                     {250, 625, 1000}},
        TimelineCase{"ZeroPeriodIsOneMs", [](TimerManager& t, Handler<> h) { t.DoLoop(0, 0, h); }, 1.0f, 0.0625, 0.0625,
                     std::vector<int64_t>(63, 62)}),
    [](const auto& info) { return std::string(info.param.name); });

// The delays of 30, 10 and 20 ms all expire within one 125 ms frame. The order of the DoOnce calls
// decides, not the due times.
TEST_F(FwTimer, OneShotsOfAFrameRunInSchedulingOrder) {
    std::vector<int> order;
    tm()->DoOnce(30, [&] { order.push_back(1); });
    tm()->DoOnce(10, [&] { order.push_back(2); });
    tm()->DoOnce(20, [&] { order.push_back(3); });
    Frames(1, 0.125);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// The inner callback records the frame number, which is 1 in this single frame. Had it been put
// off to the next frame, the second entry would be missing.
TEST_F(FwTimer, ZeroDelayFromACallbackRunsLaterInTheSamePass) {
    std::vector<int> order;
    tm()->DoOnce(0, [&] {
        order.push_back(1);
        tm()->DoOnce(0, [&] { order.push_back(Time::frameCount()); });
    });
    Frames(1, 0.125);
    EXPECT_EQ(order, (std::vector<int>{1, 1}));
}

// Both timers have equal handlers, yet one call removes just the 250 ms one and leaves the other
// to run at 500.
TEST_F(FwTimer, ClearTimerCancelsOnlyTheEarliestEqualTimer) {
    Probe p;
    tm()->DoOnce(250, H(p));
    tm()->DoOnce(500, H(p));
    tm()->ClearTimer(H(p));
    tm()->ClearTimer(Handler<>([] {}));  // not scheduled: nothing happens
    RunFor(1.0);
    EXPECT_EQ(p.times, (std::vector<int64_t>{500}));
}

// The timer is scheduled again from inside its own callback, and the new delay counts from the
// current time. The size check ends the chain after three runs.
TEST_F(FwTimer, OneShotMayRescheduleItself) {
    Probe p;
    p.extra = [&] {
        if (p.times.size() < 3) tm()->DoOnce(250, H(p));
    };
    tm()->DoOnce(250, H(p));
    RunFor(1.0);
    EXPECT_EQ(p.times, (std::vector<int64_t>{250, 500, 750}));
}

// A frame of 1 s holds ten due runs of a 100 ms loop. The first run cancels the loop, so the other
// nine must be dropped, and the second frame confirms that nothing is left.
TEST_F(FwTimer, LoopCancelledInItsCallbackStopsCatchingUp) {
    Time::SetMaximumDeltaTime(10.0f);
    Probe p;
    p.extra = [&] { tm()->ClearTimer(H(p)); };
    tm()->DoLoop(100, 100, H(p));
    Frames(1, 1.0);
    Frames(1, 1.0);
    EXPECT_EQ(p.times.size(), 1u);
    EXPECT_EQ(tm()->scheduledCount(), 0u);
    Time::SetMaximumDeltaTime(0.3333333f);
}

// The pool size is read after the four loops have taken their records, so clearing must raise it
// by exactly four.
TEST_F(FwTimer, ClearAllTimerPoolsEveryRecord) {
    tm()->ClearAllTimer();
    Probe p;
    for (int i = 0; i < 4; ++i) tm()->DoLoop(100, 100, H(p));
    size_t pooled = tm()->pooledCount();
    tm()->ClearAllTimer();
    EXPECT_EQ(tm()->scheduledCount(), 0u);
    EXPECT_EQ(tm()->pooledCount(), pooled + 4);
    RunFor(0.5);
    EXPECT_TRUE(p.times.empty());
}

TEST_F(FwTimer, RemovalDuringAPassSkipsNoRecord) {
    std::vector<int> ran;
    Handler<> second([&] { ran.push_back(2); });
    tm()->DoOnce(10, [&] { ran.push_back(1); });
    // The handler second is scheduled last, so it is still waiting when this callback clears it
    // and 2 does not appear. The removal shortens the list during the pass, and the next timer, 4,
    // must still get its turn.
    tm()->DoOnce(10, [&] {
        ran.push_back(3);
        tm()->ClearTimer(second);  // cancels a record that has already run
    });
    tm()->DoOnce(10, [&] { ran.push_back(4); });
    tm()->DoOnce(10, second);
    Frames(1, 0.125);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
}

// Passes with nothing due walk nothing, yet timers that come due before the waiting ones,
// scheduled between passes or from a callback, in time or in frames, run on time.
TEST_F(FwTimer, ShorterTimersScheduledBesideALongOneRunOnTime) {
    // Time stands at 250 when the shorter timers are added. The fast one is due at 250 + 125 = 375
    // and schedules the nested one for 375 + 250 = 625, while two frames from 250 end at 500. The
    // long timer still runs at 1000.
    Probe slow, fast, frames, nested;
    tm()->DoOnce(1000, H(slow));
    RunFor(0.25);
    fast.extra = [&] { tm()->DoOnce(250, H(nested)); };
    tm()->DoOnce(125, H(fast));
    tm()->DoFrameOnce(2, H(frames));
    RunFor(1.0);
    EXPECT_EQ(slow.times, (std::vector<int64_t>{1000}));
    EXPECT_EQ(fast.times, (std::vector<int64_t>{375}));
    EXPECT_EQ(frames.times, (std::vector<int64_t>{500}));
    EXPECT_EQ(nested.times, (std::vector<int64_t>{625}));
    EXPECT_EQ(tm()->scheduledCount(), 0u);
}

TEST_F(FwTimer, GenericHandlersGetTheirStoredArguments) {
    Probe p;
    Handler<int, std::string> h(&p, &Probe::HitValue);
    // The arguments are stored as std::any, which needs the exact type back, so the text is
    // wrapped in a std::string and not passed as a literal. The loop is due at 0, 250 and 500,
    // which makes three runs in half a second.
    tm()->DoLoop(0, 250, h, {std::any(7), std::any(std::string("x"))});
    RunFor(0.5);
    tm()->ClearTimer(h);
    RunFor(0.5);
    EXPECT_EQ(p.values, (std::vector<std::string>{"7x", "7x", "7x"}));
}

// The exception ends the pass for that frame, so the second timer has to wait. The throwing timer
// is removed and its message logged, and the next frame runs the rest.
TEST_F(FwTimer, ThrowingCallbackIsCancelledAndLaterTimersWait) {
    int after = 0;
    tm()->DoOnce(10, [] { throw std::runtime_error("boom"); });
    tm()->DoOnce(10, [&] { ++after; });
    Frames(1, 0.125);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(log.Contains("boom"));
    Frames(1, 0.125);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(tm()->scheduledCount(), 0u);
}

// The delay is given in seconds: nothing has run at 0.375 s, and the task has run once by 0.625 s.
// The manager also keeps a reference to the component passed in.
TEST_F(FwTimer, ScheduleRunsTaskAfterGameSeconds) {
    auto* go = SceneObject::Create("holder");
    struct Holder : Component {};
    auto* holder = go->AddComponent<Holder>();
    int ran = 0;
    tm()->Schedule(holder, 0.5f, [&] { ++ran; });
    RunFor(0.375);
    EXPECT_EQ(ran, 0);
    RunFor(0.25);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(tm()->behaviour.get(), holder);
}

// A second singleton type shows that creating another one does not make the timers advance twice
// in a frame.
struct OtherSingleton : Singleton<OtherSingleton> {
    COMPONENT(OtherSingleton)
};

TEST_F(FwTimer, SingletonIsCreatedOnceAndAdvancesTimersOncePerFrame) {
    TimerManager* first = tm();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "(singleton) TimerManager");
    ASSERT_NE(Singleton<OtherSingleton>::Instance(), nullptr);
    // The manager must be the same object after a scene load, or scheduled timers would be lost
    // with the old scene.
    SceneManager::LoadScene(SceneManager::FirstSceneName());
    EXPECT_EQ(tm(), first);
    int runs = 0;
    tm()->DoFrameLoop(1, 1, [&] { ++runs; });
    Frames(3);
    EXPECT_EQ(runs, 3);
}

}  // namespace

namespace {

// Destroying the object does not leave a dead instance behind, as the next request creates a new
// one. After Quit the request gives null, so code that runs during shutdown has to check for it.
TEST_F(FwTimer, LostSingletonIsMadeAgainButNotAtQuit) {
    TimerManager* first = tm();
    DestroyImmediate(&first->gameObject());
    TimerManager* second = tm();
    ASSERT_NE(second, nullptr);
    engine().Quit();
    EXPECT_EQ(Singleton<TimerManager>::Instance(), nullptr);
}

}  // namespace
