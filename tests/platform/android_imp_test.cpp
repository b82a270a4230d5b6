/*
 * Checks the Android implementation against a recording native bridge: rewarded and interstitial
 * adverts, banners, vibration, analytics, channel and advert settings. The advert tests start a
 * request, post the native layer's messages at chosen engine times and compare when the callback
 * ran and with what result. They also follow the master volume, which is 0 while an advert shows.
 * Other tests compare the exact list of native calls, so an extra call fails them as much as a
 * missing one. Time runs on through a test, so the times given to successive Play calls are
 * absolute.
 */
#include <algorithm>

#include "engine/Engine.h"
#include "engine/services/Analytics.h"
#include "platform/QelApplicationAndroidImp.h"
#include "tests/platform/PlatformTest.h"

using namespace engine;
using plat_test::PlatformTest;

namespace {
// Seconds per frame. The tolerances below are multiples of it, as a message or timer takes effect
// on a frame boundary.
constexpr double kFrame = 0.1;

// Adds the Android implementation as a component to a fresh scene object, on top of the recording
// bridge of PlatformTest.
class PlatAndroid : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app = SceneObject::Create("app")->AddComponent<QelApplicationAndroidImp>();
    }
    // Runs frames until `until` seconds, posting each message at its time (delivered the frame after).
    struct Message {
        double at;
        const char* handler;
    };
    // The messages must be sorted by time, since just the next one is looked at. One due at or
    // after until is not sent. Several due in the same frame go out together, in order.
    void Play(const std::vector<Message>& messages, double until) {
        size_t next = 0;
        // Adding 0.1 repeatedly drifts slightly from the round value. The small margin keeps that
        // from costing an extra frame here or delaying a message by one below.
        while (Time::timeAsDouble() < until - 1e-9) {
            while (next < messages.size() && messages[next].at <= Time::timeAsDouble() + 1e-9)
                engine().PostMessage(QelApplication::kObjectName, messages[next++].handler, std::string("tag"));
            Frames(1, kFrame);
        }
    }
    // Belongs to the engine's scene, so it is no longer valid after engine().Reset() and must be
    // created again.
    QelApplicationAndroidImp* app = nullptr;
};

// One rewarded advert: the wait passed to the request, the messages with their times, and the
// results expected. All times count from the engine's reset.
struct RewardCase {
    const char* name;
    // Seconds to wait for a result after the advert hides.
    float wait;
    std::vector<std::pair<double, const char*>> messages;
    std::vector<std::pair<double, bool>> results;  // time delivered (+/- one frame), result
};

const char* S = "callback_didShowAdWithTag";
const char* C = "callback_didCompleteAdWithTag";
const char* F = "callback_didFailToCompleteAdWithTag";
// The test below finds hides by comparing this pointer, not the text, so the table has to use H
// itself and not a copy of the string.
const char* H = "callback_didHideAdWithTag";

// Two clocks decide the outcome. After a hide the wait applies: hidden at 1.0 with a wait of 2
// ends at 3.0, and a second hide at 1.5 does not push that to 3.5. Without a hide, 60 s of silence
// end it, counted from the latest message: a show at 0.5 gives 60.5, a result at 1.0 gives 61.0.
const RewardCase kRewardCases[] = {
    {"show, earned, hide: paid at the hide", 2.0f, {{0.5, S}, {1.0, C}, {1.5, H}}, {{1.5, true}}},
    {"earned after the hide within the wait: paid at its arrival", 2.0f, {{0.5, S}, {1.0, H}, {2.0, C}}, {{2.0, true}}},
    {"no result after the hide: refused when the wait ends", 2.0f, {{0.5, S}, {1.0, H}}, {{3.0, false}}},
    {"failed result then hide: refused at the hide", 2.0f, {{0.5, S}, {1.0, F}, {1.5, H}}, {{1.5, false}}},
    {"no wait: the hide finishes with what is known", 0.0f, {{0.5, S}, {1.0, H}}, {{1.0, false}}},
    {"two hides, no result: refused once", 2.0f, {{0.5, S}, {1.0, H}, {1.5, H}}, {{3.0, false}}},
    {"duplicates after the finish call nobody", 2.0f, {{0.5, S}, {0.8, C}, {1.0, H}, {1.5, C}, {2.0, H}}, {{1.0, true}}},
    {"a show that never hides: refused 60 s after it", 2.0f, {{0.5, S}}, {{60.5, false}}},
    {"no message at all: refused after 60 s", 2.0f, {}, {{60.0, false}}},
    {"earned, never hidden: paid 60 s after the result", 2.0f, {{0.5, S}, {1.0, C}}, {{61.0, true}}},
};
}  // namespace

