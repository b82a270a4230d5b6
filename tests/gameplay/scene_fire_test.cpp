// Shots, god mode, bullet time and campaign coins on the game scene of map 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/PoolManager.h"
#include "framework/TimerManager.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Gold.h"
#include "gameplay/objects/ShakeObj.h"
#include "gameplay/objects/Warhead.h"
#include "panels/GamePanel.h"
#include "panels/PopupScorePanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;
using Mode = GameScene::GameMode;

namespace {
// Seconds divides by this to get a whole number of frames, so a wait is only as fine as one frame:
// 0.45 s becomes 27 frames and 0.1 s becomes 6. Keep the margins around a tested deadline at
// several frames.
constexpr double kFrame = 1.0 / 60.0;

// Loads the real game scene for each test and drives it through its public fields and handlers.
// Tests set fields such as BulletCount or GodScore directly to reach a state, so they skip the
// play that would normally lead there.
class SceneFire : public testing_support::EngineTest {
protected:
    // The order matters: the base set-up, then the application, then the scene, and a few frames
    // before GameScene::instance is read. A failed ASSERT here makes gtest skip the test body, so
    // the tests use scene, SkinTemp, the muzzle and the aim marker without checking them again.
    void SetUp() override {
        EngineTest::SetUp();
        app.Make();
        SceneManager::LoadScene("GameScene");
        Frames(3);
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->SkinTemp, nullptr);
        ASSERT_TRUE(scene->Obj_Muzzle);
        ASSERT_TRUE(scene->Obj_SightTager);
        // Aimed over the targets, so no shot ends the map.
        scene->Obj_SightTager->transform().SetPosition(scene->Obj_Muzzle->transform().position() + Vector3(1, 30, 5));
    }
    // Runs frames for `seconds` of real time.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
    // Counts over the whole list of sent events, so a test that expects an exact number calls
    // Analytics::ClearSent first.
    int Sent(const std::string& name) const {
        return static_cast<int>(std::count_if(Analytics::Sent().begin(), Analytics::Sent().end(),
                                              [&](const AnalyticsEvent& e) { return e.name == name; }));
    }
    // Whether OnNoAmmo is still waiting (the probe cancels it).
    bool TakeNoAmmoTimer() {
        // The timer manager is asked indirectly: clearing the handler lowers the scheduled count
        // only if it was still waiting. A second call in a row therefore returns false, and the
        // check will not run later in the test.
        auto* timers = Singleton<TimerManager>::Instance();
        const size_t before = timers->scheduledCount();
        timers->ClearTimer(Handler<>(scene, &GameScene::OnNoAmmo));
        return timers->scheduledCount() < before;
    }
    // Coins are looked up by object name among the scene's roots. The name test comes first in the
    // && chain, so GetComponent<Gold> is dereferenced for coin objects alone; a resting or
    // vanishing coin is not counted.
    int ActiveCoins() const {
        int n = 0;
        for (auto& root : SceneManager::GetActiveScene()->roots())
            n += root->name == "gold/PopupGold" && root->activeSelf() && !root->GetComponent<Gold>()->IsVanish;
        return n;
    }
    // Not owned. It goes stale once the scene is destroyed or loaded again, so a test that does so
    // must read GameScene::instance again.
    GameScene* scene = nullptr;
    testing_support::AppInScene app;
};

