/*
 * Keeps the one application object, which starts the services, moves on to the first scene, sends
 * analytics and schedules local notifications. Awake claims _instance, and a later copy marks
 * itself as a duplicate and removes itself. The archive reaches this object through
 * ArchivePlatform::answers, a table filled during static initialisation whose entries look the
 * object up when they are called. After start-up, the focus and pause callbacks keep notifications
 * and play-time figures current.
 */
#include "platform/GameApplication.h"

#include "archive/ArchivePlatform.h"
#include "archive/GameArchives.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/services/LocalClock.h"
#include "engine/services/Network.h"
#include "framework/LoadingScene.h"
#include "framework/SampleSound2D.h"
#include "framework/tables/MessageTemplate.h"

using namespace engine;

REGISTER_COMPONENT(GameApplication);

// What the player archive asks of the platform, answered by the application object (made on
// first use, as every other caller makes it).
static const bool kAnswersTheArchive = (ArchivePlatform::answers = {
    .analytics = [](const std::string& name, const std::optional<AnalyticsParams>& params) {
        GameApplication::Instance()->EngineAnalyticsCustom(name, params);
    },
    .isAndroid = [] { return !QelApplicationImp::UsesStandalone(); },
    .leaderboardSupported = [] { return GameApplication::Instance()->leaderboardSupported(); },
    .reportScore = [](int64_t score, const std::string& identifier) {
        GameApplication::Instance()->ReportScoreToLeaderboard(score, identifier);
    },
    .hideBanner = [] { GameApplication::Instance()->HideBanner(); },
}, true);

// Can do far more than a lookup: when no application runs yet, the call creates one and so goes
// through all of Awake, including the login and the change of scene.
GameApplication* GameApplication::Instance() {
    if (auto* app = _instance.get()) return app;
    // The wake step, run inside AddComponent, records the instance and names the object.
    return SceneObject::Create()->AddComponent<GameApplication>();
}

void GameApplication::ReportRewardedVideo(bool finished, const std::string& from, const AnalyticsParams& extra) {
    AnalyticsParams params{{"action", std::string(finished ? "finish" : "fail")}, {"from", from}};
    // The extras follow action and from, and the failure details come last. An unfinished video
    // thus gives action "fail", from, the extras, reason "cancel" and the network's name.
    params.insert(params.end(), extra.begin(), extra.end());
    if (!finished) {
        params.emplace_back("reason", std::string("cancel"));
        params.emplace_back("network", std::string(engine::Network::Name(engine::Network::InternetReachability())));
    }
    Instance()->EngineAnalyticsCustom("rewardedVideo", params);
}

void GameApplication::Awake() {
    if (_instance && _instance.get() != this) {
        // A scene carrying the application was loaded again: the first one stays.
        mDuplicate = true;
        Log::Info(Str("GameApplication: one already runs; the copy on '", gameObject().name, "' removes itself"));
        // The copy may still exist for a while after this call; mDuplicate makes its focus and
        // pause callbacks return early until it is gone.
        Destroy(&gameObject());
        return;
    }
    // Recorded before the steps below, because one that reached Instance() with no object recorded
    // would create a second application.
    _instance = this;
    QelApplicationImp::Awake();
    Log::Info("GameApplication: start-up");
    GameArchives::SendSingleUseData("HC", "LoadGame", true);
    Application::SetTargetFrameRate(60);
    SampleSound2D::OnKey2Audio = Sound2DKey2AudioProxy::OnKey2Audio;
    SampleSound2D::OnKey2AudioNoParam = Sound2DKey2AudioProxy::OnKey2AudioNoParam;
    Login();
    // TouchPanel keeps a single last finger position, so a second finger's drags would make its
    // aim point jump.
    Input::SetMultiTouchEnabled(false);
    RegisterLocalNotification();
    // With no scene named, the game stays in the one it started in.
    if (StartupScene.empty()) return;
    // A run started in that scene itself (game --scene GameScene) is there already: loading
    // it again would build its first map twice.
    if (Scene* active = SceneManager::GetActiveScene(); active && active->name() == StartupScene) {
        Log::Info("GameApplication: already in " + StartupScene);
        return;
    }
    Log::Info("GameApplication: to " + StartupScene + " through LoadingScene");
    LoadingScene::GotoScene(StartupScene, "LoadingScene");
}

void GameApplication::OnDestroy() {
    // A duplicate is destroyed while the first object runs on, so the pointer is cleared by its
    // owner alone.
    if (_instance.get() == this) _instance = nullptr;
}

namespace {
// The first text of a notification message row; "" (logged) when the row or its text is missing.
std::string NotificationText(const std::string& key) {
    const MessageTemplate* row = MessageTemplate::Tem(key);
    if (row && row->text && !row->text->text.empty()) return row->text->text;
    Log::Warning("GameApplication: MessageTemplate row '" + key + "' is missing or has no text");
    return "";
}
}  // namespace

void GameApplication::OnApplicationFocus(bool isFocus) {
    if (mDuplicate) return;
    // Cleared on gaining and on losing focus: none stays pending while the player is in the game,
    // and leaving repeatedly does not pile up copies.
    ClearAllLocalNotifications();
    if (isFocus) return;
    AddCommonLocalNotifications(NotificationText("notify:nextday"), NotificationText("notify:thirdday"),
                                NotificationText("notify:fourthday"));
}

void GameApplication::OnApplicationPause(bool pause) {
    if (mDuplicate) return;
    if (!pause) {
        GameArchives::s_game_time = LocalClock::Now();
        return;
    }
    // Measures the stretch since s_game_time, which each resume sets to the current time. Resumed
    // at 10:00:00 and paused 330.7 s later, the event carries 330, as the cast drops the fraction.
    const double seconds = LocalClock::NowSeconds() - GameArchives::s_game_time.WallSeconds();
    const auto time = static_cast<int>(static_cast<long long>(seconds));
    EngineAnalyticsCustom("background", AnalyticsParams{
                                            {"time", time},
                                            {"Number", GameArchives::OnLineGameTimes},
                                            {"allNumber", GameArchives::LevelIndex()},
                                            {"outLv", GameArchives::t_play_map_key},
                                        });
    // Reset after the event has read it, so the next pause reports what was counted since this
    // one.
    GameArchives::OnLineGameTimes = 0;
}

void GameApplication::OnAdRewardsAddGem() { GameArchives::CleanStoreOnce(); }
