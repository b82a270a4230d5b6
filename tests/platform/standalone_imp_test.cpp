/*
 * Exercises the desktop application layer, which answers ads, sharing, mail and analytics with
 * callbacks and log lines. The fixture creates the component and ties its coin to a flag, so that
 * answers left to chance become fixed. Tests call the component directly or post messages to its
 * scene object by name, then read the log, the analytics list, the preferences or the counters in
 * their callbacks. The comeback schedule is tested through a subclass that records what would be
 * scheduled, under a fixed local clock. The last test steers rewarded videos through an
 * environment variable.
 */
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalClock.h"
#include "engine/services/Social.h"
#include "platform/QelApplicationStandaloneImp.h"
#include "tests/platform/PlatformTest.h"

using namespace engine;
using plat_test::PlatformTest;

namespace {
// Records the notifications the schedule hands on.
class ScheduleProbe : public QelApplicationStandaloneImp {
public:
    // Text and wait in seconds, in the order of the calls.
    std::vector<std::pair<std::string, float>> added;
    // Takes the place of the log line that the desktop class writes, so the schedule's exact waits
    // can be compared.
    void AddLocalNotification(const std::string& text, float wait) override { added.emplace_back(text, wait); }
};

class PlatStandalone : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app = SceneObject::Create("app")->AddComponent<QelApplicationStandaloneImp>();
        // The lambda reads the member at each call, so a test can change coin at any time after
        // SetUp.
        QelApplicationStandaloneImp::SetCoin([this] { return coin; });
        // Drops what creating the component logged; several tests compare the complete log.
        log.Clear();
    }
    void TearDown() override {
        // The coin is static and the lambda from SetUp holds this fixture's pointer, so it must be
        // replaced before the fixture is destroyed.
        QelApplicationStandaloneImp::SetCoin([] { return false; });
        PlatformTest::TearDown();
    }
    QelApplicationStandaloneImp* app = nullptr;
    bool coin = true;
};
}  // namespace

TEST_F(PlatStandalone, WakeNamesKeepsAliveAndReadsSwitches) {
    // The component renames its object on waking. Callback messages are addressed to this name, so
    // it must not change.
    EXPECT_EQ(app->gameObject().name, "__qelapplication__");
    // Objects in this scene outlive a scene change, which the F5 test relies on.
    EXPECT_EQ(app->gameObject().scene(), SceneManager::RunLongScene());
    EXPECT_TRUE(app->CanAdsByRemote);
    EXPECT_FALSE(app->CanShowBannerRemote);
    EXPECT_TRUE(nativeCalls.empty());
}

