/*
 * Runs a chain of timed gifts behind one button: wait, open, receive, then wait for the next
 * level. The level and the moment the gift is ready are kept in PlayerPrefs, and KeepTime is the
 * working copy that the countdown compares with the clock. StartTime picks the waiting or the
 * ready state, UpdateTxTime ticks until the wait ends, and OnClickOpen builds the panel that fits.
 * The panels call back through named animation events, one of which pays the gift in PupupGift and
 * starts the next wait.
 */
#include "archive/screens/SignInBtn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/NumberText.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/ZebTools.h"
#include "framework/tables/SignInTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "panels/GemFlyPanel.h"
#include "panels/PopupTipsPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(SignInBtn);

namespace {
constexpr const char* kLevelKey = "GA-SignLevel";
constexpr const char* kTimeKey = "GA-SignInTime";
constexpr const char* kFirstGiftKey = "GA-SignInGift";
constexpr double kNearSeconds = 2 * 3600.0;  // under this the waiting panel says "almost there"
constexpr float kEffectSeconds = 2.0f;

double Now() { return ZebTools::GetCurrentTime(); }

void Play(const Ref<Animator>& animator, const char* state) {
    if (Animator* a = animator.get()) a->Play(state);
}

void PlayGiftEffect(const char* name, SceneObject* at) {
    Transform* parent = at->transform().parent();
    auto* pool = Singleton<PoolManager>::Instance();
    if (SceneObject* fx = pool->CreatePool(name, PoolType::Effect, parent)) {
        fx->transform().SetPosition(at->transform().position());
        pool->RecyclePool(kEffectSeconds, fx, false);
    }
}
}  // namespace

std::string SignInBtn::WaitText(double seconds) {
    const auto total = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return buf;
}

// The store holds ticks, while the rest of the class works in wall-clock seconds. A missing or
// unreadable time counts as now, so the gift is ready instead of being locked away.
double SignInBtn::StoredReadyTime() {
    const std::string stored = PlayerPrefs::GetString(kTimeKey, "");
    if (stored.empty()) return Now();
    if (auto ticks = NumberText::TryParseLong(stored)) return LocalDateTime::FromTicks(*ticks).WallSeconds();
    Log::Error(Str("SignInBtn: \"", kTimeKey, "\" holds \"", stored, "\", not a time; the gift is ready now"));
    return Now();
}

void SignInBtn::StoreReadyTime(double wallSeconds) {
    PlayerPrefs::SetString(kTimeKey, std::to_string(LocalDateTime::FromWallSeconds(wallSeconds).Ticks()));
}

// Compares with the copy in KeepTime, so a change to the stored time has no effect here until
// StartTime or GetRaw reads it again.
bool SignInBtn::IsReady() const { return Now() >= KeepTime; }

void SignInBtn::Awake() {
    btn_click = QelUtils::FindComponent<Button>(&gameObject(), "btn_click");
    if (Button* b = btn_click.get()) b->onClick += Event<>::Listener(this, &SignInBtn::OnClickOpen);
    else Log::Error(Str("SignInBtn on \"", gameObject().name, "\": no button \"btn_click\""));
    tx_time = QelUtils::FindComponent<engine::Text>(&gameObject(), "tx_time");
    An_Self = GetComponent<Animator>();
    RegisterMethod("UpdateTxTime", &SignInBtn::UpdateTxTime);
    RegisterMethod("GetRaw", &SignInBtn::GetRaw);
}

void SignInBtn::Start() {
    Level = PlayerPrefs::GetInt(kLevelKey, 0);
    // Level 0 means no gift has been started yet, so the first wait is set up. A saved level goes
    // straight to StartTime, which keeps the stored ready time; calling InitLevel there would
    // restart the wait at each launch.
    if (Level == 0) {
        Level = kFirstLevel;
        InitLevel();
        return;
    }
    StartTime();
}

void SignInBtn::OnDestroy() {
    // The panels live under the canvas: they go with the button that opened them.
    if (SceneObject* p = mSignInPanel.get()) Destroy(p);
    if (SceneObject* p = mSignInGet.get()) Destroy(p);
}

