// Bounty mode on the game scene: the spawn draws and their cap, the lanes, the difficulty steps,
// the end of the countdown and its grace, pitfalls, the failure overlay's retries, the carnival
// and the win, and the objects, overlays and hits a round leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/services/Analytics.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Fracture.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "gameplay/objects/ObjectTargetController.h"
#include "panels/PopupTipsPanel.h"
#include "panels/TimdDownPanel.h"
#include "panels/TouchPanel.h"
#include "platform/QelApplicationStandaloneImp.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;
using Mode = GameScene::GameMode;
using Kind = GameScene::BountyKind;
using Step = GameSetting::BountyModeInfo;
using Level = GameSetting::BountyModeLevelInfo;

namespace {

int Sent(const std::string& name) {
    return static_cast<int>(std::count_if(Analytics::Sent().begin(), Analytics::Sent().end(),
                                          [&](const AnalyticsEvent& e) { return e.name == name; }));
}

std::string Params(const std::string& name) {
    const AnalyticsEvent* found = nullptr;
    for (const AnalyticsEvent& e : Analytics::Sent())
        if (e.name == name) found = &e;
    return found && found->parameters ? ParamsText(*found->parameters) : std::string("(not sent)");
}

Step MakeStep(int maxScore, int cap, int target = 40, int boss = 60, int gold = 80, Vector2 speed = {60, 60}) {
    Step s;
    s.MaxScore = maxScore;
    s.TargetbCount = cap;
    s.TargetProb = target;
    s.BossProb = boss;
    s.GoldProb = gold;
    s.TargetSpeed = speed;
    return s;
}

Level MakeLevel(int allScore, std::vector<Step> steps, Vector2 pigs = {2, 2}) {
    Level l;
    l.AllScore = allScore;
    l.BountyModeInfos = std::move(steps);
    l.pigCount = pigs;
    return l;
}

class SceneBounty : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        app.Make();
        QelApplicationStandaloneImp::SetCoin([this] { return videoAvailable; });
        // Slow crossings (60 s) that nothing shoots at: objects stay until a test moves them.
        setting()->BountyModeLevelInfos = {MakeLevel(20, {MakeStep(5, 4), MakeStep(10, 6), MakeStep(1000, 8)})};
        setting()->pigHp = 1;
    }
    void TearDown() override {
        QelApplicationStandaloneImp::SetCoin([] { return false; });
        GameSetting::Unload();
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
    static GameSetting* setting() { return GameSetting::Instance(); }

    // The lobby's Bounty button's choice; the count-in runs to its end.
    void Start() {
        SceneManager::LoadScene("GameScene");
        Frames(1);
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
        Choose(6);
        ASSERT_TRUE(RunUntil([&] { return Display() != nullptr; })) << "the count-in never ended";
        Frames(2);  // the display starts, the spawner's first call
    }
    void Choose(int from) {
        scene->OnClickSelectModel(ModeTemplate::Tem(std::string("1002")), from);
        ASSERT_EQ(scene->Enum_GameMode, Mode::BountyMode);
    }
    TimdDownPanel* Display() const { return scene->sTimdDownPanel.get(); }
    TouchPanel* Touch() const { return scene->sTouchPanel.get(); }
    SceneObject* Failure() const { return scene->ChallengeFailure ? &scene->ChallengeFailure->gameObject() : nullptr; }
    SceneObject* Result() const { return scene->ChallengeResult ? &scene->ChallengeResult->gameObject() : nullptr; }
    std::string TextOf(SceneObject* root, const char* name) const { return QelUtils::FindComponent<Text>(root, name)->text(); }
    bool Shown(SceneObject* root, const char* name) const {
        return QelUtils::FindGameObjectByNameInAllChildren(root, name)->activeInHierarchy();
    }
    void Tap(SceneObject* root, const char* name) { QelUtils::FindComponent<Button>(root, name)->onClick(); }
    std::string Toast() const {
        return PopupTipsPanel::mPopupTipsPanel
                   ? QelUtils::FindComponent<Text>(&PopupTipsPanel::mPopupTipsPanel->gameObject(), "Text")->text()
                   : std::string();
    }
    int Live() const {
        return static_cast<int>(std::count_if(scene->Lis_Obj.begin(), scene->Lis_Obj.end(), [](const Ref<SceneObject>& o) { return !!o; }));
    }
    ObjectTargetController* Object(size_t i) const {
        return scene->Lis_Obj.at(i)->GetComponent<ObjectTargetController>();
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // The score target reached: the carnival starts.
    void ReachTarget() {
        scene->BountyModePopupScore(Vector3(0, 0, 20), 0, 1000, false);
        ASSERT_TRUE(scene->IsBountyModeMaxScore);
    }
    // Every pig of the carnival hit until it dies (pigs of 1 health here).
    void KillPigs() {
        Frames(2);  // the pigs start
        for (const auto& ref : std::vector(scene->Lis_ObjectGoldenPig))
            if (ObjectGoldenPig* pig = ref.get()) {
                int gold = 0;
                ASSERT_TRUE(pig->Injured(pig->flyingPart()->transform().position(), gold));
                scene->BountyModePopupScore(pig->flyingPart()->transform().position(), gold, 0, true);
            }
        Frames(2);  // the result overlay opens a frame after the last death
    }
    // The round lost by the clock: the overlay comes 1.5 s after time runs out.
    void LoseByTime() {
        scene->OnBountyModeTimeOver();
        Seconds(1.6);
        ASSERT_NE(Failure(), nullptr);
    }

    GameScene* scene = nullptr;
    bool videoAvailable = true;
    testing_support::AppInScene app;
};

}  // namespace

