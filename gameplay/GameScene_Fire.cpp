// Firing, god mode and bullet time: the aiming layer's events become shots; hits fill the god
// gauge and throw coins; the time-scale tweens run on real time.
#include <algorithm>
#include <charconv>
#include <random>
#include <string_view>

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Gold.h"
#include "gameplay/objects/ShakeObj.h"
#include "gameplay/objects/Warhead.h"
#include "panels/GamePanel.h"
#include "panels/HellPanel.h"
#include "panels/HomePanel.h"
#include "panels/PopupScorePanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {
constexpr const char* kHellStartKey = "GA-HellModeStart";
constexpr int kNoAmmoFullAutomaticMs = 500;
constexpr int kNoAmmoOtherMs = 2000;
constexpr int kGodMs = 5000;
constexpr int kCartridgeMs = 500;
constexpr int kShakeRestoreMs = 100;
constexpr float kCartridgeForce = 10.0f;
// The fixed physics step at time scale 1; SetTimeScale multiplies it by the current scale.
constexpr float kPhysicsStep = 0.02f;
constexpr int kComboCoinsFrom = 3;
constexpr float kGodRecoilStart = 0.4f;
// The aiming tween's id: an address of its own, as a string id would be copied at every move.
const char kWeaponTurnTag = 0;
const void* const kWeaponTurn = &kWeaponTurnTag;

TimerManager& Timers() { return *Singleton<TimerManager>::Instance(); }

// Every time-scale change moves the physics step with it.
void SetTimeScale(float scale) {
    // Both values change together so the step keeps its ratio to the scale: at 0.5 the step is 0.5
    // * 0.02 = 0.01. Setting the scale alone would leave physics moving in coarser jumps during
    // slow motion.
    Time::SetTimeScale(scale);
    Time::SetFixedDeltaTime(scale * kPhysicsStep);
}

// What the firing code keeps on the scene's object beside the scene: the time-scale tweens
// target it, so they end with the scene, and it gives the clock back when it goes mid-tween.
class FireState : public engine::Component {
    COMPONENT(FireState)
public:
    bool ownsTimeScale = false;  // a time-scale tween has moved the clock off 1
    // Set by the first god mode shot that narrows the shake range, and cleared by the restore
    // timer or by ExitGod. While it is set, later shots must not overwrite shakeRange.
    bool shakeRestorePending = false;
    // The range to put back; it has meaning only while shakeRestorePending is set.
    Vector3 shakeRange;

    void OnDestroy() override {
        // The tweens go first, so none of them can write the scale again after it is put back to
        // 1. The flag keeps a scene that never moved the clock from resetting it.
        Tween::Kill(this);
        if (ownsTimeScale) SetTimeScale(1.0f);
        ownsTimeScale = false;
    }

    // Looks the component up and adds it on first use, so callers need no null check and the
    // scene's object keeps one state between calls.
    static FireState& Of(GameScene& scene) {
        SceneObject& obj = scene.gameObject();
        if (auto* state = obj.GetComponent<FireState>()) return *state;
        return *obj.AddComponent<FireState>();
    }
};

// Tweens the time scale to `target` over `seconds` of real time.
Tweener TimeScaleTo(FireState& state, float target, float seconds) {
    // Marked before the tween exists, so a scene destroyed during the tween, or during a delay set
    // on it, still gives the clock back.
    state.ownsTimeScale = true;
    return Tween::To([] { return Time::timeScale(); }, [](float v) { SetTimeScale(v); }, target, seconds)
        .SetUpdate(true)
        .SetTarget(&state);
}

// The handle is dropped as soon as the fade begins, so a second call, from a press or from
// EnterGod, finds no panel and starts no second fade.
void FadeOutHome(GameScene& scene) {
    if (HomePanel* home = scene.sHomePanel.get()) home->FadeOutAndDestroy({}, 0.3f, Ease::Linear);
    scene.sHomePanel = nullptr;
}