void SignInBtn::InitLevel() {
    // Past the last level the value falls back to kLastLevel, so the final gift repeats.
    Level = std::clamp(Level, kFirstLevel, kLastLevel);
    PlayerPrefs::SetInt(kLevelKey, Level);
    mSignInTemplate = SignInTemplate::Tem(Level);
    const float minutes = mSignInTemplate ? mSignInTemplate->DownTime : 0.0f;
    if (!mSignInTemplate) Log::Error(Str("SignInBtn: no gift row ", Level, "; its gift is ready at once"));
    // DownTime is in minutes: 30 puts the ready time 1800 seconds ahead. It must be stored before
    // StartTime, which reads it back.
    StoreReadyTime(Now() + minutes * 60.0);
    StartTime();
}

void SignInBtn::StartTime() {
    // Looked up here as well because a resumed level arrives from Start without passing through
    // InitLevel.
    mSignInTemplate = SignInTemplate::Tem(Level);
    KeepTime = StoredReadyTime();
    if (!IsReady()) {
        Play(An_Self, "gift01_idle");
        // Several paths lead here, and the check keeps a running countdown from being doubled.
        if (!IsInvoking("UpdateTxTime")) InvokeRepeating("UpdateTxTime", 0, 1);
        return;
    }
    Play(An_Self, "gift01_idleZ");
    ZebTools::SetText(tx_time.get(), StringTemplate::TextOf("@1103"));
    // The wait ended while the waiting panel was up, so that panel plays its way out and the gift
    // opens without another tap. OnClickOpen takes the gift branch because IsReady is true by now.
    if (mSignInPanel) {
        Play(An_SignInPanel, "gift02_out");
        OnClickOpen();
    }
}

void SignInBtn::SetWaitLabels(const std::string& text) {
    ZebTools::SetText(tx_time.get(), text);
    ZebTools::SetText(CountDown.get(), text);
}

void SignInBtn::UpdateTxTime() {
    if (!IsReady()) {
        SetWaitLabels(WaitText(KeepTime - Now()));
        return;
    }
    // Stopped before StartTime, which reads the stored time again and can start a fresh countdown
    // if it still finds a wait.
    CancelInvoke("UpdateTxTime");
    StartTime();
}

// The relay is set only when a panel was built, so callers must check the returned panel before
// using it. A prefab without the component gets one added.
SceneObject* SignInBtn::BuildPanel(const char* path, UGUIAnimationEvent*& relay) {
    SceneObject* panel = QelUtils::InstantiateDump(path, SceneObject::Find("Canvas"));
    if (!panel) return nullptr;
    relay = panel->GetComponent<UGUIAnimationEvent>();
    if (!relay) relay = panel->AddComponent<UGUIAnimationEvent>();
    return panel;
}

void SignInBtn::OnClickOpen() {
    UGUIAnimationEvent* relay = nullptr;
    if (!IsReady()) {
        // One waiting panel at a time; CloseSignInPanel clears the reference, and then a tap can
        // build a new one.
        if (mSignInPanel) return;
        SceneObject* panel = BuildPanel(kWaitingPrefab, relay);
        if (!panel) return;
        mSignInPanel = panel;
        An_SignInPanel = panel->GetComponent<Animator>();
        relay->SetCallBackEvent("ClosePanel", ED_Void(this, &SignInBtn::CloseSignInPanel));
        if (auto* b = QelUtils::FindComponent<Button>(panel, "btn_accelerate"))
            b->onClick += Event<>::Listener(this, &SignInBtn::OnClickSignInPanelAccelerate);
        if (auto* b = QelUtils::FindComponent<Button>(panel, "btn_return"))
            b->onClick += Event<>::Listener(this, &SignInBtn::OnClickSignInPanelClose);
        // The comparison is strict: 7260 seconds left picks "@1106", while exactly 7200 picks
        // "@1120".
        ZebTools::SetText(QelUtils::FindComponent<engine::Text>(panel, "tx_time"),
                 StringTemplate::TextOf(KeepTime - Now() > kNearSeconds ? "@1106" : "@1120"));
        CountDown = QelUtils::FindComponent<engine::Text>(panel, "CountDown");
        ZebTools::SetText(CountDown.get(), WaitText(KeepTime - Now()));
        return;
    }
    if (mSignInGet) return;
    // The stored flag limits this report to the first gift opened, across launches too.
    if (PlayerPrefs::GetInt(kFirstGiftKey, 0) == 0) {
        PlayerPrefs::SetInt(kFirstGiftKey, 1);
        GameApplication::Instance()->EngineAnalyticsCustom("SignInGift", AnalyticsParams{{"gift", 1}});
    }
    // Records which level this opening is for; PupupGift pays only while it still matches Level.
    mOpenedLevel = Level;
    SceneObject* panel = BuildPanel(kGiftPrefab, relay);
    if (!panel) {
        PupupGift();  // without its show the gift is still the player's
        return;
    }
    mSignInGet = panel;
    relay->SetCallBackEvent("PupupGift", ED_Void(this, &SignInBtn::PupupGift));
    relay->SetCallBackEvent("CloseSignInGet", ED_Void(this, &SignInBtn::CloseSignInGet));
}

