/*
 * Works out the state of achievement rows from saved counters and claim flags, pays their rewards,
 * and draws one row. StateOf is the common base: sorting, the check for anything claimable,
 * claiming and drawing go through it, so they agree on what can be claimed. A click on the claim
 * button runs Claim and then redraws the row from the saved values.
 */
#include "archive/screens/AchievementItem.h"

#include <algorithm>

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/ZebTools.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUISlider.h"
#include "panels/GemFlyPanel.h"
#include "panels/PopupTipsPanel.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(AchievementItem);

namespace {
// Built in a buffer kept for its room: the lobby's badge asks for every row each check.
const std::string& ClaimKey(const AchievementTemplate& row) {
    // The returned reference points at this buffer, and the next call on the same thread
    // overwrites it, so use the key at once or copy it.
    thread_local std::string key;
    key.assign("GA-Gift-").append(row.key);
    return key;
}

void SetSprite(const Ref<Image>& image, const std::string& name) {
    if (Image* i = image.get()) i->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, name);
}
template <typename T>
void Show(const Ref<T>& part, bool on) {
    // Switches the whole scene object of the part, not just the component; a missing part is
    // skipped.
    if (T* p = part.get()) p->gameObject().SetActive(on);
}
}  // namespace

int AchievementItem::Counter(const AchievementTemplate& row) {
    return row.PlayerPrefsFrom.empty() ? 0 : PlayerPrefs::GetInt(row.PlayerPrefsFrom, 0);
}

bool AchievementItem::IsClaimed(const AchievementTemplate& row) { return PlayerPrefs::GetInt(ClaimKey(row), 0) != 0; }

AchievementItem::State AchievementItem::StateOf(const AchievementTemplate& row) {
    // Tested first because the counter still meets its goal after the claim, and the row would
    // otherwise be claimable again.
    if (IsClaimed(row)) return State::Claimed;
    return Counter(row) >= row.AchievementCount ? State::Claimable : State::InProgress;
}

float AchievementItem::Progress(const AchievementTemplate& row) {
    if (row.AchievementCount <= 0) return 1.0f;
    // Not capped: a counter of 15 against a goal of 10 gives 1.5.
    return static_cast<float>(Counter(row)) / static_cast<float>(row.AchievementCount);
}

std::vector<AchievementTemplate*> AchievementItem::ListOrder() {
    // A list of its own, so sorting it leaves the table's order alone.
    std::vector<AchievementTemplate*> rows = AchievementTemplate::Lis();
    std::stable_sort(rows.begin(), rows.end(), [](const AchievementTemplate* a, const AchievementTemplate* b) {
        // Sorts by the enum's numeric values, so the order in which State declares its members is
        // the display order. The stable sort keeps table order within a state.
        return static_cast<int>(StateOf(*a)) < static_cast<int>(StateOf(*b));
    });
    return rows;
}

bool AchievementItem::AnyClaimable() {
    for (const AchievementTemplate* row : AchievementTemplate::Dic())
        if (StateOf(*row) == State::Claimable) return true;
    return false;
}

bool AchievementItem::Claim(const AchievementTemplate& row) {
    if (StateOf(row) != State::Claimable) return false;
    // Uncommitted: the credit's commit stores the flag with what it paid.
    PlayerPrefs::SetInt(ClaimKey(row), 1);
    // Gold takes precedence: a row with both 100 gold and 5 gems pays the 100 gold alone.
    if (row.GoldCount > 0) {
        GemFlyPanel::Open(row.GoldCount);
    } else if (row.GemCount > 0) {
        GameArchives::AddGem(row.GemCount);
    } else {
        Log::Warning(Str("AchievementItem: achievement ", row.key, " pays nothing"));
        // With no credit there is no commit to carry the flag, so it is saved here.
        PlayerPrefs::Save();
    }
    GameApplication::Instance()->EngineAnalyticsCustom("Achievement", AnalyticsParams{{"id", row.key}});
    return true;
}

