// GameScene: the controller of the shooting scene, on the scene's root object "GameScene".
// It holds the state of the level and of the running mode, builds the scene's references when
// it wakes, opens the in-level panels, picks the scenery and reacts to panel, bullet and timer
// events. The live one is GameScene::instance (set on wake, never cleared: test it as a Ref).
//   if (auto* scene = GameScene::instance.get()) scene->BulletCount -= 1;
// Split by concern: GameScene.cpp (set-up, panels, scenery), GameScene_Maps.cpp (map lists and
// map building), GameScene_Round.cpp (start, win, loss, next map), GameScene_Fire.cpp (firing,
// god mode, bullet time), GameScene_Modes.cpp (modes, the gun in hand, menus and offers),
// GameScene_Hell.cpp (the Hell ladder, its display, revive and jump offer), GameScene_Bounty.cpp
// (the timed Bounty round, its carnival and its retries), GameScene_PlayTest.cpp (the maps of a
// play-test started from the level editor).
#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/InlineVector.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/services/Analytics.h"
#include "framework/EventDelegates.h"
#include "framework/SceneBase.h"
#include "gameplay/GameSetting.h"
#include "gameplay/MapNode.h"

namespace engine {
class Animator;
class Camera;
class Light;
class ParticleSystem;
}  // namespace engine

// A transform kept across frames: a weak handle on its object, null once the object is gone.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(engine::Transform* t) { *this = t; }
    TransformRef& operator=(engine::Transform* t) {
        mObject = t ? &t->gameObject() : nullptr;
        return *this;
    }
    engine::Transform* get() const {
        engine::SceneObject* o = mObject.get();
        return o ? &o->transform() : nullptr;
    }
    engine::Transform* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    engine::Ref<engine::SceneObject> mObject;
};

struct MapFields;
class MapTemplate;
class HellModeTemplate;
class SkinTemplate;
class ModeTemplate;
class UGUIAnimationEvent;
class FracturedObject;
// Level objects, bullets, coins and widgets.
class ShakeObj;
class PopupGold;
class ObjectGoldenPig;
class BrokenControl;
class Obstacle;
class Warhead;
class Gold;
// In-level panels.
class HomePanel;
class HellPanel;
class TimdDownPanel;
class ModeSelectionPanel;
class EffectWidget;
class TouchPanel;
class SkinPanel;
class GamePanel;
class PopupScorePanel;
class ProbationOffer;

class GameScene : public SceneBase {
    COMPONENT(GameScene)
public:
    enum class GameMode : int32_t { BasicMode = 0, BountyMode = 1, HellMode = 2, CrazyMode = 3, EndlessMode = 4 };
    static const char* GameModeName(GameMode mode);

    static inline engine::Ref<GameScene> instance;

    // What the scene tells the lobby above it, raised at once, where it happens: the mode's
    // screens are built (LoadUI), a mode ended back to the home screen (Bounty's close, Hell's
    // "no"), the lobby is asked for (the home screen's lobby button). The lobby listens from
    // the start of the run.
    static ED_Void& ED_OnModeScreensBuilt();
    static ED_Void& ED_OnModeEnded();
    static ED_Void& ED_OnLobbyWanted();
    // Opens the achievement list (one of the economy's screens, a floor up, which set this): the
    // panel on `canvas`, with `onClose` on its close button; null when none opened.
    static inline EffectWidget* (*OpenAchievementList)(engine::SceneObject* canvas, ED_Void::Listener onClose) = nullptr;

    template <typename T>
    using Ref = engine::Ref<T>;