// The campaign HUD's set-up; god mode opens it with the gauge draining.
void SetUpGamePanel(GameScene& s, GamePanel* panel, bool useGod) {
    // The gauge is a fraction, not points: a GodScore of 5 against an AllGodScore of 20 gives
    // 0.25.
    panel->Score = static_cast<float>(s.GodScore) / s.AllGodScore;
    panel->ED_OnClickGod += ED_Void::Listener(&s, &GameScene::OnClickGod);
    // A HUD that is opened again still holds the rows of its last use, so the list is emptied
    // before it is refilled. Null rows are left out.
    panel->Lis_MapLis.clear();
    for (MapTemplate* row : s.Lis_NowMapTemp)
        if (row) panel->Lis_MapLis.push_back(row);
    panel->BulletCount = s.BulletCount;
    panel->NowMapIndex = s.NowMapIndex;
    panel->LevelNumber = s.CampaignLevel();
    if (useGod) panel->IsUseGod = true;
    else panel->IsFullAutomatic = s.SkinTemp && s.SkinTemp->FullAutomatic;
    panel->ED_OnClickReset += ED_Void_B::Listener(&s, &GameScene::OnGamePanel_ClickReset);
}

// The campaign HUD is built at its first open and opened again at each map after.
void OpenGamePanel(GameScene& scene, bool useGod) {
    constexpr float kFadeSeconds = 0.9f;
    // A kept HUD is released from mClosedHud, rewound, set up and only then reopened, so its fade
    // starts with the values of this map. With none kept, a new panel is created and the same
    // set-up runs in its callback.
    if (GamePanel* kept = scene.mClosedHud.get()) {
        scene.mClosedHud = nullptr;
        kept->Rewind();
        SetUpGamePanel(scene, kept, useGod);
        kept->Reopen(kFadeSeconds, Ease::InOutSine);
        scene.sGamePanel = kept;
    } else {
        Ref<GameScene> self(&scene);
        scene.sGamePanel = PanelManager::Create<GamePanel>(
            "UI/Prefabs/GamePanel", SceneObject::Find("Canvas"), ED_1Param<GamePanel*>([self, useGod](GamePanel* panel) {
                // The callback holds the scene through a Ref and asks for it again, because the
                // scene may be gone by the time the panel is ready.
                if (GameScene* s = self.get()) SetUpGamePanel(*s, panel, useGod);
            }),
            PanelManager::CloseType::FadeIn, kFadeSeconds, Ease::InOutSine);
    }
    // The level starts with its HUD, however the HUD came.
    GameArchives::s_start_game_time = LocalClock::Now();
    if (GameApplication* app = GameApplication::Instance())
        app->EngineAnalyticsCustom("levelstart", AnalyticsParams{{"lv", GameArchives::LevelIndex()}});
}

// From the third centre hit in a row, each one throws as many coins as the combo counts; they
// are tracked with the boss coins but do not hold the round back by themselves.
void ThrowComboCoins(GameScene& scene, int combo) {
    // Each pass of the loop passes the whole combo to Popup, so a run that reaches 3, 4 and 5 asks
    // for 3 + 4 + 5 = 12 coins. Without a thrower nothing is thrown, and a null result is skipped.
    PopupGold* thrower = scene.sPopupGold.get();
    if (!thrower) return;
    Log::Info(Str("GameScene: combo ", combo, " throws ", combo, " coins"));
    const ED_1Param<Gold*>::Listener onHide(&scene, &GameScene::OnGoldHide);
    for (int i = 0; i < combo; ++i)
        if (Gold* gold = thrower->Popup(combo, onHide)) scene.Lis_Gold.emplace_back(gold);
}
}  // namespace

void GameScene::OnTouchDown() {
    // Presses count only while the game may start. Hell mode passes the ammunition to its panel,
    // the basic mode swaps the home panel for the HUD, and other modes do nothing here.
    if (!IsCanStartGame) return;
    switch (Enum_GameMode) {
        case GameMode::HellMode:
            // The first press of a run counts it, also at the level a jump took it to.
            if (!IsStartHellModel) {
                // The flag is set on the first press, so later presses of the run skip the count
                // and the analytics event but still reach GameBullet below.
                IsStartHellModel = true;
                const int times = IncrementAndSave(kHellStartKey);
                if (GameApplication* app = GameApplication::Instance())
                    app->EngineAnalyticsCustom("HellModeStart", AnalyticsParams{{"times", times}});
            }
            if (HellPanel* hell = sHellPanel.get()) hell->GameBullet(BulletCount);
            break;
        case GameMode::BasicMode:
            FadeOutHome(*this);
            OpenGamePanel(*this, false);
            break;
        default: break;
    }
}