TEST_F(SceneFire, OneShotSpendsABulletAndLaunchesAPooledBulletAtTheAimMarker) {
    scene->BulletCount = 5;
    // The first press opens the HUD, which the shot below must then keep in step with the scene's
    // bullet count.
    scene->OnTouchDown();
    GamePanel* hud = scene->sGamePanel.get();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->BulletCount, 5);
    // Cleared after the press, so the vibration entry found below must come from the shot.
    log.Clear();

    // Both positions are read before firing, so the expected velocity rests on where the shot
    // starts and not on where recoil or later frames leave the weapon.
    const Vector3 muzzle = scene->Obj_Muzzle->transform().position();
    const Vector3 aim = scene->Obj_SightTager->transform().position();
    scene->OnTouchFire(0);
    EXPECT_EQ(scene->BulletCount, 4);
    EXPECT_EQ(hud->BulletCount, 4);
    EXPECT_FALSE(scene->IsNoAmmo);
    EXPECT_TRUE(log.Contains("vibire:Light"));
    EXPECT_TRUE(scene->Lis_MuzzleEffect[0]->isPlaying());
    ASSERT_EQ(scene->Lis_Warhead.size(), 1u);
    Warhead* bullet = scene->Lis_Warhead[0].get();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->gameObject().name, scene->SkinTemp->BulletModel);
    EXPECT_EQ(bullet->transform().parent(), scene->Tran_Ammo.get());
    EXPECT_LT(Vector3::Distance(bullet->StartPos, muzzle), 1e-4f);
    // Speed does not depend on how far the marker is. SetUp puts it (1, 30, 5) from the muzzle, a
    // length of about 30.4, so the direction is about (0.03, 0.99, 0.16), scaled by BulletSpeed.
    const Vector3 expected = (aim - muzzle).normalized() * scene->SkinTemp->BulletSpeed;
    EXPECT_LT(Vector3::Distance(bullet->StopVelocity, expected), 1e-3f);
    EXPECT_EQ(bullet->SkinTemp, scene->SkinTemp);
    EXPECT_TRUE(bullet->ED_OnAddGodScore);
    EXPECT_TRUE(bullet->ED_OnBasicModeCreateGold);
    EXPECT_TRUE(bullet->ED_OnMissTagert);

    // The cartridge flies off and is back in the pool after 500 ms.
    auto* pool = PoolManager::Instance();
    // The 500 ms are bracketed: still out at 0.45 s, back at 0.55 s.
    EXPECT_EQ(pool->RestingCount("cartridge"), 0u);
    Seconds(0.45);
    EXPECT_EQ(pool->RestingCount("cartridge"), 0u);
    Seconds(0.1);
    EXPECT_EQ(pool->RestingCount("cartridge"), 1u);
}

// The pool hands out the same object again and again, so listeners added for one shot would still
// fire on the next unless the scene replaces them. Each mode also wires a different set, given by
// the flags in the table.
TEST_F(SceneFire, AReusedBulletCarriesOnlyTheHooksOfItsNewShot) {
    struct Case {
        Mode mode;
        bool god, campaignGold, hellGold, bountyScore;
    } cases[] = {{Mode::BasicMode, true, true, false, false},
                 {Mode::HellMode, true, false, true, false},
                 {Mode::BountyMode, false, false, false, true}};
    auto* pool = PoolManager::Instance();
    const std::string& model = scene->SkinTemp->BulletModel;
    // The scene keeps more than one bullet ready: one rests alone, so each shot takes it again.
    while (pool->RestingCount(model) > 1) Destroy(pool->CreatePool(model, PoolType::Bullet, nullptr));
    for (const auto& c : cases) {
        // The resting bullet still holds a listener of an earlier shot.
        SceneObject* obj = pool->CreatePool(model, PoolType::Bullet, nullptr);
        Warhead* old = obj->GetComponent<Warhead>();
        int stale = 0;
        // These count calls that reach a listener of the earlier shot. They hold a reference to a
        // local of this loop round, so the new shot has to drop them before the round ends.
        old->ED_OnAddGodScore += [&stale](int) { ++stale; };
        old->ED_OnBasicModeCreateGold += [&stale](Vector3, int, bool) { ++stale; };
        pool->RecycleObj(obj);

        scene->Enum_GameMode = c.mode;
        // With three bullets the shot is not the last one, which keeps the empty-magazine path out
        // of this test.
        scene->BulletCount = 3;
        scene->OnTouchFire(0);
        ASSERT_TRUE(obj->activeSelf());  // the same object again
        // Fired by hand to show who is still listening. In BountyMode neither hook has a listener,
        // so calling an empty hook must do nothing.
        old->ED_OnAddGodScore(4);
        old->ED_OnBasicModeCreateGold(Vector3::zero(), 0, false);
        EXPECT_EQ(stale, 0) << static_cast<int>(c.mode);
        EXPECT_EQ(static_cast<bool>(old->ED_OnAddGodScore), c.god) << static_cast<int>(c.mode);
        EXPECT_EQ(static_cast<bool>(old->ED_OnBasicModeCreateGold), c.campaignGold) << static_cast<int>(c.mode);
        EXPECT_EQ(static_cast<bool>(old->ED_OnHellModeCreateGold), c.hellGold) << static_cast<int>(c.mode);
        EXPECT_EQ(static_cast<bool>(old->ED_OnBountyModeCreateScore), c.bountyScore) << static_cast<int>(c.mode);
        // Leaves one bullet resting again, which the next case's CreatePool and shot both rely on.
        pool->RecycleObj(obj);
    }
    EXPECT_EQ(scene->Lis_Warhead.size(), 1u);  // one bullet, listed once
}

