/*
 * Makes two offers that a rewarded video can pay for: a gun to try and a mode to play at once. The
 * opener fills in the public fields before the panel starts; a press goes to RewardedVideo, whose
 * delayed call by name reaches GetRaw, and GetRaw gives the reward, tells the listeners and
 * closes. ProbationOffer holds the closing flag that the handlers check, so a press or a reward
 * that comes during the closing clip starts nothing more.
 */
#include "panels/ProbationPanel.h"

#include "archive/GameArchives.h"
#include "archive/Saturating.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(ProbationPanel);
REGISTER_COMPONENT(ProbationBPanel);

namespace {
constexpr int kVideoGun = 2;
constexpr int kFromOffer = 2;

template <typename C>
Button* Bind(SceneObject* root, const char* name, C* panel, void (C::*handler)()) {
    Button* b = QelUtils::FindComponent<Button>(root, name);
    if (b)
        b->onClick += Event<>::Listener(panel, handler);
    else
        Log::Error(Str(panel->TypeName(), ": the template has no button \"", name, "\""));
    return b;
}
}  // namespace

void ProbationOffer::SetUpClose() {
    An_ProbationPanel = GetComponent<Animator>();
    if (auto* relay = GetComponent<UGUIAnimationEvent>())
        relay->SetCallBackEvent("DirectDestroy",
                                ED_Void(static_cast<EffectWidget*>(this), &EffectWidget::DirectDestroy));
}

void ProbationOffer::ClosePanel() {
    if (mIsClosing) return;
    // Set before the event is raised, so a listener that calls ClosePanel again returns at once
    // and the event goes out a single time.
    mIsClosing = true;
    if (ED_OnClickProbationClose) ED_OnClickProbationClose();
    Animator* anim = An_ProbationPanel.get();
    // The clip's event is what destroys the panel; with no "close" state it would never come, so
    // the panel goes at once.
    if (anim && anim->HasState("close"))
        anim->Play("close");
    else
        DirectDestroy();
}

void ProbationPanel::SuperOnAwake() {
    SetUpClose();
    SceneObject* root = &gameObject();
    sp_Icon = QelUtils::FindComponent<Image>(root, "icon");
    Bind(root, "Btn_ads", this, &ProbationPanel::PlayAds);
    Bind(root, "Btn_no", this, &ProbationPanel::NoUse);
    RegisterMethod("GetRaw", &ProbationPanel::GetRaw);
}

void ProbationPanel::SuperOnStart() {
    if (!ProbationTemp) {
        Log::Error("ProbationPanel: opened without a gun; it closes");
        ClosePanel();
        return;
    }
    if (Image* icon = sp_Icon.get())
        icon->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, ProbationTemp->SkinIcon);
}

void ProbationPanel::PlayAds() {
    if (!ProbationTemp || isClosing()) return;
    // Copied out of the template, because the callbacks may run after this panel is gone; none of
    // them touches it.
    const std::string model = ProbationTemp->WeaponModel;
    const bool counts = ProbationTemp->CurrencyType == kVideoGun;
    mVideo.Show(
        *this, "ProbationPanel", {},
        [model] { GameApplication::Instance()->EngineAnalyticsCustom("TryUse", AnalyticsParams{{"model", model}}); }, {},
        // Too late to lend the gun: the video still pays its gem and counts toward the gun.
        [counts, key = ProbationTemp->key] {
            RewardedVideo::OpenRewardPanel(1);
            if (counts && CountVideo(key)) GameArchives::UnlockModel(key, true);
            PlayerPrefs::Save();
        });
}

// The new count is stored before UnlockModel is asked, so that its answer can include this video:
// a stored 2 becomes 3, then the question is put. Callers that get true call UnlockModel again
// with true.
bool ProbationPanel::CountVideo(const std::string& key) {
    const std::string watched = "GA-AdsTimes" + key;
    PlayerPrefs::SetInt(watched, PlayerPrefs::GetInt(watched, 0) + 1);
    PlayerPrefs::Save();
    return GameArchives::UnlockModel(key, false);
}

