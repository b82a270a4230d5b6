/*
 * Shows short messages in two forms on one component: a single toast that is reused while it
 * lives, and a queue of banners played one after another. The static PopupTips calls build the
 * panel or take the live one from a static Ref. From there time and animation carry on: a delayed
 * call starts the toast's closing clip, and clip events relayed by UGUIAnimationEvent end the
 * toast or move the banner queue on.
 */
#include "panels/PopupTipsPanel.h"

#include "archive/ArchivePlatform.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/ui/UGUIAnimationEvent.h"

using namespace engine;

REGISTER_COMPONENT(PopupTipsPanel);

// The record's achievement tips come as top banners.
static const bool kListensToTopTips =
    (ArchivePlatform::ED_OnTopTip() += [](const std::string& icon, const std::string& text) {
        PopupTipsPanel::PopupTips(icon, text);
    }, true);

PopupTipsPanel* PopupTipsPanel::Build(const char* path, const char* parentPath) {
    SceneObject* parent = SceneObject::Find(parentPath);
    if (!parent) {
        Log::Warning(Str("PopupTipsPanel: no \"", parentPath, "\"; using \"Canvas\""));
        parent = SceneObject::Find("Canvas");
    }
    SceneObject* obj = QelUtils::InstantiateDump(path, parent);
    return obj ? obj->AddComponent<PopupTipsPanel>() : nullptr;
}

// A toast shows over every panel, also one opened after its holder (the parking lobby).
static void BringHolderToFront(PopupTipsPanel* tips) {
    // Moves the holder, not the tips itself: siblings draw in order, so the last one lies on top.
    if (SceneObject* holder = tips ? tips->gameObject().parent() : nullptr) holder->transform().SetAsLastSibling();
}

void PopupTipsPanel::PopupTips(const std::string& txt) {
    if (!mPopupTipsPanel) mPopupTipsPanel = Build("UI/Prefabs/PopupTipsPanel", "Canvas/TipsParent");
    BringHolderToFront(mPopupTipsPanel.get());
    if (PopupTipsPanel* toast = mPopupTipsPanel.get()) {
        toast->SetText(txt);
        toast->PlaceAwayFrom(Vector2(Input::mousePosition().x, Input::mousePosition().y));
    }
}

void PopupTipsPanel::PopupTips(const std::string& icon, const std::string& txt) {
    // Only a new banner is started here; with one live, the text just joins the queue and waits
    // for PopupNextTop.
    if (!mPopupTopIconPanel) {
        mPopupTopIconPanel = Build("UI/Prefabs/PopupTopPanel", "Canvas/TopParent");
        if (PopupTipsPanel* banner = mPopupTopIconPanel.get()) banner->SetIconText(icon, txt);
    }
    BringHolderToFront(mPopupTopIconPanel.get());
    // The entry on show stays at the front of the queue until its clip ends. A then B gives [A, B]
    // with A playing; PopupNextTop erases A and shows B, and its next call finds nothing left and
    // destroys the banner.
    if (PopupTipsPanel* banner = mPopupTopIconPanel.get()) banner->lis_IconTipsData.emplace_back(icon, txt);
}

void PopupTipsPanel::Awake() {
    RegisterMethod("OpenAnimator", &PopupTipsPanel::OpenAnimator);
}

void PopupTipsPanel::Start() {
    auto* relay = GetComponent<UGUIAnimationEvent>();
    if (!relay) relay = gameObject().AddComponent<UGUIAnimationEvent>();
    relay->SetCallBackEvent("DestroyTips", ED_Void(this, &PopupTipsPanel::DestroyTips));
    relay->SetCallBackEvent("PopupNextTop", ED_Void(this, &PopupTipsPanel::PopupNextTop));
}

void PopupTipsPanel::TakeAnimator() { mAnimator = GetComponent<Animator>(); }

void PopupTipsPanel::SetText(const std::string& txt) {
    TakeAnimator();
    if (Animator* a = mAnimator.get()) a->Play("NoState");
    // A reused toast gets its full time. Without the cancel, a second text at 1.5 s would be
    // closed by the first call at 2 s, after half a second.
    if (IsInvoking("OpenAnimator")) CancelInvoke("OpenAnimator");
    Invoke("OpenAnimator", kToastSeconds);
    if (auto* label = QelUtils::FindComponent<Text>(&gameObject(), "Text")) label->SetText(txt);
}

void PopupTipsPanel::PlaceAwayFrom(Vector2 press) {
    RectTransform* box = QelUtils::FindComponent<RectTransform>(&gameObject(), "box");
    if (!box) return;
    const bool low = press.y >= Screen::height() * 0.5f;  // a press on the upper half
    // Both anchors go to the same edge, so the offset counts from there. On a screen 1920 high a
    // press at y 1200 gives the bottom edge and +460, a press at 300 the top edge and -500.
    box->SetAnchorMin({0.5f, low ? 0.0f : 1.0f});
    box->SetAnchorMax({0.5f, low ? 0.0f : 1.0f});
    box->SetAnchoredPosition({0, low ? kLowToastY : -kHighToastY});
}

void PopupTipsPanel::SetIconText(const std::string& icon, const std::string& txt) {
    TakeAnimator();
    if (Animator* a = mAnimator.get()) a->Play("popuptop", 0);
    if (auto* image = QelUtils::FindComponent<Image>(&gameObject(), "Icon"))
        image->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, icon);
    if (auto* label = QelUtils::FindComponent<Text>(&gameObject(), "Text")) label->SetText(txt);
}

void PopupTipsPanel::OpenAnimator() {
    if (Animator* a = mAnimator.get()) a->Play("popuptips");
}

void PopupTipsPanel::DestroyTips() {
    // Cleared only if it still points here, so a newer toast is not forgotten.
    if (mPopupTipsPanel.get() == this) mPopupTipsPanel = nullptr;
    Destroy(&gameObject());
}

void PopupTipsPanel::PopupNextTop() {
    if (!lis_IconTipsData.empty()) lis_IconTipsData.erase(lis_IconTipsData.begin());
    if (!lis_IconTipsData.empty()) {
        const IconTipsData next = lis_IconTipsData.front();
        SetIconText(next.Icon, next.Txt);
        return;
    }
    if (mPopupTopIconPanel.get() == this) mPopupTopIconPanel = nullptr;
    Destroy(&gameObject());
}
