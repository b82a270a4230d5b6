/*
 * Checks the traffic between the application object and the Android side without a device, in both
 * directions. A recording bridge is installed before the component is created, so outgoing calls
 * land in its list and answers come from its scripted maps. One table of operations and expected
 * calls serves two tests: one compares the calls themselves, the other holds them against the
 * signature table. For the way back, messages are posted by handler name, from the test's thread
 * or from workers, and must raise their events when a frame runs, not at the moment of posting.
 */
#include <functional>
#include <thread>

#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "platform/NativeCallbacks.h"
#include "platform/QelApplicationAndroidImp.h"
#include "platform/QelRecordingBridge.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
using Op = std::function<void(QelApplicationAndroidImp&)>;
using R = NativeReturn;
using Args = std::vector<NativeArg>;
const std::string U = QelApplicationAndroidImp::kUBridge;
const std::string A = QelApplicationAndroidImp::kAppActivity;
// A null argument is kept distinct from S(""), so a case can tell a missing map from an empty one.
const NativeArg kNull = std::monostate{};
// Builds the std::string explicitly, because a bare char pointer also converts to bool and could
// end up as the wrong kind of argument.
NativeArg S(const char* s) { return std::string(s); }

class BridgeFixture : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto b = std::make_unique<QelRecordingBridge>();
        // Taken before the move below, since the unique_ptr is empty afterwards and the tests
        // still need to script answers and read calls.
        bridge = b.get();
        // Must come before the component is created: waking already opens the native classes
        // through the current bridge.
        QelNativeBridge::SetCurrent(std::move(b));
        app = SceneObject::Create("app")->AddComponent<QelApplicationAndroidImp>();
    }
    void TearDown() override {
        // The fixture does not own the bridge, so `bridge` must not be used after this point.
        QelNativeBridge::SetCurrent(nullptr);
        EngineTest::TearDown();
    }
    QelRecordingBridge* bridge = nullptr;
    QelApplicationAndroidImp* app = nullptr;
};

// One scenario: `run` acts on the application object and `calls` is the complete expected list in
// sending order. An empty list means that nothing may reach the bridge.
struct OpCase {
    const char* name;
    Op run;
    std::vector<NativeCall> calls;
};

