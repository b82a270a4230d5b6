// Modes and the gun in hand: choosing a mode (the carousel, the lobby, the offers, the Bounty
// retries all come through OnClickSelectModel), previewing a mode's scenery, ending a started
// Hell run, putting the player's gun (or a trial gun) into the scene, the gun list, the
// try-a-gun and try-a-mode offers and what is left of the adverts between levels.
#include <array>

#include "archive/GameArchives.h"
#include "archive/Saturating.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/services/RemoteSettings.h"
#include "engine/tween/Ease.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/Singleton.h"
#include "framework/ZebTools.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "panels/GamePanel.h"
#include "panels/HellPanel.h"
#include "panels/HomePanel.h"
#include "panels/ModeSelectionPanel.h"
#include "panels/PopupScorePanel.h"
#include "panels/ProbationPanel.h"
#include "panels/SkinPanel.h"
#include "panels/TimdDownPanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {
// The gun that stands in for a key the gun table lacks.
constexpr const char* kFallbackGun = "1001";
constexpr float kGunScale = 20.0f;
constexpr double kTryGunSeconds = 180;  // between the end of one gun offer and the next
constexpr int kAdsLevel = 15;           // the banner is hidden between levels from this level
constexpr float kCloseSeconds = 0.3f;

void Vibrate(QelApplication::TapticImpactType type) { GameApplication::Instance()->TapticImpact(type); }

void Send(const std::string& name, AnalyticsParams params) {
    GameApplication::Instance()->EngineAnalyticsCustom(name, std::move(params));
}
}  // namespace

// Compares the row's ModelType text with the name of each listed mode. `mode` may be null when
// only the yes or no matters, and it is written only on a match, so a caller that passes an
// uninitialised variable must test the result before reading it.
bool GameScene::ModeOf(const ModeTemplate& row, GameMode* mode) {
    for (GameMode m :
         {GameMode::BasicMode, GameMode::BountyMode, GameMode::HellMode, GameMode::CrazyMode, GameMode::EndlessMode}) {
        if (row.ModelType == GameModeName(m)) {
            if (mode) *mode = m;
            return true;
        }
    }
    return false;
}

// Reports a started Hell run once. The flag is cleared first, so when OnClickModel ends the run
// and OnClickSelectModel calls this again for the chosen card, the second call does nothing. The
// event carries MaxHellLevel and HellPanelResetCount, so a caller must run this before it resets
// them.
void GameScene::EndHellRun() {
    if (Enum_GameMode != GameMode::HellMode || !IsStartHellModel) return;
    IsStartHellModel = false;
    IncrementAndSave("GA-EndHellMode");
    // With no current map row the event still goes out, with an empty "overlevel".
    const MapFields* row = CurrentMapRow(nullptr);
    Send("HellMode_End", AnalyticsParams{{"level", MaxHellLevel},
                                         {"overlevel", row ? row->MapConfigName : std::string()},
                                         {"Reset", HellPanelResetCount}});
}

// Shows a mode's scenery without starting the mode. The carousel raises it for the centred card,
// and OnClickSelectModel runs it as part of a real choice. A null row or one that names no mode
// leaves the scenery alone, but the old map objects are still removed and the camera still goes
// back to the origin.
void GameScene::OnClickCenter(ModeTemplate* temp) {
    if (Transform* objects = Tran_ObjParent.get()) Destroy(&objects->gameObject());
    Tran_ObjParent = nullptr;
    if (Animator* rig = An_Parent.get()) {
        // The node above the animator is reset, not the animated object itself: CameraUpEnd tweens
        // this same node from station to station.
        if (Transform* rigNode = rig->gameObject().transform().parent()) {
            rigNode->SetPosition(Vector3::zero());
            rigNode->SetEulerAngles(Vector3::zero());
        }
    }
    isResetAnParent = true;
    GameMode mode;
    if (temp && ModeOf(*temp, &mode)) ChangeMapByModel(mode);
    // CameraUpEnd adds one before it moves, so after this reset the first move goes to station 1,
    // or to station 0 when there is only one.
    lastPoint = 0;
    Vibrate(QelApplication::TapticImpactType::Light);
}