void GameScene::OnTouchFireDown() {
    // Recorded before the checks, so the press is known even when there is no animator or gun row.
    // Full automatic guns hold a bool that OnTouchUp or the last bullet clears; others play a
    // one-off "force_" state.
    isTouchDown = true;
    Animator* anim = An_Weapon.get();
    if (!anim || !SkinTemp) return;
    if (SkinTemp->FullAutomatic) anim->SetBool("IsFier", true);
    else anim->Play("force_" + SkinTemp->WeaponModel);
}

void GameScene::OnTouchUp() {
    isTouchDown = false;
    const bool fullAutomatic = SkinTemp && SkinTemp->FullAutomatic;
    if (fullAutomatic)
        if (Animator* anim = An_Weapon.get()) anim->SetBool("IsFier", false);
    if (Enum_GameMode != GameMode::BasicMode && Enum_GameMode != GameMode::HellMode) return;
    // Releasing the trigger can end the round. In god mode that happens only once everything is
    // broken, and god mode then ends early. Otherwise only full automatic guns run the check here.
    const bool allBroken = IsTBroken();
    if (IsGod) {
        if (!allBroken) return;
        ExitGod_Rskkkk();  // runs the round-end check itself
        return;
    }
    if (fullAutomatic && allBroken) OnHitSomething();
}

