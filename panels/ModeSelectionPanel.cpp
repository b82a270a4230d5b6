/*
 * Turns the mode table into list cards and the centred card into an offer the player can take. The
 * list reports two indexes: modelIndex names a card in mDic_MapGarde, dataIndex a row in
 * lis_ModeTemplate. Centring a card sets SelectTemplate and the buttons; a press copies it to
 * ClickTemplate, which the start then uses. Start and gold go through Choose and its wait to
 * DoCallback, while the last rewarded video starts the mode straight from GetRaw. IsSelect and
 * mIsClosing keep a choice and a close from overlapping.
 */
#include "panels/ModeSelectionPanel.h"

#include <algorithm>

#include <string>

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CloneRow.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/ListScrollRect.h"
#include "framework/ui/ListToCenter.h"
#include "panels/PopupTipsPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(ModeSelectionPanel);

namespace {
constexpr int kCurrencyLevel = 3;   // unlocked by the campaign level
constexpr int kCurrencyLadder = 2;  // Bounty: gold and videos grow with the starts so far
constexpr int kLadderSteps = 3;     // starts 0, 1 and 2 are priced by the ladder
// The animated pictures a card may carry; UpdateCenterItem sets them idle by these names, because
// it has no row at hand for the cards off centre.
const char* const kCardStates[] = {"model_0", "model_1", "model_2"};

void Show(const Ref<Button>& button, bool on) {
    if (Button* b = button.get()) b->gameObject().SetActive(on);
}

void SetText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get()) t->SetText(value);
}

// A button missing from the template is logged and comes back null; the Ref then stays empty and
// Show passes over it, so the rest of the panel still works.
template <typename C>
Ref<Button> Bind(SceneObject* root, const char* name, C* panel, void (C::*handler)()) {
    Button* b = QelUtils::FindComponent<Button>(root, name);
    if (b)
        b->onClick += Event<>::Listener(panel, handler);
    else
        Log::Error(Str("ModeSelectionPanel: the template has no button \"", name, "\""));
    return b;
}

}  // namespace

// The one source of prices: the buttons' look and the press handlers both ask it, so what is shown
// and what is charged follow the same rules.
ModeSelectionPanel::Offer ModeSelectionPanel::OfferFor(const ModeTemplate& row, int opened, int level) {
    Offer o;
    if (row.CurrencyType == kCurrencyLevel) {
        // The level button and the start button exclude each other: with row.Level 10, level 9
        // shows the goal and level 10 already starts.
        o.level = level < row.Level;
        o.start = !o.level;
        return o;
    }
    o.goldPrice = row.Price;
    o.videos = row.AdsTimes;
    if (row.CurrencyType == kCurrencyLadder) {
        // With a step of 200, no starts so far gives 0 gold and no videos, one gives 200 and 1
        // video, two give 400 and 2 videos. From the third start on, the row's own Price and
        // AdsTimes hold.
        if (opened >= 0 && opened < kLadderSteps) {
            o.goldPrice = opened * kLadderStep;
            o.videos = opened;
        }
        o.freeText = opened == 0;
        o.gold = true;
        o.ads = opened != 0;
        o.start = row.Default;
        return o;
    }
    // A default mode is simply started, so its row's price and video count bring up no button.
    o.gold = row.Price != 0 && !row.Default;
    o.ads = row.AdsTimes != 0 && !row.Default;
    o.start = row.Default;
    return o;
}

void ModeSelectionPanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    sListToCenter = QelUtils::FindComponent<ListToCenter>(root, "Scroll View");
    sListScrollRect = QelUtils::FindComponent<ListScrollRect>(root, "Content");
    if (SceneObject* card = QelUtils::FindGameObjectByNameInAllChildren(root, "GardeModel")) {
        GardeModel = RectTransform::Of(*card);
        // The card in the template is only the pattern InstantiateItem clones, so it stays hidden
        // itself.
        card->SetActive(false);
    }
    Btn_Close = Bind(root, "Btn_Close", this, &ModeSelectionPanel::OnClickClose);
    Btn_Gold = Bind(root, "Btn_Gold", this, &ModeSelectionPanel::OnClickGold);
    Btn_Ads = Bind(root, "Btn_Ads", this, &ModeSelectionPanel::OnClickAds);
    Btn_Start = Bind(root, "Btn_Start", this, &ModeSelectionPanel::OnClickStart);
    Btn_Level = Bind(root, "Btn_Level", this, &ModeSelectionPanel::OnClickLevel);
    layout = QelUtils::FindComponent<Animator>(root, "layout");
    GuidancePanel = QelUtils::FindComponent<CanvasGroup>(root, "GuidancePanel");
    tx_modelName = QelUtils::FindComponent<Text>(root, "tx_modelName");
    tx_level = QelUtils::FindComponent<Text>(root, "tx_level");
    tx_price = QelUtils::FindComponent<Text>(root, "tx_price");
    tx_gold = QelUtils::FindComponent<Text>(root, "tx_gold");
    mask = QelUtils::FindGameObjectByNameInAllChildren(root, "mask");
    tx_unlock = QelUtils::FindGameObjectByNameInAllChildren(root, "@1906");
    if (!sListScrollRect || !sListToCenter || !GardeModel)
        Log::Error("ModeSelectionPanel: the template lacks \"Scroll View\", \"Content\" or \"GardeModel\"");
    RegisterMethod("GetRaw", &ModeSelectionPanel::GetRaw);
    // The name must match the string SuperOnStart gives to Invoke.
    RegisterMethod("OpenGuidancePanel", &ModeSelectionPanel::OpenGuidancePanel);
    lis_ModeTemplate = ModeTemplate::Lis();
}

void ModeSelectionPanel::SuperOnStart() {
    if (ListScrollRect* list = sListScrollRect.get()) {
        // This listener goes on before the list makes its cards, so an update raised meanwhile is
        // not lost; the centre listener follows once the cards exist, ahead of the first
        // UpdateShow.
        list->ED_UpdateItem += ListScrollRect::EventUpdateItem::Listener(this, &ModeSelectionPanel::UpdateItemInfo);
        list->ListViewTranCount(static_cast<int>(lis_ModeTemplate.size()),
                                ListScrollRect::ItemFun(this, &ModeSelectionPanel::InstantiateItem));
        list->ED_CenterItem += ListScrollRect::EventUpdateItem::Listener(this, &ModeSelectionPanel::UpdateCenterItem);
        list->UpdateShow();
    }
    if (IsGuidance) {
        // Presses are blocked from here until Two has run after the hint's fade, or until
        // OpenGuidancePanel gives up; every path through the guidance has to turn them on again.
        if (CanvasGroup* group = canvasGroup()) group->blocksRaycasts = false;
        Invoke("OpenGuidancePanel", kGuidanceDelay);
    }
}

void ModeSelectionPanel::OnDestroy() {
    // The choice's wait must not outlive the carousel.
    if (TimerManager* timers = Singleton<TimerManager>::Instance())
        timers->ClearTimer(Handler<>(this, &ModeSelectionPanel::DoCallback));
    // Stops the hint's fade, which carries this panel as its id.
    Tween::Kill(this);
}

Transform* ModeSelectionPanel::InstantiateItem(int modelIndex, int) {
    RectTransform* model = GardeModel.get();
    ListScrollRect* list = sListScrollRect.get();
    if (!model || !list) return nullptr;
    SceneObject* card = QelUtils::CloneRow(model->gameObject(), &list->gameObject());
    // The clone comes from a hidden pattern, so it has to be switched on.
    card->SetActive(true);
    mDic_MapGarde[modelIndex] = RectTransform::Of(*card);
    return &card->transform();
}

