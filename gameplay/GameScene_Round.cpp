// Round flow: level objects registering, the win and loss checks, the bookkeeping of a won map,
// the end banners, the camera move to the next station and the next map.
// A map is decided once: a win sets IsMapEnd, a loss latches mIsMapLost; both hold until the
// next build of the map (InitOject).
#include <algorithm>
#include <utility>
#include "archive/Saturating.h"

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameScene.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Obstacle.h"
#include "gameplay/objects/Warhead.h"
#include "panels/GamePanel.h"
#include "panels/HellPanel.h"
#include "panels/PopupScorePanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {
constexpr int kMapsPerGroup = 5;
constexpr int kBookkeepingMs = 600;
constexpr int kRotateEndMs = 1500;
constexpr float kCameraMoveSeconds = 1.5f;
constexpr int kNextMapMs = 500;

TimerManager* Timers() { return Singleton<TimerManager>::Instance(); }

// The gun-use key a won map writes, made in kept room so the win makes no key text.
std::string gUseKey = Log::KeptLine();

bool TurnsWithRig(int kind) { return kind == 1 || kind == 3; }

template <typename T>
bool EveryBroken(const std::vector<Ref<T>>& list) {
    // An entry gone with its map counts as broken.
    return std::all_of(list.begin(), list.end(), [](const Ref<T>& c) {
        const T* o = c.get();
        return !o || o->IsBroken;
    });
}
}  // namespace

int GameScene::IncrementAndSave(std::string_view key) {
    const int value = SaturatingAdd(PlayerPrefs::GetInt(key, 0), 1);
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save();
    return value;
}

// Pooled objects come back with the listeners of their last map: each is removed before it is added.
void GameScene::OnIsTarget(BrokenControl* control) {
    TargetCount -= 1;
    if (control) {
        ED_2Param<FracturedObject*, BrokenControl*>::Listener l(this, &GameScene::OnTargetPieces);
        control->ED_OnPieces -= l;
        control->ED_OnPieces += l;
        Lis_BrokenControl.emplace_back(control);
    }
    if (TargetCount <= 0)
        if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = false;
}

void GameScene::OnIsObject(Obstacle* control) {
    ObjectCount -= 1;
    if (!control) return;
    ED_Void::Listener l(this, &GameScene::OnHitSomething);
    control->ED_OnBreakToPieces -= l;
    control->ED_OnBreakToPieces += l;
    Lis_ObjectControl.emplace_back(control);
}

bool GameScene::IsTBroken() { return EveryBroken(Lis_BrokenControl); }

bool GameScene::IsAllBroken() {
    if (!IsTBroken()) return false;
    const bool triggerHeld = isTouchDown && SkinTemp && SkinTemp->FullAutomatic;
    if ((triggerHeld || IsGod) && !EveryBroken(Lis_ObjectControl)) return false;
    return true;
}

void GameScene::DropNoAmmoListeners() {
    for (const Ref<Warhead>& w : Lis_Warhead)
        if (Warhead* bullet = w.get(); bullet && bullet->gameObject().activeInHierarchy()) bullet->ED_OnNoAmmo.Clear();
}

void GameScene::OnHitSomething() {
    // Pigs alone end a pig level; the map has no registered targets, so the test below would pass.
    if (IsMapEnd || mIsMapLost || mIsPigLevel || !IsAllBroken()) return;
    // Set first: leaving god mode releases the trigger, which asks again.
    IsMapEnd = true;
    if (GamePanel* hud = sGamePanel.get()) hud->GameEnd();
    if (HellPanel* hell = sHellPanel.get()) hell->GameEnd();
    if (Animator* gun = An_Weapon.get()) gun->SetBool("IsFier", false);
    BulletTime();
    if (IsGod) ExitGod();
    if (TouchPanel* touch = sTouchPanel.get()) {
        touch->IsLevelEnd = true;
        touch->ResetSights();
    }
    DropNoAmmoListeners();
    TimerManager* timers = Timers();
    if (timers) timers->ClearTimer(Handler<>(this, &GameScene::OnNoAmmo));
    if (!IsHaveGold && timers) timers->DoOnce(kBookkeepingMs, Handler<>(this, &GameScene::LoadNextMapTemp));
}