void GameScene::OnTouchFire(int SpeedGrade) {
    // A count of -1 means unlimited: it passes this guard and is never reduced further down. Zero
    // and other negative counts refuse the shot.
    if (BulletCount <= 0 && BulletCount != -1) return;
    const SkinTemplate* gun = SkinTemp;
    if (!gun) {
        Log::Error("GameScene: a shot with no gun row");
        return;
    }
    auto* pool = Singleton<PoolManager>::Instance();
    SceneObject* bulletObj = pool->CreatePool(gun->BulletModel, PoolType::Bullet, Tran_Ammo.get());
    Warhead* bullet = bulletObj ? bulletObj->GetComponent<Warhead>() : nullptr;
    // A pooled object without a Warhead goes straight back to the pool. This return, like the one
    // for a missing gun row, comes before the ammunition is reduced, so a failed shot costs no
    // bullet.
    if (!bullet) {
        Log::Error(Str("GameScene: bullet \"", gun->BulletModel, "\" has no Warhead; shot dropped"));
        if (bulletObj) pool->RecycleObj(bulletObj);
        return;
    }

    if (GameApplication* app = GameApplication::Instance()) app->TapticImpact(QelApplication::TapticImpactType::Light);

    if (ShakeObj* shake = sShakeObj.get()) {
        if (IsGod) {
            // God mode's own long shake carries this; a quick burst of shots restores the range
            // from before the first of them.
            FireState& state = FireState::Of(*this);
            // Only the first shot of a burst saves the range. A second shot within the 100 ms
            // would otherwise save the narrowed (0.01, 0.05, 0) and make it permanent.
            if (!state.shakeRestorePending) state.shakeRange = shake->shakeRange;
            state.shakeRestorePending = true;
            shake->shakeRange = Vector3(0.01f, 0.05f, 0.0f);
            Timers().DoOnce(kShakeRestoreMs, Handler<>([self = Ref<GameScene>(this)] {
                GameScene* s = self.get();
                if (!s) return;
                FireState& st = FireState::Of(*s);
                // Several shots leave several timers. The first to run restores the range and
                // clears the flag; one that finds the flag clear has nothing to do.
                if (!st.shakeRestorePending) return;
                st.shakeRestorePending = false;
                if (ShakeObj* sh = s->sShakeObj.get()) sh->shakeRange = st.shakeRange;
            }));
        } else if (gun->FullAutomatic) {
            shake->ShakeCamera(0.03f, 0.01f, 0.1f, 0.01f);
        } else {
            shake->ShakeCamera(0.1f, 0.01f, 0.4f, 0.01f);
        }
    }

    SampleSound2D::PlayEffect(gun->Sound);
    // Clamped to the three shot effects, 0 to 2: a grade of -1 plays slot 0 and a grade of 5 plays
    // slot 2. Slot 3 is the god mode effect, started by EnterGod.
    const int effect = SpeedGrade < 0 ? 0 : std::min(SpeedGrade, 2);
    if (ParticleSystem* muzzle = Lis_MuzzleEffect[static_cast<size_t>(effect)].get()) muzzle->Play();

    SceneObject* gunModel = Obj_Gunsight.get();
    // Taken from the gun model, else from the weapon rig, else zero. The bullet and the cartridge
    // both use these angles.
    const Vector3 angles = gunModel ? gunModel->transform().eulerAngles()
                                    : (Tran_WeaponRot ? Tran_WeaponRot->eulerAngles() : Vector3::zero());
    if (!gun->FullAutomatic)
        if (Animator* anim = An_Weapon.get()) anim->Play(gun->WeaponModel, IsGod ? kGodRecoilStart : 0.0f);

    SceneObject* muzzleObj = Obj_Muzzle.get();
    const Vector3 muzzle = muzzleObj ? muzzleObj->transform().position()
                                     : (gunModel ? gunModel->transform().position() : Vector3::zero());
    bulletObj->transform().SetPosition(muzzle);
    bulletObj->transform().SetEulerAngles(angles);

    // The bullet object is reused: every hook of its last shot goes.
    bullet->ED_OnAddGodScore.Clear();
    bullet->ED_OnBountyModeCreateScore.Clear();
    bullet->ED_OnBasicModeCreateGold.Clear();
    bullet->ED_OnHellModeCreateGold.Clear();
    bullet->SkinTemp = gun;
    // The mode decides which hits are reported. Bounty bullets get only their score hook, so they
    // never reach AddGodScore through this shot.
    switch (Enum_GameMode) {
        case GameMode::BasicMode:
            bullet->ED_OnAddGodScore += ED_Void_I::Listener(this, &GameScene::AddGodScore);
            bullet->ED_OnBasicModeCreateGold += ED_Void_V3_I_B::Listener(this, &GameScene::BasicModePopupGold);
            break;
        case GameMode::HellMode:
            bullet->ED_OnAddGodScore += ED_Void_I::Listener(this, &GameScene::AddGodScore);
            bullet->ED_OnHellModeCreateGold += ED_Void_V3_I_B::Listener(this, &GameScene::HellModePopupScore);
            break;
        case GameMode::BountyMode:
            bullet->ED_OnBountyModeCreateScore += ED_Void_V3_I_I_B::Listener(this, &GameScene::BountyModePopupScore);
            break;
        default: break;
    }
    // This hook is not cleared with the others, so it is added only when the event is empty;
    // adding it at each reuse would stack up listeners.
    if (!bullet->ED_OnMissTagert) bullet->ED_OnMissTagert += ED_Void::Listener(this, &GameScene::MissTagert);

    // The muzzle's forward is the fallback. With an aim point, the shot flies from the muzzle to
    // it: muzzle (0, 1, 0) and aim (0, 1, 10) give direction (0, 0, 1), and a BulletSpeed of 50
    // gives (0, 0, 50). An aim point on the muzzle itself has no direction to normalise, so the
    // fallback stays.
    Vector3 direction = muzzleObj ? muzzleObj->transform().forward() : Vector3::forward();
    if (SceneObject* aim = Obj_SightTager.get()) {
        const Vector3 toAim = aim->transform().position() - muzzle;
        if (toAim.magnitude() > 1e-5f) direction = toAim.normalized();
    }
    bullet->ResetFier(SpeedGrade, direction * static_cast<float>(gun->BulletSpeed));
    // Listed once: a pooled bullet fired again finds itself at its place.
    if (bullet->ListSlot >= Lis_Warhead.size() || Lis_Warhead[bullet->ListSlot].get() != bullet) {
        bullet->ListSlot = Lis_Warhead.size();
        Lis_Warhead.emplace_back(bullet);
    }

    if (SceneObject* cartridge = pool->CreatePool("cartridge", PoolType::Bullet, nullptr)) {
        Transform& t = cartridge->transform();
        if (Transform* rig = Tran_WeaponRot.get()) t.SetPosition(rig->position());
        t.SetEulerAngles(Vector3(angles.x + 90.0f, angles.y, angles.z));
        if (auto* body = cartridge->GetComponent<Rigidbody>()) {
            // A reused cartridge may still carry the speed of its last flight, so it is stopped
            // before the push to the rig's left.
            body->SetVelocity(Vector3::zero());
            const Vector3 left = Tran_WeaponRot ? -Tran_WeaponRot->right() : Vector3(-1, 0, 0);
            body->AddForce(left * kCartridgeForce);
        }
        // The Ref lets the timer notice a cartridge destroyed within the 500 ms; it is then not
        // recycled.
        Timers().DoOnce(kCartridgeMs, Handler<>([obj = Ref<SceneObject>(cartridge)] {
            if (SceneObject* o = obj.get()) Singleton<PoolManager>::Instance()->RecycleObj(o);
        }));
    }

    if (BulletCount == -1) return;
    // God mode shots are free, and the HUDs are told only of bullets really spent.
    if (!IsGod) {
        BulletCount -= 1;
        if (GamePanel* hud = sGamePanel.get()) hud->UseOneBullet();
        if (HellPanel* hell = sHellPanel.get()) hell->UseOneBullet();
    }
    // Only the shot that takes the count from 1 to 0 gets past this line, since an empty gun is
    // refused at the top and god mode spends nothing. The firing state is shut down at once, while
    // OnNoAmmo follows after 500 ms for full automatic guns and 2000 ms for others.
    if (BulletCount != 0) return;
    if (Animator* anim = An_Weapon.get()) anim->SetBool("IsFier", false);
    isTouchDown = false;
    IsNoAmmo = true;
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsNoAmmo = true;
    Timers().DoOnce(gun->FullAutomatic ? kNoAmmoFullAutomaticMs : kNoAmmoOtherMs, Handler<>(this, &GameScene::OnNoAmmo));
}