TEST_F(SceneFire, TheLastBulletChecksForAnEmptyMagazineAfterTheGunsDelay) {
    struct Case {
        const char* gun;
        int delayMs;
    } cases[] = {{"1003", 500}, {"1001", 2000}};  // full automatic, single shot
    for (const auto& c : cases) {
        scene->SkinTemp = SkinTemplate::Tem(c.gun);
        ASSERT_NE(scene->SkinTemp, nullptr);
        // Ties the table to the skin data: the 500 ms delay belongs to full automatic guns and
        // 2000 ms to the others.
        ASSERT_EQ(scene->SkinTemp->FullAutomatic, c.delayMs == 500);
        // Each gun is tried just before and just after its delay: 0.45 s and 0.55 s for 500 ms,
        // 1.95 s and 2.05 s for 2000 ms.
        for (double wait : {c.delayMs / 1000.0 - 0.05, c.delayMs / 1000.0 + 0.05}) {
            scene->BulletCount = 1;
            // The previous round left both flags set. They are reset on the scene and on the touch
            // panel, so the expectations below cannot pass on leftovers.
            scene->IsNoAmmo = false;
            scene->sTouchPanel->IsNoAmmo = false;
            scene->isTouchDown = true;
            scene->OnTouchFire(0);
            EXPECT_EQ(scene->BulletCount, 0);
            EXPECT_TRUE(scene->IsNoAmmo);
            EXPECT_TRUE(scene->sTouchPanel->IsNoAmmo);
            EXPECT_FALSE(scene->sTouchPanel->IsCanTouch());
            EXPECT_FALSE(scene->isTouchDown);
            EXPECT_FALSE(scene->An_Weapon->GetBool("IsFier"));
            Seconds(wait);
            // True after the short wait, false after the long one. The probe also cancels the
            // timer of the short wait, so it cannot run out during the long one.
            EXPECT_EQ(TakeNoAmmoTimer(), wait < c.delayMs / 1000.0) << c.gun << " after " << wait;
        }
        // Presses with the magazine empty do nothing.
        const size_t bullets = scene->Lis_Warhead.size();
        scene->OnTouchFire(0);
        EXPECT_EQ(scene->BulletCount, 0);
        EXPECT_EQ(scene->Lis_Warhead.size(), bullets);
    }
}