void GameScene::OnClickSelectModel(ModeTemplate* temp, int from) {
    if (!temp) {
        Log::Error(Str("GameScene: a mode choice (from ", from, ") without a mode row; nothing changes"));
        return;
    }
    Vibrate(QelApplication::TapticImpactType::Heavy);
    // Whatever is chosen, a Hell run in progress is over: the ladder starts again below.
    EndHellRun();
    // Cleared before UpdateWeaponModel, which picks its key by this flag; in the other order a
    // trial gun would stay in hand in the new mode.
    GameArchives::IsProbationPlayer = false;
    UpdateWeaponModel();
    OnClickCenter(temp);
    // Lifted before LoadUI runs below, so the screens hidden under the carousel are active again
    // by then.
    SetMenuBlock(false);
    IsOverHellModelMap = false;
    if (ModeSelectionPanel* carousel = sModeSelectionPanel.get()) carousel->DirectDestroy();
    // OnClickModel refuses to open a carousel while this reference is set.
    sModeSelectionPanel = nullptr;
    MissTagert();
    GetAllGold = 0;
    // The Hell ladder counts from 1, and LoadNextMapTemp adds one per won map: after two wins it
    // stands at 3.
    MaxHellLevel = 1;
    HellPanelResetCount = 0;
    PlayerPrefs::SetInt("GA-Open-" + temp->key, 1);
    PlayerPrefs::Save();

    GameMode mode;
    // Everything above has already happened when this fails: the old run is over and the counters
    // are reset, but no screens are loaded.
    if (!ModeOf(*temp, &mode)) {
        Log::Error(
            Str("GameScene: mode row ", temp->key, " names no mode ('", temp->ModelType, "'), so nothing starts"));
        return;
    }
    Log::Info(Str("GameScene: mode ", temp->key, " (", temp->ModelType, ") chosen from ", from));
    switch (mode) {
        case GameMode::BasicMode: LoadUI(false, false, GameMode::BasicMode); break;
        case GameMode::BountyMode: {
            GameArchives::SendReach("RewardModel01", "GA-RewardModel01");
            // A won or lost map leaves IsLevelEnd set, and the aiming layer takes no press while
            // it is.
            if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = false;
            // RandomTryUse reads this same count: while it is 0 the Bounty offer is free, so the
            // first pass through here ends the free offers.
            const int times = IncrementAndSave("GA-OpenBountyMode");
            Send("BountyMode", AnalyticsParams{{"times", times}, {"from", from}});
            // Sources 52 and 51 send a second event on top of the general one; other values of
            // `from` appear only as its parameter.
            if (from == 52) Send("BountyMode-Ads", AnalyticsParams{{"from", std::string("PlayAds")}});
            if (from == 51) Send("BountyMode-Gold", AnalyticsParams{{"from", std::string("UseGold")}});
            LoadUI(true, false, GameMode::BountyMode);
            break;
        }
        case GameMode::HellMode: {
            const int times = IncrementAndSave("GA-OpenHellMode");
            Send("HellMode", AnalyticsParams{{"times", times}, {"from", from}});
            LoadUI(false, false, GameMode::HellMode);
            break;
        }
        case GameMode::CrazyMode:
        case GameMode::EndlessMode:
            Log::Warning(Str("GameScene: mode row ", temp->key, " names ", temp->ModelType,
                             ", which has no screens; nothing starts"));
            break;
    }
}

// Opens the carousel, at most one at a time. A started Hell run ends here, even if the player then
// closes the carousel without choosing.
void GameScene::OnClickModel(bool IsGuidance) {
    EndHellRun();
    if (sModeSelectionPanel) return;
    SetMenuBlock(true);
    // The callback holds a Ref and tests it, so it does nothing if the scene has gone by the time
    // it runs.
    Ref<GameScene> self(this);
    sModeSelectionPanel = PanelManager::Create<ModeSelectionPanel>(
        "UI/Prefabs/ModeSelectionPanel", SceneObject::Find("Canvas"),
        ED_1Param<ModeSelectionPanel*>([self, IsGuidance](ModeSelectionPanel* panel) {
            GameScene* scene = self.get();
            if (!scene) return;
            panel->IsGuidance = IsGuidance;
            panel->ED_OnClickCenter += ED_1Param<ModeTemplate*>::Listener(scene, &GameScene::OnClickCenter);
            panel->ED_OnClickSelect += ED_2Param<ModeTemplate*, int>::Listener(scene, &GameScene::OnClickSelectModel);
            panel->ED_OnClickClose += ED_Void::Listener(scene, &GameScene::OnClickCloseModelPanel);
        }),
        PanelManager::CloseType::FadeIn);
    // Without its template no carousel opens, and play must not stay blocked.
    if (!sModeSelectionPanel) SetMenuBlock(false);
}

