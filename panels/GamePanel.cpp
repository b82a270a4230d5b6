/*
 * Draws the state of a campaign map and passes the player's taps to the opener through two
 * delegates. One instance serves many maps: SuperOnAwake finds the parts once, and SuperOnStart
 * draws what the opener's fields say, for the first map and again from Reopen. During a map the
 * opener reports progress through SetGod, UseOneBullet and OverMapTemp, then GameEnd or GameLose.
 * Whatever those calls hide, show or animate has to be undone in Rewind, or it carries over into
 * the next map. Score, where 1 means full, decides whether a tap on the god button starts the
 * gauge's drain.
 */
#include "panels/GamePanel.h"

#include <exception>
#include <string>

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/TimerManager.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/StringTemplate.h"
#include "panels/GodGauge.h"
#include "panels/GoldPanel.h"
#include "panels/LevelStrip.h"
#include "panels/LiveLobby.h"

using namespace engine;

REGISTER_COMPONENT(GamePanel);

namespace {
constexpr const char* kGuidanceKey = "GA-GuidanceGodPanel";  // the god button's hint was followed
constexpr size_t kStripRoom = 5;  // a level's maps

// Lights the first `count` icons and hides the rest: 3 of 7 shows indexes 0 to 2. Zero hides them
// all, and a count above the size shows them all.
void ShowFirst(const std::vector<Ref<SceneObject>>& icons, int count) {
    for (int i = 0; i < static_cast<int>(icons.size()); ++i)
        if (SceneObject* o = icons[i].get()) o->SetActive(i < count);
}

// A button the template lacks is skipped, and the display works without it.
void Bind(SceneObject* root, const char* name, GamePanel* panel, void (GamePanel::*handler)()) {
    if (auto* b = QelUtils::FindComponent<Button>(root, name)) b->onClick += Event<>::Listener(panel, handler);
}
}  // namespace

void GamePanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    // Room for what each opener sets, so a display kept between maps opens without a heap call.
    Lis_MapLis.reserve(kStripRoom);
    Lis_OverRect.reserve(kStripRoom);
    ED_OnClickReset.Reserve(1);
    ED_OnClickGod.Reserve(1);
    Tx_Level = QelUtils::FindComponent<Text>(root, "tx_level");
    Tx_Count = QelUtils::FindComponent<Text>(root, "tx_count");
    // A name that is not found still takes its slot, so an index in the vector remains the
    // bullet's number.
    for (int i = 0; i < 7; ++i)
        Lis_Bullet.emplace_back(QelUtils::FindGameObjectByNameInAllChildren(root, "bullet_" + std::to_string(i)));
    if (Text* count = Tx_Count.get())
        for (int i = 0; i < 3; ++i)
            Lis_Bulletb.emplace_back(QelUtils::FindGameObjectByName(&count->gameObject(), "bulletb_" + std::to_string(i)));
    Bind(root, "btn_Reset", this, &GamePanel::OnClickResetGame);
    Bind(root, "btn_ads", this, &GamePanel::OnClickAds);
    Bind(root, "btn_back", this, &GamePanel::OnClickBack);
    Bind(root, "btn_god", this, &GamePanel::OnClickGod);
    // The gold counter is built beside the level text, under the same parent.
    if (Text* level = Tx_Level.get()) mGold = GoldPanel::Create(level->gameObject().parent());
    mGauge.Find(root);
    GuidanceGodPanel = QelUtils::FindGameObjectByNameInAllChildren(root, "GuidanceGodPanel");
    sp_mask = QelUtils::FindComponent<Image>(root, "sp_mask");
    mBoss = QelUtils::FindComponent<Image>(root, "sp_boss");
    // Remembered before the first map is drawn, so that Rewind can put the icon back.
    if (Image* boss = mBoss.get()) mBossSprite = boss->sprite;
    if (auto* tryagain = QelUtils::FindComponent<Image>(root, "tryagain")) {
        tryagain->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, StringTemplate::TextOf("@1006"));
        // Sized to the sprite just set, whose name comes from the string table; without a sprite
        // there is no size to take.
        if (tryagain->sprite) tryagain->SetNativeSize();
    }
    // The level-up mark rests ready, so a map's end builds nothing for it.
    try {
        Singleton<PoolManager>::Instance()->Warm("UI/leveUP", PoolType::Effect, &transform(), 1);
    } catch (const std::exception& e) {
        Log::Warning(Str("GamePanel: no level-up effect: ", e.what()));
    }
}

