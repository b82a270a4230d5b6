// Modes and the gun in hand: choosing a mode (the carousel, the lobby, the offers, the Bounty
// retries all come through OnClickSelectModel), previewing a mode's scenery, ending a started
// Hell run, and putting the player's gun (or a trial gun) into the scene.
#include <array>

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/Singleton.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "panels/HellPanel.h"
#include "panels/HomePanel.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

namespace {
// The gun that stands in for a key the gun table lacks.
constexpr const char* kFallbackGun = "1001";
constexpr float kGunScale = 20.0f;

void Vibrate(QelApplication::TapticImpactType type) {
    if (GameApplication* app = GameApplication::Instance()) app->TapticImpact(type);
}

void Send(const std::string& name, AnalyticsParams params) {
    if (GameApplication* app = GameApplication::Instance()) app->EngineAnalyticsCustom(name, std::move(params));
}
}  // namespace

bool GameScene::ModeOf(const ModeTemplate& row, GameMode* mode) {
    for (GameMode m : {GameMode::BasicMode, GameMode::BountyMode, GameMode::HellMode, GameMode::CrazyMode,
                       GameMode::EndlessMode}) {
        if (row.ModelType == GameModeName(m)) {
            if (mode) *mode = m;
            return true;
        }
    }
    return false;
}

void GameScene::EndHellRun() {
    if (Enum_GameMode != GameMode::HellMode || !IsStartHellModel) return;
    IsStartHellModel = false;
    IncrementAndSave("GA-EndHellMode");
    const MapFields* row = CurrentMapRow(nullptr);
    Send("HellMode_End", AnalyticsParams{{"level", MaxHellLevel},
                                         {"overlevel", row ? row->MapConfigName : std::string()},
                                         {"Reset", HellPanelResetCount}});
}

void GameScene::OnClickCenter(ModeTemplate* temp) {
    if (Transform* objects = Tran_ObjParent.get()) Destroy(&objects->gameObject());
    Tran_ObjParent = nullptr;
    if (Animator* rig = An_Parent.get()) {
        if (Transform* rigNode = rig->gameObject().transform().parent()) {
            rigNode->SetPosition(Vector3::zero());
            rigNode->SetEulerAngles(Vector3::zero());
        }
    }
    isResetAnParent = true;
    GameMode mode;
    if (temp && ModeOf(*temp, &mode)) ChangeMapByModel(mode);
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
    GameArchives::IsProbationPlayer = false;
    UpdateWeaponModel();
    OnClickCenter(temp);
    if (TouchPanel* touch = sTouchPanel.get()) touch->IsShopping = false;
    IsCanStartGame = true;
    IsOverHellModelMap = false;
    MissTagert();
    GetAllGold = 0;
    MaxHellLevel = 1;
    HellPanelResetCount = 0;
    PlayerPrefs::SetInt("GA-Open-" + temp->key, 1);
    PlayerPrefs::Save();

    GameMode mode;
    if (!ModeOf(*temp, &mode)) {
        Log::Error(Str("GameScene: mode row ", temp->key, " names no mode ('", temp->ModelType, "'), so nothing starts"));
        return;
    }
    Log::Info(Str("GameScene: mode ", temp->key, " (", temp->ModelType, ") chosen from ", from));
    switch (mode) {
        case GameMode::BasicMode: LoadUI(false, false, GameMode::BasicMode); break;
        case GameMode::BountyMode: {
            GameArchives::SendReach("RewardModel01", "GA-RewardModel01");
            if (TouchPanel* touch = sTouchPanel.get()) touch->IsLevelEnd = false;
            const int times = IncrementAndSave("GA-OpenBountyMode");
            Send("BountyMode", AnalyticsParams{{"times", times}, {"from", from}});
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
            Log::Warning(Str("GameScene: mode row ", temp->key, " names ", temp->ModelType, ", which has no screens; nothing starts"));
            break;
    }
}

void GameScene::UpdateWeaponModel() {
    if (SceneObject* old = Obj_Gunsight.get()) Destroy(old);
    Obj_Gunsight = nullptr;
    Obj_Muzzle = nullptr;
    An_Weapon = nullptr;
    Lis_MuzzleEffect = {};

    const std::string& key = GameArchives::IsProbationPlayer ? GameArchives::PlayerProbationTempKey : GameArchives::PlayerModel();
    SkinTemplate* row = SkinTemplate::Tem(key);
    if (!row) {
        Log::Error(Str("GameScene: gun '", key, "' is not in the gun table; gun ", kFallbackGun, " stands in"));
        row = SkinTemplate::Tem(kFallbackGun);
        if (!row) {
            Log::Error(Str("GameScene: the gun table has no gun ", kFallbackGun, "; no gun in hand"));
            return;
        }
    }
    SkinTemp = row;
    if (TouchPanel* touch = sTouchPanel.get()) touch->SkinTemp = row;
    if (HomePanel* home = sHomePanel.get()) home->SetNoGodBtn(!row->FullAutomatic);
    if (HellPanel* hell = sHellPanel.get()) hell->SetNoGodBtn(!row->FullAutomatic);
    if (!Tran_WeaponRot) return;
    SceneObject* model = Singleton<PoolManager>::Instance()->CreatePool(row->WeaponModel, PoolType::Weapon, Tran_WeaponRot.get());
    if (!model) return;
    Obj_Gunsight = model;
    const std::array<const char*, 4> effects = {"_0", "_1", "_2", "_god"};
    for (size_t i = 0; i < effects.size(); ++i)
        Lis_MuzzleEffect[i] = QelUtils::FindComponent<ParticleSystem>(model, Str("muzzle_", row->WeaponModel, effects[i]));
    Obj_Muzzle = QelUtils::FindGameObjectByNameInAllChildren(model, "muzzle");
    model->transform().SetLocalScale(Vector3::one() * kGunScale);
    An_Weapon = model->GetComponent<Animator>();
    if (Animator* anim = An_Weapon.get()) anim->SetInteger("WeaponKey", row->Index);
    Log::Info(Str("GameScene: gun ", row->key, " (", row->WeaponModel, ")"));
}