    TransformRef Lis_RecycleObj;
    Ref<engine::Light> sLight;
    Ref<ShakeObj> sShakeObj;
    Ref<HomePanel> sHomePanel;
    Ref<HellPanel> sHellPanel;
    Ref<TimdDownPanel> sTimdDownPanel;
    Ref<ModeSelectionPanel> sModeSelectionPanel;
    Ref<EffectWidget> sAchievementPanel;
    Ref<TouchPanel> sTouchPanel;
    Ref<SkinPanel> sSkinPanel;
    Ref<GamePanel> sGamePanel;
    Ref<GamePanel> mClosedHud;  // the campaign HUD, hidden between maps until the next opens it
    Ref<PopupGold> sPopupGold;
    Ref<PopupScorePanel> sPopupScorePanel;
    Ref<PopupScorePanel> mComboCounter;  // the combo counter, shown or hidden between streaks
    Ref<ProbationOffer> sProbationOffer;  // the open try-a-gun or try-a-mode offer
    TransformRef Tran_Art;
    TransformRef Tran_ObjParent;
    TransformRef Tran_Ammo;
    TransformRef Tran_Weapon;
    TransformRef Tran_WeaponRot;
    Ref<engine::Animator> An_Parent;
    SkinTemplate* SkinTemp = nullptr;  // table rows live as long as their table
    Ref<UGUIAnimationEvent> sAn_ParentEvent;
    ED_Void::Listener TweenEnd;  // the step after the camera's move at a map's end
    GameMode Enum_GameMode = GameMode::BasicMode;
    Ref<engine::SceneObject> LoadAdsPanel;
    Ref<engine::SceneObject> MapModel;
    TransformRef TranPoint;
    Ref<engine::SceneObject> Obj_SightTager;
    bool IsCanStartGame = true;
    std::vector<Ref<ObjectGoldenPig>> Lis_ObjectGoldenPig;
    std::vector<Ref<BrokenControl>> Lis_BrokenControl;
    std::vector<Ref<Obstacle>> Lis_ObjectControl;
    std::vector<Ref<Warhead>> Lis_Warhead;
    std::vector<Ref<Gold>> Lis_Gold;
    Ref<UGUIAnimationEvent> bossFight;
    Ref<UGUIAnimationEvent> luckyShot;
    Ref<UGUIAnimationEvent> TimeDownPanel;
    Ref<UGUIAnimationEvent> goldProspector;
    Ref<UGUIAnimationEvent> victory;
    Ref<UGUIAnimationEvent> ChallengeFailure;
    Ref<UGUIAnimationEvent> ChallengeResult;  // the Bounty result overlay
    Ref<UGUIAnimationEvent> carnival;
    Ref<UGUIAnimationEvent> HellJumpPanel;
    // Groups in order of first appearance in the map table.
    std::vector<std::pair<int, std::vector<MapTemplate*>>> Dic_MapTempPool;
    std::array<MapTemplate*, 5> Lis_NowMapTemp{};
    std::vector<HellModeTemplate*> Lis_HellModeTemp;
    std::vector<std::array<engine::Vector3, 4>> Lis_ScreenCorners;
    std::vector<std::array<engine::Vector3, 4>> Lis_PigScreenCorners;
    std::vector<Ref<engine::SceneObject>> Lis_Obj;
    int BountyMode_AllScore = 0;
    int BountyMode_Diff = 0;
    int HellPanelResetCount = 0;
    int HellModelPigCount = 0;
    int GetAllGold = 0;
    int MaxHellLevel = 1;
    int NowMapIndex = 0;
    int BulletCount = 0;  // -1: unlimited
    int TargetCount = 0;
    int RanndScreenCorners = 0;
    int ObjectCount = 0;
    int MapIndex = -1;  // 0-3 campaign sceneries, 4 Bounty, 5 Hell
    int ClearAllLevelCount = 99;
    int GodScore = 0;
    int CamareMoveType = 0;
    float AllGodScore = 50;
    bool IsOverHellModelMap = false;
    bool IsGod = false;
    bool IsNoGame = true;
    bool IsHaveGold = false;
    bool IsNoAmmo = false;
    bool IsMapEnd = false;
    bool IsAwardLevel = false;
    bool IsStartHellModel = false;
    bool isResetAnParent = false;
    Ref<engine::Animator> An_Weapon;
    Ref<engine::SceneObject> Obj_Gunsight;
    Ref<engine::SceneObject> Obj_Muzzle;
    std::array<Ref<engine::ParticleSystem>, 4> Lis_MuzzleEffect;
    bool isTouchDown = false;
    bool isBountyModePitfall = false;
    bool IsBountyModeMaxScore = false;
    int diePih = 0;
    int PigCount = 0;
    int PopupGoldCount = 0;
    int lastPoint = 0;
    bool isChangeMap = false;
    int BasicModeMapIndex = -99;  // -99: the next choice draws a new campaign scenery
    bool isBulletTime = false;
    bool isSpeedTime = false;