// Of the negative counts, -1 alone means unlimited: it fires and stays at -1. A count of -2 is
// treated like 0, so a plain "not zero" test in the firing code would break this.
TEST_F(SceneFire, EmptyMagazinesIgnoreShotsAndUnlimitedOnesNeverRunOut) {
    struct Case {
        int count, after;
        bool fires;
    } cases[] = {{0, 0, false}, {-2, -2, false}, {-1, -1, true}};
    for (const auto& c : cases) {
        scene->BulletCount = c.count;
        log.Clear();
        const size_t resting = PoolManager::Instance()->RestingCount("cartridge");
        for (int i = 0; i < 3; ++i) scene->OnTouchFire(0);
        EXPECT_EQ(scene->BulletCount, c.after) << c.count;
        EXPECT_EQ(log.Contains("vibire:Light"), c.fires) << c.count;
        EXPECT_FALSE(scene->IsNoAmmo) << c.count;
        EXPECT_FALSE(TakeNoAmmoTimer()) << c.count;
        Seconds(0.6);
        // 0.6 s is past a cartridge's 500 ms, so shots show up as more cartridges resting than
        // before. This needs fewer than three resting at the start, because three shots that reuse
        // resting ones leave the count unchanged.
        EXPECT_EQ(PoolManager::Instance()->RestingCount("cartridge") > resting, c.fires) << c.count;
    }
}

// A tap 0.1 s after the level shows, released before any physics step has aimed, fires along the
// ray through the aim point (the screen's centre), not at wherever the aim marker last was.
TEST_F(SceneFire, ATapAsTheLevelShowsFiresAlongTheRayThroughTheAimPoint) {
    // With the three frames of SetUp this makes six frames, the 0.1 s after the level shows.
    Frames(3);
    scene->BulletCount = 5;
    const Vector3 stale = scene->Obj_SightTager->transform().position();
    const Vector2 centre{Screen::width() * 0.5f, Screen::height() * 0.5f};
    // Press and release are injected with no frame between them, so the aim must be worked out for
    // the shot itself and cannot wait for a physics step.
    Input::InjectPointer(0, PointerAction::Down, centre);
    Input::InjectPointer(0, PointerAction::Up, centre);
    Frames(2);
    ASSERT_EQ(scene->BulletCount, 4) << "the tap fired";
    ASSERT_EQ(scene->Lis_Warhead.size(), 1u);
    // Works out the expected hit point on its own, with the same ray length the touch panel uses.
    const Ray ray = Camera::main()->ScreenPointToRay(centre);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit, TouchPanel::kRayLength)) << "map 1's ground is under the centre";
    const Vector3 marker = scene->Obj_SightTager->transform().position();
    // SetUp left the marker high over the targets, so a distance above 1 shows that it really
    // moved and did not match by chance.
    EXPECT_GT(Vector3::Distance(marker, stale), 1.0f);
    EXPECT_LT(Vector3::Distance(marker, hit.point), 1e-3f);
    const Warhead* bullet = scene->Lis_Warhead[0].get();
    const Vector3 muzzle = bullet->StartPos;
    // Directions are compared, not velocities, so bullet speed plays no part. The bullet's own
    // StartPos serves as the muzzle, since the weapon may have moved in the frames since the shot.
    EXPECT_LT(Vector3::Distance(bullet->StopVelocity.normalized(), (hit.point - muzzle).normalized()), 1e-3f);
}