void GameScene::OnNoAmmo() {
    if (IsMapEnd || mIsMapLost) return;
    TouchPanel* touch = sTouchPanel.get();
    if (IsAwardLevel) {
        IsMapEnd = true;
        if (touch) touch->ResetSights();
        if (!IsHaveGold)
            if (TimerManager* timers = Timers()) timers->DoOnce(kBookkeepingMs, Handler<>(this, &GameScene::LoadNextMapTemp));
        return;
    }
    if (SkinTemp && SkinTemp->FullAutomatic) {
        if (touch) touch->ResetSights();
        if (IsTBroken()) {
            OnHitSomething();
            return;
        }
    } else if (IsAllBroken()) {
        return;  // the break event wins it
    }
    MissTagert();
    if (Enum_GameMode == GameMode::BasicMode) {
        if (GamePanel* hud = sGamePanel.get()) hud->GameLose();
    } else if (Enum_GameMode == GameMode::HellMode) {
        if (HellPanel* hell = sHellPanel.get()) hell->GameLose();
    }
    LoseMap();
}

void GameScene::OnIsPitfall(BrokenControl*) {
    if (IsGod || IsMapEnd || mIsMapLost) return;
    if (Animator* gun = An_Weapon.get()) gun->SetBool("IsFier", false);
    BulletTime();
    if (TouchPanel* touch = sTouchPanel.get()) touch->ResetSights();
    DropNoAmmoListeners();
    if (TimerManager* timers = Timers()) timers->ClearTimer(Handler<>(this, &GameScene::OnNoAmmo));
    MissTagert();
    if (GamePanel* hud = sGamePanel.get()) hud->GameLose();
    if (HellPanel* hell = sHellPanel.get()) hell->GameLose();
    LoseMap();
}

// A lost map stays lost: bullets still in flight and the trigger cannot win it, and the
// aiming layer takes no press until the map is built again.
void GameScene::LoseMap() {
    mIsMapLost = true;
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = true;
}

void GameScene::MissTagert() {
    GameArchives::ComboCount = 0;
    HideComboCounter();
}

void GameScene::LoadNextMapTemp() {
    // Once per won map: the win timer and the last boss coin may both get here.
    if (mIsMapBookedOut) return;
    mIsMapBookedOut = true;
    TimerManager* timers = Timers();
    if (timers) timers->ClearTimer(Handler<>(this, &GameScene::LoadNextMapTemp));

    GameArchives::ShowBanner();
    GameArchives::OnLineGameTimes += 1;
    GameArchives::s_end_game_time = LocalClock::Now();
    const int levelTime =
        static_cast<int>(GameArchives::s_end_game_time.WallSeconds() - GameArchives::s_start_game_time.WallSeconds());
    const std::string gunKey = SkinTemp ? SkinTemp->key : std::string();
    const int uses = IncrementAndSave(gUseKey.assign("GA-UseGunTimes-").append(gunKey));
    const std::string gunText = Str(gunKey, "=", uses);
    if (PlayerPrefs::GetInt(GameArchives::kFirstPlayKey, 0) == 0) {
        PlayerPrefs::SetInt(GameArchives::kFirstPlayKey, 1);
        PlayerPrefs::Save();
    }

    if (timers) timers->ClearTimer(Handler<>(this, &GameScene::ExitGod_Rskkkk));
    for (const Ref<Warhead>& w : Lis_Warhead)
        if (Warhead* bullet = w.get(); bullet && bullet->gameObject().activeInHierarchy()) bullet->LoseEfficacy();

    // Input stays blocked until the camera move ends (set before the end codes, which may end
    // the move at once).
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsCameraMove = true;
    GameOverManage();

    if (Enum_GameMode == GameMode::HellMode) {
        MaxHellLevel = SaturatingAdd(MaxHellLevel, 1);
        GameArchives::SendReach("HellMode01", "GA-HellMode01");
        GameArchives::SetMaxHellLevelIndex(MaxHellLevel);
        if (HellPanel* hell = sHellPanel.get()) hell->SetLevelTx(MaxHellLevel);
    } else if (Enum_GameMode == GameMode::BasicMode) {
        // The place of the next map (and a finished group) reach the store with the level, so a
        // restart goes on with the map that comes next.
        const int next = NowMapIndex + 1;
        if (next >= kMapsPerGroup) GameArchives::AddOverLevelGroup();
        PlayerPrefs::SetInt(kGroupPlaceKey, next < kMapsPerGroup ? next : 0);
        GameArchives::AddLevelIndex();
        std::string key;
        if (NowMapIndex < kMapsPerGroup && CurrentMapRow(&key)) {
            PlayerPrefs::SetInt("GA-OverMap-" + key, 1);
            PlayerPrefs::Save();
        } else {
            Log::Error(Str("====0==== ", NowMapIndex));
        }
    }

    NowMapIndex += 1;
    if (GamePanel* hud = sGamePanel.get()) hud->OverMapTemp(NowMapIndex, true);

    if (Enum_GameMode == GameMode::HellMode) {
        const bool more = NowMapIndex < static_cast<int>(Lis_HellModeTemp.size());
        TweenEnd = more ? ED_Void::Listener(this, &GameScene::OnEndHellModelLevel)
                        : ED_Void::Listener(this, &GameScene::OnEndHellModelAllLevel);
    } else if (Enum_GameMode == GameMode::BasicMode) {
        if (GameApplication* app = GameApplication::Instance())
            app->EngineAnalyticsCustom("levelend", AnalyticsParams{{"leveTime", levelTime},
                                                                   {"armsUse", gunText},
                                                                   {"model", std::string(GameModeName(Enum_GameMode))}});
        if (NowMapIndex < kMapsPerGroup) {
            TweenEnd = ED_Void::Listener(this, &GameScene::OnEndLevel);
        } else {
            TweenEnd = ED_Void::Listener(this, &GameScene::OnEndAllLevel);
        }
    }
}

