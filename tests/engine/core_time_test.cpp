// Delayed calls by name, routines and the fixed step, in scaled and unscaled time.
#include "engine/Engine.h"
#include "tests/engine/core_support.h"

using namespace engine;

namespace {

// Records the real time (unscaled) of every call of its methods.
class CoreTicker : public Component {
    COMPONENT(CoreTicker)
public:
    std::vector<double> pings;
    std::vector<std::string> steps;
    int fixed = 0;
    // Invoke and CancelInvoke find a method by its string, so a name must be registered here
    // first; one that is not, such as NoSuchMethod, ends in a log line.
    void Awake() override {
        RegisterMethod("Ping", &CoreTicker::Ping);
        RegisterMethod("StopPings", &CoreTicker::StopPings);
    }
    void FixedUpdate() override { ++fixed; }
    void Ping() { pings.push_back(Time::unscaledTime()); }
    void StopPings() { CancelInvoke("Ping"); }

    // Goes through three kinds of wait and notes the frame of each resume. A wait starts when the
    // one before it ends, so a late resume shifts those after it.
    Routine Waits() {
        steps.push_back("begin@" + Now());
        co_await WaitForSeconds(1.0f);
        steps.push_back("game@" + Now());
        co_await WaitForSecondsRealtime(1.0f);
        steps.push_back("real@" + Now());
        co_await NextFrame();
        steps.push_back("frame@" + Now());
    }
    // Has no end of its own: it runs until stopped or deactivated. The wait comes before the push,
    // so starting it adds no tick and the steps count the resumes.
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            steps.push_back("tick");
        }
    }
    // The wait makes the exception come out when a frame resumes the routine, not inside the
    // StartRoutine call.
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
    static std::string Now() { return std::to_string(Time::frameCount()); }
};

class CoreTime : public core_test::CoreTest {
protected:
    CoreTicker* ticker = nullptr;
    void SetUp() override {
        CoreTest::SetUp();
        ticker = SceneObject::Create("Ticker")->AddComponent<CoreTicker>();
    }
};

TEST_F(CoreTime, InvokeRunsInScaledTime) {
    // At half speed 1 s of game time takes 2 s of real time, the 2.0 that Ping records. The scale
    // and the 0.25 s frames are exact in binary, so doubles can be compared for equality.
    Time::SetTimeScale(0.5f);
    ticker->Invoke("Ping", 1.0f);
    EXPECT_TRUE(ticker->IsInvoking("Ping"));
    Frames(7, 0.25);  // 1.75 s real, 0.875 s game
    EXPECT_TRUE(ticker->pings.empty());
    Frames(1, 0.25);
    EXPECT_EQ(ticker->pings, (std::vector<double>{2.0}));
    EXPECT_FALSE(ticker->IsInvoking());
}

TEST_F(CoreTime, InvokeRepeatingKeepsItsPeriodUntilCancelled) {
    Time::SetTimeScale(0.5f);
    // The first call is due at 0.5 s game, 1.0 s real, and the next ones 2.0 s real apart. Twenty
    // frames make 5.0 s, so the third call falls in the last.
    ticker->InvokeRepeating("Ping", 0.5f, 1.0f);
    Frames(20, 0.25);
    EXPECT_EQ(ticker->pings, (std::vector<double>{1.0, 3.0, 5.0}));
    ticker->CancelInvoke("Ping");
    EXPECT_FALSE(ticker->IsInvoking("Ping"));
    Frames(20, 0.25);
    EXPECT_EQ(ticker->pings.size(), 3u);
}

TEST_F(CoreTime, AnInvokedCallMayCancelARepeat) {
    ticker->InvokeRepeating("Ping", 0.25f, 0.25f);
    // With frames of 0.25 s this call can run only in the frame that reaches 0.75 s, the same one
    // as the third ping, which the list below still expects.
    ticker->Invoke("StopPings", 0.6f);
    Frames(8, 0.25);
    EXPECT_EQ(ticker->pings, (std::vector<double>{0.25, 0.5, 0.75})) << "the 0.75 ping was due before the cancel";
    EXPECT_FALSE(ticker->IsInvoking());
}

TEST_F(CoreTime, UnknownMethodIsLoggedByName) {
    ticker->Invoke("NoSuchMethod", 0.0f);
    Frames(2);
    EXPECT_EQ(log.Count("no method 'NoSuchMethod'"), 1);
}