TEST_F(PlatAndroid, RewardedVideoDeliversEachResultOnce) {
    for (const auto& c : kRewardCases) {
        SCOPED_TRACE(c.name);
        // Takes the clock back to zero, which the table's times rely on, and removes the previous
        // case's component along with its timers.
        engine().Reset();
        app = SceneObject::Create("app")->AddComponent<QelApplicationAndroidImp>();
        QelApplication::SetMasterVolume(1);
        std::vector<std::pair<double, bool>> got;
        app->ShowIncentivizedAd([&](bool ok) { got.emplace_back(Time::timeAsDouble(), ok); }, c.wait);
        std::vector<Message> messages;
        for (auto& [at, h] : c.messages) messages.push_back({at, h});
        // 8 s is past the latest message and the longest wait but far from the 60 s limit, so the
        // volume can be checked between the two.
        Play(messages, 8.0);
        bool hidden = std::any_of(c.messages.begin(), c.messages.end(), [](auto& m) { return m.second == H; });
        bool shown = !c.messages.empty();
        // An advert that showed and has not hidden is still muted at this point. With no messages
        // nothing was muted in the first place.
        EXPECT_EQ(QelApplication::masterVolume(), hidden || !shown ? 1.0f : 0.0f);  // muted until a hide
        // The latest result in the table is due at 61.0, so 64 s covers them all and leaves room
        // for an unwanted second one.
        Play({}, 64.0);
        // An assertion, because the loop below uses the same index in both lists.
        ASSERT_EQ(got.size(), c.results.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.results[i].first, kFrame * 1.5);
            EXPECT_EQ(got[i].second, c.results[i].second);
        }
        EXPECT_EQ(QelApplication::masterVolume(), 1.0f);  // never left muted
    }
}

// Follows one request past its end by silence, then sends its messages late, then makes a second
// request to show that ignoring the late ones did not disable muting or payment for good.
TEST_F(PlatAndroid, MessagesAfterTheSilenceEndPayAndMuteNothing) {
    std::vector<bool> got;
    app->ShowIncentivizedAd([&](bool ok) { got.push_back(ok); });
    // The show at 0.5 starts the silence, which ends at 60.5, just before this stops.
    Play({{0.5, S}}, 61.0);
    ASSERT_EQ(got, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("ended as not watched"));
    // The advert turns up late: it shows, earns and hides, and nothing more happens.
    Play({{61.5, S}}, 62.0);
    EXPECT_EQ(QelApplication::masterVolume(), 1.0f);
    Play({{62.5, C}, {63.0, H}}, 66.0);
    // The late earned result adds no second answer, so the refusal already given stands.
    EXPECT_EQ(got, std::vector<bool>{false});
    EXPECT_EQ(QelApplication::masterVolume(), 1.0f);
    // The next advert mutes again while it shows.
    app->ShowIncentivizedAd([&](bool ok) { got.push_back(ok); });
    Play({{66.5, S}}, 67.0);
    EXPECT_EQ(QelApplication::masterVolume(), 0.0f);
    Play({{67.5, C}, {68.0, H}}, 69.0);
    EXPECT_EQ(got, (std::vector<bool>{false, true}));
    EXPECT_EQ(QelApplication::masterVolume(), 1.0f);
}

// A bridge that never answers, the game slowed or stopped: the silence still ends after 60 s of
// real time, with the sound back on.
TEST_F(PlatAndroid, TheSilenceTimerRunsOnRealTimeWhateverTheTimeScale) {
    // At scale 0 the game clock stands still, and Play, which waits on that clock, would never
    // return. This test therefore steps frames itself and measures unscaled time, giving up after
    // 70 s.
    for (float scale : {0.0f, 0.2f, 1.0f}) {
        SCOPED_TRACE(scale);
        std::vector<bool> got;
        QelApplication::SetMasterVolume(1);
        app->ShowIncentivizedAd([&](bool ok) { got.push_back(ok); });
        engine().PostMessage(QelApplication::kObjectName, S, std::string("tag"));
        Time::SetTimeScale(scale);
        const double start = Time::unscaledTime();
        Frames(1, kFrame);
        while (got.empty() && Time::unscaledTime() < start + 70) Frames(1, kFrame);
        // Restored before the assertion, because a failed one leaves the test at once and the
        // altered scale would stay in force.
        Time::SetTimeScale(1);
        ASSERT_EQ(got, std::vector<bool>{false});
        EXPECT_NEAR(Time::unscaledTime() - start, QelApplicationAndroidImp::kRewardSilenceSeconds, 2.5 * kFrame);  // from the show
        EXPECT_EQ(QelApplication::masterVolume(), 1.0f);
    }
}