void GameScene::GameOverManage() {
    IsNoGame = true;
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsNoGame = true;
    if (Enum_GameMode == GameMode::HellMode) {
        if (NowMapIndex >= 0 && NowMapIndex < static_cast<int>(Lis_HellModeTemp.size()) && Lis_HellModeTemp[NowMapIndex])
            DoGameOverManage(Lis_HellModeTemp[NowMapIndex]->GameOverManage);
        else RotateStart();
    } else if (Enum_GameMode == GameMode::BasicMode) {
        if (NowMapIndex > 4 || !Lis_NowMapTemp[NowMapIndex]) RotateStart();
        else DoGameOverManage(Lis_NowMapTemp[NowMapIndex]->GameOverManage);
    }
}

UGUIAnimationEvent* GameScene::OpenBanner(const char* textKey) {
    const StringTemplate* row = StringTemplate::Tem(std::string(textKey));
    const std::string name = row ? row->text : std::string();
    const std::string path = "UI/Prefabs/" + name;
    // The name comes from a table: it may pick a template of that folder only.
    if (!MapConfigFile::IsPlainName(name)) {
        Log::Error(Str("GameScene: overlay name \"", name, "\" (", textKey, ") is not a plain template name; skipped"));
        return nullptr;
    }
    SceneObject* obj = QelUtils::InstantiateDump(path, SceneObject::Find("Canvas"));
    UGUIAnimationEvent* relay = obj ? obj->GetComponent<UGUIAnimationEvent>() : nullptr;
    if (!relay) {
        Log::Error(Str("GameScene: banner ", path, " (", textKey, ") is missing or has no animation events; skipped"));
        if (obj) Destroy(obj);
    }
    return relay;
}

void GameScene::CloseBanner(Ref<UGUIAnimationEvent>& banner) {
    if (UGUIAnimationEvent* b = banner.get()) Destroy(&b->gameObject());
    banner = nullptr;
}

void GameScene::DoGameOverManage(const std::string& manage) {
    for (const std::string& code : SplitCodes(manage)) {
        if (code == "1" || code == "2") {
            if (Animator* rig = An_Parent.get()) rig->Play("camera_gun_down");
            const bool boss = code == "1";
            UGUIAnimationEvent* banner = OpenBanner(boss ? "@1010" : "@1012");
            if (!banner) {
                RotateStart();
                continue;
            }
            banner->SetCallBackEvent("GameEndTweenEnd", ED_Void(this, &GameScene::GameEndTweenEnd));
            banner->SetCallBackEvent("ChangeMap", ED_Void(this, &GameScene::ChangeMap));
            banner->SetCallBackEvent("LoadAdsMask", ED_Void(this, &GameScene::LoadAdsMask));
            if (boss) {
                victory = banner;
                SampleSound2D::PlayEffect(Str("bossEnd", ZebTools::RandomRange(1, 7)));
            } else {
                goldProspector = banner;
                SampleSound2D::PlayEffect("luckyEnd");
            }
        } else if (code == "3") {
            // The lowered gun's clip raises CameraUpEnd; without that clip the move starts here.
            Animator* rig = An_Parent.get();
            if (mCameraMove == CameraMove::None) mCameraMove = CameraMove::Lowered;
            if (rig && rig->HasState("camera_gun_down")) rig->Play("camera_gun_down");
            else CameraUpEnd();
        } else {
            RotateStart();
        }
    }
}

