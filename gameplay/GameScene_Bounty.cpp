// Bounty mode: the timed score round on map row "1180". A count-in ("321goPanel") computes the
// lanes; then objects of four kinds cross the screen, one spawned every half second up to the
// step's cap, each kind drawn by the difficulty step's thresholds; hits fill the countdown
// display's bar. An object broken or across the screen rests 2 s later among its kind's spares
// in the pool, and the next of its kind is taken from there as new. A broken pitfall or the end
// of the countdown loses the round (the failure overlay offers a free, a gold or a video retry);
// reaching the target starts the carnival: the pig palette, the carnival gun and golden pigs,
// whose last death wins and raises the Bounty level. The start code "3" that begins a round is
// read in GameScene_Maps.cpp.
#include <algorithm>
#include "archive/Saturating.h"
#include <random>

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/UGUIAtlas.h"
#include "framework/ZebTools.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "gameplay/objects/ObjectTargetController.h"
#include "panels/GemFlyPanel.h"
#include "panels/PopupTipsPanel.h"
#include "panels/TimdDownPanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {
// Lane i lies 25 + i units away, 1.5 + 0.1 i times the view wide, its band moving from the
// tuning's top and bottom by 0.01 i and -0.005 i of the view's height.
constexpr float kLaneDistance = 25.0f;
constexpr float kLaneScale = 1.5f;
constexpr float kLaneScaleStep = 0.1f;
constexpr float kLaneTopStep = 0.01f;
constexpr float kLaneDownStep = 0.005f;
constexpr float kObjectDepth = 30.0f;
constexpr float kSpawnSeconds = 0.5f;
constexpr int kCTagerMs = 500;
constexpr int kLeaveDestroyMs = 2000;
constexpr int kTimeOverMs = 1500;
// This delay and the two gun-up delays count from the same moment, so both must stay longer than
// this one. The model is swapped 500 ms after the lowering clip starts, and the gun rises 900 ms
// after the swap at the carnival (1400) and 300 ms after it at the win (800).
constexpr int kGunDownMs = 500;
constexpr int kCarnivalGunUpMs = 1400;
constexpr int kWinGunUpMs = 800;
constexpr float kPaletteSeconds = 1.0f;
constexpr float kRewardDelay = 0.3f;
constexpr int kAdsFrom = 4;
// EndBountyRound also compares against this key to tell whether the carnival's gun is still out,
// so the gun lent at the carnival must be this same one.
constexpr const char* kCarnivalGun = "1025";
// The spawner is started and cancelled by this name, and IsInvoking on it doubles as the "round is
// spawning" state that BountyModeTimeDownEnd, CTager and RetireBountyObject read.
constexpr const char* kSpawner = "BountyModeTargetControl";
// One id is shared by the fog, background and light fades, so a single KillById stops all three.
constexpr const char* kPaletteTween = "GameScene.CarnivalPalette";
// The Bounty wins, which select the level.
constexpr const char* kWinsKey = "GA-WinBountyMode";

// The paths name each kind's spares in the pool, asked for on every spawn: made once.
struct BountyKindInfo {
    std::string path;
    const char* name;
};
// Indexed by the number of a BountyKind, so the rows must keep the order of that enum.
// DestroyBountyObjects walks the same rows to clear each kind's spares.
const BountyKindInfo kKinds[] = {
    {"Entities/Prefabs/Object/Object_Target", "targetS"},
    {"Entities/Prefabs/Object/Object_Boss", "boss01S"},
    {"Entities/Prefabs/Object/Object_GoldTarget", "goldS"},
    {"Entities/Prefabs/Object/Object_Pitfall", "pitfallS"},
};

// Callers test the result for null, so without a timer manager the delayed steps are left out and
// the rest of the method still runs.
TimerManager* Timers() { return Singleton<TimerManager>::Instance(); }

void Send(const std::string& name, AnalyticsParams params) {
    if (GameApplication* app = GameApplication::Instance()) app->EngineAnalyticsCustom(name, std::move(params));
}

// A missing text is logged and passed over, so one wrong name in a prefab does not keep the
// overlay from opening.
void SetLabel(SceneObject* root, const char* name, const std::string& text) {
    if (auto* t = QelUtils::FindComponent<Text>(root, name)) t->SetText(text);
    else Log::Error(Str("GameScene: the Bounty overlay \"", root->name, "\" has no text \"", name, "\""));
}

void ShowChild(SceneObject* root, const char* name, bool on) {
    if (SceneObject* o = QelUtils::FindGameObjectByNameInAllChildren(root, name)) o->SetActive(on);
}

// Takes the handler as a member function of the scene and adds it to the button's listeners. It is
// meant for an overlay just created: a second call on the same one would add the handler twice.
template <typename Fn>
void BindButton(SceneObject* root, const char* name, GameScene* scene, Fn handler) {
    if (auto* b = QelUtils::FindComponent<Button>(root, name)) b->onClick += Event<>::Listener(scene, handler);
    else Log::Error(Str("GameScene: the Bounty overlay \"", root->name, "\" has no button \"", name, "\""));
}

