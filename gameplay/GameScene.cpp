/*
 * Runs the game scene: Awake wires up the camera rig, weapon and light and picks a scenery, Start
 * builds the first screens. LoadUI switches modes by closing the old panels, creating the new ones
 * and carrying the firing flags from the old touch layer to the new one. Sceneries go through
 * ChangeMap, which decides whether a change is due, ChooseScenery, which picks an index, and
 * ChangeMapByModel, which swaps the pooled map and fits rain, camera rig and colors to it. Static
 * events tell listeners outside the scene about mode changes.
 */
#include "gameplay/GameScene.h"

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/Singleton.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameSetting.h"
#include "gameplay/objects/Gold.h"
#include "gameplay/objects/ShakeObj.h"
#include "gameplay/objects/Warhead.h"
#include "engine/tween/Tween.h"
#include "framework/ui/PanelManager.h"
#include "panels/GamePanel.h"
#include "panels/HellPanel.h"
#include "panels/HomePanel.h"
#include "panels/PopupTipsPanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(GameScene);

namespace {
// Scenery indices form one range: campaign ones are 0 to 3, followed by 4 for Bounty and 5 for
// Hell.
constexpr int kBountyScenery = 4;
constexpr int kHellScenery = 5;
constexpr int kCampaignSceneries = 4;
// Marks that no campaign scenery is kept; it lies outside the valid indices and also differs from
// the -1 that ChangeMap tests MapIndex for.
constexpr int kDrawNew = -99;

int DrawScenery(int count) { return ZebTools::RandomRange(0, count); }
}  // namespace

// There is no default case, so compilers can warn about an enumerator left out; a value outside
// the enum ends at "Unknown".
const char* GameScene::GameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::BasicMode: return "BasicMode";
        case GameMode::BountyMode: return "BountyMode";
        case GameMode::HellMode: return "HellMode";
        case GameMode::CrazyMode: return "CrazyMode";
        case GameMode::EndlessMode: return "EndlessMode";
    }
    return "Unknown";
}

void GameScene::Awake() {
    SceneBase::Awake();
    instance = this;
    RegisterMethod("GetHellJumpPanelRaw", &GameScene::GetHellJumpPanelRaw);
    RegisterMethod("BountyModeTargetControl", &GameScene::BountyModeTargetControl);
    RegisterMethod("GetRaw", &GameScene::GetRaw);
    GameArchives::SendSingleUseData("HC", "EnterMainPanel", true);
    Physics::IgnoreLayerCollision(kCartridgeLayer, kCartridgeLayer);

    auto* pool = Singleton<PoolManager>::Instance();
    // Objects placed under the holder in the scene are handed to the pool up front.
    if (Transform* holder = Lis_RecycleObj.get()) {
        while (holder->childCount() > 0) {
            SceneObject* child = &holder->GetChild(0)->gameObject();
            pool->RecycleObj(child);
            // Detaching makes childCount fall with each round; the loop always takes child 0 and
            // would not end otherwise.
            child->SetParent(static_cast<SceneObject*>(nullptr));
        }
    }

    const GameSetting* setting = GameSetting::Instance();
    if (Camera* cam = Camera::main()) cam->gameObject().transform().SetPosition(setting->CameraPos_Start);

    SceneObject* art = SceneObject::Find("Art");
    if (SceneObject* lightObj = SceneObject::Find("Directional Light")) sLight = lightObj->GetComponent<Light>();
    if (!art) {
        Log::Error("GameScene: the scene has no \"Art\"; the camera rig, gun and coins are missing");
        // Map, light and colors do not depend on "Art", so a scenery is still attempted before
        // leaving.
        ChangeMap();
        return;
    }
    Tran_Art = &art->transform();
    An_Parent = QelUtils::FindComponent<Animator>(art, "An_Parent");
    SceneObject* rig = An_Parent ? &An_Parent->gameObject() : nullptr;
    if (rig) sShakeObj = QelUtils::FindComponent<ShakeObj>(rig, "CamerControl");
    sPopupGold = QelUtils::FindComponent<PopupGold>(art, "PopupGold");
    sAn_ParentEvent = QelUtils::FindComponent<UGUIAnimationEvent>(art, "An_Parent");
    // The keys must match the strings that the rig's animation events carry; an event with another
    // key is ignored by the relay.
    if (UGUIAnimationEvent* relay = sAn_ParentEvent.get()) {
        relay->SetCallBackEvent("CameraUpEnd", ED_Void(this, &GameScene::CameraUpEnd));
        relay->SetCallBackEvent("RotateEnd", ED_Void(this, &GameScene::RotateEnd));
    }
    // Created without a parent, so it does not go with this scene object; OnDestroy removes it
    // explicitly.
    Tran_Ammo = &SceneObject::Create("Ammo")->transform();
    if (SceneObject* weapon = QelUtils::FindGameObjectByNameInAllChildren(art, "Weapon")) {
        Tran_Weapon = &weapon->transform();
        if (SceneObject* rot = QelUtils::FindGameObjectByName(weapon, "WeaponRot")) {
            Tran_WeaponRot = &rot->transform();
            rot->transform().SetPosition(setting->WeaponPos_Start);
        }
    }
    if (!sShakeObj) Log::Error("GameScene: no camera shaker on \"CamerControl\"");
    // The lookups above accept a missing object silently; this pass names each one in the log.
    for (const char* name : {"An_Parent", "CamerControl", "PopupGold", "Weapon"})
        if (!QelUtils::FindGameObjectByNameInAllChildren(art, name))
            Log::Error(Str("GameScene: \"Art\" has no \"", name, "\""));
    ChangeMap();
}