TEST_F(SceneFire, TheFirstPressOpensTheCampaignHudAndStartsTheLevelClock) {
    struct Case {
        Mode mode;
        bool canStart, hud;
    } cases[] = {{Mode::BasicMode, true, true}, {Mode::BasicMode, false, false}, {Mode::BountyMode, true, false}};
    // A fixed clock lets the recorded start time be compared exactly.
    LocalClock::SetFixed(LocalDateTime::FromWallSeconds(1.8e9));
    for (const auto& c : cases) {
        // Removes the HUD of the case before, and the frame lets that finish; otherwise the press
        // would find a HUD already open.
        if (GamePanel* old = scene->sGamePanel.get()) old->DirectDestroy();
        Frames(1);
        Analytics::ClearSent();
        // Back to the default value, so a case that must not start the clock cannot pass or fail
        // on the time an earlier case stored.
        GameArchives::s_start_game_time = LocalDateTime{};
        scene->Enum_GameMode = c.mode;
        scene->IsCanStartGame = c.canStart;
        scene->BulletCount = 4;
        scene->OnTouchDown();
        GamePanel* hud = scene->sGamePanel.get();
        ASSERT_EQ(hud != nullptr, c.hud);
        EXPECT_EQ(Sent("levelstart"), c.hud ? 1 : 0);
        EXPECT_EQ(GameArchives::s_start_game_time.WallSeconds() == 1.8e9, c.hud);
        if (!hud) continue;
        EXPECT_EQ(hud->BulletCount, 4);
        EXPECT_FALSE(hud->IsUseGod);
        EXPECT_EQ(hud->IsFullAutomatic, scene->SkinTemp->FullAutomatic);
        EXPECT_EQ(hud->NowMapIndex, scene->NowMapIndex);
        EXPECT_EQ(hud->Lis_MapLis.size(), 5u);
    }
}

TEST_F(SceneFire, GodModeNeedsAFullGaugeAndLastsFiveSeconds) {
    struct Case {
        int score;
        bool starts;
    } cases[] = {{49, false}, {50, true}};
    for (const auto& c : cases) {
        // One point short of 50 is refused and keeps the score; 50 starts god mode and spends the
        // gauge down to 0. The case that starts it must stay last, because the rest of the test
        // needs god mode running.
        scene->GodScore = c.score;
        scene->OnClickGod();
        EXPECT_EQ(scene->IsGod, c.starts) << c.score;
        EXPECT_EQ(scene->GodScore, c.starts ? 0 : c.score) << c.score;
    }
    ASSERT_TRUE(scene->IsGod);
    EXPECT_TRUE(scene->sTouchPanel->IsGod());
    // The panel's press listener is detached while god mode runs.
    EXPECT_FALSE(scene->sTouchPanel->ED_OnTouchDown);
    EXPECT_TRUE(scene->sShakeObj->IsShaking());
    EXPECT_TRUE(scene->Lis_MuzzleEffect[3]->isPlaying());

    // Hits during god mode add nothing; a god shot is free, plays muzzle 0 and recoils from 40 %.
    scene->AddGodScore(4);
    EXPECT_EQ(scene->GodScore, 0);
    scene->BulletCount = 3;
    // Stopped and cleared first, so a playing effect afterwards must come from the god shot.
    scene->Lis_MuzzleEffect[0]->Stop(true, true);
    scene->OnTouchFire(-1);
    EXPECT_EQ(scene->BulletCount, 3);
    EXPECT_TRUE(scene->Lis_MuzzleEffect[0]->isPlaying());
    EXPECT_EQ(scene->An_Weapon->currentStateName(), scene->SkinTemp->WeaponModel);
    EXPECT_GE(scene->An_Weapon->normalizedTime(), 0.4f);
    ASSERT_EQ(scene->Lis_Warhead.size(), 1u);
    EXPECT_TRUE(scene->Lis_Warhead[0]->IsGad);

    // A release with a target standing keeps god mode on.
    ASSERT_FALSE(scene->Lis_BrokenControl.empty());
    scene->OnTouchUp();
    EXPECT_TRUE(scene->IsGod);
    // No frames ran since god mode began, so the checks fall at 4.9 s and 5.1 s, on either side of
    // its five seconds.
    Seconds(4.9);
    EXPECT_TRUE(scene->IsGod);
    Seconds(0.2);
    EXPECT_FALSE(scene->IsGod);
    EXPECT_FALSE(scene->sTouchPanel->IsGod());
    EXPECT_FALSE(scene->sShakeObj->IsShaking());
    scene->AddGodScore(4);
    EXPECT_EQ(scene->GodScore, 4);
}