// Switches on, adverts available, the brisvel channel: every operation reaches the native layer.
const std::vector<OpCase>& OpCases() {
    // Each case starts from the state that Run sets: advert switch on, banner switch off,
    // vibration on. A case therefore changes just what it needs, and "banner, banner switch off"
    // has nothing to set. Both tests that walk this table depend on it, so a newly used native
    // method needs a case here and a row in the signature table.
    static const std::vector<OpCase> kCases = {
        {"banner, both switches on", [](auto& a) { a.CanShowBannerRemote = true; a.ShowBanner(true); },
         {{U, "ShowBanner", {true, S("Banner")}, R::Void}}},
        {"banner, banner switch off", [](auto& a) { a.ShowBanner(true, "Top"); }, {}},
        {"banner without the banner switch", [](auto& a) { a.ShowBannerNoRemote(false); },
         {{U, "ShowBanner", {false, S("Banner")}, R::Void}}},
        {"banner without the advert switch", [](auto& a) { a.CanAdsByRemote = false; a.ShowBannerNoRemote(true); }, {}},
        {"hide banner", [](auto& a) { a.HideBanner(); }, {{U, "HideBanner", {}, R::Void}}},
        {"interstitial", [](auto& a) { a.ShowInterstitialAd(); },
         {{U, "IsInterstitialAdAvailableForTag", {S("Interstitial")}, R::Bool},
          {U, "ShowInterstitialAdForTag", {S("Interstitial")}, R::Void}}},
        {"static interstitial for a tag", [](auto& a) { a.ShowStaticInterstitialAdForTag("Pause", [] {}); },
         {{U, "IsStaticInterstitialAdAvailableForTag", {S("Pause")}, R::Bool},
          {U, "ShowStaticInterstitialAdForTag", {S("Pause")}, R::Void}}},
        {"availability without the advert switch: no call",
         [](auto& a) { a.CanAdsByRemote = false; a.IsIncentivizedAdAvailable(); a.IsStaticInterstitialAdAvailable(); },
         {}},
        {"rewarded availability asks with the empty tag", [](auto& a) { a.IsIncentivizedAdAvailable(); },
         {{U, "IsIncentivizedAdAvailableForTag", {S("")}, R::Bool}}},
        {"rewarded show is sent even with adverts off",
         [](auto& a) { a.CanAdsByRemote = false; a.ShowIncentivizedAd([](bool) {}); },
         {{U, "ShowIncentivizedAdForTag", {S("")}, R::Void}}},
        {"e-mail", [](auto& a) { a.SendEmail("s", "r", "b"); },
         {{U, "SendEmail", {S("s"), S("r"), S("b")}, R::Void}}},
        {"quit and rate", [](auto& a) { a.QuitApp(); a.RateByUrl(); a.RateInGame(); },
         {{U, "QuitApp", {}, R::Void}, {U, "RateByUrl", {}, R::Void}}},
        {"vibration as the strength's int", [](auto& a) { a.TapticImpact(QelApplication::TapticImpactType::Heavy); },
         {{U, "TapticImpact", {2}, R::Void}}},
        {"vibration switched off by the player",
         [](auto& a) {
             // The player's choice is read from the stored preference when the operation runs, so
             // setting it here is enough to stop the call. Run puts it back to 1 for the next
             // case.
             PlayerPrefs::SetInt("is_vibrate_on", 0);
             a.TapticImpact(QelApplication::TapticImpactType::Light);
         },
         {}},
        {"shares", [](auto& a) { a.Share("text", "/p.png"); a.FBShareText("t", "#h", nullptr); a.FBShareImage("#h", "/p.png", nullptr); },
         {{U, "Share", {S("/p.png")}, R::Void},
          {U, "FBShareText", {S("t"), S("#h")}, R::Void},
          {U, "FBShareImage", {S("#h"), S("/p.png")}, R::Void}}},
        {"analytics: a map, an empty map and none apart",
         [](auto& a) {
             // The map is flattened into one text of keys and values joined by commas. Commas
             // inside a key or value stay as they are and true is written as True, so {"k,1":
             // "v,2"} and {"ok": true} give "k,1,v,2,ok,True".
             a.AnalyticsCustom("e", AnalyticsParams{{"k,1", std::string("v,2")}, {"ok", true}});
             // An empty map is sent as an empty text, while the call after it, with no map at all,
             // sends null.
             a.AnalyticsCustom("e", AnalyticsParams{});
             a.AnalyticsCustom("e");
             // The number is turned into text before it is sent: 7 arrives as the string "7", not
             // as an int.
             a.AnalyticsCustomSingleParam("e", 7);
         },
         {{U, "AnalyticsCustom", {S("e"), S("k,1,v,2,ok,True")}, R::Void},
          {U, "AnalyticsCustom", {S("e"), S("")}, R::Void},
          {U, "AnalyticsCustom", {S("e"), kNull}, R::Void},
          {U, "AnalyticsCustomSingleParam", {S("e"), S("7")}, R::Void}}},
        {"level analytics",
         [](auto& a) { a.UmengLevelStart("1"); a.UmengLevelFail("2"); a.UmengLevelFinish("3"); a.UmengSetUserLevel(4); a.ReYunTrackEvent("x"); },
         {{U, "UmengLevelStart", {S("1")}, R::Void},
          {U, "UmengLevelFail", {S("2")}, R::Void},
          {U, "UmengLevelFinish", {S("3")}, R::Void},
          {U, "UmengSetUserLevel", {4}, R::Void},
          {U, "ReYunTrackEvent", {S("x")}, R::Void}}},
        {"advert configuration on the brisvel channel",
         [](auto& a) { a.InitBrisvelAdConfigWithGameAccountId("id", true, 1, nullptr); a.GetBrisvelAdConfigWithPlacementID("p"); },
         {{U, "GetChannel", {}, R::String},
          {A, "InitBrisvelAdConfigWithGameAccountId", {S("id"), true, 1, S(""), S(""), -1}, R::Void},
          {U, "GetChannel", {}, R::String},
          {A, "GetBrisvelAdConfigWithPlacementID", {S("p")}, R::String}}},
        {"a score above 32 bits travels as a long",
         [](auto& a) { a.ReportScoreToLeaderboard(5000000000LL, "b"); a.ReportAchievement(3, "c"); },
         {{U, "ReportScoreToLeaderboard", {5000000000LL, S("b")}, R::Void},
          {U, "ReportAchievement", {3LL, S("c")}, R::Void},
          {U, "IsLeaderboardSupported", {}, R::Bool}}},
        {"leaderboard and achievements shown",
         [](auto& a) { a.ShowLeaderboard(); a.ShowAchievements(); },
         {{U, "ShowLeaderboard", {}, R::Void},
          {U, "IsLeaderboardSupported", {}, R::Bool},
          {U, "ShowAchievement", {}, R::Void},
          {U, "IsLeaderboardSupported", {}, R::Bool}}},
        {"device answers", [](auto& a) { a.udid(); a.Login(); a.LoginLeaderboard(); },
         {{U, "GetUDID", {}, R::String}, {U, "Login", {}, R::Void}}},
        {"no call: notifications, attribution, social account",
         [](auto& a) {
             // These operations exist on the application object but must leave the call list
             // empty. Results, such as that of CanRateInGame, are ignored here.
             a.RegisterLocalNotification();
             a.AddLocalNotification("t", 1);
             a.ClearAllLocalNotifications();
             a.KochavaCustomEvent("e");
             a.KochavaAdViewEvent("v");
             a.FacebookLogout();
             a.CanRateInGame();
         },
         {}},
    };
    return kCases;
}