void GameScene::Start() {
    SceneBase::Start();
    // Created before LoadUI because SetUpTouchPanel hands it to the touch layer.
    if (Tran_Art) Obj_SightTager = SceneObject::Create("Tager", &Tran_Art->gameObject());
    LoadUI(false, true, GameMode::BasicMode);
    WarmPlayAfterFirstFrame();
}

void GameScene::Update() {
    SceneBase::Update();
#ifdef GAME_DEV_KEYS
    if (Input::GetKeyDown(KeyCode::C)) GameArchives::AddGold(10000);
    if (Input::GetKeyDown(KeyCode::R)) {
        // The level counts as won.
        if (GamePanel* hud = sGamePanel.get()) hud->GameEnd();
        BulletTime();
        if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = true;
        // Bullets still in flight lose their no-ammo callback, so none of them can report running
        // out after the win.
        for (const Ref<Warhead>& w : Lis_Warhead)
            if (Warhead* bullet = w.get(); bullet && bullet->gameObject().activeInHierarchy()) bullet->ED_OnNoAmmo.Clear();
        Singleton<TimerManager>::Instance()->DoOnce(600, Handler<>(this, &GameScene::LoadNextMapTemp));
    }
    if (Input::GetKeyDown(KeyCode::V)) {
        // Raises the score by 10 and refreshes whichever of the two panels exists; with a total of
        // 200, each press adds 0.05 to the bar.
        GodScore += 10;
        if (GamePanel* hud = sGamePanel.get()) hud->SetGod(static_cast<float>(GodScore) / AllGodScore, true);
        if (HellPanel* hell = sHellPanel.get()) hell->SetGod(static_cast<float>(GodScore) / AllGodScore, true);
    }
#endif
}

void GameScene::OnDestroy() {
    SceneBase::OnDestroy();
    EndRoundTimers();
    EndBountyTimers();
    if (Transform* ammo = Tran_Ammo.get()) Destroy(&ammo->gameObject());
}