    // Lifecycle.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Set-up, panels and scenery.
    void LoadUI(bool isReset, bool isShowLogo, GameMode model);
    void ChangeMap();
    void ChangeMapByModel(GameMode model);
    void UpdateRain();
    void PlaySound();
    void CTager();
    void UpdateTarget();
    void OnBreakToPieces();
    // Scenery index for a mode: the campaign draw differs from `current` when `count` allows it;
    // with fewer than two sceneries the current one is kept (index 0 before the first).
    static int ChooseScenery(GameMode model, int current, int basicKept, int count, int (*draw)(int count));

    // Map lists and map building.
    // The stored place of the current map within its campaign group (0 to 4).
    static constexpr const char* kGroupPlaceKey = "GA-NowMapIndex";
    void InitDicMap();
    void UpdateMapList();
    void InitGameStartManage();
    void InitOject();
    // The campaign level of the map on the board: five per completed group, plus its place.
    int CampaignLevel() const;
    // Golden-pig levels: the pigs, firing 500 ms after the build, the end 2.6 s after the last pig.
    void OpenPigLevelFiring();
    void EndPigLevel();
    // Runs a few frames after a build, once its objects have started: a map that cannot be
    // played gives way to the next one, and counted lines that never registered are dropped.
    void CheckMapBuilt();
    // Play-tests from the level editor: the folder of the maps it saved ("" when no play-test
    // runs, outside the campaign, or with no folder chosen); a map saved there is played from it.
    std::string PlayTestFolder() const;

    // Round flow: level objects register when they start.
    void OnIsTarget(BrokenControl* control);
    void OnIsObject(Obstacle* control);
    void OnIsPitfall(BrokenControl* control);
    bool IsTBroken();
    bool IsAllBroken();
    void OnHitSomething();
    void OnNoAmmo();
    void MissTagert();
    void LoadNextMapTemp();
    void GameOverManage();
    void DoGameOverManage(const std::string& manage);
    void RotateStart();
    void CameraUpEnd();
    void RotateEnd();
    void InvokeInitObject();
    void GameStartTweenEnd();
    void GameEndTweenEnd();
    void OnEndLevel();
    void OnEndAllLevel();
    void OnGamePanel_ClickReset(bool isJump);

    // Firing: the aiming layer's events.
    // Each shot throws a cartridge on this layer; thrown from one spot, they pass through one another.
    static constexpr int kCartridgeLayer = 22;
    void OnTouchFireDown();
    void OnTouchDown();
    void OnTouchUp();
    void OnTouchFire(int SpeedGrade);
    void OnAddSpeed(int speedGrade);
    void OnTouchMove(engine::Vector3 pos);
    void OnTouchEnd();
    // Bullet and coin events.
    void AddGodScore(int score);
    void BasicModePopupGold(engine::Vector3 vector, int count, bool isBoss);
    void OnGoldHide(Gold* gold);
    // God mode and time scale.
    void OnClickGod();
    void EnterGod();
    void ExitGod();
    void ExitGod_Rskkkk();
    void BulletTime();
    void SpeedTime();
    void OutSpeedTime();

    // Hell mode.
    void OnEndHellModelLevel();
    void OnEndHellModelAllLevel();
    void OnHellModelPigDie();
    void OnClickHellPanelReset();
    void OnClickHellPanelNo();
    void OnClickHellJumpPanelAds();
    void GetHellJumpPanelRaw();
    void HellJumpPanelClose();
    void HellModePopupScore(engine::Vector3 vector, int count, bool isBoss);
    // The jump offer: at the first level of a run, from a best level of 10, one at a time (then
    // 21 chances in 100); it jumps to level ceil(best / 2), played at that index of the list or
    // at its last map when the list is shorter.
    static bool CanOfferHellJump(int bestLevel, int runLevel, bool offerShown);
    static int HellJumpLevel(int bestLevel);
    static int HellJumpIndex(int jumpLevel, int listSize);