// Null, after a log line, when the table lacks the row. GetRaw tests for that before it reads
// ModelType.
ModeTemplate* BountyRow() {
    ModeTemplate* row = ModeTemplate::Tem(std::string(GameScene::kBountyModeKey));
    if (!row) Log::Error(Str("GameScene: the mode table has no Bounty row ", GameScene::kBountyModeKey));
    return row;
}

// Gives "GA-ModeAds-1002", the stored number of videos watched toward the mode.
// UpdateBountyModePrice reads it, and a retry paid by video sets it back to 0.
std::string VideoCountKey() { return Str("GA-ModeAds-", GameScene::kBountyModeKey); }
}  // namespace

// The thresholds are cumulative and inclusive, not separate chances. With 59, 79 and 94, draws 0
// to 59 give a target (60 in 100), 60 to 79 a boss (20), 80 to 94 a gold target (15) and 95 to 99
// a pitfall (5). A first threshold of 0 still gives a target for the draw 0.
GameScene::BountyKind GameScene::DrawBountyKind(const GameSetting::BountyModeInfo& step, int r) {
    const float draw = static_cast<float>(r);
    if (draw <= static_cast<float>(step.TargetProb)) return BountyKind::Target;
    if (draw <= static_cast<float>(step.BossProb)) return BountyKind::Boss;
    if (draw <= static_cast<float>(step.GoldProb)) return BountyKind::GoldTarget;
    return BountyKind::Pitfall;
}

int GameScene::BountyLevelIndex() {
    const int levels = static_cast<int>(GameSetting::Instance()->BountyModeLevelInfos.size());
    // Each win moves one level up until the last, which then repeats: with three levels, 0 wins
    // give index 0, 2 give 2 and 7 still give 2. The inner max keeps the upper bound from falling
    // below 0 with an empty list, which std::clamp does not allow.
    return std::clamp(PlayerPrefs::GetInt(kWinsKey, 0), 0, std::max(levels - 1, 0));
}

const GameSetting::BountyModeInfo& GameScene::BountyStep() const {
    const auto& steps = GameSetting::Instance()->BountyLevel(BountyLevelIndex()).BountyModeInfos;
    // Relies on the level having at least one step, since std::clamp needs an upper bound of 0 or
    // more and the index must exist.
    return steps[static_cast<size_t>(std::clamp(BountyMode_Diff, 0, static_cast<int>(steps.size()) - 1))];
}

// ---- a round ---------------------------------------------------------------------------------

void GameScene::InitBountyMode() {
    // Comes before the lists are cleared, because it finds the live objects to destroy through
    // Lis_Obj and stops the spawner and timers that could still touch the old round.
    EndBountyRound();
    // Destroyed at once, not later, so that the old parent is gone before a new "ObjParent" is
    // created below.
    if (Transform* old = Tran_ObjParent.get()) DestroyImmediate(&old->gameObject());
    Lis_BrokenControl.clear();
    Lis_ObjectControl.clear();
    Lis_ObjectGoldenPig.clear();
    Lis_Obj.clear();
    if (Transform* art = Tran_Art.get()) {
        art->SetPosition(Vector3::zero());
        art->SetEulerAngles(Vector3::zero());
    }
    Tran_ObjParent = &SceneObject::Create("ObjParent")->transform();
    if (Transform* ammo = Tran_Ammo.get()) ammo->SetEulerAngles(Vector3::zero());
    IsNoAmmo = false;
    BulletCount = -1;
    IsBountyModeMaxScore = false;
    isBountyModePitfall = false;
    TargetCount = 0;
    RanndScreenCorners = 0;
    diePih = 0;
    PigCount = 0;
    // A later level may have fewer steps than the one the score reached.
    const int steps = static_cast<int>(GameSetting::Instance()->BountyLevel(BountyLevelIndex()).BountyModeInfos.size());
    // A step of 4 carried into a level of three steps becomes 2. Apart from this limit, neither
    // the step nor BountyMode_AllScore is reset here; both go on from the values they had.
    BountyMode_Diff = std::min(BountyMode_Diff, steps - 1);
    // A lost or won round leaves IsLevelEnd set, and one left early in the carnival leaves
    // IsNoAmmo set, so both are cleared for the new round.
    if (TouchPanel* touch = sTouchPanel.get()) {
        touch->IsLevelEnd = false;
        touch->IsNoAmmo = false;
    }
}

// The overlay's animation drives the start through three named events: the lanes are computed, the
// sound plays, and BountyModeTimeDownEnd starts the round and closes the overlay. The names must
// match those the prefab raises.
void GameScene::OpenBountyCountIn() {
    SceneObject* obj = QelUtils::InstantiateDump("UI/Prefabs/321goPanel", SceneObject::Find("Canvas"));
    auto* relay = obj ? obj->GetComponent<UGUIAnimationEvent>() : nullptr;
    if (!relay) {
        Log::Error("GameScene: the count-in \"UI/Prefabs/321goPanel\" is missing or has no animation events; the round starts at once");
        // An overlay without events would stay on the canvas with nothing to close it. The two
        // calls that follow do the animation's work in the same order, lanes first.
        if (obj) Destroy(obj);
        GetPigScreenCorners();
        BountyModeTimeDownEnd();
        return;
    }
    TimeDownPanel = relay;
    relay->SetCallBackEvent("GetPigScreenCorners", ED_Void(this, &GameScene::GetPigScreenCorners));
    relay->SetCallBackEvent("PlaySound", ED_Void(this, &GameScene::PlaySound));
    relay->SetCallBackEvent("TimeDownEnd", ED_Void(this, &GameScene::BountyModeTimeDownEnd));
}