// Each draw of 0 to 99 against the step's thresholds, in order; the pitfall's own is never read.
TEST_F(SceneBounty, SpawnDrawsFollowTheThresholds) {
    struct Case {
        int r, pitfallProb;
        Kind kind;
    } cases[] = {{0, 80, Kind::Target},      {40, 80, Kind::Target},    {41, 80, Kind::Boss},      {60, 80, Kind::Boss},
                 {61, 80, Kind::GoldTarget}, {80, 80, Kind::GoldTarget}, {81, 80, Kind::Pitfall}, {99, 80, Kind::Pitfall},
                 {81, 100, Kind::Pitfall},   {30, 0, Kind::Target}};
    for (const Case& c : cases) {
        Step step = MakeStep(10, 10);
        step.PitfallProb = c.pitfallProb;
        EXPECT_EQ(GameScene::DrawBountyKind(step, c.r), c.kind) << "draw " << c.r;
    }
    // With the thresholds as the tuning ships them, the 100 draws split 41, 20, 20, 19.
    int counts[4] = {};
    for (int r = 0; r < 100; ++r) ++counts[static_cast<int>(GameScene::DrawBountyKind(MakeStep(10, 10), r))];
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{41, 20, 20, 19}));
}

// Every half second one object while fewer than the step's cap are alive; one that leaves
// (shot, or across the screen) makes room, and is gone 2 s later.
TEST_F(SceneBounty, TheSpawnerKeepsToTheCap) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return Live() == 4; }, 200));
    Seconds(3);
    EXPECT_EQ(Live(), 4) << "a full screen skips the tick";
    SceneObject* leaving = scene->Lis_Obj.front().get();
    Ref<SceneObject> left(leaving);
    scene->OnHitBountyModeTarget(leaving);
    EXPECT_EQ(Live(), 3);
    scene->OnHitBountyModeTarget(leaving);  // a second report of the same object changes nothing
    Seconds(0.6);
    EXPECT_EQ(Live(), 4);
    EXPECT_TRUE(left) << "still there until 2 s after it left";
    Seconds(1.6);
    EXPECT_FALSE(left);
}