void GameScene::RotateStart() {
    if (mCameraMove != CameraMove::None) return;  // one move per map
    Animator* rig = An_Parent.get();
    if (isChangeMap) {
        // The scenery change already put the camera in place.
        if (rig && TurnsWithRig(CamareMoveType)) rig->SetInteger("AddRot", 0);
        if (TouchPanel* touch = sTouchPanel.get()) touch->IsCameraMove = false;
        mCameraMove = CameraMove::Arriving;
        if (TimerManager* timers = Timers()) timers->DoOnce(kNextMapMs, Handler<>(this, &GameScene::InvokeInitObject));
        isChangeMap = false;
        return;
    }
    mCameraMove = CameraMove::Lowered;
    if (rig) rig->Play("camera_gun_down");
    if (rig && TurnsWithRig(CamareMoveType) && rig->HasState("camera_gun_down")) {
        // The rig's clips carry this move and raise CameraUpEnd and RotateEnd.
        rig->SetInteger("AddRot", CamareMoveType == 3 ? 90 : (ZebTools::RandomRange(0, 2) == 0 ? -90 : 90));
        return;
    }
    CameraUpEnd();
}

void GameScene::CameraUpEnd() {
    if (mCameraMove != CameraMove::Lowered) return;
    mCameraMove = CameraMove::Moving;
    Transform* points = TranPoint.get();
    const int stations = points ? points->childCount() : 0;
    lastPoint += 1;
    if (lastPoint >= stations) lastPoint = 0;
    Transform* rigNode = An_Parent ? An_Parent->gameObject().transform().parent() : nullptr;
    if (rigNode && stations > 0) {
        Transform* station = points->GetChild(lastPoint);
        Tween::Move(*rigNode, station->position(), kCameraMoveSeconds).SetId(this);
        Tween::Rotate(*rigNode, station->eulerAngles(), kCameraMoveSeconds).SetId(this);
    } else {
        Log::Warning("GameScene: no camera station to move to; the camera stays");
    }
    if (TimerManager* timers = Timers()) timers->DoOnce(kRotateEndMs, Handler<>(this, &GameScene::RotateEnd));
}

void GameScene::RotateEnd() {
    if (mCameraMove != CameraMove::Moving) return;
    mCameraMove = CameraMove::Arriving;
    if (Animator* rig = An_Parent.get(); rig && TurnsWithRig(CamareMoveType)) rig->SetInteger("AddRot", 0);
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsCameraMove = false;
    if (TimerManager* timers = Timers()) timers->DoOnce(kNextMapMs, Handler<>(this, &GameScene::InvokeInitObject));
}

void GameScene::InvokeInitObject() {
    IsMapEnd = false;
    mCameraMove = CameraMove::None;
    const ED_Void::Listener step = std::exchange(TweenEnd, nullptr);
    if (step) step();
}

void GameScene::GameStartTweenEnd() {
    CloseBanner(bossFight);
    CloseBanner(luckyShot);
    InitOject();
}

void GameScene::GameEndTweenEnd() {
    if (GameArchives::IsProbationPlayer) {
        GameArchives::IsProbationPlayer = false;
        UpdateWeaponModel();
    }
    CloseBanner(goldProspector);
    CloseBanner(victory);
    RotateStart();
}

// Between two campaign levels the trial decision may offer a mode or a gun (not while a trial
// gun is still in hand).
void GameScene::OnEndLevel() {
    LoadUI(true, false, GameMode::BasicMode);
    if (!GameArchives::IsProbationPlayer) RandomTryUse();
}

void GameScene::OnEndAllLevel() {
    LoadUI(false, false, GameMode::BasicMode);
    if (!GameArchives::IsProbationPlayer) RandomTryUse();
}

void GameScene::OnGamePanel_ClickReset(bool isJump) {
    const int retries = IncrementAndSave("GA-ResetLevel-" + GameArchives::t_play_map_key);
    if (GameApplication* app = GameApplication::Instance())
        app->EngineAnalyticsCustom("retry", AnalyticsParams{{"retryLv", GameArchives::t_play_map_key}, {"retry", retries}});
    LoadUI(isJump, false, GameMode::BasicMode);
}

// The round's timers and tweens call back into this scene: they end with it.
void GameScene::EndRoundTimers() {
    Tween::Kill(this);
    for (void (GameScene::*step)() : {&GameScene::LoadNextMapTemp, &GameScene::OnNoAmmo, &GameScene::RotateEnd,
                                      &GameScene::InvokeInitObject, &GameScene::ExitGod_Rskkkk})
        TimerManager::ClearEverywhere(Handler<>(this, step));
}