void ModeSelectionPanel::UpdateItemInfo(int modelIndex, int dataIndex) {
    // Remembers where the Hell row sits, for OpenGuidancePanel to find its card after the delay.
    if (dataIndex >= 0 && dataIndex < static_cast<int>(lis_ModeTemplate.size()) &&
        lis_ModeTemplate[dataIndex]->ModelType == "HellMode") {
        GuidanceModelIndex = modelIndex;
        GuidanceDataIndex = dataIndex;
    }
    auto it = mDic_MapGarde.find(modelIndex);
    RectTransform* card = it == mDic_MapGarde.end() ? nullptr : it->second.get();
    if (!card || dataIndex < 0 || dataIndex >= static_cast<int>(lis_ModeTemplate.size())) return;
    ModeTemplate* row = lis_ModeTemplate[dataIndex];
    SceneObject* obj = &card->gameObject();
    // A card holds the pictures of several modes, named "model_0", "model_1" and so on; only the
    // one equal to the row's SkinIcon is shown.
    for (size_t i = 0; i < lis_ModeTemplate.size(); ++i) {
        const std::string name = Str("model_", i);
        if (SceneObject* picture = QelUtils::FindGameObjectByNameInAllChildren(obj, name))
            picture->SetActive(row->SkinIcon == name);
    }
    if (Text* name = QelUtils::FindComponent<Text>(obj, "modename"))
        name->SetText(StringTemplate::TextOf(row->ModelName));
    if (Button* select = QelUtils::FindComponent<Button>(obj, "Btn_Select")) {
        // A card can be filled again with another row. Without the clearing, the old listener
        // would stay and one press would answer for both rows.
        select->onClick.Clear();
        Ref<ModeSelectionPanel> self(this);
        Ref<RectTransform> cardRef(card);
        select->onClick += [self, row, cardRef] {
            if (ModeSelectionPanel* panel = self.get()) panel->OnClickModel(row, cardRef.get());
        };
    }
}

// The animator sits on the picture named by SkinIcon, so which one a card uses depends on the row
// it shows now.
Animator* ModeSelectionPanel::CardAnimator(RectTransform* card, const ModeTemplate& mode) const {
    return card ? QelUtils::FindComponent<Animator>(&card->gameObject(), mode.SkinIcon) : nullptr;
}

// Only moves the carousel towards the card. SelectTemplate and the buttons change later, when the
// list reports the card as centred.
void ModeSelectionPanel::OnClickModel(ModeTemplate* mode, RectTransform* card) {
    if (!mode || !card) return;
    An_Btn = CardAnimator(card, *mode);
    if (Animator* anim = An_Btn.get()) anim->Play("select");
    ListScrollRect* list = sListScrollRect.get();
    ListToCenter* centre = sListToCenter.get();
    if (!list || !centre) return;
    // The rest position whose centre holds the card (the list keeps its first cell centred).
    const float half = list->mRectScrollRect ? list->mRectScrollRect->size().x / 2 : 0.0f;
    centre->_targetPos =
        list->GetAnchoredPositionByPos(list->GetAnchoredPositionByItem(&card->gameObject()) + Vector2{half, 0});
    centre->_centering = true;
}

// The count is stored per mode key and outlives the panel, so videos watched on an earlier visit
// still count.
int ModeSelectionPanel::VideosWatched(const ModeTemplate& mode) const {
    return PlayerPrefs::GetInt("GA-ModeAds-" + mode.key, 0);
}

void ModeSelectionPanel::UpdateCenterItem(int modelIndex, int dataIndex) {
    auto it = mDic_MapGarde.find(modelIndex);
    if (it == mDic_MapGarde.end() || !it->second || dataIndex < 0 ||
        dataIndex >= static_cast<int>(lis_ModeTemplate.size()))
        return;
    if (Animator* jump = layout.get()) jump->Play("btnjump", 0);
    // Set before the loop, which takes the centred card's animator and name from it.
    SelectTemplate = lis_ModeTemplate[dataIndex];
    for (auto& [index, cardRef] : mDic_MapGarde) {
        RectTransform* card = cardRef.get();
        if (!card) continue;
        if (index == modelIndex) {
            An_Btn = CardAnimator(card, *SelectTemplate);
            SetText(tx_modelName, StringTemplate::TextOf(SelectTemplate->ModelName));
            if (Animator* anim = An_Btn.get()) anim->Play("select");
            SampleSound2D::PlayEffect("mod");
        } else {
            for (const char* state : kCardStates)
                if (Animator* anim = QelUtils::FindComponent<Animator>(&card->gameObject(), state)) anim->Play("idle");
        }
    }

    const ModeTemplate& row = *SelectTemplate;
    const int opened = PlayerPrefs::GetInt("GA-OpenBountyMode", 0);
    const Offer offer = OfferFor(row, opened, GameArchives::LevelIndex());
    Show(Btn_Level, offer.level);
    Show(Btn_Start, offer.start);
    Show(Btn_Gold, offer.gold);
    Show(Btn_Ads, offer.ads);
    // Bounty's prices buy a round of their own, apart from the day's free plays the lobby counts.
    if (SceneObject* caption = tx_unlock.get()) caption->SetActive(row.CurrencyType == kCurrencyLadder && offer.gold);
    if (offer.level) SetText(tx_level, Str(GameArchives::LevelIndex(), "/", row.Level));
    // The gold button reads "@1037" while the offer is free; its price is then 0, so OnClickGold
    // passes its check and DoCallback takes nothing.
    SetText(tx_gold, offer.freeText ? StringTemplate::TextOf("@1037") : std::to_string(offer.goldPrice));
    SetText(tx_price, Str(VideosWatched(row), "/", offer.videos));
    if (ED_OnClickCenter) ED_OnClickCenter(SelectTemplate);
}