// Adds the scripted answers that the operation table counts on.
class BridgeCalls : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        // Answered with yes so that the interstitial cases can expect the question followed by the
        // show call. A question without a scripted answer yields false.
        bridge->boolAnswers = {{"IsInterstitialAdAvailableForTag", true}, {"IsStaticInterstitialAdAvailableForTag", true}};
        // The channel is asked for before each advert configuration call, and this answer is the
        // one under which the table expects those calls on the activity class.
        bridge->stringAnswers["GetChannel"] = "android_brisvel";
    }
    // Runs one case on a fresh application object with the switches on.
    std::vector<NativeCall> Run(const OpCase& c) {
        // The same object serves each case in a loop, so whatever a case may have changed is put
        // back first. Without this, a case that turns the advert switch off would silence the
        // adverts in the cases after it.
        app->CanAdsByRemote = true;
        app->CanShowBannerRemote = false;
        PlayerPrefs::SetInt("is_vibrate_on", 1);
        // Drops the calls of the previous case, so the returned list belongs to this one alone.
        bridge->calls.clear();
        c.run(*app);
        return bridge->calls;
    }
};
}  // namespace

TEST_F(BridgeCalls, WakeOpensBothClasses) {
    // The component created in SetUp has already woken. Opening a class is recorded apart from
    // method calls, which is why the call list is still empty.
    EXPECT_EQ(bridge->openedClasses, (std::set<std::string>{U, A}));
    EXPECT_TRUE(bridge->calls.empty());

    // A second component wakes while one class is missing. That must be reported with a single log
    // line and not stop the creation.
    bridge->missingClasses = {A};
    SceneObject::Create("second")->AddComponent<QelApplicationAndroidImp>();
    EXPECT_EQ(log.Count("Native class com.qelgame.AppActivity is missing"), 1);
}

TEST_F(BridgeCalls, OperationsSendTheirTypedCalls) {
    for (const auto& c : OpCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c), c.calls);
    }
}

TEST_F(BridgeCalls, AnswersComeBackTyped) {
    bridge->boolAnswers["IsLeaderboardSupported"] = true;
    bridge->stringAnswers["GetUDID"] = "device-1";
    EXPECT_TRUE(app->leaderboardSupported());
    // The result is the answer to IsLeaderboardSupported, which the operation asks after sending
    // ShowAchievement.
    EXPECT_TRUE(app->ShowAchievements());
    EXPECT_EQ(app->udid(), "device-1");
    EXPECT_TRUE(app->IsInterstitialAdAvailable());
    EXPECT_FALSE(app->IsIncentivizedAdAvailable());  // no scripted answer: false
}

// The signature table is what the Java side implements: every call the code makes must be
// listed with the signature of its arguments, and every listed method must be used.
TEST_F(BridgeCalls, EveryCallMatchesTheSignatureTable) {
    // Holds class and method together, so the same method name on two classes counts as two
    // entries.
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& c : OpCases())
        for (const auto& call : Run(c)) {
            // Null means that the table has no such row. The assertion stops the test there,
            // before the pointer is compared as text.
            const char* listed = NativeSignatureOf(call.javaClass, call.method);
            ASSERT_NE(listed, nullptr) << call.method;
            // The signature is derived from the arguments actually sent. TapticImpact with the int
            // 2 gives "(I)V", so sending a long instead would give "(J)V" and fail here.
            EXPECT_EQ(call.Signature(), listed) << call.method;
            used.emplace(call.javaClass, call.method);
        }
    // The reverse direction: a row that no case has used fails, so the table cannot keep entries
    // for methods the cases do not reach.
    for (const auto& row : NativeMethodSignatures())
        EXPECT_TRUE(used.count({row.javaClass, row.method})) << "never called: " << row.method;
}

