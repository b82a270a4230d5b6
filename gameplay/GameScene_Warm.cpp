// What play makes on first use, made in the frame after the game scene's first: every sound of
// the sound table, and the pooled objects of a map's first hits (the gun's hit effects, the ring
// tips, the coins and their score marks), each as many as one map uses at once, resting until
// play takes them, room for play's timers, the firing state and the combo counter, hidden. Two
// bullets rest ready, as a shot may come while the last one still waits out its rest before
// going back, and one cartridge, back in 0.5 s. The campaign's level display is built too and
// kept hidden, so the level's first press opens it as each later map's does.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenRoom.h"
#include "engine/core/Resources.h"
#include "framework/PoolManager.h"
#include "framework/SampleSound2D.h"
#include "framework/Sound2D.h"
#include "framework/TimerManager.h"
#include "framework/ui/UGUIDrag.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/SoundTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/Warhead.h"
#include "panels/GamePanel.h"
#include "panels/GoldPanel.h"
#include "panels/PopupScorePanel.h"

using namespace engine;

namespace {
constexpr int kSpeedGrades = 3;   // a shot's hit effect by its charge
constexpr size_t kWarmHits = 2;   // a shot through a target hits twice
constexpr size_t kWarmMarks = 4;  // the score marks of coins landing together
constexpr size_t kTimerRoom = 64; // cartridges, the level's end, the camera's shakes
constexpr size_t kWarmBullets = 2;
constexpr size_t kEffectSources = 8;  // sounds played together: a shot, a break, its coins
constexpr size_t kBulletListRoom = 16;
constexpr size_t kWarmCartridges = 1;
constexpr size_t kTweenRoom = 64;  // a level's start: the home screen going, the display and the sights

// The level display, built see-through and untouchable and hidden two frames later, once its
// parts have started; the home screen's gold counter stays the one flying gold goes to.
void WarmLevelDisplay(GameScene& scene) {
    if (scene.sGamePanel || scene.mClosedHud) return;
    const Ref<GoldPanel> counter = GoldPanel::Instance;
    GamePanel* hud = PanelManager::Create<GamePanel>("UI/Prefabs/GamePanel", SceneObject::Find("Canvas"));
    GoldPanel::Instance = counter;
    if (!hud) return;
    if (CanvasGroup* group = hud->canvasGroup()) {
        group->alpha = 0;
        group->blocksRaycasts = false;
    }
    scene.mClosedHud = hud;
    Singleton<TimerManager>::Instance()->DoFrameOnce(2, Handler<>([self = Ref<GameScene>(&scene), kept = Ref<GamePanel>(hud)] {
        GameScene* s = self.get();
        if (GamePanel* h = kept.get(); h && s && s->mClosedHud.get() == h) h->gameObject().SetActive(false);
    }));
}
}  // namespace

void GameScene::WarmPlayAfterFirstFrame() {
    // Two frame steps: the first may come later in this same frame.
    Singleton<TimerManager>::Instance()->DoFrameOnce(2, Handler<>([self = Ref<GameScene>(this)] {
        if (GameScene* scene = self.get()) scene->WarmPlay();
    }));
}

void GameScene::WarmPlay() {
    for (const SoundTemplate* row : SoundTemplate::Dic())
        if (row) SampleSound2D::Preload(row->key);

    auto* pool = Singleton<PoolManager>::Instance();
    if (const SkinTemplate* gun = SkinTemp) {
        pool->Warm(gun->BulletModel, PoolType::Bullet, Tran_Ammo.get(), kWarmBullets);
        pool->Warm("cartridge", PoolType::Bullet, nullptr, kWarmCartridges);
        Lis_Warhead.reserve(kBulletListRoom);
        for (int grade = 0; grade < kSpeedGrades; ++grade)
            if (const std::string& hit = Warhead::HitEffect(gun->WeaponModel, grade);
                Resources::TemplateExists(PoolTypePrefix(PoolType::Effect) + hit))
                pool->Warm(hit, PoolType::Effect, nullptr, kWarmHits);
    }
    for (const char* tip : {"@1016", "@1017", "@1018"})
        if (const StringTemplate* row = StringTemplate::Tem(tip)) pool->Warm("tips/" + row->text, PoolType::Effect, nullptr, 1);
    pool->Warm("gold/PopupGold", PoolType::Object, nullptr, kMaxCoinsPerHit);
    Lis_Gold.reserve(kMaxCoinsPerHit);
    for (const char* mark : {"score/+1", "score/+2"}) pool->Warm(mark, PoolType::Effect, nullptr, kWarmMarks);
    Singleton<TimerManager>::Instance()->Reserve(kTimerRoom);
    ReserveTweens(kTweenRoom);
    UGUIDrag::FindCanvas();
    Sound2D::ReserveEffectSources(kEffectSources);
    ReadyFireState();
    if (!mComboCounter)
        if (PopupScorePanel* counter = ShowComboCounter()) counter->Hide();
    // The rig's move into the level and the counter's jump fire animation events: their lists' room.
    if (Animator* rig = An_Parent.get()) rig->MakeRoomForEvents();
    if (PopupScorePanel* counter = mComboCounter.get())
        if (Animator* jump = counter->sAnimator.get()) jump->MakeRoomForEvents();
    if (Enum_GameMode == GameMode::BasicMode) WarmLevelDisplay(*this);
}

PopupScorePanel* GameScene::ShowComboCounter() {
    if (PopupScorePanel* counter = mComboCounter.get()) {
        counter->ShowAgain();
        return counter;
    }
    mComboCounter = PanelManager::Create<PopupScorePanel>(kPopupScorePanel, SceneObject::Find("Canvas"));
    return mComboCounter.get();
}

void GameScene::HideComboCounter() {
    if (PopupScorePanel* counter = sPopupScorePanel.get()) counter->Hide();
    sPopupScorePanel = nullptr;
}