// Callers set IsSelect first. ClickTemplate keeps the row as it was at the press, so a carousel
// that moves on during the wait cannot change which mode starts.
void ModeSelectionPanel::Choose() {
    ClickTemplate = SelectTemplate;
    if (Animator* anim = An_Btn.get()) anim->Play("touch");
    if (SceneObject* m = mask.get()) m->SetActive(true);
    if (TimerManager* timers = Singleton<TimerManager>::Instance())
        timers->DoOnce(kChooseDelayMs, Handler<>(this, &ModeSelectionPanel::DoCallback));
}

void ModeSelectionPanel::DoCallback() {
    // The gold goes with the start it pays for, in one step: a game stopped during the wait
    // has neither taken it nor started the mode.
    if (mGoldDue > 0) GameArchives::UseGold(mGoldDue);
    mGoldDue = 0;
    // The 0 marks a start from the start button, from gold or from videos already counted; GetRaw
    // passes 1 for a video just watched.
    if (ED_OnClickSelect) ED_OnClickSelect(ClickTemplate, 0);
}

void ModeSelectionPanel::OnClickStart() {
    if (IsSelect || mIsClosing || !SelectTemplate) return;
    IsSelect = true;
    Choose();
}

void ModeSelectionPanel::OnClickGold() {
    if (IsSelect || mIsClosing || !SelectTemplate) return;
    const Offer offer =
        OfferFor(*SelectTemplate, PlayerPrefs::GetInt("GA-OpenBountyMode", 0), GameArchives::LevelIndex());
    // Having exactly the price is enough: 400 gold buys a 400 start.
    if (GameArchives::GoldCount() < offer.goldPrice) {
        RewardedVideo::Toast("@1019");
        return;
    }
    IsSelect = true;
    // Only noted here; DoCallback takes it after the wait.
    mGoldDue = offer.goldPrice;
    Choose();
}

void ModeSelectionPanel::OnClickAds() {
    // One choice at a time: a second press while the first waits would start the mode twice.
    if (IsSelect || mIsClosing || !SelectTemplate) return;
    const Offer offer =
        OfferFor(*SelectTemplate, PlayerPrefs::GetInt("GA-OpenBountyMode", 0), GameArchives::LevelIndex());
    // While videos are still owed a press plays one. Once the stored count reaches the need, the
    // press starts the mode without another.
    if (VideosWatched(*SelectTemplate) < offer.videos) {
        PlayAds();
        return;
    }
    IsSelect = true;
    Choose();
}

void ModeSelectionPanel::PlayAds() {
    ClickTemplate = SelectTemplate;
    if (IsSelect || !ClickTemplate) return;
    // The last argument works from copies of the key and the need and touches no panel member, so
    // it does not depend on the carousel still being there. Its cap keeps the count at the need:
    // with 2 needed, 1 becomes 2 and 2 stays 2.
    mVideo.Show(*this, "model", {{"skinkey", ClickTemplate->key}}, {}, {},
                [mode = ClickTemplate->key, need = OfferFor(*ClickTemplate, PlayerPrefs::GetInt("GA-OpenBountyMode", 0),
                                                            GameArchives::LevelIndex()).videos] {
                    const std::string key = "GA-ModeAds-" + mode;
                    PlayerPrefs::SetInt(key, std::min(PlayerPrefs::GetInt(key, 0) + 1, need));
                    RewardedVideo::OpenRewardPanel(1);  // its gem, as a video in time pays
                    PlayerPrefs::Save();
                });
}