// Just starts the closing animation. The panel is destroyed when its "ClosePanel" event reaches
// CloseSignInPanel.
void SignInBtn::OnClickSignInPanelClose() { Play(An_SignInPanel, "gift02_out"); }

void SignInBtn::CloseSignInPanel() {
    if (SceneObject* p = mSignInPanel.get()) Destroy(p);
    mSignInPanel = nullptr;
    An_SignInPanel = nullptr;
    CountDown = nullptr;
}

void SignInBtn::OnClickSignInPanelAccelerate() {
    Play(An_SignInPanel, "gift02_click");
    PlayAds();
}

void SignInBtn::PlayAds() {
    if (mVideoOut) return;
    GameApplication* app = GameApplication::Instance();
    if (!app->IsIncentivizedAdAvailable()) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1021"));
        return;
    }
    mVideoOut = true;
    Ref<SignInBtn> self(this);
    // Copied so that the report names the level at which the video started, even if Level has
    // moved on.
    const int level = Level;
    app->ShowIncentivizedAd([self, level](bool finished) {
        GameApplication::ReportRewardedVideo(finished, "SignInBtn", {{"tempkey", level}});
        if (finished) {
            // The two hours are the player's once the video is watched, whatever became of the
            // button meanwhile: they go to the store here; the button only shows them.
            StoreReadyTime(StoredReadyTime() - kVideoSeconds);
        }
        if (SignInBtn* button = self.get()) {
            // Cleared for an unfinished video too, so the player can try again.
            button->mVideoOut = false;
            if (finished) button->Invoke("GetRaw", kRewardDelay);
        }
    });
}

void SignInBtn::GetRaw() {
    // A running countdown compares with KeepTime on each tick, so replacing it is enough to show
    // the shorter wait or to end it.
    KeepTime = StoredReadyTime();
    if (!IsInvoking("UpdateTxTime")) StartTime();  // the countdown notices by itself
}

void SignInBtn::PupupGift() {
    if (mOpenedLevel != Level) return;  // paid already: the next gift's wait has begun
    // Level alone would not stop a second payment at the last level, where InitLevel clamps it
    // back to the same number. Zero matches no running level, because Start replaces 0 with
    // kFirstLevel.
    mOpenedLevel = 0;
    // Kept before InitLevel below points mSignInTemplate at the next level's row; reading the
    // member afterwards would pay the wrong gift.
    const SignInTemplate* row = mSignInTemplate;
    // When the gift panel could not be built, the effects play at the button instead.
    SceneObject* at = mSignInGet ? mSignInGet.get() : &gameObject();
    if (row && row->GemCount > 0) PlayGiftEffect("gift/gem", at);
    if (row && row->GoldCount > 0) PlayGiftEffect("gift/gold", at);
    SampleSound2D::PlayEffect("gift01");
    SampleSound2D::PlayEffect("gift02");
    // The next gift's wait starts as this one is paid, in one commit with the payment: a second
    // tap meanwhile finds the chest waiting.
    ++Level;
    InitLevel();
    if (row) {
        if (const SkinTemplate* gun = SkinTemplate::Tem(row->Gun)) {
            // A gun the player already has is replaced by its gold value. The row's own gold and
            // gems are given in either case.
            if (GameArchives::IsUnlockModel(gun->key)) GemFlyPanel::Open(gun->UnlockGetGold);
            else GameArchives::UnlockModel(*gun, 2);
        }
        GemFlyPanel::Open(row->GoldCount, 0, row->GemCount);
    }
}

void SignInBtn::CloseSignInGet() {
    if (SceneObject* p = mSignInGet.get()) Destroy(p);
    // OnClickOpen ignores taps on a ready gift while this is set, so clearing it lets the next one
    // open.
    mSignInGet = nullptr;
}