// Leaves the carousel without a choice. Centred cards may have changed the scenery and removed the
// map objects, so scenery and screens are both loaded again for the mode in Enum_GameMode. The
// Hell counters can be reset without a report because OnClickModel ended any run before the
// carousel opened.
void GameScene::OnClickCloseModelPanel() {
    SetMenuBlock(false);
    IsOverHellModelMap = false;
    if (ModeSelectionPanel* carousel = sModeSelectionPanel.get()) {
        // A closing carousel centres and chooses nothing more.
        carousel->ED_OnClickCenter.Clear();
        carousel->ED_OnClickSelect.Clear();
        carousel->ED_OnClickClose.Clear();
        carousel->FadeOutAndDestroy({}, kCloseSeconds, Ease::Linear);
    }
    // The panel lives on for the 0.3 seconds of its fade; dropping the reference now lets a new
    // carousel open meanwhile.
    sModeSelectionPanel = nullptr;
    GodScore = 0;
    GetAllGold = 0;
    HellPanelResetCount = 0;
    lastPoint = 0;
    MaxHellLevel = 1;
    ChangeMapByModel(Enum_GameMode);
    // The LoadUI arguments match those OnClickSelectModel uses for each mode; keep the two
    // switches in step.
    switch (Enum_GameMode) {
        case GameMode::BasicMode: LoadUI(false, false, GameMode::BasicMode); break;
        case GameMode::BountyMode: LoadUI(true, false, GameMode::BountyMode); break;
        case GameMode::HellMode: LoadUI(false, false, GameMode::HellMode); break;
        default: break;
    }
}

// The mode's screens (the home menu or a mode's display, and the combo counter) step aside under
// a menu, so nothing of them shows between the carousel's cards over the mode's scenery.
void GameScene::SetMenuBlock(bool blocked) {
    // This is a plain switch, not a count: one call with false lifts the block however often it
    // was set.
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsShopping = blocked;
    IsCanStartGame = !blocked;
    // The references are read anew on each call. A screen that is not open is null and skipped, so
    // one created during a block is not hidden by the earlier call.
    const std::array<EffectWidget*, 5> huds = {sHomePanel.get(), sHellPanel.get(), sGamePanel.get(), sTimdDownPanel.get(),
                                               sPopupScorePanel.get()};
    for (EffectWidget* hud : huds)
        if (hud) hud->gameObject().SetActive(!blocked);
}