void ModeSelectionPanel::GetRaw() {
    mVideo.Done();
    if (!ClickTemplate) return;
    RewardedVideo::OpenRewardPanel(1);
    const ModeTemplate& row = *ClickTemplate;
    const int need = OfferFor(row, PlayerPrefs::GetInt("GA-OpenBountyMode", 0), GameArchives::LevelIndex()).videos;
    // Counts the video just watched. With 2 needed, the first stores 1 and shows "1/2"; the second
    // makes 2, sets the stored count back to 0 and starts the mode.
    const int count = VideosWatched(row) + 1;
    const std::string key = "GA-ModeAds-" + row.key;
    if (count < need) {
        PlayerPrefs::SetInt(key, count);
        SetText(tx_price, Str(count, "/", need));
    } else {
        // Closes the other buttons at once, since this way skips Choose and its mask.
        IsSelect = true;
        PlayerPrefs::SetInt(key, 0);
    }
    PlayerPrefs::Save();
    GameApplication::Instance()->EngineAnalyticsCustom("Ads_" + row.ModelType, AnalyticsParams{{"from", 1}});
    // Raised last, after the count is saved, because the listener may close the carousel.
    if (count >= need && ED_OnClickSelect) ED_OnClickSelect(ClickTemplate, 1);
}

void ModeSelectionPanel::OnClickLevel() {
    if (!SelectTemplate) return;
    PopupTipsPanel::PopupTips(ZebTools::Format(StringTemplate::TextOf("@1034"), std::to_string(SelectTemplate->Level)));
}

void ModeSelectionPanel::OnClickClose() {
    // Once: and never while a paid choice waits to start its mode.
    if (mIsClosing || IsSelect) return;
    // Never set back, so from here on start, gold and video presses are refused too.
    mIsClosing = true;
    if (ED_OnClickClose) ED_OnClickClose();
}

void ModeSelectionPanel::OpenGuidancePanel() {
    auto it = mDic_MapGarde.find(GuidanceModelIndex);
    RectTransform* card = it == mDic_MapGarde.end() ? nullptr : it->second.get();
    CanvasGroup* hint = GuidancePanel.get();
    if (!card || !hint || GuidanceDataIndex < 0) {
        Log::Error("ModeSelectionPanel: no Hell card or hint for the guided opening; the carousel opens as usual");
        // Without this the carousel would stay deaf to presses, as SuperOnStart blocked them.
        if (CanvasGroup* group = canvasGroup()) group->blocksRaycasts = true;
        return;
    }
    hint->gameObject().SetActive(true);
    hint->alpha = 0;
    // Has to come before the jump below, which uses the _targetPos worked out here.
    OnClickModel(lis_ModeTemplate[GuidanceDataIndex], card);
    // The hint covers the carousel; the Hell card and the buttons are lifted above it, so only
    // they take presses.
    if (ListToCenter* centre = sListToCenter.get(); centre && centre->_container) {
        // Puts the list on the Hell card at once instead of letting it glide there. This must be
        // done before the card leaves the container, or the shift would no longer carry it.
        centre->_container->SetAnchoredPosition(centre->_targetPos);
        centre->_centering = false;
        if (ListScrollRect* list = sListScrollRect.get()) list->WrapContent(false);
    }
    card->transform().SetParent(&hint->transform(), true);
    // The buttons too: the player starts Hell from under the hint.
    if (Animator* buttons = layout.get()) buttons->transform().SetParent(&hint->transform(), true);
    Tween::Fade(hint, 1.0f, kGuidanceFade).SetId(this).OnComplete([self = Ref<ModeSelectionPanel>(this)] {
        if (ModeSelectionPanel* panel = self.get()) panel->Two();
    });
}

void ModeSelectionPanel::Two() {
    // With its content taken away the scroll view has nothing left to drag, so the list stays put
    // under the hint once presses are let in again.
    if (ListToCenter* centre = sListToCenter.get())
        if (ScrollRect* scroll = centre->_scrollView.get()) scroll->content = nullptr;
    if (CanvasGroup* group = canvasGroup()) group->blocksRaycasts = true;
}