TEST(BridgeSignature, ArgumentCodes) {
    EXPECT_EQ(JniSignature({}, R::Void), "()V");
    EXPECT_EQ(JniSignature({true, 1, 2LL, S("x"), kNull}, R::Bool), "(ZIJLjava/lang/String;Ljava/lang/String;)Z");
    EXPECT_EQ(JniSignature({}, R::String), "()Ljava/lang/String;");
    EXPECT_EQ(JniClassPath("com.qelgame.UBridge"), "com/qelgame/UBridge");
}

namespace {
// One incoming message and the text its event should leave in the list. An `arg` of nullopt is a
// message without any text, which differs from an empty one.
struct CallbackCase {
    const char* handler;
    std::optional<std::string> arg;
    const char* event;
};

const CallbackCase kCallbacks[] = {
    {"callback_bannerWasClicked", "Banner", "bannerClicked"},
    {"callback_didClickAdWithTag", "Interstitial", "adClicked"},
    {"callback_didShowAdWithTag", "Interstitial", "shown"},
    {"callback_didHideAdWithTag", "Interstitial", "hidden"},
    {"callback_didCompleteAdWithTag", "", "rewarded"},
    {"callback_didFailToCompleteAdWithTag", "", "rewardFailed"},
    {"callback_completeFacebookLogin", "user-7", "login:1:user-7"},
    {"callback_failedFacebookLogin", std::nullopt, "login:0:"},
    {"callback_fbShareResult", "0", "share:0"},
};

// Turns each event into a line of text, so a test can compare the whole list and notice a wrong,
// extra or missing event.
class BridgeCallbacks : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        // The label is captured by value because the inner lambda outlives the call that makes it.
        auto note = [this](const char* e) { return [this, e] { events.push_back(e); }; };
        app->onBannerWasClicked += note("bannerClicked");
        app->onADWasClicked += note("adClicked");
        app->onDidShowAd += note("shown");
        app->onDidHideAd += note("hidden");
        app->onDidCompleteAdRewards += note("rewarded");
        app->onDidCompleteAdRewardsFailed += note("rewardFailed");
        app->onFacebookLogin += [this](bool ok, std::string id) { events.push_back(Str("login:", ok ? 1 : 0, ":", id)); };
        // A share result goes to the callback handed over with the share, so one has to be started
        // before the message comes. The same callback serves both rounds of the test loop.
        app->FBShareText("t", "#h", [this](const std::string& r) { events.push_back("share:" + r); });
    }
    std::vector<std::string> events;
};
}  // namespace

TEST_F(BridgeCallbacks, EachMessageRaisesItsEventOnTheMainThread) {
    for (bool fromWorker : {false, true})
        for (const auto& c : kCallbacks) {
            SCOPED_TRACE(Str(c.handler, fromWorker ? " from a worker thread" : ""));
            events.clear();
            bool posted = false;
            // Joining before `posted` is read makes the worker's write visible here without a
            // lock.
            if (fromWorker) std::thread([&] { posted = PostNativeCallback(c.handler, c.arg); }).join();
            else posted = PostNativeCallback(c.handler, c.arg);
            EXPECT_TRUE(posted);
            EXPECT_TRUE(events.empty());  // queued, not run on the caller's thread
            // Running a frame empties the queue on the test's thread, which is where the listeners
            // add to `events`.
            Frames(1, 0.02);
            EXPECT_EQ(events, std::vector<std::string>{c.event});
        }
}

// Four threads posting 25 messages each must give 100 events. They are joined first, so all
// messages are queued before the single frame that delivers them.
TEST_F(BridgeCallbacks, ManyWorkersLoseNoMessage) {
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([] {
            for (int i = 0; i < 25; ++i) PostNativeCallback("callback_didClickAdWithTag", "x");
        });
    for (auto& w : workers) w.join();
    Frames(1, 0.02);
    EXPECT_EQ(events.size(), 100u);
}

TEST_F(BridgeCallbacks, NamesThatAreNoCallbackAreDropped) {
    // Refused in turn for lacking the prefix, having nothing after it, containing a dot, and being
    // empty. Each is turned down at posting with a false result and one log line, so nothing is
    // queued for the frame.
    for (const char* handler : {"Destroy", "callback_", "callback_x.y", ""}) {
        SCOPED_TRACE(handler);
        EXPECT_FALSE(PostNativeCallback(handler, std::nullopt));
    }
    Frames(1, 0.02);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(log.Count("is no callback name; dropped"), 4);
}