void GamePanel::SuperOnStart() {
    ShowGodGroup(!IsFullAutomatic);
    // The strip is reset before the cleared marks are drawn, since OverMapTemp works on the
    // Lis_OverRect handed to LevelStrip here. The false keeps maps cleared earlier from playing
    // the level-up effect again.
    ResetLevel();
    OverMapTemp(NowMapIndex, false);
    SetLevelTx();
    SetNowMapTemp();
    if (!IsUseGod) {
        SetGod(Score, false);
        return;
    }
    // The request is used up here. Score is 0 although the gauge is drawn full, so a tap during
    // the drain does not start a second one. Running tweens are killed before the gauge is set, or
    // they would move it away from full.
    IsUseGod = false;
    Score = 0;
    mGauge.KillTweens();
    mGauge.Set(1);
    DrainGauge(false);
}

void GamePanel::Close() {
    // Once hidden the counter is no target for flying gold, as a destroyed one would be.
    Ref<GoldPanel> gold = mGold;
    // The callback holds the counter by reference and not the panel. The comparison matters
    // because another counter may have become the Instance during the fade, and that one must
    // stay.
    FadeOutAndHide([gold] {
        if (gold.get() && GoldPanel::Instance == gold) GoldPanel::Instance = nullptr;
    });
}

// The opener's fields are zeroed here, so they have to be set after this call. Clearing the
// delegates keeps the last map's handlers from being called by the next one, and clearing the
// vector keeps the room reserved in SuperOnAwake.
void GamePanel::Rewind() {
    IsFullAutomatic = false;
    Score = 0;
    NowMapIndex = 0;
    LevelNumber = 0;
    Lis_MapLis.clear();
    IsUseGod = false;
    BulletCount = 0;
    ED_OnClickReset.Clear();
    ED_OnClickGod.Clear();
    Tween::Kill(this);  // the drain of a display opened in god mode
    mGauge.KillTweens();
    mGauge.ShowGlow(false);
    if (Text* count = Tx_Count.get()) {
        // The count's tween is stopped before its scale is restored; a punch still running would
        // overwrite the scale. Its group is shown again because GameEnd hides it.
        Tween::Kill(&count->transform());
        count->transform().SetLocalScale(Vector3::one());
        if (SceneObject* group = count->gameObject().parent()) group->SetActive(true);
    }
    if (SceneObject* hint = GuidanceGodPanel.get()) hint->SetActive(false);
    if (Image* m = sp_mask.get()) m->gameObject().SetActive(false);
    if (Image* boss = mBoss.get()) boss->sprite = mBossSprite;
}

void GamePanel::Reopen(float duration, Ease ease) {
    gameObject().SetActive(true);
    transform().SetAsLastSibling();
    // Takes back the role of flying gold's target, which Close gave up, before the start draws
    // anything.
    if (GoldPanel* gold = mGold.get()) GoldPanel::Instance = gold;
    SuperOnStart();
    FadeIn<GamePanel>(duration, ease);
}

void GamePanel::ShowGodGroup(bool on) { mGauge.ShowGroup(on); }

void GamePanel::ResetLevel() { LevelStrip::Reset(&gameObject(), Lis_MapLis, Lis_OverRect); }

void GamePanel::SetLevelTx() { LevelStrip::SetLevelText(Tx_Level.get(), LevelNumber); }

void GamePanel::ShowBullets() {
    // Unlimited bullets (a golden-pig level) read as the Hell display shows them: "∞", every icon.
    const bool unlimited = BulletCount < 0;
    // With seven icons, a count of 3 lights three and reads "x3", 10 lights all seven and reads
    // "x10", and -1 lights all seven and reads "∞".
    const int icons = unlimited ? static_cast<int>(Lis_Bullet.size()) : BulletCount;
    ShowFirst(Lis_Bullet, icons);
    ShowFirst(Lis_Bulletb, icons);
    if (Text* t = Tx_Count.get()) t->SetText(unlimited ? std::string("∞") : "x" + std::to_string(BulletCount));
}