// The bridge has no answer set and so says no, yet the show is still sent. The list also proves
// that the request does not ask about availability again.
TEST_F(PlatAndroid, RewardedRequestSendsTheShowWhateverTheAvailability) {
    EXPECT_FALSE(app->IsIncentivizedAdAvailable());
    app->ShowIncentivizedAd([](bool) {});
    EXPECT_EQ(nativeCalls, (std::vector<std::string>{"UBridge.IsIncentivizedAdAvailableForTag()",
                                                      "UBridge.ShowIncentivizedAdForTag()"}));
}

// The first advert hides at 0.4 without a result and is still waiting when the second request
// arrives at about 1.0. Its callback is dropped without being told, and the second gets its own
// result.
TEST_F(PlatAndroid, NewRequestReplacesTheUnfinishedOne) {
    std::vector<std::string> got;
    app->ShowIncentivizedAd([&](bool ok) { got.push_back(ok ? "first true" : "first false"); });
    Play({{0.2, S}, {0.4, H}}, 1.0);
    app->ShowIncentivizedAd([&](bool ok) { got.push_back(ok ? "second true" : "second false"); });
    Play({{1.2, S}, {1.4, C}, {1.6, H}}, 5.0);
    EXPECT_EQ(got, (std::vector<std::string>{"second true"}));
}

TEST_F(PlatAndroid, InterstitialCompletesOnceAfterTheHideOrAtOnce) {
    int completed = 0;
    app->ShowInterstitialAd([&] { ++completed; });
    // The callback has already run when the call returns, so a caller may continue straight on.
    EXPECT_EQ(completed, 1);  // not available: at once, nothing shown
    EXPECT_EQ(nativeCalls, (std::vector<std::string>{"UBridge.IsInterstitialAdAvailableForTag(Interstitial)"}));

    bridge->boolAnswers["IsInterstitialAdAvailableForTag"] = true;
    app->ShowInterstitialAd([&] { ++completed; });
    EXPECT_EQ(nativeCalls.back(), "UBridge.ShowInterstitialAdForTag(Interstitial)");
    Play({{0.2, S}, {0.5, H}, {0.8, H}}, 1.2);
    // One completion from the first request and one from this, although two hides arrived.
    EXPECT_EQ(completed, 2);

    // With adverts switched off remotely the answer is no before the native layer is asked, so no
    // call is recorded.
    app->CanAdsByRemote = false;
    nativeCalls.clear();
    EXPECT_FALSE(app->IsInterstitialAdAvailable());
    EXPECT_TRUE(nativeCalls.empty());
}

// Eight of the calls are aimed at the native layer and six reach it. The switches hold back one
// banner and one vibration.
TEST_F(PlatAndroid, NativeCallsAndSwitches) {
    app->CanShowBannerRemote = true;
    app->ShowBanner(true);
    // With the switch off, ShowBanner(true) sends nothing. ShowBannerNoRemote(false) ignores the
    // switch and still gets through.
    app->CanShowBannerRemote = false;
    app->ShowBanner(true);
    app->ShowBannerNoRemote(false);
    app->TapticImpact(QelApplication::TapticImpactType::Heavy);
    // The player's setting stops the second impact, so one TapticImpact line is expected for two
    // calls.
    PlayerPrefs::SetInt("is_vibrate_on", 0);
    app->TapticImpact(QelApplication::TapticImpactType::Heavy);
    // This score does not fit in 32 bits, so a narrowing anywhere on the way would change the
    // number in the recorded call.
    app->ReportScoreToLeaderboard(5000000000LL, "board");
    // Parameters are passed as one flat list of key, value, key, value, with true written as True.
    // Without parameters, as in the next call, null is passed.
    app->EngineAnalyticsCustom("background", AnalyticsParams{{"time", 12}, {"Number", 0}, {"ok", true}, {"f", 0.5}});
    app->EngineAnalyticsCustom("bare");
    EXPECT_EQ(nativeCalls, (std::vector<std::string>{
                               "UBridge.ShowBanner(True, Banner)",
                               "UBridge.ShowBanner(False, Banner)",
                               "UBridge.TapticImpact(2)",
                               "UBridge.ReportScoreToLeaderboard(5000000000, board)",
                               "UBridge.AnalyticsCustom(background, time,12,Number,0,ok,True,f,0.5)",
                               "UBridge.AnalyticsCustom(bare, null)",
                           }));
    // Both events also reach the engine's own analytics, in the order they were sent.
    ASSERT_EQ(Analytics::Sent().size(), 2u);
    EXPECT_EQ(Analytics::Sent()[0].name, "background");
}