// The order matters: flags are read before the old touch layer is destroyed, and written to the
// new one only after the screens and their listeners are done. Panel pointers are cleared at once,
// even where a panel is still fading out, so later code does not take an old panel for the current
// one.
void GameScene::LoadUI(bool isReset, bool isShowLogo, GameMode model) {
    Enum_GameMode = model;
    Log::Info(Str("加载游戏模式：", GameModeName(model)));
    if (model != GameMode::BountyMode) EndBountyRound();

    // Block flags carried from the old aiming layer; without one firing stays closed.
    bool isReseting = false, isCameraMove = false, isShopping = false, isLevelEnd = true, isGodCanFier = true;
    if (TouchPanel* old = sTouchPanel.get()) {
        isGodCanFier = old->IsGodCanFier;
        isReseting = old->IsReseting;
        isCameraMove = old->IsCameraMove;
        isShopping = old->IsShopping;
        isLevelEnd = old->IsLevelEnd;
        // Kept in the member, not a local, so the last known value survives a call that finds no
        // old layer.
        IsNoAmmo = old->IsNoAmmo;
        old->DirectDestroy();
    }
    sTouchPanel = nullptr;
    if (HomePanel* home = sHomePanel.get()) home->FadeOutAndDestroy({}, 0.3f, Ease::Linear);
    sHomePanel = nullptr;
    if (HellPanel* hell = sHellPanel.get()) hell->DirectDestroy();
    sHellPanel = nullptr;
    if (GamePanel* hud = sGamePanel.get()) {
        hud->Close();
        // Keeps the closing panel reachable after sGamePanel is cleared below.
        mClosedHud = hud;
    }
    sGamePanel = nullptr;

    SceneObject* canvas = SceneObject::Find("Canvas");
    sTouchPanel = PanelManager::Create<TouchPanel>("UI/Prefabs/TouchPanel", canvas,
                                                   ED_1Param<TouchPanel*>(this, &GameScene::SetUpTouchPanel));

    // Either call comes before the home screen is created, whose setup copies Lis_NowMapTemp and
    // NowMapIndex as they stand then.
    if (isReset) InitGameStartManage();
    else UpdateMapList();

    // The other three modes get only the touch layer here; listeners of ED_OnModeScreensBuilt can
    // add theirs below.
    if (model == GameMode::HellMode) {
        sHellPanel = PanelManager::Create<HellPanel>("UI/Prefabs/HellPanel", canvas,
                                                     ED_1Param<HellPanel*>(this, &GameScene::SetUpHellPanel));
        ShowHellJumpOffer();
    } else if (model == GameMode::BasicMode) {
        // A lambda is needed to carry isShowLogo along; the Ref covers the case that the scene is
        // gone when it runs.
        Ref<GameScene> self(this);
        sHomePanel = PanelManager::Create<HomePanel>(
            "UI/Prefabs/HomePanel", canvas, ED_1Param<HomePanel*>([self, isShowLogo](HomePanel* home) {
                if (GameScene* scene = self.get()) scene->SetUpHomePanel(home, isShowLogo);
            }));
    }

    ED_OnModeScreensBuilt()();

    // Written last, so flags that panel setup or listeners changed on the new layer are
    // overwritten with the carried ones.
    if (TouchPanel* touch = sTouchPanel.get()) {
        touch->IsReseting = isReseting;
        touch->IsCameraMove = isCameraMove;
        touch->IsShopping = isShopping;
        touch->IsLevelEnd = isLevelEnd;
        touch->IsGodCanFier = isGodCanFier;
        touch->IsNoAmmo = IsNoAmmo;
        touch->IsNoGame = false;
    }
}

void GameScene::SetUpHomePanel(HomePanel* panel, bool isShowLogo) {
    panel->IsFullAutomatic = SkinTemp && SkinTemp->FullAutomatic;
    panel->Lis_MapLis.assign(Lis_NowMapTemp.begin(), Lis_NowMapTemp.end());
    // Empty slots are dropped from the panel's copy only, so positions there can differ from those
    // in Lis_NowMapTemp.
    std::erase(panel->Lis_MapLis, nullptr);
    panel->IsShowLogo = isShowLogo;
    panel->NowMapIndex = NowMapIndex;
    if (Enum_GameMode == GameMode::BasicMode) panel->LevelNumber = CampaignLevel();
    // The cast keeps the fraction: 30 of 120 gives 0.25.
    panel->Score = static_cast<float>(GodScore) / AllGodScore;
    panel->ED_OnClickAchievement += ED_Void::Listener(this, &GameScene::OnClickOpenAchievementPanel);
    panel->ED_OnClickSkin += ED_Void::Listener(this, &GameScene::OnClickSkin);
    panel->ED_OnClickModel += ED_Void_B::Listener(this, &GameScene::OnClickModel);
    panel->ED_OnClickGunList += ED_Void::Listener(this, &GameScene::OnClickOpenSkinPanel);
    // Cleared first, so this scene's handler is the only one left on the event.
    panel->ED_OnClickGod.Clear();
    panel->ED_OnClickGod += ED_Void::Listener(this, &GameScene::OnClickGod);
}

void GameScene::SetUpTouchPanel(TouchPanel* panel) {
    panel->SetIsGod(IsGod);
    panel->SkinTemp = SkinTemp;
    // Covers a call where Start has not made the target or it has since been destroyed; without
    // "Art" it stays empty and the panel gets null.
    if (!Obj_SightTager && Tran_Art) Obj_SightTager = SceneObject::Create("Tager", &Tran_Art->gameObject());
    panel->Tager = Obj_SightTager.get();
    panel->ED_OnTouchFireDown += ED_Void::Listener(this, &GameScene::OnTouchFireDown);
    panel->ED_OnTouchDown += ED_Void::Listener(this, &GameScene::OnTouchDown);
    panel->ED_OnTouchUp += ED_Void::Listener(this, &GameScene::OnTouchUp);
    panel->ED_OnTouchFire += ED_Void_I::Listener(this, &GameScene::OnTouchFire);
    panel->ED_OnAddSpeed += ED_Void_I::Listener(this, &GameScene::OnAddSpeed);
    panel->ED_OnTouchMove += ED_1Param<Vector3>::Listener(this, &GameScene::OnTouchMove);
    panel->ED_OnTouchEnd += ED_Void::Listener(this, &GameScene::OnTouchEnd);
}