// 2 x MaxTargetbIndex lanes, lane i 25 + i units away and wider and farther as i grows, used
// in turn; one pig lane per pig of the level's range.
TEST_F(SceneBounty, LanesAndTheirSpacing) {
    setting()->BountyModeLevelInfos = {MakeLevel(20, {MakeStep(100, 30)}, {3, 5})};
    Start();
    ASSERT_EQ(scene->Lis_ScreenCorners.size(), 20u);
    Camera* cam = Camera::main();
    for (size_t i = 0; i < 20; ++i) {
        const auto& lane = scene->Lis_ScreenCorners[i];
        const float f = static_cast<float>(i);
        const auto expected = ZebTools::GetScreenCorners(*cam, 25 + f, 1.5f + 0.1f * f, 0.4f + 0.01f * f, 0.6f - 0.005f * f);
        for (size_t k = 0; k < 4; ++k) EXPECT_LT(Vector3::Distance(lane[k], expected[k]), 1e-4f) << "lane " << i;
        if (i == 0) continue;
        const auto& nearer = scene->Lis_ScreenCorners[i - 1];
        EXPECT_GT(lane[0].z, nearer[0].z) << "lane " << i << " lies farther";
        EXPECT_GT(lane[1].x - lane[0].x, nearer[1].x - nearer[0].x) << "and wider";
    }
    EXPECT_GE(scene->PigCount, 3);
    EXPECT_LE(scene->PigCount, 5);
    EXPECT_EQ(static_cast<int>(scene->Lis_PigScreenCorners.size()), scene->PigCount);
    ASSERT_TRUE(RunUntil([&] { return Live() == 21; }, 900));
    for (size_t i = 0; i < 21; ++i) {
        const auto& lane = scene->Lis_ScreenCorners[i % 20];
        ObjectTargetController* o = Object(i);
        ASSERT_TRUE(o->ScreenCorners.has_value());
        EXPECT_EQ((*o->ScreenCorners)[0], lane[0]) << "object " << i << " takes lane " << i % 20;
        EXPECT_EQ(o->MoveType, 7);
        EXPECT_EQ(o->ShieldLevel, -1);
    }
}

// The score moves the round one step on per hit at most, never past the level's last step; the
// step reached carries into later rounds, within the steps their level has.
TEST_F(SceneBounty, DifficultyStepsMoveOnePerHitAndStopAtTheLast) {
    setting()->BountyModeLevelInfos = {MakeLevel(100000, {MakeStep(5, 4), MakeStep(10, 6), MakeStep(1000, 8)})};
    Start();
    struct Hit {
        int score, step;
    } hits[] = {{3, 0}, {9, 1}, {1, 2}, {2000, 2}};
    for (const Hit& h : hits) {
        scene->BountyModePopupScore(Vector3(0, 0, 20), 0, h.score, true);
        EXPECT_EQ(scene->BountyMode_Diff, h.step) << "after a hit of " << h.score;
    }
    EXPECT_EQ(scene->BountyMode_AllScore, 2013);
    EXPECT_EQ(scene->BountyStep().TargetbCount, 8);
    // A level with fewer steps: the step is its last one, in this round and the next.
    setting()->BountyModeLevelInfos = {MakeLevel(100000, {MakeStep(5, 4), MakeStep(1000, 5)})};
    EXPECT_EQ(scene->BountyStep().TargetbCount, 5);
    Choose(5);
    EXPECT_EQ(scene->BountyMode_Diff, 1);
    EXPECT_EQ(scene->BountyMode_AllScore, 2013) << "the score carries into later rounds";
}

// Time over with the score short: "ouch0", firing closed, the failure overlay 1.5 s later; a
// bullet that reaches the target in those 1.5 s starts the carnival instead.
TEST_F(SceneBounty, TimeOverLeavesAGraceForHitsInFlight) {
    for (bool lateHit : {false, true}) {
        SCOPED_TRACE(lateHit ? "a hit in the grace" : "no hit");
        Start();
        ASSERT_GT(Live(), 0);
        scene->OnBountyModeTimeOver();
        EXPECT_TRUE(Touch()->IsLevelEnd);
        Seconds(1.0);
        EXPECT_EQ(Failure(), nullptr);
        if (lateHit) scene->BountyModePopupScore(Vector3(0, 0, 20), 0, 25, true);
        Seconds(0.7);
        EXPECT_EQ(Failure() != nullptr, !lateHit);
        EXPECT_EQ(scene->IsBountyModeMaxScore, lateHit);
        EXPECT_EQ(scene->Lis_ObjectGoldenPig.size(), lateHit ? 2u : 0u);
        EXPECT_EQ(Live(), 0) << "the round's objects are gone either way";
    }
}