// Creates the component ahead of the first shot or time change; the result is not needed, as later
// calls to Of find it.
void GameScene::ReadyFireState() { FireState::Of(*this); }

void GameScene::OnAddSpeed(int) {}

void GameScene::OnTouchMove(Vector3 pos) {
    Transform* rig = Tran_WeaponRot.get();
    if (!rig) return;
    const Vector3 forward = pos - rig->position();
    // A point on the rig itself gives no direction to look along, so the weapon keeps its present
    // turn.
    if (forward.magnitude() < 1e-5f) return;
    // Moving and releasing share one tween id, so each new turn replaces the last one instead of
    // pulling against it.
    Tween::KillById(kWeaponTurn);
    Tween::Rotate(*rig, Quaternion::LookRotation(forward.normalized()).eulerAngles(), 0.2f).SetId(kWeaponTurn);
}

void GameScene::OnTouchEnd() {
    Transform* rig = Tran_WeaponRot.get();
    if (!rig) return;
    Tween::KillById(kWeaponTurn);
    // The release turns in local space, so the weapon returns to rest relative to its parent,
    // whereas OnTouchMove aims in world space.
    Tween::LocalRotate(*rig, Vector3::zero(), 0.5f).SetId(kWeaponTurn);
}

void GameScene::AddGodScore(int score) {
    // The combo comes from GameArchives, not from the score passed in. At 0 the counter is hidden;
    // above 0 it is created if needed and updated, and coins follow from 3 on, provided the
    // counter exists.
    const int combo = GameArchives::ComboCount;
    if (combo > 0) {
        if (Enum_GameMode != GameMode::BountyMode && !sPopupScorePanel) sPopupScorePanel = ShowComboCounter();
        if (PopupScorePanel* counter = sPopupScorePanel.get()) {
            counter->SetScore(combo);
            if (combo >= kComboCoinsFrom) ThrowComboCoins(*this, combo);
        }
    } else {
        HideComboCounter();
    }
    // Hits in god mode still drive the combo but do not refill the gauge.
    if (IsGod) return;
    GodScore += score;
    if (GamePanel* hud = sGamePanel.get()) hud->SetGod(static_cast<float>(GodScore) / AllGodScore, true);
    if (HellPanel* hell = sHellPanel.get()) hell->SetGod(static_cast<float>(GodScore) / AllGodScore, true);
}