void GameScene::ChangeMap() {
    // Before the early return, so the weapon is updated even when the scenery stays.
    UpdateWeaponModel();
    // A scenery stays until ClearAllLevelCount reaches 2; ChangeMapByModel then sets it back to 0.
    // Hell mode changes regardless of the count.
    if (ClearAllLevelCount <= 1 && Enum_GameMode != GameMode::HellMode) return;
    // At -1 no scenery has been shown yet, so the first one does not count as a change.
    if (MapIndex != -1) isChangeMap = true;
    if (Enum_GameMode == GameMode::BasicMode) {
        // Drops the kept campaign scenery, which makes ChooseScenery draw another.
        BasicModeMapIndex = kDrawNew;
        lastPoint = 0;
    }
    ChangeMapByModel(Enum_GameMode);
}

// Works from its arguments alone, with the random source passed in, so the same inputs and draws
// give the same result. Crazy and Endless keep the current scenery, which may still be negative;
// the caller handles that.
int GameScene::ChooseScenery(GameMode model, int current, int basicKept, int count, int (*draw)(int count)) {
    switch (model) {
        case GameMode::BasicMode: {
            // Lets a campaign scenery return after another mode: with 2 kept and Bounty's 4 on
            // show, the result is 2 again.
            if (basicKept != kDrawNew) return basicKept;
            // The draw must differ from the scenery shown: with fewer than two to choose from that
            // cannot be, so a campaign scenery already shown stays and anything else gives 0.
            if (count < 2) return current >= 0 && current < kCampaignSceneries ? current : 0;
            // With current 2 and draws 2, 2, 0 the result is 0. The loop relies on draw being able
            // to give something other than current, hence the check on count before it.
            int pick = draw(count);
            while (pick == current) pick = draw(count);
            return pick;
        }
        case GameMode::BountyMode: return kBountyScenery;
        case GameMode::HellMode: return kHellScenery;
        default: return current;
    }
}

void GameScene::ChangeMapByModel(GameMode model) {
    ClearAllLevelCount = 0;
    auto* pool = Singleton<PoolManager>::Instance();
    // The old map goes back to the pool before the next is requested, and both pointers are
    // emptied so that nothing refers to a recycled map if the method returns early.
    if (SceneObject* old = MapModel.get()) pool->RecycleObj(old);
    MapModel = nullptr;
    TranPoint = nullptr;

    const GameSetting* setting = GameSetting::Instance();
    const int count = setting->UnlockedSceneryCount(GameArchives::LevelIndex());
    const int chosen = ChooseScenery(model, MapIndex, BasicModeMapIndex, count, &DrawScenery);
    // Only campaign choices are kept, so Bounty and Hell do not overwrite the scenery to come back
    // to.
    if (model == GameMode::BasicMode) BasicModeMapIndex = chosen;
    MapIndex = chosen;
    // A negative index has no map and must not reach the color tables below.
    if (MapIndex < 0) {
        Log::Warning(Str("GameScene: no scenery for ", GameModeName(model), " before the first campaign one"));
        return;
    }

    lastPoint = 0;
    SceneObject* map = pool->CreatePool(Str("map_", MapIndex), PoolType::Map, nullptr);
    MapModel = map;
    Log::Info(Str("GameScene: scenery map_", MapIndex, " for ", GameModeName(model), " (", count,
                  " campaign sceneries open)"));
    if (model == GameMode::BountyMode) {
        SampleSound2D::StopBackground();
    } else if (map) {
        if (SceneObject* points = QelUtils::FindGameObjectByName(map, "TranPoint")) TranPoint = &points->transform();
        else Log::Error(Str("GameScene: scenery map_", MapIndex, " has no \"TranPoint\""));
        SceneObject* rain = QelUtils::FindGameObjectByName(map, "FX_Rain");
        // A roll below 20 in the range from 0 to 100 means rain. The object is switched both ways,
        // because a map from the pool may carry the state of its last use; the sound plays only if
        // the map has such an object.
        const bool rainy = ZebTools::RandomRange(0, 100) < 20;
        if (rain) rain->SetActive(rainy);
        if (rainy && rain) SampleSound2D::PlayBackground("rain", 0.0f);
        else SampleSound2D::StopBackground();
    }

    if (Animator* rigAnim = An_Parent.get()) {
        bool resetRig = false;
        // The rig's animation restarts when the scenery index changes, and for scenery 1 on every
        // call. Going from 2 to 0 plays "Null", while staying on 2 leaves the rig alone.
        if (MapIndex != CamareMoveType) {
            CamareMoveType = MapIndex;
            rigAnim->Play(MapIndex == 1 ? "0" : MapIndex == 3 ? "map_3_idle_point_0" : "Null");
            resetRig = true;
        } else if (MapIndex == 1) {
            rigAnim->Play("0");
            resetRig = true;
        }
        if (resetRig) {
            // The node above the animated rig is moved back to the origin, so an offset from the
            // previous scenery does not add to the new pose.
            if (Transform* rigNode = rigAnim->gameObject().transform().parent()) {
                rigNode->SetPosition(Vector3::zero());
                rigNode->SetEulerAngles(Vector3::zero());
            }
            isResetAnParent = true;
        }
    }

    // The color tables are indexed by scenery, so each needs an entry up to 5, the one for Hell.
    RenderSettings::fogColor = setting->FogColor[MapIndex];
    if (Camera* cam = Camera::main()) cam->backgroundColor = setting->BackGroudColor[MapIndex];
    if (Light* light = sLight.get()) light->color = setting->LightColor[MapIndex];
}