// Builds the lanes from where the main camera stands now, so it has to run once the camera is in
// place. It also draws the number of carnival pigs, long before they are needed. Without a camera
// the lane lists stay empty, and the spawner then makes nothing.
void GameScene::GetPigScreenCorners() {
    Lis_Obj.clear();
    Lis_ScreenCorners.clear();
    Lis_PigScreenCorners.clear();
    const GameSetting* setting = GameSetting::Instance();
    const Camera* cam = Camera::main();
    if (!cam) {
        Log::Error("GameScene: no main camera for the Bounty lanes");
        return;
    }
    // A MaxTargetbIndex of 4 gives eight lanes, 0 to 7. The last lies 25 + 7 = 32 units away and
    // is 1.5 + 0.7 = 2.2 views wide, with 0.07 added to the band's top value and 0.035 taken from
    // its bottom one.
    for (int i = 0; i < 2 * setting->MaxTargetbIndex; ++i) {
        const float f = static_cast<float>(i);
        Lis_ScreenCorners.push_back(ZebTools::GetScreenCorners(*cam, kLaneDistance + f, kLaneScaleStep * f + kLaneScale,
                                                               setting->TargetRegion.x + kLaneTopStep * f,
                                                               setting->TargetRegion.y - kLaneDownStep * f));
    }
    const Vector2 pigs = setting->BountyLevel(BountyLevelIndex()).pigCount;
    // The cast drops the fraction, so a draw of 5.8 gives 5 pigs, and a negative draw gives none.
    // Each pig gets a lane of its own in the loop below.
    PigCount = std::max(0, static_cast<int>(ZebTools::RandomBetween(pigs.x, pigs.y)));
    for (int i = 0; i < PigCount; ++i) Lis_PigScreenCorners.push_back(PigLane(*cam));
}

void GameScene::BountyModeTimeDownEnd() {
    if (IsInvoking(kSpawner) || sTimdDownPanel) return;  // the count-in ends once
    // Covers a count-in whose animation ended without raising the lane event. The call draws the
    // number of pigs as well, so PigCount always belongs to the lanes in use.
    if (Lis_ScreenCorners.empty()) GetPigScreenCorners();
    // The first object comes without delay, and the next ones at half-second steps.
    InvokeRepeating(kSpawner, 0.0f, kSpawnSeconds);
    // The largest cap of any step is taken because the round climbs through them while the list
    // lives on: caps of 4, 6 and 5 reserve room for 6. A negative cap counts as 0.
    size_t cap = 0;
    for (const auto& step : GameSetting::Instance()->BountyLevel(BountyLevelIndex()).BountyModeInfos)
        cap = std::max(cap, static_cast<size_t>(std::max(step.TargetbCount, 0)));
    Lis_Obj.reserve(cap);  // the live objects at the last step's cap
    if (TimerManager* timers = Timers()) timers->DoLoop(kCTagerMs, kCTagerMs, Handler<>(this, &GameScene::CTager));
    CloseBanner(TimeDownPanel);
    const GameSetting* setting = GameSetting::Instance();
    const int allScore = setting->BountyLevel(BountyLevelIndex()).AllScore;
    // The set-up callback holds the scene weakly and carries the score and time as plain values,
    // so it does nothing if the scene is gone when it runs.
    Ref<GameScene> self(this);
    sTimdDownPanel = PanelManager::Create<TimdDownPanel>(
        "UI/Prefabs/TimdDownPanel", SceneObject::Find("Canvas"),
        ED_1Param<TimdDownPanel*>([self, allScore, time = setting->AllPigTime](TimdDownPanel* panel) {
            GameScene* s = self.get();
            if (!s) return;
            panel->AllTime = time;
            panel->AllScore = allScore;
            panel->ED_OnTimeOver += ED_Void::Listener(s, &GameScene::OnBountyModeTimeOver);
            panel->ED_OnMaxScore += ED_Void::Listener(s, &GameScene::OnBountyModeMaxScore);
        }),
        PanelManager::CloseType::FadeIn, 0.9f, Ease::InOutSine);
    if (!sTimdDownPanel) Log::Error("GameScene: no Bounty countdown display; the round has no end but its pitfalls");
    Log::Info(Str("GameScene: Bounty round at level ", BountyLevelIndex(), ", target ", allScore, ", ", PigCount, " pigs"));
}

// The loop started with the round ends itself at the first tick that finds the spawner running.
// The timer is found by its handler, so the one built here must name the same object and method as
// the one given to DoLoop.
void GameScene::CTager() {
    if (IsInvoking(kSpawner))
        if (TimerManager* timers = Timers()) timers->ClearTimer(Handler<>(this, &GameScene::CTager));
}