TEST_F(PlatAndroid, SocialAccountAnswersNoInsteadOfThrowing) {
    bool called = false, ok = true;
    EXPECT_FALSE(app->FacebookHasAuthorized());
    EXPECT_EQ(app->FacebookUserId(), "");
    // ok starts as true, so the check for false proves that the callback set it. No frame runs, so
    // the callback must be called within the login itself.
    app->FacebookLogin([&](bool success, const std::string&) { called = true, ok = success; });
    app->FacebookLogout();
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    // One line for each of the four calls above.
    EXPECT_EQ(log.Count("no social account on this platform"), 4);
}

// The channel name is matched without regard to case. The advert settings come as JSON text and
// are flattened to strings: a number or bool becomes its text, and a nested object stays as JSON.
TEST_F(PlatAndroid, ChannelAndAdConfig) {
    bridge->stringAnswers["GetChannel"] = "Android_Brisvel";
    EXPECT_EQ(app->channel(), QelApplication::Channel::android_brisvel);
    // An answer that is empty, malformed or not an object gives an empty map instead of an error.
    const std::pair<const char*, QelStringMap> answers[] = {
        {R"({"a":"x","n":3,"b":true,"o":{"k":1}})", {{"a", "x"}, {"n", "3"}, {"b", "True"}, {"o", R"({"k":1})"}}},
        {"", {}},
        {"{not json", {}},
        {R"(["a","x"])", {}},
        {R"({"a":"x","a":"y"})", {}},  // a repeated key spoils the whole answer
        {R"({"a":{"k":1},"b":{"k":2}})", {{"a", R"({"k":1})"}, {"b", R"({"k":2})"}}},  // same keys one level down
    };
    for (const auto& [answer, config] : answers) {
        SCOPED_TRACE(answer);
        bridge->stringAnswers["GetBrisvelAdConfigWithPlacementID"] = answer;
        EXPECT_EQ(app->GetBrisvelAdConfigWithPlacementID("p"), config);
    }

    bridge->stringAnswers["GetChannel"] = "android_googleplay";
    bool ran = false;
    nativeCalls.clear();
    app->InitBrisvelAdConfigWithGameAccountId("id", true, 1, [&] { ran = true; });
    // Twenty frames of 0.1 s make 2 s, twice the delay after which the callback would run on the
    // other channel.
    Frames(20, kFrame);
    EXPECT_FALSE(ran);
    EXPECT_EQ(nativeCalls, (std::vector<std::string>{"UBridge.GetChannel()"}));
}

// The first request at 0 would call back at 1.0. The second at 0.5 cancels it and starts its own
// second, so the one callback comes at 1.5.
TEST_F(PlatAndroid, AdConfigCallbackRunsOneSecondAfterTheLatestRequest) {
    bridge->stringAnswers["GetChannel"] = "android_brisvel";
    std::vector<std::pair<std::string, double>> ran;
    app->InitBrisvelAdConfigWithGameAccountId("a", false, 0, [&] { ran.emplace_back("first", Time::timeAsDouble()); });
    Play({}, 0.5);
    app->InitBrisvelAdConfigWithGameAccountId("b", true, 1, [&] { ran.emplace_back("second", Time::timeAsDouble()); });
    // Runs well past both due times, so a first callback that was merely late would be seen as
    // well.
    Play({}, 3.0);
    ASSERT_EQ(ran.size(), 1u);  // the second request replaced the first
    EXPECT_EQ(ran[0].first, "second");
    EXPECT_NEAR(ran[0].second, 1.5, kFrame * 1.5);
}