TEST_F(CoreTime, ZeroTimeScaleHoldsInvokes) {
    Time::SetTimeScale(0.0f);
    ticker->Invoke("Ping", 0.1f);
    Frames(30);
    EXPECT_TRUE(ticker->pings.empty());
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
}

TEST_F(CoreTime, RoutineWaitsGameTimeRealTimeAndAFrame) {
    Time::SetTimeScale(0.5f);
    ticker->StartRoutine(ticker->Waits());
    EXPECT_EQ(ticker->steps, (std::vector<std::string>{"begin@0"})) << "a routine runs to its first wait at once";
    Frames(12, 0.25);
    // game 1 s = real 2 s = frame 8; then 1 s of real time = frame 12; then one frame more.
    EXPECT_EQ(ticker->steps, (std::vector<std::string>{"begin@0", "game@8", "real@12"}));
    Frames(1, 0.25);
    EXPECT_EQ(ticker->steps.back(), "frame@13");
}

TEST_F(CoreTime, NextFrameStartedInsideAFrameWaitsForTheNext) {
    // Started from an Update: the first resume is in the following frame.
    struct Starter : Component {
        CoreTicker* t = nullptr;
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            t->StartRoutine(t->Forever());
        }
    };
    ticker->gameObject().AddComponent<Starter>()->t = ticker;
    Frames(1);  // the Update that starts the routine
    // StartRoutine has already run the routine to its first wait; the resumes of that same frame
    // must pass it over.
    EXPECT_TRUE(ticker->steps.empty());
    Frames(1);
    EXPECT_EQ(ticker->steps.size(), 1u);
}

TEST_F(CoreTime, RoutinesStopOnDeactivateAndOnStop) {
    RoutineId id = ticker->StartRoutine(ticker->Forever());
    Frames(3);
    EXPECT_EQ(ticker->steps.size(), 3u);
    EXPECT_TRUE(ticker->IsRoutineRunning(id));
    ticker->gameObject().SetActive(false);
    ticker->gameObject().SetActive(true);
    Frames(3);
    EXPECT_EQ(ticker->steps.size(), 3u) << "deactivating stopped the routine";
    EXPECT_FALSE(ticker->IsRoutineRunning(id));

    id = ticker->StartRoutine(ticker->Forever());
    Frames(1);
    ticker->StopRoutine(id);
    Frames(3);
    EXPECT_EQ(ticker->steps.size(), 4u);
    // An empty Routine has nothing to run and gets 0 instead of an id.
    EXPECT_EQ(ticker->StartRoutine(Routine{}), 0);
}

TEST_F(CoreTime, RoutineExceptionIsLoggedAndEndsOnlyThatRoutine) {
    // Throws fails in the first of the three frames, and Forever must still get its three ticks.
    ticker->StartRoutine(ticker->Throws());
    ticker->StartRoutine(ticker->Forever());
    Frames(3);
    EXPECT_TRUE(log.Contains("Exception in routine of CoreTicker on 'Ticker': routine broke"));
    EXPECT_EQ(ticker->steps.size(), 3u);
}

TEST_F(CoreTime, FixedStepFollowsTheAccumulatorAndItsSetting) {
    // Leaves 0.01 s in the accumulator, which keeps the later totals away from a step boundary
    // where rounding could add or lose a step: 0.51 s gives 25 steps of 0.02, then 5 of 0.1, and
    // 0.26 s at half speed gives 2.
    Frames(1, 0.01);
    ticker->fixed = 0;
    Frames(10, 0.05);  // 0.5 s at 0.02 s a step
    EXPECT_EQ(ticker->fixed, 25);
    Time::SetFixedDeltaTime(0.1f);  // changed at run time, as slow motion does
    ticker->fixed = 0;
    Frames(10, 0.05);
    EXPECT_EQ(ticker->fixed, 5);
    Time::SetTimeScale(0.5f);
    ticker->fixed = 0;
    Frames(10, 0.05);
    EXPECT_EQ(ticker->fixed, 2);
}

TEST_F(CoreTime, ClocksAndTheDeltaCap) {
    Time::SetTimeScale(2.0f);
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    Time::SetTimeScale(1.0f);
    Frames(1, 5.0);  // a stall: game time advances by the cap only
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 5.1f);
    EXPECT_EQ(Time::frameCount(), 2);
}

}  // namespace