// Puts the gun for the current key in hand. Callers set IsProbationPlayer first, since it decides
// between the trial key and the player's own. The references to the old gun are dropped at the
// start, so an early return leaves no gun instead of references to a destroyed one.
void GameScene::UpdateWeaponModel() {
    if (SceneObject* old = Obj_Gunsight.get()) Destroy(old);
    Obj_Gunsight = nullptr;
    Obj_Muzzle = nullptr;
    An_Weapon = nullptr;
    Lis_MuzzleEffect = {};

    const std::string& key =
        GameArchives::IsProbationPlayer ? GameArchives::PlayerProbationTempKey : GameArchives::PlayerModel();
    SkinTemplate* row = SkinTemplate::Tem(key);
    if (!row) {
        Log::Error(Str("GameScene: gun '", key, "' is not in the gun table; gun ", kFallbackGun, " stands in"));
        row = SkinTemplate::Tem(kFallbackGun);
        if (!row) {
            Log::Error(Str("GameScene: the gun table has no gun ", kFallbackGun, "; no gun in hand"));
            return;
        }
    }
    // The row is handed out before the model is made, because the round's win and loss checks read
    // FullAutomatic from it even if no model can be shown.
    SkinTemp = row;
    if (TouchPanel* touch = sTouchPanel.get()) touch->SkinTemp = row;
    if (HomePanel* home = sHomePanel.get()) home->SetNoGodBtn(!row->FullAutomatic);
    if (HellPanel* hell = sHellPanel.get()) hell->SetNoGodBtn(!row->FullAutomatic);
    if (!Tran_WeaponRot) return;
    SceneObject* model =
        Singleton<PoolManager>::Instance()->CreatePool(row->WeaponModel, PoolType::Weapon, Tran_WeaponRot.get());
    if (!model) return;
    Obj_Gunsight = model;
    const std::array<const char*, 4> effects = {"_0", "_1", "_2", "_god"};
    // Slot order follows the suffixes: for a WeaponModel "abc", slot 0 looks for "muzzle_abc_0"
    // and slot 3 for "muzzle_abc_god". Lis_MuzzleEffect needs a slot for each suffix.
    for (size_t i = 0; i < effects.size(); ++i)
        Lis_MuzzleEffect[i] =
            QelUtils::FindComponent<ParticleSystem>(model, Str("muzzle_", row->WeaponModel, effects[i]));
    Obj_Muzzle = QelUtils::FindGameObjectByNameInAllChildren(model, "muzzle");
    model->transform().SetLocalScale(Vector3::one() * kGunScale);
    An_Weapon = model->GetComponent<Animator>();
    if (Animator* anim = An_Weapon.get()) anim->SetInteger("WeaponKey", row->Index);
    Log::Info(Str("GameScene: gun ", row->key, " (", row->WeaponModel, ")"));
}

// Works like OnClickModel: one list at a time, play blocked while it is open, and the block lifted
// again if the panel cannot be made.
void GameScene::OnClickOpenSkinPanel() {
    if (sSkinPanel) return;
    SetMenuBlock(true);
    Ref<GameScene> self(this);
    sSkinPanel = PanelManager::Create<SkinPanel>(
        "UI/Prefabs/SkinPanel", SceneObject::Find("Canvas"), ED_1Param<SkinPanel*>([self](SkinPanel* panel) {
            GameScene* scene = self.get();
            if (!scene) return;
            panel->ED_OnClickSelectSkin += ED_Void_S::Listener(scene, &GameScene::OnClickSelectSkin);
            panel->ED_OnClickClose += ED_Void::Listener(scene, &GameScene::OnClickCloseSkinPanel);
        }),
        PanelManager::CloseType::FadeIn);
    if (!sSkinPanel) SetMenuBlock(false);
}

// Picking a gun ends any trial, stores the choice and builds the map again with the new gun. The
// list stays open and play stays blocked until OnClickCloseSkinPanel.
void GameScene::OnClickSelectSkin(std::string key) {
    Log::Info(Str("GameScene: gun ", key, " picked in the gun list"));
    GameArchives::IsProbationPlayer = false;
    GameArchives::SetSelectModel(key);
    UpdateWeaponModel();
    InitOject();
}

void GameScene::OnClickCloseSkinPanel() {
    std::string arms;
    for (SkinTemplate* gun : SkinTemplate::Lis())
        arms += Str(gun->key, "=", GameArchives::IsUnlockModel(gun->key) ? 1 : 0, ";");
    // Drops the last separator, giving text such as "1001=1;1002=0". The test matters because
    // pop_back on an empty string is undefined.
    if (!arms.empty()) arms.pop_back();
    Send("arms", AnalyticsParams{{"arms", arms}});
    SetMenuBlock(false);
    if (SkinPanel* list = sSkinPanel.get()) list->FadeOutAndDestroy({}, kCloseSeconds, Ease::Linear);
    sSkinPanel = nullptr;
    if (HomePanel* home = sHomePanel.get()) home->IsHaveNew();
}