// A pitfall hit before the target ends the round at once; after it, nothing; one that crosses
// the screen unhit just leaves.
TEST_F(SceneBounty, PitfallsEndTheRoundOnlyBeforeTheTarget) {
    setting()->BountyModeLevelInfos = {MakeLevel(20, {MakeStep(1000, 2, -1, -1, -1)})};
    Start();
    ASSERT_TRUE(RunUntil([&] { return Live() == 2 && Object(1)->LoadObject; }, 200));
    SceneObject* crossed = scene->Lis_Obj[1].get();
    Object(1)->ED_OnDeModeBroken(crossed);
    EXPECT_EQ(Failure(), nullptr) << "a pitfall across the screen is harmless";
    EXPECT_EQ(Live(), 1);
    BrokenControl* bomb = Object(0)->LoadObject->GetComponent<BrokenControl>();
    ASSERT_NE(bomb, nullptr);
    ASSERT_TRUE(bomb->CanBreakToPieces(bomb->transform().position()));
    bomb->DelayBroken(QelApplication::TapticImpactType::Light);
    ASSERT_NE(Failure(), nullptr) << "at once";
    EXPECT_TRUE(scene->isBountyModePitfall);
    EXPECT_EQ(Display(), nullptr);

    Start();
    ReachTarget();
    scene->OnHitBountyModePitfall(nullptr);
    EXPECT_EQ(Failure(), nullptr);
}

// The failure overlay shows the score the round reached against its target, lost by the clock
// or by a pitfall; a retry counts from 0 again.
TEST_F(SceneBounty, TheFailureOverlayShowsTheRoundsScoreAgainstItsTarget) {
    setting()->BountyModeLevelInfos = {MakeLevel(45, {MakeStep(1000, 0)})};
    GameArchives::SetBountyTimes(1);
    Start();
    scene->BountyModePopupScore(Vector3(0, 0, 20), 0, 20, false);
    scene->BountyModePopupScore(Vector3(0, 0, 20), 0, 15, false);
    LoseByTime();
    EXPECT_EQ(TextOf(Failure(), "tx_score"), "Score: 35");
    EXPECT_EQ(TextOf(Failure(), "tx_target"), "Target: 45");
    Tap(Failure(), "Btn_Free");
    ASSERT_TRUE(RunUntil([&] { return Display() != nullptr; }));
    scene->BountyModePopupScore(Vector3(0, 0, 20), 0, 5, false);
    scene->OnHitBountyModePitfall(nullptr);
    ASSERT_NE(Failure(), nullptr);
    EXPECT_EQ(TextOf(Failure(), "tx_score"), "Score: 5");
    EXPECT_EQ(TextOf(Failure(), "tx_target"), "Target: 45");
}