    // Bounty mode: a count-in, then objects crossing the screen on lanes against a countdown;
    // the score target starts the carnival of golden pigs, whose last death wins the round.
    static constexpr const char* kBountyModeKey = "1002";
    static constexpr int kBountyRetryGold = 300;
    static constexpr int kBountyRetryVideos = 1;
    enum class BountyKind { Target, Boss, GoldTarget, Pitfall };
    // The kind a draw r of 0 to 99 gives in a difficulty step (by its thresholds, in order).
    static BountyKind DrawBountyKind(const GameSetting::BountyModeInfo& step, int r);
    // The Bounty level the wins so far select, and its difficulty step now (the last when the
    // step reached lies past it).
    static int BountyLevelIndex();
    const GameSetting::BountyModeInfo& BountyStep() const;
    void InitBountyMode();
    // The count-in overlay whose animation events run the round's start.
    void OpenBountyCountIn();
    void GetPigScreenCorners();
    void BountyModeTimeDownEnd();
    void BountyModeTargetControl();
    void OnHitBountyModeTarget(engine::SceneObject* obj);
    void OnHitBountyModePitfall(engine::SceneObject* obj);
    void BountyModePopupScore(engine::Vector3 vector, int count, int score, bool isBoss);
    void OnBountyModeTimeOver();
    void OnBountyModeMaxScore();
    void BountyModeGameOver();
    struct BountyPrice {
        int Price = kBountyRetryGold;
        int AdsPrice = kBountyRetryVideos;
        int AdsTimes = 0;
    };
    BountyPrice UpdateBountyModePrice();
    void OnClickChallengeFailureAds();
    void GetRaw();
    void OnBountyModePigDie();
    void BountyModeChangeGun();
    void BountyModeChangeGunEnd();
    void BountyModeCarnivalOut();

    // Modes, gun model and menus.
    // The mode a row names: its ModelType spelled exactly as a mode; false for any other text.
    static bool ModeOf(const ModeTemplate& row, GameMode* mode);
    // The gun in hand: the trial gun while one runs, else the selected one ("1001" stands in
    // for a key the gun table lacks).
    void UpdateWeaponModel();
    // Every start of a mode comes here; `from` says where the choice came from (0 and 1 the
    // carousel, 2 the try-a-mode offer, 5, 51 and 52 the Bounty retries, 6 the lobby).
    void OnClickSelectModel(ModeTemplate* temp, int from);
    void OnClickCenter(ModeTemplate* temp);
    void OnClickModel(bool IsGuidance);
    void OnClickCloseModelPanel();
    // A Hell run with a first press behind it ends here once, however it is left.
    void EndHellRun();
    void OnClickSkin();
    // The achievement list covers the level: aiming and the start of play wait for its close.
    void OnClickOpenAchievementPanel();
    void OnClickAchievementPanelClose();
    // The gun list: opened by the home menu's gun button.
    void OnClickOpenSkinPanel();
    void OnClickSelectSkin(std::string key);
    void OnClickCloseSkinPanel();
    // The trial decision between campaign levels: a try-a-mode offer from level TryPlayPigModel,
    // else a try-a-gun offer at most once every 180 s.
    void RandomTryUse();
    void OnProbationPanel();
    void OnClickProbationClose();
    // The award banners' advert hooks: no advert shows; from level 15 the banner is hidden.
    void LoadAdsMask();
    void PlayAds();

private:
    // Where the camera move between two maps stands: lowered waits for CameraUpEnd, moving for
    // RotateEnd, arriving for InvokeInitObject. A second raise of a rig event is ignored.
    enum class CameraMove { None, Lowered, Moving, Arriving };

    // Sounds and pooled objects of a map's first shots, made one frame after the call so the
    // scene's first frame does not wait for them (GameScene_Warm.cpp).
    void WarmPlayAfterFirstFrame();
    void WarmPlay();
    // The firing code's state beside the scene, made before bullet time first needs it.
    void ReadyFireState();
    // The combo counter is built once (while play warms) and shown at each streak's first hit as
    // a new one shows, hidden when the streak ends.
    PopupScorePanel* ShowComboCounter();
    void HideComboCounter();
    // Adds one to a stored count, saves it at once and gives the new count.
    static int IncrementAndSave(std::string_view key);
    // How a hit throws its coins: along (x within +-side, y within up, z 0) normalised, times a
    // whole speed from speedMin to speedMax, at `scale` times the coin's own scale.
    struct CoinThrow {
        float side, upMin, upMax;
        int speedMin, speedMax;
        float scale;
    };
    static constexpr CoinThrow kCampaignCoins{0.2f, 0.6f, 1.0f, 3, 9, 1.0f};
    static constexpr CoinThrow kHellCoins{1.0f, 1.6f, 3.0f, 10, 14, 0.7f};
    static constexpr CoinThrow kBountyCoins = kHellCoins;
    static constexpr int kMaxCoinsPerHit = 16;
    static constexpr const char* kPopupScorePanel = "UI/Prefabs/PopupScorePanel";
    // Coins from the pool, at most `cap` (0: no cap); with `track`, a boss's are tracked: a won
    // map waits for them. Gives the number thrown.
    int ThrowCoins(engine::Vector3 at, int count, bool isBoss, const CoinThrow& how, int cap = kMaxCoinsPerHit,
                   bool track = true);
    // A menu over the level (the carousel, the lists) blocks aiming and play while it is open.
    void SetMenuBlock(bool blocked);
    // Start and end codes split at every "," as the tables write them: "" gives one empty code,
    // and so does a trailing ",".
    using Codes = engine::InlineVector<std::string, 4>;
    static Codes SplitCodes(const std::string& codes);
    void SetUpHomePanel(HomePanel* panel, bool isShowLogo);
    void SetUpHellPanel(HellPanel* panel);
    void ShowHellJumpOffer();
    void PlayHellJumpClose();
    void OnClickHellJumpPanelNo();
    // Round flow helpers.
    void LoseMap();
    void DropNoAmmoListeners();
    // The overlay "UI/Prefabs/" + the text of textKey under "Canvas"; null (logged) when the text
    // is not a plain template name, the template is missing or it has no animation events.
    UGUIAnimationEvent* OpenBanner(const char* textKey);
    void CloseBanner(Ref<UGUIAnimationEvent>& banner);
    void EndRoundTimers();