// One tick of the spawner makes at most one object. An object hit or gone from the screen leaves
// Lis_Obj straight away, so its place can be filled at the next tick although it rests or is
// destroyed only 2 s later.
void GameScene::BountyModeTargetControl() {
    const GameSetting::BountyModeInfo& step = BountyStep();
    // Objects taken away by anything else free their place.
    std::erase_if(Lis_Obj, [](const Ref<SceneObject>& o) { return !o; });
    if (static_cast<int>(Lis_Obj.size()) >= step.TargetbCount || Lis_ScreenCorners.empty()) return;
    const BountyKind kind = DrawBountyKind(step, ZebTools::RandomRange(0, 100));
    const BountyKindInfo& info = kKinds[static_cast<size_t>(kind)];
    SceneObject* obj = Singleton<PoolManager>::Instance()->CreatePool(info.path, PoolType::None, Tran_ObjParent.get());
    auto* controller = obj ? obj->GetComponent<ObjectTargetController>() : nullptr;
    if (!controller) {
        Log::Error(Str("GameScene: Bounty object \"", info.path, "\" is missing or is no level object"));
        if (obj) Destroy(obj);
        return;
    }
    // A pitfall differs from the other kinds in the first event only: broken, it goes to
    // OnHitBountyModePitfall, which can lose the round. Its second event frees its place as any
    // other object's does.
    const ED_Void_Go::Listener leave(this, &GameScene::OnHitBountyModeTarget);
    controller->ED_OnBountyModeBroken += kind == BountyKind::Pitfall ? ED_Void_Go::Listener(this, &GameScene::OnHitBountyModePitfall) : leave;
    controller->ED_OnDeModeBroken += leave;
    controller->ObjectName = info.name;
    controller->ShieldLevel = -1;
    controller->ObjZ = kObjectDepth;
    controller->MoveType = 7;
    controller->ScreenCorners = Lis_ScreenCorners[static_cast<size_t>(RanndScreenCorners)];
    // Lanes are taken in turn, so with eight of them the one after 7 is 0 again and neighbours in
    // time do not share a lane. The remainder is defined because an empty list has already
    // returned above.
    RanndScreenCorners = (RanndScreenCorners + 1) % static_cast<int>(Lis_ScreenCorners.size());
    controller->Speed = ZebTools::RandomBetween(step.TargetSpeed.x, step.TargetSpeed.y);
    Lis_Obj.emplace_back(obj);
}

// Serves both events of an ordinary object, so it can run twice for the same one. The second time
// there is nothing left to erase, but another retirement is booked, which RetireBountyObject has
// to sort out.
void GameScene::OnHitBountyModeTarget(SceneObject* obj) {
    std::erase_if(Lis_Obj, [obj](const Ref<SceneObject>& o) { return !o || o.get() == obj; });
    BountyDelayedDestroy(obj);
}

void GameScene::BountyDelayedDestroy(SceneObject* obj) {
    if (!obj) return;
    const auto* controller = obj->GetComponent<ObjectTargetController>();
    // The life is noted now and compared when the 2 s are over; that tells this use of the object
    // from a later one.
    const int life = controller ? controller->Life() : 0;
    // Both handles are weak because either side may be gone after 2 s. With the object gone there
    // is nothing to do, and with only the scene gone the object is destroyed instead of rested.
    if (TimerManager* timers = Timers())
        timers->DoOnce(kLeaveDestroyMs, Handler<>([self = Ref<GameScene>(this), target = Ref<SceneObject>(obj), life] {
            SceneObject* o = target.get();
            if (!o) return;
            if (GameScene* scene = self.get()) scene->RetireBountyObject(o, life);
            else Destroy(o);
        }));
}

void GameScene::RetireBountyObject(SceneObject* obj, int life) {
    // An object that leaves at 1.0 s and is hit at 1.5 s gets calls at 3.0 s and 3.5 s. The first
    // puts it to rest, and the second finds it inactive or already living another life, and so
    // must not touch it.
    auto* controller = obj->GetComponent<ObjectTargetController>();
    // Hit after it left, it has two of these calls: the later one finds it resting or reused.
    if (controller && (controller->Life() != life || !obj->activeSelf())) return;
    // Spares are of use only while the spawner runs, so after the round's end the object is
    // destroyed instead of being pooled.
    PoolManager* pool = Singleton<PoolManager>::Instance();
    // Only one whose life ran its course is known to come back as new.
    if (!controller || !pool || !IsInvoking(kSpawner) || !controller->IsSpent()) {
        Destroy(obj);
        return;
    }
    pool->RecycleObj(obj);
    controller->ReadyForReuse();
}

// The pitfall needs no retirement of its own: it is still in Lis_Obj, and BountyModeGameOver
// destroys everything in that list.
void GameScene::OnHitBountyModePitfall(SceneObject*) {
    if (!IsBountyModeMaxScore) BountyModeGameOver();
}