// The failure overlay: a free retry while entries are left; without one, the retry for 300 gold
// and the one for a rewarded video (or for videos already watched toward the mode).
TEST_F(SceneBounty, TheFailureOverlaysThreeRetries) {
    struct Case {
        const char* name;
        int entries, gold, videos;
        bool videoAvailable;
        const char* button;
        bool restarts;
        int from;               // of the new round
        int entriesAfter, goldAfter, videosAfter;
        const char* toast;
    } cases[] = {
        {"free", 2, 0, 0, true, "Btn_Free", true, 5, 1, 0, 0, ""},
        {"gold", 0, 300, 0, true, "Btn_Gold", true, 51, 0, 0, 0, ""},
        {"too little gold", 0, 299, 0, true, "Btn_Gold", false, 0, 0, 299, 0, "Not enough gold!"},
        {"a video", 0, 0, 0, true, "Btn_Ads", true, 5, 0, 0, 0, ""},
        {"videos watched before", 0, 0, 1, true, "Btn_Ads", true, 52, 0, 0, 0, ""},
        {"no video", 0, 0, 0, false, "Btn_Ads", false, 0, 0, 0, 0, "No video available right now, try again later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        GameArchives::SetBountyTimes(c.entries);
        GameArchives::SetGoldCount(c.gold);
        PlayerPrefs::SetInt("GA-ModeAds-1002", c.videos);
        videoAvailable = c.videoAvailable;
        LoseByTime();
        SceneObject* overlay = Failure();
        EXPECT_EQ(TextOf(overlay, "tx_free"), Str("Free plays today: ", c.entries));
        EXPECT_EQ(Shown(overlay, "Btn_Free"), c.entries > 0);
        EXPECT_EQ(Shown(overlay, "Btn_Gold"), c.entries <= 0);
        EXPECT_EQ(Shown(overlay, "Btn_Ads"), c.entries <= 0);
        EXPECT_EQ(TextOf(overlay, "tx_gold"), "300");
        EXPECT_EQ(TextOf(overlay, "tx_price"), Str(c.videos, "/1"));
        const int rounds = PlayerPrefs::GetInt("GA-OpenBountyMode", 0);
        Analytics::ClearSent();
        Tap(overlay, c.button);
        Seconds(0.5);  // a video's reward comes 0.3 s after it
        EXPECT_EQ(PlayerPrefs::GetInt("GA-OpenBountyMode", 0), rounds + (c.restarts ? 1 : 0));
        EXPECT_EQ(Failure() == nullptr, c.restarts);
        if (c.restarts) {
            EXPECT_EQ(Params("BountyMode"), Str("times:", rounds + 1, " from:", c.from, " "));
        }
        EXPECT_EQ(GameArchives::BountyTimes(), c.entriesAfter);
        EXPECT_EQ(GameArchives::GoldCount(), c.goldAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("GA-ModeAds-1002", -1), c.videosAfter);
        EXPECT_EQ(Toast(), c.toast);
        EXPECT_EQ(Sent("BountyMode-Gold"), c.from == 51 ? 1 : 0);
        EXPECT_EQ(Sent("BountyMode-Ads"), c.from == 52 ? 1 : 0);
        const bool watched = std::string(c.name) == "a video";
        EXPECT_EQ(Params("rewardedVideo"), watched ? "action:finish from:ChallengeFailure skinkey:1002 " : "(not sent)");
        EXPECT_EQ(Sent("Ads_BountyMode"), watched ? 1 : 0);
        if (PopupTipsPanel* toast = PopupTipsPanel::mPopupTipsPanel.get()) DestroyImmediate(&toast->gameObject());
    }
}

// A video watched while the overlay is left counts toward the mode, and starts no round.
TEST_F(SceneBounty, AVideoFinishedAfterLeavingIsKeptForTheMode) {
    Start();
    GameArchives::SetBountyTimes(0);
    LoseByTime();
    Tap(Failure(), "Btn_Ads");
    Tap(Failure(), "Btn_Close");  // before the reward, 0.3 s after the video
    Seconds(0.5);
    EXPECT_EQ(scene->Enum_GameMode, Mode::BasicMode);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-ModeAds-1002", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OpenBountyMode", 0), 1);
}

// Leaving from the failure overlay: the campaign again, the lobby over it.
TEST_F(SceneBounty, LeavingTheFailureOverlayGoesBackToTheCampaign) {
    Start();
    LoseByTime();
    Tap(Failure(), "Btn_Close");
    Frames(2);
    EXPECT_EQ(scene->Enum_GameMode, Mode::BasicMode);
    EXPECT_EQ(Failure(), nullptr);
    EXPECT_EQ(scene->MapIndex, scene->BasicModeMapIndex) << "the campaign's scenery";
    EXPECT_FALSE(scene->IsInvoking("BountyModeTargetControl"));
}