void AchievementItem::Awake() {
    SceneObject* root = &gameObject();
    sp_icon = QelUtils::FindComponent<Image>(root, "sp_icon");
    sp_ricon = QelUtils::FindComponent<Image>(root, "sp_ricon");
    sp_riconb = QelUtils::FindComponent<Image>(root, "sp_riconb");
    btn_no = QelUtils::FindComponent<Button>(root, "btn_no");
    btn_get = QelUtils::FindComponent<Button>(root, "btn_get");
    btn_cant = QelUtils::FindComponent<Button>(root, "btn_cant");
    tx_get = QelUtils::FindComponent<engine::Text>(root, "tx_get");
    tx_getb = QelUtils::FindComponent<engine::Text>(root, "tx_getb");
    tx_name = QelUtils::FindComponent<engine::Text>(root, "tx_name");
    tx_data = QelUtils::FindComponent<engine::Text>(root, "tx_data");
    tx_jd = QelUtils::FindComponent<engine::Text>(root, "tx_jd");
    sSlider = QelUtils::FindComponent<UGUISlider>(root, "slider");
    // A copy of the row template resolves no template paths: the bar gets its parts here.
    if (UGUISlider* bar = sSlider.get()) {
        bar->BackGroud = RectTransform::Of(bar->gameObject());
        bar->FillRect = QelUtils::FindComponent<RectTransform>(&bar->gameObject(), "fill");
    }
    if (Button* b = btn_get.get()) b->onClick += Event<>::Listener(this, &AchievementItem::OnClickGet);
    if (Button* b = btn_cant.get()) b->onClick += Event<>::Listener(this, &AchievementItem::OnClickCant);
}

void AchievementItem::Start() {
    // Data may have been set before Awake found the parts; drawing again here fills them in.
    if (mAchievementData) UpdateShowData(mAchievementData);
}

void AchievementItem::SetAchievementData(AchievementTemplate* data) {
    mAchievementData = data;
    UpdateShowData(data);
}

void AchievementItem::UpdateShowData(AchievementTemplate* data) {
    // With no data the row keeps what it showed before.
    if (!data) return;
    SetSprite(sp_icon, data->IconName);
    // Hides the parts that depend on the state first, because the same row is redrawn when its
    // state changes. The switch below then shows the ones that apply.
    Show(btn_no, false);
    Show(btn_get, false);
    Show(btn_cant, false);
    Show(sSlider, false);
    Show(tx_data, false);
    ZebTools::SetText(tx_name.get(), StringTemplate::TextOf(data->AchievementName));
    ZebTools::SetText(tx_data.get(), StringTemplate::TextOf(data->AchievementInfo));
    if (data->GoldCount != 0 || data->GemCount != 0) {
        // Prefers gold, as Claim does, so the icon and amount match what is paid.
        const bool gold = data->GoldCount != 0;
        const std::string amount = "x" + std::to_string(gold ? data->GoldCount : data->GemCount);
        ZebTools::SetText(tx_get.get(), amount);
        ZebTools::SetText(tx_getb.get(), amount);
        SetSprite(sp_ricon, gold ? "gold" : "adsprice");
        SetSprite(sp_riconb, gold ? "gold" : "adsprice");
    }
    if (UGUISlider* slider = sSlider.get()) slider->Value = Progress(*data);
    // A negative goal counts as 0, and the shown counter stops at the goal: 15 of 10 reads
    // "10/10".
    const int count = std::max(data->AchievementCount, 0);
    ZebTools::SetText(tx_jd.get(), std::to_string(std::min(Counter(*data), count)) + "/" + std::to_string(count));
    switch (StateOf(*data)) {
        // Returns early so that the bar and the description stay hidden on a claimed row.
        case State::Claimed: Show(btn_no, true); return;
        case State::Claimable: Show(btn_get, true); break;
        case State::InProgress: Show(btn_cant, true); break;
    }
    Show(sSlider, true);
    Show(tx_data, true);
}

void AchievementItem::OnClickGet() {
    if (!mAchievementData) return;
    Claim(*mAchievementData);
    // Redraws this row alone. It keeps its place in the list until the list is next updated.
    UpdateShowData(mAchievementData);
}

void AchievementItem::OnClickCant() { PopupTipsPanel::PopupTips(StringTemplate::TextOf("@1060")); }