TEST_F(PlatStandalone, AnswersAndLogLines) {
    std::vector<std::string> order;
    app->ShowIncentivizedAd([&](bool ok) {
        order.push_back(ok ? "paid" : "refused");
        order.push_back(log.Contains("ShowIncentivizedAd") ? "logged before" : "not logged yet");
    });
    // The callback runs inside the show call and before its log line, so code in the callback must
    // not expect the line to be there.
    EXPECT_EQ(order, (std::vector<std::string>{"paid", "not logged yet"}));

    std::string shared;
    app->ShowBanner(true);
    app->HideBanner();
    app->ShowInterstitialAdForTag("Level", [&] { shared += "i"; });
    app->TapticImpact(QelApplication::TapticImpactType::Medium);
    app->FBShareText("text", "#tag", [&](const std::string& r) { shared += r; });
    app->FBShareImage("#tag", "/p.png", [&](const std::string& r) { shared += r; });
    app->Share("hello", "/p.png");
    app->SendEmail("s", "r", "b");
    // Waits are given in seconds and logged in hours: 86400 becomes 24h and 5400 becomes 1.5h.
    app->AddLocalNotification("come back", 86400);
    app->AddLocalNotification("soon", 5400);
    app->KochavaCustomEvent("k", "a", "b");
    app->InitBrisvelAdConfigWithGameAccountId("g", true, 2, [&] { shared += "never"; });
    // Each custom event writes two lines, with booleans as "True". Without parameters the first
    // line ends after the name, while the second keeps its colon.
    app->EngineAnalyticsCustom("ev", AnalyticsParams{{"a", 1}, {"b", true}});
    app->EngineAnalyticsCustom("ev2", "k", 2.5);
    app->EngineAnalyticsCustom("ev3");
    app->QuitApp();
    // "i" comes from the interstitial and a "1" from each of the two Facebook shares. The callback
    // of the ad configuration is not called.
    EXPECT_EQ(shared, "i11");
    const std::vector<std::string> expected = {
        "ShowIncentivizedAd",
        "ShowBanner",
        "HideBanner",
        "ShowInterstitialAd:Level",
        "vibire:Medium",
        "FBShareText: #tag -  text",
        "FBShareImage: #tag -  /p.png",
        "hello -  /p.png",
        "SendEmail: subject:s  recipients:r emailBody:b",
        "AddLocalNotification:come back  wait:24h",
        "AddLocalNotification:soon  wait:1.5h",
        "KochavaCustomEvent:k",
        "InitBrisvelAdConfigWithGameAccountId:  gameAccountId:g  completeTask:True  isPaid:2 ",
        "Analytics event ev : a:1 b:True ",
        "通用统计:ev : a:1 b:True ",
        "Analytics event ev2 : k:2.5 ",
        "通用统计:ev2 : k:2.5 ",
        "Analytics event ev3",
        "通用统计:ev3 : ",
        "QuitApp",
    };
    // Compares the whole log in order, so an additional line fails the test just as a missing one
    // does.
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(app->channel(), QelApplication::Channel::android_googleplay);
    EXPECT_EQ(app->udid(), "udid");
    EXPECT_EQ(app->FacebookUserId(), "none");
    EXPECT_TRUE(app->GetBrisvelAdConfigWithPlacementID("p").empty());
}

TEST_F(PlatStandalone, InterstitialWithoutCallbackAsksTheCoin) {
    coin = false;
    app->ShowInterstitialAd();
    app->ShowStaticInterstitialAdForTag("t");
    // With the coin against it, the call returns without leaving a line.
    EXPECT_TRUE(log.lines().empty());
    coin = true;
    app->ShowInterstitialAd();
    app->ShowStaticInterstitialAdForTag("t");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"ShowInterstitialAd", "ShowStaticInterstitialAd:t"}));
}

TEST_F(PlatStandalone, LeaderboardsNeedSupportAndAnAccount) {
    // Being signed in is not enough: the desktop still refuses, and the reported score is not
    // stored even locally.
    Social::SetAuthenticated(true);
    app->ReportScoreToLeaderboard(10, "board");
    EXPECT_FALSE(app->ShowLeaderboard());
    EXPECT_FALSE(app->ReportAchievement(3, "ach"));
    EXPECT_TRUE(Social::LocalScores("board").empty());
}

TEST_F(PlatStandalone, CallbackMessagesReachTheHandlers) {
    int shows = 0, hides = 0;
    app->onDidShowAd += [&] { ++shows; };
    app->onDidHideAd += [&] { ++hides; };
    for (const char* m : {"callback_didShowAdWithTag", "callback_didCompleteAdWithTag"})
        engine().PostMessage("__qelapplication__", m, std::string("Reward"));
    // Posted messages are delivered while a frame runs, not at the call.
    Frames(1);
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(app->HasGettedADRewards());
    // The sound is muted while the ad is up and comes back with the hide message. The reward
    // depends on the complete message, which arrived in the same frame.
    EXPECT_EQ(QelApplication::masterVolume(), 0.0f);
    engine().PostMessage("__qelapplication__", "callback_didHideAdWithTag", std::string("Reward"));
    Frames(1);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(QelApplication::masterVolume(), 1.0f);
    // The log joins the message name and its argument without a separator.
    EXPECT_EQ(LinesStartingWith("NAV-callback_"),
              (std::vector<std::string>{"NAV-callback_didShowAdWithTagReward", "NAV-callback_didCompleteAdWithTagReward",
                                        "NAV-callback_didHideAdWithTagReward"}));
}