// The carnival: the pig palette, the carnival gun, no countdown, no spawner; the last pig's death
// wins, raises the Bounty level and shows the coins of the round in digit sprites.
TEST_F(SceneBounty, TheCarnivalsLastPigWinsTheRound) {
    setting()->pigDie = {5, 5};
    Start();
    ReachTarget();
    EXPECT_EQ(Live(), 0);
    EXPECT_FALSE(scene->IsInvoking("BountyModeTargetControl"));
    EXPECT_TRUE(GameArchives::IsProbationPlayer);
    EXPECT_EQ(GameArchives::PlayerProbationTempKey, "1025");
    EXPECT_TRUE(Touch()->IsNoAmmo) << "presses wait for the gun swap";
    Seconds(1.5);
    EXPECT_EQ(scene->SkinTemp->key, "1025");
    EXPECT_FALSE(Touch()->IsNoAmmo);
    EXPECT_EQ(RenderSettings::fogColor, setting()->PigModelFogColor);
    EXPECT_EQ(Camera::main()->backgroundColor, setting()->PigModelBackGroudColor);
    ASSERT_EQ(scene->Lis_ObjectGoldenPig.size(), 2u);
    EXPECT_EQ(scene->Lis_ObjectGoldenPig[0]->Health, 1);

    scene->GetAllGold = 0;
    scene->BountyModePopupScore(Vector3(0, 0, 20), 25, 0, true);  // a boss hit: no cap on its coins
    EXPECT_EQ(scene->GetAllGold, 25);
    KillPigs();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-WinBountyMode", 0), 1);
    EXPECT_EQ(Params("BountyMode_Win"), "times:1 ");
    EXPECT_FALSE(GameArchives::IsProbationPlayer);
    ASSERT_NE(Result(), nullptr);
    // 25 of the boss and 5 of each pig's death, the last one's thrown after it died.
    std::vector<std::string> digits;
    for (Image* image : Result()->GetComponentsInChildren<Image>())
        if (image->gameObject().name == "sp_num" && image->gameObject().activeSelf()) digits.push_back(image->sprite->name);
    EXPECT_EQ(digits, (std::vector<std::string>{"score_3", "score_5"}));
    Seconds(1);
    EXPECT_NE(scene->SkinTemp->key, "1025") << "the player's own gun again";

    Tap(Result(), "Btn_Close");
    Frames(2);
    EXPECT_EQ(scene->Enum_GameMode, Mode::BasicMode);
    EXPECT_EQ(Result(), nullptr);
}

// The carnival's ribbon comes where the countdown display was only once the display has faded
// out: it is never drawn over it.
TEST_F(SceneBounty, TheCarnivalRibbonComesOnceTheCountdownDisplayIsGone) {
    Start();
    const Ref<SceneObject> display(&Display()->gameObject());
    ReachTarget();
    ASSERT_TRUE(scene->carnival);
    SceneObject* ribbon = QelUtils::FindGameObjectByNameInAllChildren(&scene->carnival->gameObject(), "ribbon");
    ASSERT_NE(ribbon, nullptr);
    Frames(1);  // the overlay's first frame, as when a hit starts the carnival inside one
    for (int frame = 1; display && frame < 120; ++frame) {
        EXPECT_LT(ribbon->transform().localScale().x, 0.01f) << "frame " << frame << ", the display still fading";
        Frames(1);
    }
    EXPECT_FALSE(display) << "the display is gone";
    Seconds(0.6);
    EXPECT_NEAR(ribbon->transform().localScale().x, 1.0f, 1e-3f);
}

// Each win selects the next level, the last one once it is reached.
TEST_F(SceneBounty, WinsRaiseTheLevelUpToTheLast) {
    setting()->BountyModeLevelInfos = {MakeLevel(20, {MakeStep(1000, 4)}), MakeLevel(30, {MakeStep(1000, 4)})};
    Start();
    for (int win = 1; win <= 3; ++win) {
        EXPECT_EQ(Display()->AllScore, win == 1 ? 20 : 30) << "round " << win;
        ReachTarget();
        KillPigs();
        EXPECT_EQ(PlayerPrefs::GetInt("GA-WinBountyMode", 0), win);
        EXPECT_EQ(GameScene::BountyLevelIndex(), std::min(win, 1));
        Tap(Result(), "Btn_Close");  // before the gun swap of the win: the player's gun all the same
        Frames(2);
        EXPECT_FALSE(GameArchives::IsProbationPlayer);
        EXPECT_NE(scene->SkinTemp->key, "1025");
        Choose(6);
        ASSERT_TRUE(RunUntil([&] { return Display() != nullptr; }));
    }
}