void GameScene::BasicModePopupGold(Vector3 vector, int count, bool isBoss) {
    // Written in place: a hit's line builds no text on the heap.
    static constexpr std::string_view kLine = "BasicModePopupGold = ";
    // Twelve characters are enough for a 32-bit int, whose longest form, -2147483648, takes 11, so
    // to_chars cannot run out of room. No terminator is written; the view's length comes from the
    // end pointer.
    char line[kLine.size() + 12];
    kLine.copy(line, kLine.size());
    const char* end = std::to_chars(line + kLine.size(), line + sizeof line, count).ptr;
    Log::Info(std::string_view(line, static_cast<size_t>(end - line)));
    if (count <= 0) return;
    ThrowCoins(vector, count, isBoss, kCampaignCoins);
}

// Returns how many coins were really thrown. A cap of 0 or less means no limit; a count of 30 with
// a cap of 12 throws 12. A coin object without Gold stops the loop, and the coins already thrown
// stay in play.
int GameScene::ThrowCoins(Vector3 at, int count, bool isBoss, const CoinThrow& how, int cap, bool track) {
    auto* pool = Singleton<PoolManager>::Instance();
    std::uniform_real_distribution<float> sideways(-how.side, how.side), upwards(how.upMin, how.upMax);
    auto& random = ZebTools::RandomSource();
    const ED_1Param<Gold*>::Listener onHide(this, &GameScene::OnGoldHide);
    int thrown = 0;
    for (int i = 0, n = cap > 0 ? std::min(count, cap) : count; i < n; ++i) {
        SceneObject* obj = pool->CreatePool("gold/PopupGold", PoolType::Object, nullptr);
        Gold* gold = obj ? obj->GetComponent<Gold>() : nullptr;
        if (!gold) {
            Log::Error("GameScene: coin \"gold/PopupGold\" has no Gold");
            if (obj) pool->RecycleObj(obj);
            return thrown;
        }
        // Removed before it is added, so a reused coin does not report its landing twice.
        gold->ED_OnHide -= onHide;
        gold->ED_OnHide += onHide;
        gold->Activate(isBoss);
        obj->transform().SetPosition(at);
        // Scaled from the template's size rather than the present one; otherwise a coin reused at
        // 0.5 would shrink to 0.25 on its second throw.
        obj->transform().SetLocalScale(gold->TemplateScale * how.scale);
        if (auto* body = obj->GetComponent<Rigidbody>()) {
            // Normalised so that the random offsets set only the direction, and the speed comes
            // from the range below alone.
            const Vector3 throwDir = Vector3(sideways(random), upwards(random), 0).normalized();
            body->SetVelocity(throwDir * static_cast<float>(ZebTools::RandomRange(how.speedMin, how.speedMax + 1)));
        }
        // Only tracked boss coins are listed and hold the round; the others are thrown and
        // forgotten, and OnGoldHide ignores them when they land.
        if (isBoss && track) {
            Lis_Gold.emplace_back(gold);
            IsHaveGold = true;
        }
        ++thrown;
    }
    return thrown;
}

void GameScene::OnGoldHide(Gold* gold) {
    auto it = std::find_if(Lis_Gold.begin(), Lis_Gold.end(), [gold](const Ref<Gold>& g) { return g.get() == gold; });
    // Untracked coins also report here and end at this check. The null test matters because a null
    // coin would match a listed Ref whose coin is already destroyed.
    if (!gold || it == Lis_Gold.end()) return;
    Lis_Gold.erase(it);
    // A tracked coin destroyed without landing must not hold the round for ever.
    std::erase_if(Lis_Gold, [](const Ref<Gold>& g) { return !g; });
    IsHaveGold = !Lis_Gold.empty();
    // When the map has already ended, the last listed coin to land is what moves the game on.
    if (IsMapEnd && Lis_Gold.empty()) {
        IsHaveGold = false;
        LoadNextMapTemp();
    }
}