void GameScene::BountyModePopupScore(Vector3 vector, int count, int score, bool isBoss) {
    // Once the round is decided, and while the display fades out, hits score nothing.
    TimdDownPanel* display = sTimdDownPanel.get();
    if (display && !IsBountyModeMaxScore && !isBountyModePitfall) {
        // This total only moves the difficulty. The display keeps its own nowScore, which is the
        // figure the failure overlay shows.
        BountyMode_AllScore += score;
        const int steps = static_cast<int>(GameSetting::Instance()->BountyLevel(BountyLevelIndex()).BountyModeInfos.size());
        // A hit climbs one step at most. With limits of 100 and 200, a hit that takes the total
        // from 90 to 210 moves to step 1, and the next hit moves on to step 2. The last step's
        // limit is not looked at.
        if (BountyMode_Diff < steps - 1 && BountyMode_AllScore >= BountyStep().MaxScore) BountyMode_Diff += 1;
        display->AddScore(score, vector);
    }
    // Coins fly as Hell's do, without a cap, and nothing waits for them.
    if (count > 0 && isBoss) GetAllGold += ThrowCoins(vector, count, true, kBountyCoins, 0, false);
}

// The loss is only booked here, 1.5 s ahead, and isBountyModePitfall stays false meanwhile, so
// hits go on scoring. Reaching the target in that time cancels the booked call in
// OnBountyModeMaxScore.
void GameScene::OnBountyModeTimeOver() {
    if (IsBountyModeMaxScore || isBountyModePitfall) return;
    Log::Info(Str("GameScene: Bounty time over at a score of ", BountyMode_AllScore));
    SampleSound2D::PlayEffect("ouch0");
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = true;
    // Bullets still in flight may yet reach the target in this time.
    if (TimerManager* timers = Timers()) timers->DoOnce(kTimeOverMs, Handler<>(this, &GameScene::BountyModeGameOver));
    if (TouchPanel* touch = sTouchPanel.get()) touch->ResetSights();
}

void GameScene::BountyModeGameOver() {
    if (isBountyModePitfall || IsBountyModeMaxScore) return;
    // Set before the clean-up so that a second cause of loss returns at the top, for example a
    // pitfall broken during the wait after the countdown and then the booked call itself.
    isBountyModePitfall = true;
    // What the round reached, read before its display goes.
    const TimdDownPanel* display = sTimdDownPanel.get();
    const int score = display ? static_cast<int>(display->nowScore) : 0;
    const int target = display ? display->AllScore : GameSetting::Instance()->BountyLevel(BountyLevelIndex()).AllScore;
    // The spawner stops first, so that nothing new is added after the live objects and the spares
    // have been destroyed.
    StopBountySpawner();
    CloseTimdDownPanel();
    DestroyBountyObjects();
    if (TouchPanel* touch = sTouchPanel.get()) {
        touch->IsLevelEnd = true;
        touch->ResetSights();
    }
    OpenChallengeFailure(score, target);
}

// ---- the failure overlay -----------------------------------------------------------------------

void GameScene::OpenChallengeFailure(int score, int target) {
    CloseBanner(ChallengeFailure);
    UGUIAnimationEvent* overlay = OpenBanner("@1116");
    if (!overlay) {
        // Without its overlay the round cannot be retried: back to the campaign.
        OnClickChallengeClose();
        return;
    }
    // Has to be set before UpdateBountyModePrice below, which finds the price labels through this
    // handle.
    ChallengeFailure = overlay;
    mIsChallengeChosen = false;
    mIsChallengeVideo = false;
    Log::Info(Str("GameScene: the Bounty round is over at ", score, " of ", target));
    SceneObject* root = &overlay->gameObject();
    SetLabel(root, "tx_score", ZebTools::Format(StringTemplate::TextOf("@1912"), std::to_string(score)));
    SetLabel(root, "tx_target", ZebTools::Format(StringTemplate::TextOf("@1913"), std::to_string(target)));
    // With free entries left only the free button shows; at 0 the gold and video buttons take its
    // place.
    const int entries = GameArchives::BountyTimes();
    SetLabel(root, "tx_free", ZebTools::Format(StringTemplate::TextOf("@1186"), std::to_string(entries)));
    ShowChild(root, "Btn_Free", entries > 0);
    ShowChild(root, "Btn_Gold", entries <= 0);
    ShowChild(root, "Btn_Ads", entries <= 0);
    UpdateBountyModePrice();
    BindButton(root, "Btn_Free", this, &GameScene::OnClickChallengeFree);
    BindButton(root, "Btn_Gold", this, &GameScene::OnClickChallengeGold);
    BindButton(root, "Btn_Ads", this, &GameScene::OnClickChallengeAds);
    BindButton(root, "Btn_Close", this, &GameScene::OnClickChallengeClose);
}

// Reads the stored video count and refreshes the labels, for example "0/1" and "300". Without an
// overlay it still returns the price, which GetRaw depends on when the player has closed the
// overlay before the reward arrives.
GameScene::BountyPrice GameScene::UpdateBountyModePrice() {
    BountyPrice price;
    price.AdsTimes = PlayerPrefs::GetInt(VideoCountKey(), 0);
    if (UGUIAnimationEvent* overlay = ChallengeFailure.get()) {
        SceneObject* root = &overlay->gameObject();
        SetLabel(root, "tx_price", Str(price.AdsTimes, "/", price.AdsPrice));
        SetLabel(root, "tx_gold", std::to_string(price.Price));
    }
    return price;
}