// The round is decided once: score after the target (also while the display fades out) adds
// nothing and starts no second carnival; a level that draws no pig is won as its carnival starts.
TEST_F(SceneBounty, OneCarnivalARoundAndNoneWithoutPigs) {
    Start();
    TimdDownPanel* display = Display();
    ReachTarget();
    const int score = scene->BountyMode_AllScore;
    ASSERT_TRUE(display) << "still fading out";
    display->AddScore(5, Vector3::zero());  // raises the target event again
    scene->BountyModePopupScore(Vector3(0, 0, 20), 0, 7, true);
    scene->OnBountyModeMaxScore();
    EXPECT_EQ(scene->BountyMode_AllScore, score);
    EXPECT_EQ(scene->Lis_ObjectGoldenPig.size(), 2u);
    EXPECT_EQ(log.Count("the carnival starts"), 1);

    setting()->BountyModeLevelInfos = {MakeLevel(20, {MakeStep(1000, 4)}, {0, 0.5f})};
    Choose(6);
    ASSERT_TRUE(RunUntil([&] { return Display() != nullptr; }));
    ReachTarget();
    Frames(2);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-WinBountyMode", 0), 1);
    EXPECT_NE(Result(), nullptr);
}

// Objects, overlays and their timers outlive nothing: an object destroyed before its delayed
// destroy, a new round started over a running one, a round left for the campaign.
TEST_F(SceneBounty, ARoundLeavesNothingBehind) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return Live() == 4; }, 200));
    Ref<SceneObject> first(scene->Lis_Obj.front().get());
    scene->OnHitBountyModeTarget(first.get());
    Choose(5);  // a new round over the running one: its objects go with it
    Frames(1);
    EXPECT_FALSE(first);
    EXPECT_EQ(Live(), 0);
    Seconds(2.5);  // the old delayed destroy finds nothing
    ASSERT_TRUE(RunUntil([&] { return Display() != nullptr; }));

    scene->LoadUI(false, false, Mode::BasicMode);
    Frames(2);
    EXPECT_EQ(Display(), nullptr);
    EXPECT_FALSE(scene->IsInvoking("BountyModeTargetControl"));
    EXPECT_EQ(Live(), 0);
}

// What a break or a crossing leaves on an object, to compare a reused one with a new one.
struct ObjectLook {
    std::vector<Vector3> pieces;  // local positions of the model's pieces
    int layer = 0;
    bool whole = false;  // breakable, its pieces held still and out of the world, its body hit
};

ObjectLook LookOf(SceneObject* model) {
    ObjectLook look;
    look.layer = model->layer();
    auto* broken = model->GetComponent<BrokenControl>();
    auto* fractured = model->GetComponent<FracturedObject>();
    look.whole = broken && fractured && !broken->IsBroken && !broken->IsDelayBroken && !fractured->IsFractured() &&
                 model->GetComponent<Collider>()->enabled();
    for (const auto& ref : fractured->ListFracturedChunks) {
        FracturedChunk* chunk = ref.get();
        look.pieces.push_back(chunk->transform().localPosition());
        auto* body = chunk->GetComponent<Rigidbody>();
        look.whole = look.whole && !chunk->IsDetached() && !chunk->GetComponent<Collider>()->enabled() && body && body->isKinematic();
    }
    return look;
}

bool Break(ObjectTargetController* object) {
    BrokenControl* broken = object->LoadObject->GetComponent<BrokenControl>();
    if (!broken->CanBreakToPieces(broken->transform().position())) return false;
    broken->DelayBroken(QelApplication::TapticImpactType::Light);
    return broken->IsBroken;
}