// A god shot swaps in its own small shake range for 100 ms and then restores the former one. A
// second shot inside that time must not take the first shot's range for the one to restore, or the
// god-mode range would be lost.
TEST_F(SceneFire, QuickGodShotsGiveTheShakeItsGodModeRangeBack) {
    scene->GodScore = 50;
    scene->OnClickGod();
    ShakeObj* shake = scene->sShakeObj.get();
    ASSERT_NE(shake, nullptr);
    // Read after god mode starts and before the first shot, the one moment when it is sure to be
    // the god-mode range.
    const Vector3 godRange = shake->shakeRange;
    scene->BulletCount = 5;
    scene->OnTouchFire(-1);
    EXPECT_LT(Vector3::Distance(shake->shakeRange, Vector3(0.01f, 0.05f, 0)), 1e-6f);
    Seconds(0.05);
    scene->OnTouchFire(-1);  // within the first shot's 100 ms
    Seconds(0.3);
    EXPECT_LT(Vector3::Distance(shake->shakeRange, godRange), 1e-6f);
    EXPECT_TRUE(shake->IsShaking());
}

TEST_F(SceneFire, AReleaseWithEveryTargetBrokenEndsGodModeAtOnce) {
    scene->GodScore = 50;
    scene->OnClickGod();
    ASSERT_TRUE(scene->IsGod);
    // Only the flag is set and the list stays filled, so the release has to judge by IsBroken and
    // not by an empty list.
    for (auto& target : scene->Lis_BrokenControl) target->IsBroken = true;
    scene->OnTouchUp();
    EXPECT_FALSE(scene->IsGod);
    EXPECT_FALSE(scene->sTouchPanel->IsGod());
}

// God mode starts at 0 s, ends by hand at 1 s and starts again at 2 s. A timer left from the first
// run would end the second at 5 s; the checks at 6.9 s and 7.1 s show that it gets its full time.
TEST_F(SceneFire, AGodModeEndedEarlyLeavesTheNextOneItsFiveSeconds) {
    scene->GodScore = 50;
    scene->OnClickGod();
    Seconds(1);
    scene->ExitGod();
    Seconds(1);
    scene->GodScore = 50;
    scene->OnClickGod();
    Seconds(4.9);  // past the first one's end
    EXPECT_TRUE(scene->IsGod);
    Seconds(0.2);
    EXPECT_FALSE(scene->IsGod);
}

TEST_F(SceneFire, StartingALevelFromTheGodButtonStartsTheLevelClockOnce) {
    LocalClock::SetFixed(LocalDateTime::FromWallSeconds(1.8e9));
    GameArchives::s_start_game_time = LocalDateTime{};
    Analytics::ClearSent();
    // No press has opened the HUD yet, so the god button has to open it and do the level-start
    // work itself.
    ASSERT_FALSE(scene->sGamePanel);
    scene->GodScore = 50;
    scene->OnClickGod();
    GamePanel* hud = scene->sGamePanel.get();
    ASSERT_NE(hud, nullptr);
    // Opened for god mode: by its first frame its gauge drains from full.
    Frames(1);
    EXPECT_FALSE(hud->IsUseGod);
    EXPECT_TRUE(Tween::IsTweening(static_cast<const Object*>(hud)));
    EXPECT_EQ(GameArchives::s_start_game_time.WallSeconds(), 1.8e9);
    EXPECT_EQ(Sent("levelstart"), 1);
    // The god button again at the next full gauge opens nothing new.
    Seconds(5.2);
    scene->GodScore = 50;
    scene->OnClickGod();
    // The same pointer and an unchanged event count show that the HUD was kept and the level not
    // started twice.
    EXPECT_EQ(scene->sGamePanel.get(), hud);
    EXPECT_EQ(Sent("levelstart"), 1);
}