void GameScene::OnClickChallengeFree() {
    if (mIsChallengeChosen) return;
    // Read again at the click, since the count may have changed after the overlay was filled.
    const int entries = GameArchives::BountyTimes();
    if (entries <= 0) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1206"));
        return;
    }
    mIsChallengeChosen = true;
    GameArchives::SetBountyTimes(entries - 1);
    CloseBanner(ChallengeFailure);
    OnClickSelectModel(BountyRow(), 5);
}

void GameScene::OnClickChallengeGold() {
    if (mIsChallengeChosen) return;
    const BountyPrice price = UpdateBountyModePrice();
    // The choice is marked as made only once the gold has been taken, so a player who is short of
    // it can still use another button.
    if (!GameArchives::UseGold(price.Price)) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1019"));
        return;
    }
    mIsChallengeChosen = true;
    CloseBanner(ChallengeFailure);
    OnClickSelectModel(BountyRow(), 51);
}

void GameScene::OnClickChallengeAds() {
    if (mIsChallengeChosen) return;
    const BountyPrice price = UpdateBountyModePrice();
    // At a price of one video, a stored count of 0 starts a video, while a stored count of 1 pays
    // for the retry at once.
    if (price.AdsTimes < price.AdsPrice) {
        OnClickChallengeFailureAds();
        return;
    }
    // Videos watched toward the mode elsewhere pay for the retry.
    mIsChallengeChosen = true;
    PlayerPrefs::SetInt(VideoCountKey(), 0);
    PlayerPrefs::Save();
    if (GameApplication* app = GameApplication::Instance()) app->ReYunTrackEvent("event_6");
    CloseBanner(ChallengeFailure);
    OnClickSelectModel(BountyRow(), 52);
}

void GameScene::OnClickChallengeFailureAds() {
    if (mIsChallengeChosen || mIsChallengeVideo) return;
    // The reward step is called by its name after 0.3 s, so renaming GetRaw means changing this
    // string too.
    PlayRewardedVideo(&GameScene::mIsChallengeVideo, "ChallengeFailure", {{"skinkey", std::stoi(kBountyModeKey)}},
                      [](GameScene& scene) { scene.Invoke("GetRaw", kRewardDelay); });
}

// A watched video is counted toward the mode in any case; it starts a new round only while the
// failure overlay still waits for its choice.
void GameScene::GetRaw() {
    PanelManager::Create<GemFlyPanel>(GemFlyPanel::kPrefab, SceneObject::Find("Canvas"),
                                      ED_1Param<GemFlyPanel*>([](GemFlyPanel* p) { p->GemCount = 1; }),
                                      PanelManager::CloseType::None, 0.9f, Ease::InOutSine);
    const BountyPrice price = UpdateBountyModePrice();
    // The saturating sum stays at the largest int instead of overflowing.
    const int videos = SaturatingAdd(price.AdsTimes, 1);
    // With a price of 1 and none stored, the video makes 1. If the overlay still waits, the count
    // returns to 0 and a round starts; if it was closed or another choice was made, the 1 is
    // stored and pays for a later retry.
    const bool waiting = ChallengeFailure && !mIsChallengeChosen;
    if (videos < price.AdsPrice || !waiting) {
        PlayerPrefs::SetInt(VideoCountKey(), videos);
        UpdateBountyModePrice();
    } else {
        mIsChallengeChosen = true;
        PlayerPrefs::SetInt(VideoCountKey(), 0);
        CloseBanner(ChallengeFailure);
        OnClickSelectModel(BountyRow(), 5);
    }
    PlayerPrefs::Save();
    if (ModeTemplate* row = BountyRow()) Send("Ads_" + row->ModelType, AnalyticsParams{{"from", kAdsFrom}});
}

void GameScene::OnClickChallengeClose() {
    // A video reward that arrives after this finds the choice made, so GetRaw stores it instead of
    // pulling the player back into a round.
    mIsChallengeChosen = true;
    CloseBanner(ChallengeFailure);
    CloseBanner(ChallengeResult);
    // The campaign map and its screens are set up before the lobby is told, so the lobby opens
    // over a finished home screen.
    ChangeMapByModel(GameMode::BasicMode);
    LoadUI(false, false, GameMode::BasicMode);
    ED_OnModeEnded()();
}

// ---- the carnival ------------------------------------------------------------------------------