    bool mIsPigLevel = false;      // only the pigs end this map
    bool mIsMapLost = false;       // lost: nothing decides it again until it is rebuilt
    bool mIsMapBookedOut = false;  // LoadNextMapTemp ran for this map
    bool mIsHellJumpChosen = false;  // the jump offer on screen has had its one choice
    bool mIsHellJumpVideo = false;   // its video is out
    CameraMove mCameraMove = CameraMove::None;
    void OnTargetPieces(FracturedObject*, BrokenControl*) { OnHitSomething(); }
    void SetUpTouchPanel(TouchPanel* panel);
    bool HookLevelObject(engine::SceneObject* obj, MapConfigFile::MapNode line);
    // The level objects of the map's lines under `root` (the map being replaced) and their models
    // rest in the pool as new ones for the next map; the rest goes with the root. Not while a
    // bullet flies: the hits it has still to make hold the objects it saw, and must find them gone.
    void RestLevelObjects(engine::SceneObject& root);
    bool BulletInFlight() const;
    void BuildPigs(int health);
    void SkipMap(const std::string& reason);
    std::string mMapUnplayable;  // why the map being built cannot be played; "" when it can
    int mSkippedMaps = 0;        // maps given up one after another
    std::vector<MapTemplate*>& PoolGroup(int group);
    // The campaign or Hell row being played (null in other modes or past the list); its key into `key`.
    const MapFields* CurrentMapRow(std::string* key) const;

    // A golden pig's rectangle: 18 to 24 units from the camera, in the upper part of its view.
    static std::array<engine::Vector3, 4> PigLane(const engine::Camera& cam);

    // Bounty mode.
    void BountyDelayedDestroy(engine::SceneObject* obj);
    // An object whose time is up: back to its kind's spares while the round goes on, else destroyed.
    // `life`: the controller's life when its time began (a reused object's old calls find a new one).
    void RetireBountyObject(engine::SceneObject* obj, int life);
    void BountyModeWin();
    // Stops whatever of a round still runs (spawner, timers, display, overlays, the carnival's
    // palette and gun): a new round starts clean, and a round left for another mode ends.
    void EndBountyRound();
    void CloseTimdDownPanel();
    void StopBountySpawner();
    void DestroyBountyObjects();
    // The failure overlay, with the score the round reached against its target.
    void OpenChallengeFailure(int score, int target);
    void OpenChallengeResult();
    void OnClickChallengeFree();
    void OnClickChallengeGold();
    void OnClickChallengeAds();
    // The failure and result overlays' close: back to the campaign, the lobby over it.
    void OnClickChallengeClose();
    void EndBountyTimers();
    // A rewarded video for the offer on screen (the flag says one is out); `earned` runs for one
    // watched to the end.
    void PlayRewardedVideo(bool GameScene::*showing, const std::string& from, engine::AnalyticsParams extra,
                           void (*earned)(GameScene&));
    bool mIsChallengeChosen = false;  // the failure overlay on screen has had its one choice
    bool mIsChallengeVideo = false;   // its video is out
};
