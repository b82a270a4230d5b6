/*
 * Plays rounds of the real GameScene on a small campaign table and checks how a map is won, lost,
 * retried and followed by the next one. Open loads the scene and returns once firing is allowed;
 * Break and BreakAll then stand in for bullets, and Frames or RunUntil let the scene's timers and
 * tweens run. Results are read from the scene's own flags and from the stores it writes to,
 * PlayerPrefs and Analytics. Those stores outlive a call to Open, so tests that open the scene
 * several times clear the sent events or expect growing counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/PanelManager.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameScene.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Obstacle.h"
#include "panels/GamePanel.h"
#include "panels/HomePanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
// Ten campaign rows over the shipped first map (two counted targets); row 1 ends with `endCodes`.
std::string FixtureTable(const std::string& endCodes, const std::string& mapName = "Map_01") {
    // Fields are joined by %^% and rows by %-%, with none after the last row. Row 1 with end code
    // "1" reads k1, 1, 0, Map_01, 5, False, an empty start-code field, 1, False. The third field
    // is (i - 1) % 5, so k1 to k5 take places 0 to 4 and k6 begins the next group at 0.
    std::string csv;
    for (int i = 1; i <= 10; ++i)
        csv += Str("k", i, "%^%", i, "%^%", (i - 1) % 5, "%^%", mapName, "%^%5%^%False%^%%^%", i == 1 ? endCodes : "",
                   "%^%False", i < 10 ? "%-%" : "");
    return csv;
}

// Each comparison adds 1 or 0, so an event that was never sent gives 0. Events from opening the
// scene count too unless the test clears them first.
int SentCount(const std::string& name) {
    int n = 0;
    for (const AnalyticsEvent& e : Analytics::Sent()) n += e.name == name;
    return n;
}

// Later matches overwrite earlier ones, so the newest event carrying the key wins; null means that
// no such event or key was sent. The result points at the stored value instead of a copy, so it
// has to be read before the sent events are cleared.
const AnalyticsValue* LastParam(const std::string& event, const std::string& key) {
    const AnalyticsValue* found = nullptr;
    for (const AnalyticsEvent& e : Analytics::Sent())
        if (e.name == event && e.parameters)
            for (const auto& [k, v] : *e.parameters)
                if (k == key) found = &v;
    return found;
}

class SceneRound : public testing_support::EngineTest {
protected:
    // The base fixture comes first, then the tables, and the application last; TearDown drops the
    // tables before the base fixture goes.
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        app.Make();
    }
    void TearDown() override {
        ConfigManager::Reset();
        EngineTest::TearDown();
    }

    // Loads the scene on `table` with campaign scenery `scenery` and waits until firing opens;
    // each opening starts at the group's first map, whatever an earlier one won.
    void Open(const std::string& table, int scenery = 0) {
        PlayerPrefs::DeleteKey(GameScene::kGroupPlaceKey);
        // The table must be in place before the load, because the scene has already picked its
        // first row by the end of the first frame.
        MapTemplate::SetSerializeCsv(table);
        SceneManager::LoadScene("GameScene");
        Frames(1);
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
        // The kept campaign scenery is set before the mode change, which then returns to it
        // instead of drawing one at random. Without this the camera-move kind would differ from
        // run to run.
        scene->BasicModeMapIndex = scenery;
        scene->ChangeMapByModel(GameScene::GameMode::BasicMode);
        ASSERT_EQ(scene->MapIndex, scenery);
        // Firing stays closed until the map's counted targets have registered, so a test that
        // breaks targets must wait for this. The ASSERT macros return from the function they stand
        // in, which is why this helper returns void.
        ASSERT_TRUE(RunUntil([&] { return !Touch()->IsLevelEnd; })) << "firing never opened";
    }
    TouchPanel* Touch() const { return scene->sTouchPanel.get(); }

    // The way a bullet breaks a target.
    void Break(BrokenControl* control) {
        // The target's own position serves as the hit point. The question comes first, so a target
        // that refuses to break fails the test here and not later as a win that never came.
        ASSERT_TRUE(control->CanBreakToPieces(control->transform().position()));
        control->DelayBroken(QelApplication::TapticImpactType::Light);
    }
    void BreakAll() {
        const auto targets = scene->Lis_BrokenControl;  // a win may rebuild the list
        for (const auto& ref : targets)
            if (BrokenControl* c = ref.get()) Break(c);
    }
    // The campaign HUD of a started level, with its retry hooked as the first press does.
    GamePanel* OpenHud() {
        // The panel is made only when the scene has none, so a second call returns the same one
        // and does not hook the retry twice.
        if (!scene->sGamePanel)
            scene->sGamePanel = PanelManager::Create<GamePanel>(
                "UI/Prefabs/GamePanel", SceneObject::Find("Canvas"), ED_1Param<GamePanel*>([s = scene](GamePanel* p) {
                    p->ED_OnClickReset += ED_Void_B::Listener(s, &GameScene::OnGamePanel_ClickReset);
                }));
        Frames(1);
        return scene->sGamePanel.get();
    }
    // The index alone is not enough: a retry keeps it at 0, and after a win it may change while
    // the camera is still moving. All four conditions together mean that the map can be played.
    bool NextMapOpen(int index) const {
        return scene->NowMapIndex == index && !scene->IsMapEnd && !Touch()->IsLevelEnd && !Touch()->IsCameraMove;
    }

    // Set again after each load, since loading the scene replaces the object it points to.
    GameScene* scene = nullptr;
    testing_support::AppInScene app;
};
}  // namespace

// The two calls use up a TargetCount of 2: after the first one target is still awaited and firing
// stays closed, after the second it opens. The level is closed by hand first, because Open has
// already waited for it to open.
TEST_F(SceneRound, FiringOpensOnlyOnceEveryCountedTargetHasRegistered) {
    Open(FixtureTable(""));
    EXPECT_EQ(scene->Lis_BrokenControl.size(), 2u);
    // Two more counted targets still to start: each registers as it starts.
    scene->TargetCount = 2;
    Touch()->IsLevelEnd = true;
    scene->OnIsTarget(nullptr);
    EXPECT_TRUE(Touch()->IsLevelEnd);
    scene->OnIsTarget(nullptr);
    EXPECT_FALSE(Touch()->IsLevelEnd);
}

TEST_F(SceneRound, TheHomeMenuShowsTheGroupAndStartsGodMode) {
    Open(FixtureTable(""));
    ASSERT_NE(Touch()->SkinTemp, nullptr) << "the aiming layer has the gun";
    EXPECT_EQ(Touch()->SkinTemp, scene->SkinTemp);
    HomePanel* home = scene->sHomePanel.get();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->IsShowLogo);
    // Five entries, one for each row of the group k1 to k5.
    EXPECT_EQ(home->Lis_MapLis.size(), 5u);
    EXPECT_EQ(home->NowMapIndex, 0);

    BreakAll();
    ASSERT_TRUE(RunUntil([&] { return NextMapOpen(1); }));
    // The panel is looked up again after the win, as the next map may have brought a new one.
    home = scene->sHomePanel.get();
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->IsShowLogo) << "the level strip after the first screens";
    EXPECT_EQ(home->NowMapIndex, 1);
    // The score is raised to its full amount first, so the press finds god mode ready to start.
    scene->GodScore = static_cast<int>(scene->AllGodScore);
    home->ED_OnClickGod();
    EXPECT_TRUE(scene->IsGod);
}

// Camera-move kind 0 tweens the rig; kind 1 lets the rig's clips carry the move and end it.
TEST_F(SceneRound, AWinBooksTheMapMovesTheCameraAndLoadsTheNextMap) {
    for (int scenery : {0, 1}) {
        SCOPED_TRACE(scenery);
        Open(FixtureTable(""), scenery);
        // Drops what opening the scene and the previous pass have sent, so that exactly one
        // levelend can be expected below.
        Analytics::ClearSent();
        const int level = GameArchives::LevelIndex();
        // The clock is stopped so that the played time stays at 59.9 seconds however many frames
        // the win takes. The reported time is then 59: parts of a second are cut off, not rounded.
        LocalClock::SetFixed(LocalClock::Now());
        GameArchives::s_start_game_time = LocalDateTime::FromWallSeconds(LocalClock::NowSeconds() - 59.9);
        BreakAll();
        // No frame has run since the last break, so the win is decided within that break and
        // further presses are blocked at once.
        EXPECT_TRUE(scene->IsMapEnd);
        EXPECT_TRUE(Touch()->IsLevelEnd);
        ASSERT_TRUE(RunUntil([&] { return NextMapOpen(1); })) << "the next map never opened";
        EXPECT_EQ(PlayerPrefs::GetInt("GA-OverMap-k1"), 1);
        // The use count is kept across both passes: 1 after scenery 0, 2 after scenery 1. The
        // map's own mark above stays 1 however often the map is won.
        EXPECT_EQ(PlayerPrefs::GetInt("GA-UseGunTimes-" + scene->SkinTemp->key), scenery + 1);
        EXPECT_EQ(PlayerPrefs::GetInt("GA-FirstPlayGame"), 1);
        EXPECT_EQ(GameArchives::LevelIndex(), level + 1);
        EXPECT_EQ(SentCount("levelend"), 1);
        ASSERT_NE(LastParam("levelend", "model"), nullptr);
        EXPECT_EQ(std::get<std::string>(*LastParam("levelend", "model")), "BasicMode");
        EXPECT_EQ(std::get<std::string>(*LastParam("levelend", "armsUse")), Str(scene->SkinTemp->key, "=", scenery + 1));
        EXPECT_EQ(std::get<int>(*LastParam("levelend", "leveTime")), 59);
        ASSERT_EQ(scene->lastPoint, 1);
        // The animator plays on a child node, so the node to measure is its parent, which must end
        // within 0.001 of the station.
        Transform* rigNode = scene->An_Parent->gameObject().transform().parent();
        EXPECT_LT((rigNode->position() - scene->TranPoint->GetChild(1)->position()).magnitude(), 1e-3f);
        EXPECT_EQ(scene->Lis_NowMapTemp[1]->key, "k2");
        EXPECT_EQ(scene->Lis_BrokenControl.size(), 2u);
    }
}

TEST_F(SceneRound, TheRigVisitsTheStationsInTurn) {
    Open(FixtureTable(""));
    const int stations = scene->TranPoint->childCount();
    ASSERT_GE(stations, 2);
    // One move more than there are stations, to pass the wrap. With three stations, the moves 1 to
    // 4 would end at 1, 2, 0 and 1.
    for (int move = 1; move <= stations + 1; ++move) {
        scene->IsMapEnd = true;  // cleared when the move has ended
        scene->RotateStart();
        ASSERT_TRUE(RunUntil([&] { return !scene->IsMapEnd; }));
        EXPECT_EQ(scene->lastPoint, move % stations) << "move " << move;
    }
}

// A last boss coin and the win timer may both ask for the bookkeeping: it runs once.
TEST_F(SceneRound, TheBookkeepingRunsOnceWhateverTheCoinsDo) {
    for (bool coinsInFlight : {false, true}) {
        SCOPED_TRACE(coinsInFlight);
        Open(FixtureTable(""));
        Analytics::ClearSent();
        scene->IsHaveGold = coinsInFlight;
        BreakAll();
        Frames(120);
        // After the same 120 frames the map is booked if no coins fly, and still unbooked if they
        // do.
        EXPECT_EQ(SentCount("levelend"), coinsInFlight ? 0 : 1) << "the win waits for flying boss coins";
        scene->IsHaveGold = false;
        // Without coins this is a second request for a win already booked; with coins it is the
        // first one to be let through. Either way one levelend is sent, and the index stops at 1
        // instead of skipping a map.
        scene->LoadNextMapTemp();  // the last coin lands
        ASSERT_TRUE(RunUntil([&] { return NextMapOpen(1); }));
        Frames(60);
        EXPECT_EQ(SentCount("levelend"), 1);
        EXPECT_EQ(scene->NowMapIndex, 1);
    }
}

TEST_F(SceneRound, OutOfBulletsWithATargetLeftLosesAndNoLateBulletWinsIt) {
    Open(FixtureTable(""));
    // The try-again mask is part of this panel, so it must exist before the loss.
    GamePanel* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    // A combo above zero makes the loss visible, as losing resets it.
    GameArchives::ComboCount = 4;
    Break(scene->Lis_BrokenControl[0].get());
    scene->BulletCount = 0;
    scene->OnNoAmmo();
    EXPECT_EQ(GameArchives::ComboCount, 0);
    EXPECT_FALSE(scene->IsMapEnd);
    EXPECT_TRUE(Touch()->IsLevelEnd) << "a lost map takes no more presses";
    SceneObject* mask = QelUtils::FindGameObjectByNameInAllChildren(&hud->gameObject(), "sp_mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->activeSelf()) << "the try-again mask";

    // Now every target is broken, which would win an undecided map. The 240 frames are twice the
    // time in which the bookkeeping test sees a win booked, so a late win would show.
    Break(scene->Lis_BrokenControl[1].get());  // a bullet still in flight
    Frames(240);
    EXPECT_FALSE(scene->IsMapEnd);
    EXPECT_EQ(scene->NowMapIndex, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverMap-k1"), 0);
}

// In the award case OnNoAmmo itself ends the map as won although targets stand. In the other case
// BreakAll has already won it and the call must leave that alone. The combo staying at 2 shows
// that neither took the losing path, which resets it to 0.
TEST_F(SceneRound, OutOfBulletsIsNoLossWhenTheMapIsDecidedOrAnAwardLevel) {
    struct Case {
        const char* what;
        bool award, allBroken;
        bool won;
    } cases[] = {
        {"award level with targets left", true, false, true},
        {"last bullet broke the last target", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(FixtureTable(""));
        GameArchives::ComboCount = 2;
        scene->IsAwardLevel = c.award;
        if (c.allBroken) BreakAll();
        scene->OnNoAmmo();
        EXPECT_EQ(GameArchives::ComboCount, 2) << "no miss";
        EXPECT_EQ(scene->IsMapEnd, c.won);
        EXPECT_TRUE(RunUntil([&] { return NextMapOpen(1); }));
    }
}

// Bricks count only while an automatic gun's trigger is held, or in god mode.
TEST_F(SceneRound, BricksCountOnlyWhileAnAutomaticTriggerIsHeldOrInGodMode) {
    Open(FixtureTable(""));
    SkinTemplate* automatic = nullptr;
    for (SkinTemplate* row : SkinTemplate::Lis())
        if (row->FullAutomatic) automatic = row;
    ASSERT_NE(automatic, nullptr);
    SkinTemplate* pistol = scene->SkinTemp;
    // A bare object with an Obstacle, listed by hand, is enough to count as a standing brick; the
    // fixture map's targets are tracked in a separate list.
    SceneObject* brick = SceneObject::Create("brick");
    scene->Lis_ObjectControl.emplace_back(brick->AddComponent<Obstacle>());
    BreakAll();  // the targets; the brick stands
    struct Case {
        const char* what;
        bool fullAutomatic, held, god;
        bool allBroken;
    } cases[] = {
        {"other gun held", false, true, false, true},
        {"automatic gun held", true, true, false, false},
        {"automatic gun released", true, false, false, true},
        {"god mode", false, false, true, false},
    };
    // IsAllBroken is asked directly and no frames run between the cases, so they differ only in
    // gun, trigger and god mode. With the automatic gun held the standing brick gives false;
    // letting go of the trigger alone turns the answer to true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->SkinTemp = c.fullAutomatic ? automatic : pistol;
        scene->isTouchDown = c.held;
        scene->IsGod = c.god;
        EXPECT_EQ(scene->IsAllBroken(), c.allBroken);
    }
    scene->IsGod = false;
    scene->isTouchDown = false;
}

// While the trigger is held the brick counts, so breaking the targets does not win. Once it is
// released the brick no longer counts, and OnNoAmmo finds everything broken and wins instead of
// losing. The release has to come before the call, or the brick would still stand in the way.
TEST_F(SceneRound, AnAutomaticGunOutOfBulletsWinsWithOnlyBricksLeft) {
    Open(FixtureTable(""));
    for (SkinTemplate* row : SkinTemplate::Lis())
        if (row->FullAutomatic) scene->SkinTemp = row;
    ASSERT_TRUE(scene->SkinTemp->FullAutomatic);
    SceneObject* brick = SceneObject::Create("brick");
    scene->Lis_ObjectControl.emplace_back(brick->AddComponent<Obstacle>());
    scene->isTouchDown = true;  // the trigger held while the last targets break
    BreakAll();
    EXPECT_FALSE(scene->IsMapEnd);
    scene->isTouchDown = false;  // the magazine ran dry
    scene->OnNoAmmo();
    EXPECT_TRUE(scene->IsMapEnd);
    EXPECT_TRUE(RunUntil([&] { return NextMapOpen(1); }));
}

// A scenery change raised by the end banner puts the camera in place itself: no camera move.
TEST_F(SceneRound, ASceneryChangeDuringTheBannerSkipsTheCameraMove) {
    Open(FixtureTable("1"));
    // Two is the smallest count that changes the scenery; with one the old scenery would stay and
    // the wait below would run out.
    scene->ClearAllLevelCount = 2;  // two new groups since the last change
    const int before = scene->MapIndex;
    BreakAll();
    ASSERT_TRUE(RunUntil([&] { return scene->MapIndex != before; })) << "the banner never changed the scenery";
    ASSERT_TRUE(RunUntil([&] { return NextMapOpen(1); }));
    // An ordinary win leaves the rig at station 1; here it is still at 0, as no move was made.
    EXPECT_EQ(scene->lastPoint, 0);
    EXPECT_FALSE(scene->isChangeMap);
    EXPECT_LT(scene->Tran_ObjParent->position().magnitude(), 1e-4f) << "the next map stands at the origin";
}

// The combo starts at 3 and serves as the sign of a loss, which sets it to 0. In god mode and
// after a win it must stay at 3.
TEST_F(SceneRound, APitfallLosesAtOnceExceptInGodModeOrAfterAWin) {
    struct Case {
        const char* what;
        bool god, wonBefore;
        bool lost;
    } cases[] = {
        {"while playing", false, false, true},
        {"in god mode", true, false, false},
        {"after the win", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(FixtureTable(""));
        GameArchives::ComboCount = 3;
        if (c.wonBefore) BreakAll();
        scene->IsGod = c.god;
        scene->OnIsPitfall(nullptr);
        // God mode ends before the targets are broken, so the outcome below depends only on
        // whether the pitfall has lost the map.
        scene->IsGod = false;
        EXPECT_EQ(GameArchives::ComboCount == 0, c.lost);
        if (!c.wonBefore) {
            BreakAll();
            EXPECT_EQ(scene->IsMapEnd, !c.lost) << "a lost map is not won by later breaks";
        }
    }
}

// A pending out-of-ammo test of the last map (or gun) must not judge the map built after it.
TEST_F(SceneRound, APendingOutOfAmmoTestEndsWithItsMap) {
    Open(FixtureTable(""));
    GameArchives::ComboCount = 3;
    // Queued as if the old map had just run out of bullets. If the rebuild did not cancel it, it
    // would fire on a new map with its targets standing, reset the combo to 0 and close firing;
    // both are checked after enough frames have passed.
    Singleton<TimerManager>::Instance()->DoOnce(500, Handler<>(scene, &GameScene::OnNoAmmo));
    scene->InitOject();
    ASSERT_TRUE(RunUntil([&] { return !Touch()->IsLevelEnd; }));
    Frames(60);
    EXPECT_EQ(GameArchives::ComboCount, 3);
    EXPECT_FALSE(Touch()->IsLevelEnd);
}

TEST_F(SceneRound, RetryRebuildsTheSameMapAndCountsPerMap) {
    Open(FixtureTable(""));
    for (int retry = 1; retry <= 2; ++retry) {
        SCOPED_TRACE(retry);
        // Each pass loses the map first. That closes firing, so the wait for map 0 further down
        // cannot succeed before the rebuild, although the index never changes.
        scene->OnIsPitfall(nullptr);
        ASSERT_TRUE(Touch()->IsLevelEnd);
        scene->OnGamePanel_ClickReset(true);
        // Counts are kept by map name, not by row key. Retries give 1 and then 2, while loads give
        // 2 and then 3, because the first opening has already loaded the map once.
        EXPECT_EQ(PlayerPrefs::GetInt("GA-ResetLevel-Map_01"), retry);
        ASSERT_NE(LastParam("retry", "retry"), nullptr);
        EXPECT_EQ(std::get<int>(*LastParam("retry", "retry")), retry);
        EXPECT_EQ(std::get<std::string>(*LastParam("retry", "retryLv")), "Map_01");
        EXPECT_EQ(PlayerPrefs::GetInt("LoadMap-Map_01"), retry + 1);
        ASSERT_TRUE(RunUntil([&] { return NextMapOpen(0); }));
        EXPECT_EQ(scene->Lis_NowMapTemp[0]->key, "k1");
        EXPECT_TRUE(scene->sHomePanel);
    }
    BreakAll();
    EXPECT_TRUE(scene->IsMapEnd) << "the retried map can be won";
}

TEST_F(SceneRound, TheFifthMapCompletesTheGroupAndBuildsTheNextOne) {
    Open(FixtureTable(""));
    // Places count from 0, so 4 is the fifth map, row k5, without playing the four before it.
    scene->NowMapIndex = 4;
    BreakAll();
    // Waits on the row key, since only that shows that the next group, k6 to k10, has been taken
    // up. The row is tested for null before its key is read.
    ASSERT_TRUE(RunUntil([&] { return scene->Lis_NowMapTemp[0] && scene->Lis_NowMapTemp[0]->key == "k6"; }));
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverLevelGroup"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverMap-k5"), 1);
    EXPECT_TRUE(RunUntil([&] { return NextMapOpen(0); }));
}

TEST_F(SceneRound, EndCodesPickTheBannerAndWhenTheCameraMoves) {
    struct Case {
        const char* codes;
        const char* banner;  // the template that opens, or none
        const char* sound;   // prefix of the sound key, or none
        bool movesAtOnce;
    } cases[] = {
        {"", nullptr, nullptr, true},
        {"0", nullptr, nullptr, true},
        {"1", "VictoryPanel", "bossEnd", false},
        {"2", "GoldProspectorPanel", "luckyEnd", false},
        {"3", nullptr, nullptr, false},  // the lowered gun's clip starts the move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        Open(FixtureTable(c.codes));
        // Clears the sounds of earlier cases, so a match below comes from this round.
        SampleSound2D::sSoundKeys.clear();
        BreakAll();
        ASSERT_TRUE(RunUntil([&] { return scene->IsNoGame && Touch()->IsNoGame; }));
        // The station number changes when a move starts, not when it ends. At this point 1 means
        // that the camera is already on its way, and 0 that it waits for the banner or the gun's
        // clip.
        EXPECT_EQ(scene->lastPoint == 1, c.movesAtOnce);
        // Comparing with a std::string compares the text; two plain C strings would compare
        // addresses. For codes without a banner the pointer goes unused.
        UGUIAnimationEvent* banner = c.codes == std::string("1") ? scene->victory.get() : scene->goldProspector.get();
        if (c.banner) {
            ASSERT_NE(banner, nullptr);
            // A match at position 0 is a prefix test, so anything added to the template's name on
            // creation does no harm.
            EXPECT_EQ(banner->gameObject().name.rfind(c.banner, 0), 0u);
            EXPECT_EQ(scene->An_Parent->currentStateName(), "camera_gun_down");
            bool played = false;
            for (const auto& [key, id] : SampleSound2D::sSoundKeys) played |= key.rfind(c.sound, 0) == 0;
            EXPECT_TRUE(played) << c.sound;
        } else {
            EXPECT_FALSE(scene->victory);
            EXPECT_FALSE(scene->goldProspector);
        }
        ASSERT_TRUE(RunUntil([&] { return NextMapOpen(1); })) << "the camera move never ended";
        EXPECT_EQ(scene->lastPoint, 1);
        EXPECT_FALSE(scene->victory);
        EXPECT_FALSE(scene->goldProspector);
    }
}

// Loads the scene by hand instead of through Open, which would wait past the banner that has to be
// seen here.
TEST_F(SceneRound, IntroBannersBuildTheMapWhenTheyEnd) {
    struct Case {
        const char* codes;
        bool award;
    } cases[] = {{"1", false}, {"2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        std::string table = FixtureTable("");
        // The first match is row 1, and the 11 characters are False, a separator, the empty
        // start-code field and its closing separator. With code 1 they become False%^%1%^%, and
        // the other rows keep their empty field.
        table.replace(table.find("False%^%%^%"), 11, Str("False%^%", c.codes, "%^%"));  // row 1's start codes
        MapTemplate::SetSerializeCsv(table);
        SceneManager::LoadScene("GameScene");
        Frames(1);
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(c.codes == std::string("1") ? scene->bossFight : scene->luckyShot);
        EXPECT_EQ(scene->IsAwardLevel, c.award);
        EXPECT_FALSE(scene->Tran_ObjParent) << "the map waits for the banner";
        ASSERT_TRUE(RunUntil([&] { return !Touch()->IsLevelEnd; }));
        EXPECT_TRUE(scene->Tran_ObjParent);
        EXPECT_FALSE(scene->bossFight);
        EXPECT_FALSE(scene->luckyShot);
    }
}

// The aiming layer's out-of-bullets block ends when the map is built, also when an intro
// banner builds it after the panels were loaded.
TEST_F(SceneRound, ARetryBehindAnIntroBannerOpensFiringAgain) {
    std::string table = FixtureTable("");
    table.replace(table.find("False%^%%^%"), 11, "False%^%1%^%");  // row 1 opens with the boss banner
    MapTemplate::SetSerializeCsv(table);
    SceneManager::LoadScene("GameScene");
    Frames(1);
    scene = GameScene::instance.get();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !Touch()->IsLevelEnd; }));
    // Set by hand as if the magazine were empty, then the map is lost and retried. The row's boss
    // banner plays again, so the map is built late and must still clear this flag on both the
    // layer and the scene.
    Touch()->IsNoAmmo = true;  // the last bullet is gone
    scene->OnIsPitfall(nullptr);
    scene->OnGamePanel_ClickReset(true);
    EXPECT_TRUE(scene->bossFight);
    ASSERT_TRUE(RunUntil([&] { return !Touch()->IsLevelEnd; }));
    EXPECT_FALSE(Touch()->IsNoAmmo);
    EXPECT_FALSE(scene->IsNoAmmo);
}

// A pig level has no registered targets; the trigger's round-end check must not win it.
TEST_F(SceneRound, OnAPigLevelOnlyThePigsEndTheMap) {
    // The assets are copied to a temporary folder so that a new map can be added without touching
    // the shipped ones. The map text is encrypted like any map file, and the resource root must be
    // switched before the scene loads.
    const std::filesystem::path root = tempDir() / "assets";
    std::filesystem::copy(testing_support::AssetsDir(), root, std::filesystem::copy_options::recursive);
    const std::string plain =
        R"({"root":[{"name":"Edit_Guide","guide":"1"},{"name":"Edit_Length","one":"2","two":"3"}]})";
    WriteFile("assets/MapData/MapConfig/Map_Pig.txt", MapConfigFile::EncryptText(plain));
    Resources::SetRoot(root);
    MapTemplate::SetSerializeCsv(FixtureTable("", "Map_Pig"));
    SceneManager::LoadScene("GameScene");
    Frames(30);
    scene = GameScene::instance.get();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Lis_BrokenControl.empty());
    // With an empty target list, "every target is broken" holds trivially, so this check could win
    // the map at once. The frames after it give such a win time to be booked.
    scene->OnHitSomething();
    Frames(120);
    EXPECT_FALSE(scene->IsMapEnd);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverMap-k1"), 0);
}

// The scene's timers and tweens end with it: nothing calls into the next scene's objects.
TEST_F(SceneRound, LeavingTheSceneMidRoundEndsItsTimers) {
    Open(FixtureTable(""));
    BreakAll();
    auto* timers = Singleton<TimerManager>::Instance();
    // The win has left timers waiting; without them the test would prove nothing.
    ASSERT_GT(timers->scheduledCount(), 0u);
    const size_t before = timers->scheduledCount();
    Analytics::ClearSent();
    Destroy(&scene->gameObject());
    Frames(2);
    // Fewer, not none: timers that do not belong to the scene may go on running.
    EXPECT_LT(timers->scheduledCount(), before);
    Frames(300);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverMap-k1"), 0) << "the bookkeeping of a scene that is gone";
    EXPECT_EQ(SentCount("levelend"), 0);
}