void GameScene::OnBountyModeMaxScore() {
    if (isBountyModePitfall || IsBountyModeMaxScore) return;  // one carnival a round
    // From here on pitfalls, the end of the countdown and further hits no longer change the
    // result, as their handlers test this flag.
    IsBountyModeMaxScore = true;
    if (TimerManager* timers = Timers()) {
        // The target may be reached in the 1.5 s after the countdown, with the loss already
        // booked; left in place, that call would outlive the decision.
        timers->ClearTimer(Handler<>(this, &GameScene::BountyModeGameOver));
        timers->ClearTimer(Handler<>(this, &GameScene::OnBountyModeTimeOver));
    }
    SampleSound2D::PlayEffect("carnival");
    const GameSetting* setting = GameSetting::Instance();
    Tween::KillById(kPaletteTween);
    Tween::To([] { return RenderSettings::fogColor; }, [](Color c) { RenderSettings::fogColor = c; }, setting->PigModelFogColor,
              kPaletteSeconds)
        .SetId(kPaletteTween)
        .SetTarget(this);
    if (Camera* cam = Camera::main())
        Tween::To([cam] { return cam->backgroundColor; }, [cam](Color c) { cam->backgroundColor = c; },
                  setting->PigModelBackGroudColor, kPaletteSeconds)
            .SetId(kPaletteTween)
            .SetTarget(cam);
    if (Light* light = sLight.get())
        Tween::To([light] { return light->color; }, [light](Color c) { light->color = c; }, setting->PigModelLightColor,
                  kPaletteSeconds)
            .SetId(kPaletteTween)
            .SetTarget(light);

    CloseBanner(carnival);
    SceneObject* overlay = QelUtils::InstantiateDump("UI/Prefabs/carnival", SceneObject::Find("Canvas"));
    if (auto* relay = overlay ? overlay->GetComponent<UGUIAnimationEvent>() : nullptr) {
        carnival = relay;
        relay->SetCallBackEvent("CarnivalOut", ED_Void(this, &GameScene::BountyModeCarnivalOut));
    } else {
        Log::Error("GameScene: the carnival overlay \"UI/Prefabs/carnival\" is missing or has no animation events");
        if (overlay) Destroy(overlay);
    }

    // Lends the gun by way of the trial state. Nothing changes on screen until BountyModeChangeGun
    // runs 500 ms later and UpdateWeaponModel reads these two values.
    GameArchives::IsProbationPlayer = true;
    GameArchives::PlayerProbationTempKey = kCarnivalGun;
    if (Animator* rig = An_Parent.get()) rig->Play("camera_gun_down");
    if (TouchPanel* touch = sTouchPanel.get()) {
        // The end of the countdown may have set this already, and the carnival has to be playable.
        // IsNoAmmo stays set through the gun change until BountyModeChangeGunEnd clears it.
        touch->IsLevelEnd = false;
        touch->IsNoAmmo = true;
    }
    if (TimerManager* timers = Timers()) {
        timers->DoOnce(kGunDownMs, Handler<>(this, &GameScene::BountyModeChangeGun));
        timers->DoOnce(kCarnivalGunUpMs, Handler<>(this, &GameScene::BountyModeChangeGunEnd));
    }
    CloseTimdDownPanel();
    StopBountySpawner();
    DestroyBountyObjects();

    diePih = 0;
    const int lanes = static_cast<int>(Lis_PigScreenCorners.size());
    int made = 0;
    // One pig for each lane at most. If five are wanted and one cannot be made, PigCount becomes 4
    // below and the fourth death wins the round.
    for (int i = 0; i < std::min(PigCount, lanes); ++i) {
        SceneObject* obj = Singleton<PoolManager>::Instance()->CreatePool("Entities/Prefabs/Object/Object_Pig", PoolType::None,
                                                                         Tran_ObjParent.get());
        auto* pig = obj ? obj->GetComponent<ObjectGoldenPig>() : nullptr;
        if (!pig) {
            Log::Error("GameScene: golden pig \"Entities/Prefabs/Object/Object_Pig\" is missing or has no ObjectGoldenPig");
            if (obj) Destroy(obj);
            continue;
        }
        pig->ED_OnPigDie += ED_Void::Listener(this, &GameScene::OnBountyModePigDie);
        pig->ScreenCorners = Lis_PigScreenCorners[static_cast<size_t>(i)];
        pig->Health = setting->pigHp;
        pig->HitGold = setting->pigGold;
        pig->DieGold = setting->pigDie;
        Lis_ObjectGoldenPig.emplace_back(pig);
        ++made;
    }
    // Pigs that could not be made are not waited for; with none the round is won at once.
    PigCount = made;
    Log::Info(Str("GameScene: the carnival starts with ", PigCount, " pigs"));
    if (PigCount <= 0) {
        Log::Error("GameScene: a carnival without pigs; the round is won at once");
        BountyModeWin();
    }
}

// The same step serves both changes: at the carnival the trial flag is set and the lent gun
// appears, after the win it is cleared and the player's own returns.
void GameScene::BountyModeChangeGun() { UpdateWeaponModel(); }

void GameScene::BountyModeChangeGunEnd() {
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsNoAmmo = false;
    if (Animator* rig = An_Parent.get()) rig->Play("camera_gun_up");
}

void GameScene::BountyModeCarnivalOut() { CloseBanner(carnival); }

void GameScene::OnBountyModePigDie() {
    diePih += 1;
    // Tested for equality so that the round is won once, at the last death. This needs PigCount to
    // hold the number really made before any pig can die.
    if (diePih == PigCount) BountyModeWin();
}