// Makes at most one offer after a campaign map. Bounty is tried first; if its level gate or its
// roll fails, a gun offer is considered instead.
void GameScene::RandomTryUse() {
    if (sProbationOffer) return;  // one offer at a time
    const GameSetting* setting = GameSetting::Instance();
    const int level = GameArchives::LevelIndex();
    SceneObject* canvas = SceneObject::Find("Canvas");
    if (level >= setting->TryPlayPigModel && level >= PlayerPrefs::GetInt("GA-FreeBountyMode", 0)) {
        const bool isFree = PlayerPrefs::GetInt("GA-OpenBountyMode", 0) == 0;
        if (isFree || ZebTools::RandomRange(0, 100) < setting->TryPlayPigModelProbability) {
            // Saved when the offer is made, whether or not it is taken. At level 12 with an
            // interval of 5, the next Bounty offer waits for level 17. The saturating sum keeps a
            // huge interval from wrapping to a negative level that would open the gate at once.
            PlayerPrefs::SetInt("GA-FreeBountyMode", SaturatingAdd(level, setting->TryPlayPigModelInterval));
            PlayerPrefs::Save();
            Ref<GameScene> self(this);
            sProbationOffer = PanelManager::Create<ProbationBPanel>(
                "UI/Prefabs/ProbationBPanel", canvas,
                ED_1Param<ProbationBPanel*>([self, isFree](ProbationBPanel* panel) {
                    GameScene* scene = self.get();
                    if (!scene) return;
                    panel->IsFree = isFree;
                    panel->ED_OnClickSelect = ED_2Param<ModeTemplate*, int>(scene, &GameScene::OnClickSelectModel);
                    panel->ED_OnClickProbationClose += ED_Void::Listener(scene, &GameScene::OnClickProbationClose);
                }));
            return;
        }
    }
    std::vector<SkinTemplate*> candidates;
    for (SkinTemplate* gun : SkinTemplate::Lis())
        if (gun->IsTryUseGun && !GameArchives::IsUnlockModel(gun->key) && gun->CurrencyType != 4 &&
            gun->CurrencyType != 6)
            candidates.push_back(gun);
    if (candidates.empty()) return;
    SkinTemplate* pick = ZebTools::GetRandom(candidates);
    // An offer closed at second 1000 blocks the next until 1180: at 1179 the difference is 179,
    // still under 180. If the clock is set back, the difference turns negative and the wait grows
    // longer.
    if (LocalClock::NowSeconds() - GameArchives::s_game_try_use_gun_time.WallSeconds() < kTryGunSeconds) return;
    Ref<GameScene> self(this);
    sProbationOffer = PanelManager::Create<ProbationPanel>(
        "UI/Prefabs/ProbationPanel", canvas, ED_1Param<ProbationPanel*>([self, pick](ProbationPanel* panel) {
            GameScene* scene = self.get();
            if (!scene) return;
            // `pick` is a plain pointer to a gun table row, so the row must still exist when the
            // callback runs.
            panel->ProbationTemp = pick;
            panel->ED_UpdateWeaponModel += ED_Void::Listener(scene, &GameScene::OnProbationPanel);
            panel->ED_OnClickProbationClose += ED_Void::Listener(scene, &GameScene::OnClickProbationClose);
        }));
}

// Runs when the trial is taken. UpdateWeaponModel shows the trial gun only if IsProbationPlayer
// and PlayerProbationTempKey are already set when the panel raises this event.
void GameScene::OnProbationPanel() {
    GameArchives::s_game_try_use_gun_time = LocalClock::Now();
    UpdateWeaponModel();
    InitOject();
}

// Both offers report their closing here, so closing a Bounty offer also restarts the wait for the
// next gun offer.
void GameScene::OnClickProbationClose() { GameArchives::s_game_try_use_gun_time = LocalClock::Now(); }

// Raised by an event in the end banners' animation. Those banners can also appear in Hell mode, so
// the mode test keeps the count to campaign maps.
void GameScene::LoadAdsMask() {
    if (Enum_GameMode != GameMode::BasicMode) return;
    GameArchives::BossAndGlodGameTimes += 1;
    PlayAds();
}

// No interstitial advert is shown to the player: between levels the banner is only hidden.
void GameScene::PlayAds() {
    // Both conditions must hold to go on: with the default of 1, a first counted banner at level
    // 14 stops here, and at level 15 it passes.
    if (GameArchives::BossAndGlodGameTimes < RemoteSettings::GetInt("show_interstitial_ads_time", 1) ||
        GameArchives::LevelIndex() < kAdsLevel)
        return;
    if (GameApplication* app = GameApplication::Instance()) app->HideBanner();
    GameArchives::ShowBanner();
}