// An object broken or across the screen rests 2 s later among its kind's spares and comes back
// as new when its kind is drawn again: the same object, its pieces whole and in place, its move
// and its listeners fresh, and it breaks and frees its place again as a new one does. A pitfall
// only crosses (its break ends the round); the others break.
TEST_F(SceneBounty, AReusedObjectComesBackAsANewOne) {
    struct Case {
        const char* kind;
        int target, boss, gold;
        bool breaks;
    } cases[] = {{"target", 100, 100, 100, true},
                 {"boss", -1, 100, 100, true},
                 {"gold target", -1, -1, 100, true},
                 {"pitfall", -1, -1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // One at a time, crossing in 1 s when it is not shot.
        setting()->BountyModeLevelInfos = {MakeLevel(1000, {MakeStep(1000, 1, c.target, c.boss, c.gold, {1, 1})})};
        Start();
        ASSERT_TRUE(RunUntil([&] { return Live() == 1 && Object(0)->LoadObject; }, 200));
        Seconds(0.2);
        const Ref<SceneObject> first(scene->Lis_Obj[0].get());
        const Ref<SceneObject> model(Object(0)->LoadObject.get());
        const ObjectLook fresh = LookOf(model.get());
        ASSERT_TRUE(fresh.whole);
        // Its first life ends; the next one, built while it rests, ends the same way.
        if (c.breaks) {
            ASSERT_TRUE(Break(Object(0)));
        }
        ASSERT_TRUE(RunUntil([&] { return !first || !first->activeSelf(); }, 300));
        ASSERT_TRUE(first) << "resting, 2 s after";
        if (c.breaks) {
            ASSERT_EQ(Live(), 1);
            ASSERT_NE(scene->Lis_Obj[0].get(), first.get());
            ASSERT_TRUE(Break(Object(0)));
        }
        ASSERT_TRUE(RunUntil([&] { return Live() == 1 && scene->Lis_Obj[0].get() == first.get(); }, 300)) << "taken again";
        ASSERT_TRUE(model) << "its model is kept";
        EXPECT_EQ(Object(0)->LoadObject.get(), model.get());
        Frames(1);  // it starts again
        EXPECT_TRUE(model->activeInHierarchy());
        const ObjectLook again = LookOf(model.get());
        EXPECT_TRUE(again.whole);
        EXPECT_EQ(again.pieces, fresh.pieces);
        EXPECT_EQ(again.layer, fresh.layer);
        EXPECT_TRUE(Object(0)->ScreenCorners.has_value());
        Seconds(0.4);  // grown, on its way
        EXPECT_EQ(model->transform().localScale(), Vector3::one());
        const Vector3 from = Object(0)->ScenePrefab->transform().position();
        Frames(3);
        EXPECT_NE(Object(0)->ScenePrefab->transform().position(), from) << "it moves";
        if (c.breaks) {
            ASSERT_TRUE(Break(Object(0)));
            EXPECT_EQ(Live(), 0) << "its break frees its place once";
            EXPECT_FALSE(LookOf(model.get()).whole);
        } else {
            ASSERT_TRUE(RunUntil([&] { return Live() == 0 || scene->Lis_Obj[0].get() != first.get(); }, 120)) << "across again";
        }
        EXPECT_EQ(Failure(), nullptr);
        scene->LoadUI(false, false, Mode::BasicMode);
        Seconds(2.1);
        EXPECT_FALSE(first) << "gone with the round, once its time is up";
    }
}

// Spares go with the round's objects: at the carnival, and when a round is lost.
TEST_F(SceneBounty, SparesGoWithTheRound) {
    for (bool carnival : {true, false}) {
        SCOPED_TRACE(carnival ? "carnival" : "lost");
        setting()->BountyModeLevelInfos = {MakeLevel(1000, {MakeStep(1000, 1, 100, 100, 100, {60, 60})})};
        Start();
        ASSERT_TRUE(RunUntil([&] { return Live() == 1 && Object(0)->LoadObject; }, 200));
        Seconds(0.2);
        const Ref<SceneObject> spare(scene->Lis_Obj[0].get());
        ASSERT_TRUE(Break(Object(0)));
        Seconds(2.1);
        ASSERT_TRUE(spare);
        EXPECT_FALSE(spare->activeSelf()) << "resting";
        if (carnival) {
            ReachTarget();
        } else {
            LoseByTime();
        }
        Frames(1);
        EXPECT_FALSE(spare);
    }
}

// An overlay named by the string table is a template of "UI/Prefabs/" only: a name that climbs
// out is refused with a log line, and the round goes back to the campaign.
TEST_F(SceneBounty, OverlayNamesStayInsideTheTemplateFolder) {
    for (const char* name : {"../Scenes/GameScene", "/tmp/ChallengeFailurePanel", "Edit/../../GameSetting", ""}) {
        SCOPED_TRACE(name);
        StringTemplate::Tem(std::string("@1116"))->text = name;
        Start();
        log.Clear();
        scene->OnBountyModeTimeOver();
        Seconds(1.6);
        EXPECT_EQ(Failure(), nullptr);
        EXPECT_TRUE(log.Contains("is not a plain template name")) << name;
        EXPECT_FALSE(log.Contains("no object template")) << "nothing was looked up";
        EXPECT_EQ(scene->Enum_GameMode, Mode::BasicMode) << "the player is not left on an empty screen";
    }
}