void GameScene::BountyModeWin() {
    GameArchives::SendReach("RewardModel02", "GA-RewardModel02");
    // Stored at once, so BountyLevelIndex already points at the next level while the result
    // overlay is still to come.
    const int wins = IncrementAndSave(kWinsKey);
    Send("BountyMode_Win", AnalyticsParams{{"times", wins}});
    SampleSound2D::PlayEffect("hhhhh");
    SampleSound2D::PlayEffect("yyy");
    if (TouchPanel* touch = sTouchPanel.get()) {
        touch->ResetSights();
        touch->IsLevelEnd = true;
    }
    if (UGUIAnimationEvent* overlay = carnival.get())
        if (auto* animator = overlay->GetComponent<Animator>()) animator->Play("carnival_out");
    // The killing shot throws its coins after the pig's death: the overlay counts them too.
    if (TimerManager* timers = Timers()) timers->DoFrameOnce(1, Handler<>(this, &GameScene::OpenChallengeResult));
    // The flag falls now but the model changes 500 ms later. A round left in between is caught by
    // the SkinTemp test in EndBountyRound.
    GameArchives::IsProbationPlayer = false;
    if (Animator* rig = An_Parent.get()) rig->Play("camera_gun_down");
    if (TimerManager* timers = Timers()) {
        timers->DoOnce(kGunDownMs, Handler<>(this, &GameScene::BountyModeChangeGun));
        timers->DoOnce(kWinGunUpMs, Handler<>(this, &GameScene::BountyModeChangeGunEnd));
    }
}

void GameScene::OpenChallengeResult() {
    CloseBanner(ChallengeResult);
    UGUIAnimationEvent* overlay = OpenBanner("@1117");
    Log::Error(Str("score_", GetAllGold));
    if (!overlay) {
        OnClickChallengeClose();
        return;
    }
    ChallengeResult = overlay;
    SceneObject* root = &overlay->gameObject();
    if (SceneObject* digit = QelUtils::FindGameObjectByNameInAllChildren(root, "sp_num")) {
        // "sp_num" is the pattern for one digit. A total of 250 makes three copies with the
        // sprites "score_2", "score_5" and "score_0"; the limit at 0 keeps a minus sign out of the
        // sprite names.
        for (char c : std::to_string(std::max(GetAllGold, 0))) {
            SceneObject* copy = digit->Clone(digit->parent());
            copy->SetActive(true);
            if (auto* image = copy->GetComponent<Image>())
                image->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, Str("score_", c));
        }
    } else {
        Log::Error("GameScene: the result overlay has no \"sp_num\"");
    }
    BindButton(root, "Btn_Close", this, &GameScene::OnClickChallengeClose);
}

// ---- leaving a round ---------------------------------------------------------------------------

void GameScene::CloseTimdDownPanel() {
    if (TimdDownPanel* display = sTimdDownPanel.get()) display->FadeOutAndDestroy({}, 0.3f, Ease::Linear);
    // The handle is dropped while the display is still fading, so late hits no longer score and a
    // new round can create its own display.
    sTimdDownPanel = nullptr;
}

void GameScene::StopBountySpawner() {
    // Once this is cancelled IsInvoking turns false, and objects whose 2 s run out are destroyed
    // instead of rested.
    CancelInvoke(kSpawner);
    if (TimerManager* timers = Timers()) timers->ClearTimer(Handler<>(this, &GameScene::CTager));
}

void GameScene::DestroyBountyObjects() {
    // Objects already hit or gone from the screen are no longer in this list; their own delayed
    // call deals with them.
    for (const Ref<SceneObject>& o : Lis_Obj)
        if (SceneObject* obj = o.get()) Destroy(obj);
    Lis_Obj.clear();
    if (PoolManager* pool = Singleton<PoolManager>::Instance())
        for (const BountyKindInfo& kind : kKinds) pool->DestroyResting(kind.path);
}

// The delayed retirements are not among these steps: each carries weak handles and a life number
// and can run late without harm to a new round.
void GameScene::EndBountyTimers() {
    for (void (GameScene::*step)() : {&GameScene::BountyModeGameOver, &GameScene::BountyModeChangeGun, &GameScene::BountyModeChangeGunEnd,
                                      &GameScene::CTager, &GameScene::OpenChallengeResult})
        TimerManager::ClearEverywhere(Handler<>(this, step));
}

void GameScene::EndBountyRound() {
    // Left mid-carnival, or before the gun swap at its end: the player's own gun comes back.
    const bool carnivalGun = (GameArchives::IsProbationPlayer && GameArchives::PlayerProbationTempKey == kCarnivalGun) ||
                             (SkinTemp && SkinTemp->key == kCarnivalGun && GameArchives::PlayerModel() != kCarnivalGun);
    StopBountySpawner();
    EndBountyTimers();
    CloseTimdDownPanel();
    CloseBanner(TimeDownPanel);
    CloseBanner(carnival);
    // A fade still running would otherwise go on changing the colours of the scenery that follows.
    Tween::KillById(kPaletteTween);
    DestroyBountyObjects();
    // The test was made at the top, before the clean-up. The flag is cleared before
    // UpdateWeaponModel because that call chooses the gun by it.
    if (carnivalGun) {
        GameArchives::IsProbationPlayer = false;
        UpdateWeaponModel();
    }
}