TEST_F(PlatStandalone, NotificationRegistrationIsTakenOnce) {
    // "x" is no valid result and is skipped, then "1" is taken. The later "0" and "1" change
    // nothing, so there is one event and the stored value stays 1.
    for (const char* r : {"x", "1", "0", "1"}) app->callback_registerNotificationResult(r);
    ASSERT_EQ(Analytics::Sent().size(), 1u);
    EXPECT_EQ(ParamsText(*Analytics::Sent()[0].parameters), "result:True ");
    EXPECT_EQ(PlayerPrefs::GetInt("regNotifyResult", -1), 1);
}

// A local time and the notifications expected from it, in the order they are scheduled.
struct ScheduleCase {
    LocalDateTime now;
    std::vector<std::pair<std::string, float>> expected;
};

TEST_F(PlatStandalone, ComebackScheduleByLocalTime) {
    auto* probe = SceneObject::Create("probe")->AddComponent<ScheduleProbe>();
    const float day = 86400;
    // Counted from the given time, the "a" texts fall at 12:15 and the "b" texts at 18:15, on
    // alternating days. From 05:30, one day and 24300 s (6 h 45 min) lead to 12:15 tomorrow; from
    // 23:10, two days less 39300 s (10 h 55 min) lead to 12:15 the day after tomorrow. Two of the
    // dates stand close to the end of a month or year, which the schedule crosses.
    const ScheduleCase cases[] = {
        // 05:30: next day at 22:00 today; the others one day earlier
        {{2026, 3, 10, 5, 30, 0},
         {{"m", 59400}, {"a", 1 * day + 24300}, {"a", 3 * day + 24300}, {"a", 5 * day + 24300},
          {"b", 2 * day + 45900}, {"b", 4 * day + 45900}, {"b", 6 * day + 45900}}},
        // 23:10: next day at 22:00 tomorrow
        {{2026, 3, 31, 23, 10, 0},
         {{"m", 82200}, {"a", 2 * day - 39300}, {"a", 4 * day - 39300}, {"a", 6 * day - 39300},
          {"b", 3 * day - 17700}, {"b", 5 * day - 17700}, {"b", 7 * day - 17700}}},
        // 14:00: a full day
        {{2026, 12, 30, 14, 0, 0},
         {{"m", day}, {"a", 2 * day - 6300}, {"a", 4 * day - 6300}, {"a", 6 * day - 6300},
          {"b", 3 * day + 15300}, {"b", 5 * day + 15300}, {"b", 7 * day + 15300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.ToString());
        LocalClock::SetFixed(c.now);
        probe->added.clear();
        probe->AddCommonLocalNotifications("m", "a", "b");
        // The floats can be compared exactly: they are whole seconds far below 2^24, up to which a
        // float holds whole numbers without rounding.
        EXPECT_EQ(probe->added, c.expected);
    }
}

TEST_F(PlatStandalone, ScheduleVariantsAndEmptyTexts) {
    auto* probe = SceneObject::Create("probe")->AddComponent<ScheduleProbe>();
    LocalClock::SetFixed({2026, 1, 1, 12, 0, 0});
    // "|||" separates variants, of which one is picked. "z|||" therefore has an empty second
    // variant, which is still scheduled if picked, whereas a text that is empty as a whole
    // schedules nothing. That leaves one "m" and three "b" entries.
    probe->AddCommonLocalNotifications("x|||y", "", "z|||");
    ASSERT_EQ(probe->added.size(), 4u);  // the empty third-day text schedules nothing
    EXPECT_TRUE(probe->added[0].first == "x" || probe->added[0].first == "y");
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(probe->added[i].first == "z" || probe->added[i].first.empty());
    EXPECT_TRUE(log.Contains("the third-day message is empty"));
}

TEST_F(PlatStandalone, F5ReloadsTheActiveScene) {
    SceneManager::LoadScene("StartScene");
    Frames(1);
    // The reference turns null when its object is destroyed, which tells the old camera from the
    // new one of the same name.
    Ref<SceneObject> camera = SceneObject::Find("Main Camera");
    ASSERT_TRUE(camera);
    Input::InjectKey(KeyCode::F5, true);
    Frames(1);
    // The key is released in a frame of its own, so it does not stay pressed for later frames.
    Input::InjectKey(KeyCode::F5, false);
    Frames(1);
    EXPECT_FALSE(camera);  // the old scene's objects are gone
    EXPECT_NE(SceneObject::Find("Main Camera"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "StartScene");
    EXPECT_TRUE(app->IsAlive());  // the application survives the reload
}

// GOLDSHOT_VIDEO chooses what the desktop's rewarded videos do; the coin stays the default.
TEST_F(PlatStandalone, TheVideoSettingChoosesAvailabilityAndWhenTheVideoReports) {
    struct Case {
        const char* setting;  // nullptr: unset
        bool coin;
        bool available;
        // Counted in engine frames at 60 per second: "late:2" is 120, and plain "late" waits 5 s,
        // or 300.
        int reportFrame;  // -1: at once, inside the show call
    };
    // The coin is set against "always" and "never", so those rows fail if the setting is ignored.
    // Unreadable values fall back: a bad delay to the default of 5 s, a bad mode to the coin.
    const Case cases[] = {
        {nullptr, false, false, -1}, {nullptr, true, true, -1}, {"coin", false, false, -1},
        {"always", false, true, -1}, {"never", true, false, -1}, {"late", false, true, 300},
        {"late:2", false, true, 120}, {"late:0", true, true, 1},
        {"late:soon", false, true, 300},  // a bad delay: the default, logged
        {"sometimes", true, true, -1},    // a bad mode: the coin, logged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        // The component already exists at this point, so the setting has to be read when a video
        // is asked for, not once at creation.
        if (c.setting) ::setenv("GOLDSHOT_VIDEO", c.setting, 1);
        else ::unsetenv("GOLDSHOT_VIDEO");
        coin = c.coin;
        EXPECT_EQ(app->IsIncentivizedAdAvailable(), c.available);
        EXPECT_EQ(app->IsIncentivizedAdAvailableForTag("x"), c.available);
        int reported = 0, frames = 0;
        // The call reports success even in the rows where no video is available: availability is a
        // separate question that callers ask first.
        app->ShowIncentivizedAd([&](bool ok) {
            EXPECT_TRUE(ok);
            ++reported;
        });
        if (c.reportFrame < 0) {
            EXPECT_EQ(reported, 1);
            continue;
        }
        EXPECT_EQ(reported, 0) << "a late video reports from a later frame";
        // The bound of 400 lies above the longest delay of 300, so a video that never reports ends
        // the loop and fails the checks below.
        while (!reported && frames < 400) {
            Frames(1);
            ++frames;
        }
        EXPECT_EQ(reported, 1);
        // Two frames of tolerance cover the rounding of summed frame times.
        EXPECT_NEAR(frames, c.reportFrame, 2);
        // Runs on for half a second to catch a report that is repeated.
        Frames(30);
        EXPECT_EQ(reported, 1) << "once";
    }
    EXPECT_TRUE(log.Contains("GOLDSHOT_VIDEO: \"soon\" is no number of seconds"));
    EXPECT_TRUE(log.Contains("GOLDSHOT_VIDEO \"sometimes\" is not coin, always, never or late[:SECONDS]"));
    ::unsetenv("GOLDSHOT_VIDEO");
}