// Checks fall at 0.15, 0.5, 0.75, 0.9 and 1.05 s of real time. The second call at 0.5 s must be
// ignored: if it started the second over, the clock would still be slow at 1.05 s.
TEST_F(SceneFire, BulletTimeSlowsTheClockForOneSecondOfRealTime) {
    const float slow = GameSetting::Instance()->BulletTimeScale;
    scene->BulletTime();
    EXPECT_TRUE(scene->isBulletTime);
    Seconds(0.15);
    EXPECT_NEAR(Time::timeScale(), slow, 1e-4f);
    // The physics step shrinks with the clock, for example to 0.006 s at a scale of 0.3, so
    // physics still runs 50 steps per real second and slow motion stays smooth.
    EXPECT_NEAR(Time::fixedDeltaTime(), slow * 0.02f, 1e-5f);
    Seconds(0.35);
    scene->BulletTime();  // ignored: the clock does not start over
    Seconds(0.25);
    EXPECT_NEAR(Time::timeScale(), slow, 1e-4f);
    Seconds(0.15);
    EXPECT_GT(Time::timeScale(), slow);  // on the way back
    EXPECT_NEAR(Time::fixedDeltaTime(), Time::timeScale() * 0.02f, 1e-5f);
    Seconds(0.15);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FALSE(scene->isBulletTime);
}

TEST_F(SceneFire, TimersRunInGameTimeUnderBulletTime) {
    scene->BulletCount = 1;
    scene->BulletTime();
    Seconds(0.1);
    scene->OnTouchFire(0);  // single-shot gun: 2000 ms of game time to the empty-magazine check
    Seconds(2.3);           // 0.7 s of it at 0.3: short of 2000 ms of game time
    // The 0.7 s at 0.3 gives 0.21 s of game time and the other 1.6 s give at most 1.6 s, so under
    // 1.81 s have passed. A timer on real time would have gone off by now.
    EXPECT_TRUE(TakeNoAmmoTimer());
    scene->BulletCount = 1;
    scene->OnTouchFire(0);  // at full speed now
    Seconds(2.05);
    EXPECT_FALSE(TakeNoAmmoTimer());
}

TEST_F(SceneFire, ASceneGoneMidBulletTimeAndGodModeGivesTheClockBack) {
    // Two ways for a scene to go: destroyed with nothing in its place, or replaced by a fresh
    // load. Time scale and physics step are global, so neither may leave them slowed.
    for (bool reload : {false, true}) {
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
        scene->GodScore = 50;
        scene->OnClickGod();
        scene->BulletCount = 2;
        scene->OnTouchFire(-1);
        scene->BulletTime();
        Seconds(0.3);
        ASSERT_LT(Time::timeScale(), 1.0f);
        if (reload) SceneManager::LoadScene("GameScene");
        else Destroy(&scene->gameObject());
        Frames(1);
        // After a reload, instance is the new scene's object, so its absence can be checked for
        // the destroyed scene alone.
        if (!reload) {
            EXPECT_FALSE(GameScene::instance);
        }
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << reload;
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f) << reload;
        // Six seconds outlast the five of god mode, the longest of these timers.
        Seconds(6);  // the god-mode end, shake restore and cartridge timers find no scene
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << reload;
        // The next round starts by asserting a live scene, so one is loaded again here.
        if (!reload) {
            SceneManager::LoadScene("GameScene");
            Frames(3);
        }
    }
}

// One call throws at most 16 coins, so 20 asked for gives 16. Boss coins go into Lis_Gold and set
// IsHaveGold; the five ordinary ones are thrown but leave both untouched.
TEST_F(SceneFire, CampaignCoinsAreCappedAndOnlyBossCoinsAreTracked) {
    struct Case {
        int count;
        bool boss;
        int thrown, tracked;
    } cases[] = {{20, true, 16, 16}, {0, true, 0, 0}, {5, false, 5, 0}};
    for (const auto& c : cases) {
        scene->Lis_Gold.clear();
        scene->IsHaveGold = false;
        log.Clear();
        const int before = ActiveCoins();
        scene->BasicModePopupGold(Vector3(0, 2, 10), c.count, c.boss);
        // The log carries the count asked for, not the capped one: 20 here, although 16 coins fly.
        EXPECT_TRUE(log.Contains(Str("BasicModePopupGold = ", c.count)));
        EXPECT_EQ(ActiveCoins() - before, c.thrown) << c.count;
        EXPECT_EQ(static_cast<int>(scene->Lis_Gold.size()), c.tracked) << c.count;
        EXPECT_EQ(scene->IsHaveGold, c.tracked > 0) << c.count;
        Seconds(7);  // every coin has ended
    }
}