void ProbationPanel::GetRaw() {
    // Released before the checks, so that an early return does not leave the video pending.
    mVideo.Done();
    if (!ProbationTemp || isClosing()) return;
    RewardedVideo::OpenRewardPanel(1);
    const SkinTemplate& gun = *ProbationTemp;
    bool won = false;
    // A gun of another currency type skips the count, keeps won false and is lent.
    if (gun.CurrencyType == kVideoGun) won = CountVideo(gun.key);
    if (won) {
        RewardedVideo::Toast("@1035");
        // Paid off: unlocked before it is selected, so the store, the list and the share panel
        // agree that the player owns it.
        GameArchives::UnlockModel(gun.key, true);
        GameArchives::IsProbationPlayer = false;
        GameArchives::SetSelectModel(gun.key);
    } else {
        GameArchives::IsProbationPlayer = true;
        GameArchives::PlayerProbationTempKey = gun.key;
    }
    // Raised for a won gun and a lent one alike, after the archive fields are set, so a listener
    // reads the new state.
    if (ED_UpdateWeaponModel) ED_UpdateWeaponModel();
    ClosePanel();
}

void ProbationPanel::NoUse() {
    if (isClosing()) return;
    GameApplication::Instance()->EngineAnalyticsCustom(
        "NoTryUse", AnalyticsParams{{"model", ProbationTemp ? ProbationTemp->WeaponModel : std::string()}});
    ClosePanel();
}

void ProbationBPanel::SuperOnAwake() {
    SetUpClose();
    SelectTemplate = ModeTemplate::Tem("1002");
    if (!SelectTemplate) Log::Error("ProbationBPanel: the mode table has no Bounty row 1002");
    SceneObject* root = &gameObject();
    // Both buttons share PlayAds; IsFree decides which one shows and which way the press goes.
    Btn_free = Bind(root, "Btn_free", this, &ProbationBPanel::PlayAds);
    Btn_ads = Bind(root, "Btn_ads", this, &ProbationBPanel::PlayAds);
    Bind(root, "Btn_no", this, &ProbationBPanel::NoUse);
    RegisterMethod("GetRaw", &ProbationBPanel::GetRaw);
}

void ProbationBPanel::SuperOnStart() {
    if (Button* b = Btn_free.get()) b->gameObject().SetActive(IsFree);
    if (Button* b = Btn_ads.get()) b->gameObject().SetActive(!IsFree);
}

void ProbationBPanel::PlayAds() {
    if (isClick || isClosing()) return;
    GameApplication::Instance()->EngineAnalyticsCustom(
        "TryModel", AnalyticsParams{{"model", SelectTemplate ? SelectTemplate->ModelType : std::string()}});
    if (IsFree) {
        isClick = true;
        if (ED_OnClickSelect) ED_OnClickSelect(SelectTemplate, kFromOffer);
        ClosePanel();
        return;
    }
    // A video may end inside Show: a failed one has let go of the press by the time Show returns.
    isClick = true;
    Ref<ProbationBPanel> self(this);
    const bool started = mVideo.Show(
        *this, "ProbationBPanel", {}, {},
        [self] {
            if (ProbationBPanel* panel = self.get()) panel->isClick = false;
        },
        [] { RewardedVideo::OpenRewardPanel(1); });  // too late to try the mode: its gem still
    // When Show returns false because no video started, no callback will run, so the press must be
    // released here. A video that did start keeps the press until it fails.
    if (!started) isClick = false;
}

void ProbationBPanel::GetRaw() {
    mVideo.Done();
    if (isClosing()) return;
    RewardedVideo::OpenRewardPanel(1);
    // The choice goes out before ClosePanel raises ED_OnClickProbationClose, so the mode is chosen
    // before the close is heard.
    if (ED_OnClickSelect) ED_OnClickSelect(SelectTemplate, kFromOffer);
    ClosePanel();
}

void ProbationBPanel::NoUse() {
    if (isClosing()) return;
    GameApplication::Instance()->EngineAnalyticsCustom(
        "NoTryModel", AnalyticsParams{{"model", SelectTemplate ? SelectTemplate->ModelType : std::string()}});
    ClosePanel();
}