// Starts the rain sound again to match the map on show, without a new roll.
void GameScene::UpdateRain() {
    SceneObject* map = MapModel.get();
    if (!map) return;
    SceneObject* rain = QelUtils::FindGameObjectByName(map, "FX_Rain");
    if (rain && rain->activeSelf()) SampleSound2D::PlayBackground("rain", 0.0f);
}

void GameScene::PlaySound() { SampleSound2D::PlayEffect("Count Down"); }

void GameScene::UpdateTarget() { InitOject(); }

void GameScene::OnBreakToPieces() { SampleSound2D::PlayEffect("target"); }

void GameScene::OnClickSkin() { ED_OnLobbyWanted()(); }

// A single event for the whole program, created at first use. It outlives the scene, so a listener
// stays subscribed until it is removed.
ED_Void& GameScene::ED_OnModeScreensBuilt() {
    static ED_Void event;
    return event;
}

ED_Void& GameScene::ED_OnModeEnded() {
    static ED_Void event;
    return event;
}

ED_Void& GameScene::ED_OnLobbyWanted() {
    static ED_Void event;
    return event;
}

// "@1021" when no video is there; a finished or failed video is reported either way.
void GameScene::PlayRewardedVideo(bool GameScene::*showing, const std::string& from, AnalyticsParams extra,
                                  void (*earned)(GameScene&)) {
    // The flag named by showing is true from the request until the result arrives. With no video
    // available, the method leaves before touching it, and earned is not called.
    GameApplication* app = GameApplication::Instance();
    if (!app->IsIncentivizedAdAvailable()) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1021"));
        return;
    }
    // Set before the request, so a result delivered at once still leaves the flag false.
    this->*showing = true;
    Ref<GameScene> self(this);
    app->ShowIncentivizedAd([self, showing, from, extra = std::move(extra), earned](bool finished) {
        GameScene* scene = self.get();
        // With the scene gone there is no object to reward, and nothing is reported.
        if (!scene) return;
        scene->*showing = false;
        GameApplication::ReportRewardedVideo(finished, from, extra);
        // The reward follows the report and is given only for a finished video.
        if (finished) earned(*scene);
    });
}

void GameScene::OnClickOpenAchievementPanel() {
    if (sAchievementPanel) return;  // one list at a time
    // The touch flag and IsCanStartGame are changed as a pair; OnClickAchievementPanelClose puts
    // both back.
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsShopping = true;
    IsCanStartGame = false;
    // The hook may be unset or return null. The close handler then runs directly, as the game
    // would otherwise wait for a list that never opens.
    if (OpenAchievementList)
        sAchievementPanel = OpenAchievementList(SceneObject::Find("Canvas"),
                                                ED_Void::Listener(this, &GameScene::OnClickAchievementPanelClose));
    if (!sAchievementPanel) OnClickAchievementPanelClose();  // nothing to wait for
}

void GameScene::OnClickAchievementPanelClose() {
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsShopping = false;
    IsCanStartGame = true;
    if (EffectWidget* list = sAchievementPanel.get()) list->FadeOutAndDestroy({}, 0.3f, Ease::Linear);
    // Cleared while the list is still fading, so a new one can be opened straight away.
    sAchievementPanel = nullptr;
}