TEST_F(SceneFire, AWonRoundWaitsForTheLastBossCoin) {
    scene->BasicModePopupGold(Vector3(0, 2, 10), 2, true);
    scene->BasicModePopupGold(Vector3(0, 2, 10), 1, false);
    ASSERT_EQ(scene->Lis_Gold.size(), 2u);
    // Set by hand in place of breaking the targets; from here only IsHaveGold holds the round
    // back.
    scene->IsMapEnd = true;
    const int map = scene->NowMapIndex;
    // Taken before any coin vanishes, because the list shrinks as coins end and its indexes shift.
    Gold* first = scene->Lis_Gold[0].get();
    Gold* second = scene->Lis_Gold[1].get();

    first->Vanish();
    Frames(10);
    EXPECT_TRUE(scene->IsHaveGold);
    EXPECT_EQ(scene->NowMapIndex, map);  // the won map's bookkeeping waits
    second->Vanish();
    Frames(10);
    EXPECT_FALSE(scene->IsHaveGold);
    EXPECT_TRUE(scene->Lis_Gold.empty());
    // The map moves on by exactly one, although the test never ended the ordinary coin: that one
    // does not hold the round.
    EXPECT_EQ(scene->NowMapIndex, map + 1);
}

}  // namespace

// The combo counter comes with the first centre hit of a run, throws as many coins as the
// combo counts from the third on (coins the round waits for), and goes when the run breaks.
TEST_F(SceneFire, TheComboCounterShowsEachRunAndThrowsCoinsFromItsThirdHit) {
    // Coins per step are those newly thrown: none for combos 1 and 2, then 3 and 4. The final
    // step, 0, is a broken run, which must close the counter.
    struct Step { int combo; bool shown; int coins; } steps[] = {{1, true, 0}, {2, true, 0}, {3, true, 3}, {4, true, 4},
                                                                 {0, false, 0}};
    size_t tracked = scene->Lis_Gold.size();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.combo);
        GameArchives::ComboCount = s.combo;
        scene->AddGodScore(4);
        Frames(1);
        ASSERT_EQ(static_cast<bool>(scene->sPopupScorePanel), s.shown);
        if (s.shown) {
            EXPECT_EQ(scene->sPopupScorePanel->Score, s.combo);
        }
        // A running total, so the list grows 0, 0, 3, 7, 7 over the steps. One frame per step is
        // short enough that thrown coins are still listed.
        EXPECT_EQ(scene->Lis_Gold.size(), tracked + s.coins);
        tracked = scene->Lis_Gold.size();
    }
    EXPECT_FALSE(scene->IsHaveGold) << "combo coins do not hold a round by themselves";

    GameArchives::ComboCount = 1;
    scene->AddGodScore(4);
    ASSERT_TRUE(scene->sPopupScorePanel);
    // A miss must both close the counter and set the shared combo count back to 0.
    scene->MissTagert();
    Frames(1);
    EXPECT_FALSE(scene->sPopupScorePanel);
    EXPECT_EQ(GameArchives::ComboCount, 0);

    scene->Enum_GameMode = Mode::BountyMode;
    // A combo of 5 would show the counter and throw coins in the campaign, so its absence here is
    // due to the mode.
    GameArchives::ComboCount = 5;
    scene->AddGodScore(4);
    EXPECT_FALSE(scene->sPopupScorePanel) << "Bounty mode has no combo counter";
}