void GamePanel::SetNowMapTemp() { ShowBullets(); }

bool GamePanel::UseOneBullet() {
    // From 1 the count reaches 0, the god group goes and the result is true. An unlimited count of
    // -1 becomes -2, which is still negative, so the display stays at "∞" and the result is false.
    BulletCount -= 1;
    if (BulletCount == 0) ShowGodGroup(false);
    ShowBullets();
    PunchCount(Tx_Count.get());
    return BulletCount == 0;
}

void GamePanel::SetGod(float score, bool isTw) {
    Score = score;
    mGauge.Show(score, isTw, this);
    // The hint needs a full gauge, a player who has not yet followed it, and a game that is not
    // automatic.
    const bool full = Score >= 1;
    if (SceneObject* hint = GuidanceGodPanel.get())
        hint->SetActive(full && CPlayerPrefs::GetInt(kGuidanceKey, 0) == 0 && !IsFullAutomatic);
}

// The 5 s drain of god mode; the one of a display opened in god mode carries no id.
void GamePanel::DrainGauge(bool withId) {
    if (!mGauge.fill) return;
    // Without an id the end of the drain goes through SetGod(0), which also settles Score and the
    // hint; with an id no completion is attached here.
    Tweener t = mGauge.TweenTo(0, kGodSeconds, this, withId);
    if (!withId) t.OnComplete([this] { SetGod(0, false); });
}

void GamePanel::OnClickGod() {
    if (Score >= 1) {
        CPlayerPrefs::SetInt(kGuidanceKey, 1);
        mGauge.ShowGlow(false);
        if (SceneObject* hint = GuidanceGodPanel.get()) hint->SetActive(false);
        // Zeroed at once, so a second tap does not restart the drain. Old tweens are killed before
        // the new drain begins, as killing them afterwards could stop it too.
        Score = 0;
        mGauge.KillTweens();
        DrainGauge(true);
    }
    // Raised for a tap at any score; at 0.6 the display changes nothing itself and leaves the
    // answer to the opener.
    if (ED_OnClickGod) ED_OnClickGod();
}

void GamePanel::OverMapTemp(int level, bool iseffect) {
    LevelStrip::ShowCleared(Lis_OverRect, level);
    // Levels count from 1 and the vector from 0, so level 2 takes element 1. Level 0, or one past
    // the strip, has no mark and plays no effect.
    SceneObject* mark = level >= 1 && level <= static_cast<int>(Lis_OverRect.size()) ? Lis_OverRect[level - 1].get() : nullptr;
    if (!iseffect || !mark) return;
    SceneObject* fx = nullptr;
    try {
        fx = Singleton<PoolManager>::Instance()->CreatePool("UI/leveUP", PoolType::Effect, &transform());
    } catch (const std::exception& e) {
        Log::Warning(Str("GamePanel: no level-up effect: ", e.what()));
    }
    if (!fx) return;
    fx->transform().SetPosition(mark->transform().position());
    // The timer holds a reference to the effect and not to the panel, so after 2000 ms it recycles
    // the effect if it still exists, whatever became of the display.
    Ref<SceneObject> ref(fx);
    Singleton<TimerManager>::Instance()->DoOnce(2000, Handler<>([ref] {
        if (SceneObject* o = ref.get()) Singleton<PoolManager>::Instance()->RecycleObj(o);
    }));
}

void GamePanel::GameEnd() {
    ShowGodGroup(false);
    if (Text* t = Tx_Count.get())
        if (SceneObject* group = t->gameObject().parent()) group->SetActive(false);
}

void GamePanel::GameLose() {
    if (Image* m = sp_mask.get()) m->gameObject().SetActive(true);
}

void GamePanel::OnClickResetGame() {
    // The mask goes before the event, so the handler starts from a display without it.
    if (Image* m = sp_mask.get()) m->gameObject().SetActive(false);
    if (ED_OnClickReset) ED_OnClickReset(true);
}

void GamePanel::OnClickBack() {
    // The opener hears of the reset before the lobby is shown.
    if (ED_OnClickReset) ED_OnClickReset(true);
    LiveLobby::Show();
}

void GamePanel::OnClickAds() {}
