/*
 * Gives lobby dialogs a shared life cycle: opening, closing by animation, and a rewarded video
 * tied to the opening it was started in. PlayVideo remembers the opening number, and OnVideoResult
 * decides whether the result still belongs to the dialog on screen. If so, GetRaw runs after a
 * delay; otherwise PayLateVideo runs the caller's late action. Subclasses put their reward in
 * GetRaw and their after-close work in ActiveToOFF.
 */
#include "lobby/LobbyDialog.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "panels/PopupTipsPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

// Returns false when no video is available, and then done is not called. When it returns true,
// done gets the result after it has been reported.
bool ShowLobbyVideo(const std::string& from, std::function<void(bool)> done) {
    GameApplication* app = GameApplication::Instance();
    if (!app->IsIncentivizedAdAvailable()) {
        PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1021"));
        return false;
    }
    app->ShowIncentivizedAd([from, done = std::move(done)](bool finished) {
        GameApplication::ReportRewardedVideo(finished, from);
        if (done) done(finished);
    });
    return true;
}

// A name with no sprite in the atlas leaves the image as it was.
void SetGameSprite(Image* image, const std::string& name) {
    if (!image) return;
    if (auto sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, name)) image->sprite = sprite;
}

void LobbyDialog::Awake() {
    animator = GetComponent<Animator>();
    auto* events = GetComponent<UGUIAnimationEvent>();
    if (!events) events = gameObject().AddComponent<UGUIAnimationEvent>();
    // Both registrations here name virtual methods, so the animation event and the delayed call
    // reach a subclass's overrides.
    events->SetCallBackEvent("ActiveToOFF", ED_Void(this, &LobbyDialog::ActiveToOFF));
    RegisterMethod("GetRaw", &LobbyDialog::GetRaw);
}

bool LobbyDialog::IsShown() const { return gameObject().activeSelf(); }

void LobbyDialog::OnEnable() { BeginOpening(); }

// The new number makes results of earlier videos stale, and clearing mClosing lets a dialog
// reopened during its close animation be closed again.
void LobbyDialog::BeginOpening() {
    ++mOpening;
    isClick = false;
    mClosing = false;
    mVideoOut = false;
}

void LobbyDialog::Open() {
    // An object that is already active is not switched on again, so the new opening is counted
    // directly instead of through OnEnable.
    if (IsShown()) BeginOpening();
    else gameObject().SetActive(true);
    if (Animator* a = animator.get()) a->Play("open");
}

// Blocks further input at once, and a repeated call does not restart the animation. With a "close"
// state, hiding is left to the animation's ActiveToOFF event; without one it happens here.
void LobbyDialog::PlayClose() {
    isClick = true;
    if (mClosing) return;
    mClosing = true;
    Animator* a = animator.get();
    if (a && a->HasState("close")) {
        a->Play("close");
        return;
    }
    Log::Warning(Str("LobbyDialog \"", gameObject().name, "\": no \"close\" to play; it closes at once"));
    ActiveToOFF();
}

void LobbyDialog::ActiveToOFF() { gameObject().SetActive(false); }

// A missing button is logged and gives null, so callers can go on without it.
Button* WireButton(SceneObject& root, const char* name, std::function<void()> handler, const std::string& owner) {
    Button* button = QelUtils::FindComponent<Button>(&root, name);
    if (!button) {
        Log::Error(Str(owner, ": the template has no button \"", name, "\""));
        return nullptr;
    }
    button->onClick += std::move(handler);
    return button;
}

Button* LobbyDialog::Wire(const char* name, std::function<void()> handler) {
    return WireButton(gameObject(), name, std::move(handler), gameObject().name);
}

void PayLateVideo(const std::string& from, const std::string& trackerEvent, const std::function<void()>& late) {
    Log::Info(Str("\"", from, "\": a video finished after its screen closed; ",
                  late ? "it pays what it was watched for" : "it starts nothing"));
    if (!late) return;
    GameApplication::Instance()->ReYunTrackEvent(trackerEvent);
    late();
}

void LobbyDialog::PlayVideo(const std::string& from, const std::string& trackerEvent, std::function<void()> late) {
    if (isClick || mVideoOut) return;
    // Set before the video is requested, so a result that arrives during the call can clear it.
    // The dialog is held by Ref because it may be gone by then.
    mVideoOut = true;
    Ref<LobbyDialog> self(this);
    const int opening = mOpening;
    if (!ShowLobbyVideo(from, [self, opening, trackerEvent, from, late = std::move(late)](bool finished) {
            LobbyDialog* dialog = self.get();
            if (dialog && dialog->OnVideoResult(opening, trackerEvent, finished)) return;
            if (finished) PayLateVideo(from, trackerEvent, late);
        }))
        mVideoOut = false;
}

// Returns true when nothing is left to do and false when a finished video must be paid late. If a
// video starts in opening 3 and finishes in opening 4, it returns false and leaves mVideoOut
// alone.
bool LobbyDialog::OnVideoResult(int opening, const std::string& trackerEvent, bool finished) {
    if (opening != mOpening) return !finished;  // a later opening has its own video
    mVideoOut = false;
    if (!finished) return true;
    // The dialog is hidden or already committed to another choice, so the reward cannot go through
    // it.
    if (isClick || !IsShown()) return false;
    isClick = true;
    GameApplication::Instance()->ReYunTrackEvent(trackerEvent);
    OnVideoFinished();
    Invoke("GetRaw", kRewardDelay);
    return true;
}