void GameScene::OnClickGod() {
    if (static_cast<float>(GodScore) < AllGodScore) return;
    // Emptied before EnterGod, which may open the HUD: its set-up reads GodScore, so the order
    // makes the gauge start from 0.
    GodScore = 0;
    EnterGod();
    IsGod = true;
    // An exit timer still waiting is removed first, so the new god mode gets its full 5000 ms.
    Timers().ClearTimer(Handler<>(this, &GameScene::ExitGod_Rskkkk));
    Timers().DoOnce(kGodMs, Handler<>(this, &GameScene::ExitGod_Rskkkk));
}

void GameScene::EnterGod() {
    if (ParticleSystem* fx = Lis_MuzzleEffect[3].get()) fx->Play(true);
    // God mode can also start the level, so it does the opening work of OnTouchDown here. The
    // basic HUD is opened only if there is none yet.
    if (IsCanStartGame) {
        FadeOutHome(*this);
        if (Enum_GameMode == GameMode::HellMode) {
            if (HellPanel* hell = sHellPanel.get()) hell->GameBullet(BulletCount);
        } else if (Enum_GameMode == GameMode::BasicMode && !sGamePanel) OpenGamePanel(*this, true);
    }
    if (TouchPanel* touch = sTouchPanel.get()) {
        touch->ED_OnTouchDown.Clear();
        touch->SetIsGod(true);
    }
    // ExitGod ends this shake with EndShakeCamera; shots fired meanwhile change only its range.
    if (ShakeObj* shake = sShakeObj.get()) shake->ShakeCamera(10.0f, 0.01f, 0.01f, 0.01f);
}

void GameScene::ExitGod() {
    // Cleared first, so code reached through the touch panel calls below already sees normal mode.
    IsGod = false;
    // God mode ended early must not leave its 5 s end to cut a later god mode short.
    Timers().ClearTimer(Handler<>(this, &GameScene::ExitGod_Rskkkk));
    if (ParticleSystem* fx = Lis_MuzzleEffect[3].get()) fx->Stop(true);
    if (TouchPanel* touch = sTouchPanel.get()) {
        touch->SetIsGod(false);
        touch->OnMoustUp();
        touch->ExitGod();
    }
    // Cancels the pending restore, so a timer from the last shots does not write the range after
    // god mode is over.
    FireState::Of(*this).shakeRestorePending = false;
    if (ShakeObj* shake = sShakeObj.get()) shake->EndShakeCamera();
}

void GameScene::ExitGod_Rskkkk() {
    // The order matters: the round-end check must run with god mode already off. Both the 5 s
    // timer and an early release of the trigger come through here.
    ExitGod();
    OnHitSomething();
}

// Slows the clock over 0.1 s, holds it for 0.7 s and brings it back over 0.2 s, about 1 s of real
// time in all. isBulletTime stays set until the second tween completes, so calls in between are
// ignored.
void GameScene::BulletTime() {
    if (isBulletTime) return;
    isBulletTime = true;
    FireState& state = FireState::Of(*this);
    const float slow = GameSetting::Instance()->BulletTimeScale;
    Ref<GameScene> self(this);
    TimeScaleTo(state, slow, 0.1f).OnComplete([self] {
        // Both completion steps look the scene up again through the Ref, as it may have been
        // destroyed since the tween was started.
        GameScene* s = self.get();
        if (!s) return;
        TimeScaleTo(FireState::Of(*s), 1.0f, 0.2f).SetDelay(0.7f).OnComplete([self] {
            GameScene* scene = self.get();
            if (!scene) return;
            FireState::Of(*scene).ownsTimeScale = false;
            scene->isBulletTime = false;
        });
    });
}

void GameScene::SpeedTime() {
    if (isSpeedTime) return;
    isSpeedTime = true;
    // Nothing is hooked to the end of this tween; the way back to 1 is left to OutSpeedTime.
    TimeScaleTo(FireState::Of(*this), GameSetting::Instance()->SpeedTimeScale, 0.1f);
}

void GameScene::OutSpeedTime() {
    if (!isSpeedTime) return;
    isSpeedTime = false;
    Ref<GameScene> self(this);
    TimeScaleTo(FireState::Of(*this), 1.0f, 0.1f).OnComplete([self] {
        // The clock is given up only if bullet time is not running; otherwise the flag stays set
        // so that OnDestroy still restores the scale.
        if (GameScene* s = self.get()) FireState::Of(*s).ownsTimeScale = s->isBulletTime;
    });
}
