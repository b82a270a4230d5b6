/*
 * Runs the home screen: level strip, god gauge, settings fold-out, currency counters and the
 * buttons that open other screens. SuperOnAwake finds and binds the widgets and decides by the
 * lobby switch and the first play which of them show; SuperOnStart fills them from the fields and
 * ends in HandToLobby, which opens the lobby or puts up a hint. Clicks on the mode, list and god
 * buttons go out through the ED_ events, while the settings switches are handled here.
 * CPlayerPrefs flags remember what has been seen or opened and gate the hints and the mode badge.
 */
#include "panels/HomePanel.h"

#include <string>

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/Social.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "panels/GoldPanel.h"
#include "panels/LevelStrip.h"
#include "panels/LiveLobby.h"

using namespace engine;

REGISTER_COMPONENT(HomePanel);

namespace {
// A missing key reads as 0, so a fresh install counts as not yet played and keeps the menu short.
bool FirstPlayDone() { return CPlayerPrefs::GetInt(GameArchives::kFirstPlayKey, 0) != 0; }

void Show(const Ref<SceneObject>& obj, bool on) {
    if (SceneObject* o = obj.get()) o->SetActive(on);
}

void SetActiveNamed(SceneObject* root, const char* name, bool on) {
    if (SceneObject* o = QelUtils::FindGameObjectByNameInAllChildren(root, name)) o->SetActive(on);
}

Button* Bind(SceneObject* root, const char* name, HomePanel* panel, void (HomePanel::*handler)()) {
    auto* b = QelUtils::FindComponent<Button>(root, name);
    if (b) b->onClick += Event<>::Listener(panel, handler);
    return b;
}

void SetSwitchSprite(SceneObject* root, const char* name, const std::string& sprite) {
    if (auto* image = QelUtils::FindComponent<Image>(root, name))
        image->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, sprite);
}
}  // namespace

void HomePanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    tx_jd = QelUtils::FindComponent<Text>(root, "tx_jd");
    sp_logo = QelUtils::FindComponent<Image>(root, "sp_logo");
    // The sprite name comes from the string table, so the logo can change with the texts; without
    // the row the prefab's picture stays.
    if (Image* logo = sp_logo.get())
        if (const StringTemplate* row = StringTemplate::Tem(std::string("@1004")))
            logo->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, row->text);
    plan = QelUtils::FindGameObjectByNameInAllChildren(root, "plan");
    tx_level = QelUtils::FindComponent<Text>(root, "tx_level");
    Bind(root, "btn_achievement", this, &HomePanel::OnClickAchievement);
    Bind(root, "btn_skin", this, &HomePanel::OnClickSkin);
    Bind(root, "btn_model", this, &HomePanel::OnClickModel);
    Bind(root, "btn_gun", this, &HomePanel::OnClickGunList);
    // With the lobby on, its own buttons start the modes and open the lists; with it off the
    // home menu has the gift chest, and its mode, ranking and achievement buttons once a first
    // level has been played.
    const bool own = !GameArchives::IsParkingOpen();
    SetActiveNamed(root, "SignInBtn", own);
    for (const char* name : {"btn_model", "btn_ranking", "btn_achievement"}) SetActiveNamed(root, name, own && FirstPlayDone());
    godGroup = QelUtils::FindGameObjectByNameInAllChildren(root, "Image (1)");
    SetActiveNamed(root, "btn_skin", FirstPlayDone());
    Show(godGroup, FirstPlayDone());
    Bind(root, "btn_setting", this, &HomePanel::OnClickCloseSetting);
    settingGroup = QelUtils::FindComponent<CanvasGroup>(root, "settingpanel");
    settingLayout = QelUtils::FindComponent<VerticalLayoutGroup>(root, "settingpanel");
    // Folded, the switches are invisible: they must not take presses meant for aiming.
    if (CanvasGroup* group = settingGroup.get()) group->blocksRaycasts = IsOpen;
    RegisterMethod("OnClickRanking", &HomePanel::OnClickRanking);
    // The counters become siblings of the logo, not its children, so they stay visible when
    // SuperOnStart hides it.
    if (Image* logo = sp_logo.get()) CreateCounters(logo->gameObject().parent(), own);
    btn_god = QelUtils::FindComponent<Image>(root, "btn_god");
    if (Image* g = btn_god.get()) g->type = ImageType::Filled;  // templates cannot name an image type
    Bind(root, "btn_god", this, &HomePanel::OnClickGod);
    gunGod = QelUtils::FindGameObjectByNameInAllChildren(root, "gunGod");
    GuidanceGodPanel = QelUtils::FindGameObjectByNameInAllChildren(root, "GuidanceGodPanel");
    newBadge = QelUtils::FindGameObjectByNameInAllChildren(root, "new");
    if (SceneObject* model = QelUtils::FindGameObjectByNameInAllChildren(root, "btn_model"))
        newModelBadge = QelUtils::FindGameObjectByNameInAllChildren(model, "newmodel");
    InitSetting();
}

// The gold counter; with the lobby off the gem counter beside it, the two side by side.
void HomePanel::CreateCounters(SceneObject* parent, bool withGems) {
    GoldPanel* gold = GoldPanel::Create(parent);
    if (!withGems) return;
    GemPanel* gems = GemPanel::Create(parent);
    if (!gold || !gems) return;
    // Each counter moves outward by half its width and half the gap: one 200 wide goes 100 plus
    // half of kCounterGap. Two of the same size and pivot that start at the same place end up
    // exactly kCounterGap apart.
    for (auto [counter, side] : {std::pair<Component*, float>{gold, -1.0f}, {gems, 1.0f}}) {
        RectTransform* rt = RectTransform::Of(counter->gameObject());
        if (!rt) continue;
        const Vector2 at = rt->anchoredPosition();
        rt->SetAnchoredPosition({at.x + side * (rt->sizeDelta().x / 2 + kCounterGap / 2), at.y});
    }
}

void HomePanel::SuperOnStart() {
    if (Image* logo = sp_logo.get()) logo->gameObject().SetActive(IsShowLogo);
    Show(plan, !IsShowLogo);
    // ResetLevel comes before OverMapTemp, because it prepares the Lis_OverRect that the other
    // marks.
    ResetLevel();
    OverMapTemp(NowMapIndex);
    SetLevelTx();
    // SetGod may show the god hint by the IsHaveGod it finds; SetNoGodBtn below settles that flag
    // and takes the hint away again for an automatic gun.
    SetGod(Score);
    IsHaveNew();
    IsHaveNewModel();
    SetNoGodBtn(!IsFullAutomatic);
    HandToLobby();
}

void HomePanel::HandToLobby() {
    if (!GameArchives::IsParkingOpen()) {
        ShowHellHint();
        return;
    }
    // Below kLobbyLevel neither the lobby nor its hint appears. From there on the stored flag
    // decides: set, the lobby opens straight away; not set, a hint asks for the press that sets
    // it.
    if (GameArchives::LevelIndex() < kLobbyLevel) return;
    if (CPlayerPrefs::GetInt("GA-UnlockParkingController", 0) != 0) {
        // The lobby is made once; a live one is left as it is.
        if (!LiveLobby::Exists() && ED_OnClickSkin) ED_OnClickSkin();
        return;
    }
    SceneObject* hint = QelUtils::InstantiateDump("UI/Prefabs/GuidanceParkingPanel", SceneObject::Find("Canvas"));
    if (!hint) return;
    if (auto* group = hint->GetComponent<CanvasGroup>()) Tween::Fade(group, 1.0f, 0.3f);
    if (auto* button = QelUtils::FindComponent<Button>(hint, "btn_skin")) {
        Ref<HomePanel> self(this);
        Ref<SceneObject> hintRef(hint);
        button->onClick += [self, hintRef] {
            // Stored before the event goes out, so a later start finds the flag and skips the
            // hint.
            CPlayerPrefs::SetInt("GA-UnlockParkingController", 1);
            if (HomePanel* home = self.get())
                if (home->ED_OnClickSkin) home->ED_OnClickSkin();
            if (SceneObject* h = hintRef.get()) Destroy(h);
        };
    }
}

// Without the lobby, Hell mode is pointed out once, past level 50: its button opens the carousel
// on the Hell card.
void HomePanel::ShowHellHint() {
    // A level equal to kHellHintLevel is still too low. The flag is written on the press alone, so
    // a hint left unpressed returns at the next start.
    if (CPlayerPrefs::GetInt("GA-UnlockHellMode", 0) != 0 || GameArchives::LevelIndex() <= kHellHintLevel) return;
    SceneObject* hint = QelUtils::InstantiateDump("UI/Prefabs/GuidancePanel", SceneObject::Find("Canvas"));
    if (!hint) return;
    if (auto* group = hint->GetComponent<CanvasGroup>()) Tween::Fade(group, 1.0f, 0.3f);
    if (auto* button = QelUtils::FindComponent<Button>(hint, "btn_model")) {
        Ref<HomePanel> self(this);
        Ref<SceneObject> hintRef(hint);
        button->onClick += [self, hintRef] {
            CPlayerPrefs::SetInt("GA-UnlockHellMode", 1);
            if (HomePanel* home = self.get())
                if (home->ED_OnClickModel) home->ED_OnClickModel(true);
            if (SceneObject* h = hintRef.get()) Destroy(h);
        };
    }
}

void HomePanel::ResetLevel() { LevelStrip::Reset(&gameObject(), Lis_MapLis, Lis_OverRect); }
void HomePanel::OverMapTemp(int level) { LevelStrip::ShowCleared(Lis_OverRect, level); }
void HomePanel::SetLevelTx() { LevelStrip::SetLevelText(tx_level.get(), LevelNumber); }

void HomePanel::SetGod(float score) {
    Score = score;
    Image* g = btn_god.get();
    if (g) g->SetFillAmount(score);
    // Without the image the score is clamped here, so 1.3 gives a fill of 1 and counts as full.
    const float fill = g ? g->fillAmount() : Mathf::Clamp01(score);
    if (Text* t = tx_jd.get()) t->SetText(LevelStrip::Percent(fill));
    const bool full = fill == 1.0f;
    Show(gunGod, full);
    // The hint needs a full gauge, IsHaveGod and a flag still at 0; OnClickGod sets the flag, so
    // after the first press SetGod no longer shows it.
    Show(GuidanceGodPanel, CPlayerPrefs::GetInt("GA-GuidanceGodPanel", 0) == 0 && IsHaveGod && full);
}

void HomePanel::SetNoGodBtn(bool isHave) {
    IsHaveGod = isHave;
    Show(godGroup, isHave && FirstPlayDone());
    // Only a hint already on screen is touched: this can take it away but never brings it up,
    // which is left to SetGod.
    if (SceneObject* hint = GuidanceGodPanel.get())
        if (hint->activeSelf()) hint->SetActive(isHave);
}

void HomePanel::IsHaveNew() {
    bool any = false;
    // One gun is enough: the first that is still locked and for which UnlockModel answers true
    // lights the badge and ends the search.
    for (SkinTemplate* gun : SkinTemplate::Lis()) {
        if (!GameArchives::IsUnlockModel(gun->key) && GameArchives::UnlockModel(gun->key, false)) {
            any = true;
            break;
        }
    }
    Show(newBadge, any);
}

void HomePanel::IsHaveNewModel() {
    bool any = false;
    // A mode counts as new when its CurrencyType is 3, its level is reached and its GA-Open- flag
    // is 0: with Level 20 the badge lights at level 20, not 19. Once one mode has passed, the test
    // is skipped for the rest.
    for (ModeTemplate* mode : ModeTemplate::Lis())
        any = any || (mode->CurrencyType == 3 && GameArchives::LevelIndex() >= mode->Level &&
                      CPlayerPrefs::GetInt("GA-Open-" + mode->key, 0) == 0);
    Show(newModelBadge, any);
}

void HomePanel::OnClickCloseSetting() {
    const bool wasOpen = IsOpen;
    IsOpen = !wasOpen;
    toGroup = wasOpen ? 0.0f : 1.0f;
    // The negative spacing draws the switches together into the folded stack; 30 spreads them out.
    toSpacing = wasOpen ? -63.0f : 30.0f;
    if (CanvasGroup* group = settingGroup.get()) {
        // Presses are caught or let through at once, not after the 0.2 s fade, so a menu being
        // folded no longer takes them.
        group->blocksRaycasts = IsOpen;
        Tween::Fade(group, toGroup, 0.2f);
    }
    if (VerticalLayoutGroup* layout = settingLayout.get()) {
        Ref<VerticalLayoutGroup> ref(layout);
        Tween::To([ref] { return ref ? ref->spacing : 0.0f; },
                  [ref](float v) {
                      if (VerticalLayoutGroup* l = ref.get()) l->spacing = v;
                  },
                  toSpacing, 0.3f)
            .SetTarget(layout);
    }
}

void HomePanel::InitSetting() {
    SceneObject* root = &gameObject();
    Bind(root, "btn_sound", this, &HomePanel::OnClickSound);
    Bind(root, "btn_music", this, &HomePanel::OnClickMusic);
    Bind(root, "btn_vibrate", this, &HomePanel::OnClickVibrate);
    RefreshSwitches();
}

// Redraws all three from the current settings, so each click handler has to flip its setting
// before it calls this.
void HomePanel::RefreshSwitches() {
    SceneObject* root = &gameObject();
    SetSwitchSprite(root, "btn_sound", QelUtils::IsOpenSoundEffect() ? "Btn_sound_off" : "Btn_sound_on");
    SetSwitchSprite(root, "btn_music", QelUtils::IsOpenMusicEffect() ? "Btn_music_off" : "Btn_music_on");
    SetSwitchSprite(root, "btn_vibrate", QelUtils::IsOpenVibrateEffect() ? "Btn_vibrate_on" : "Btn_vibrate_off");
}

void HomePanel::OnClickSound() {
    QelUtils::SetIsOpenSoundEffect(!QelUtils::IsOpenSoundEffect());
    RefreshSwitches();
}

void HomePanel::OnClickMusic() {
    QelUtils::SetIsOpenMusicEffect(!QelUtils::IsOpenMusicEffect());
    RefreshSwitches();
}

void HomePanel::OnClickVibrate() {
    QelUtils::SetIsOpenVibrateEffect(!QelUtils::IsOpenVibrateEffect());
    RefreshSwitches();
}

void HomePanel::OnClickGod() {
    CPlayerPrefs::SetInt("GA-GuidanceGodPanel", 1);
    if (ED_OnClickGod) ED_OnClickGod();
}

void HomePanel::OnClickSkin() {
    if (ED_OnClickSkin) ED_OnClickSkin();
}

void HomePanel::OnClickModel() {
    // false is the plain opening; the Hell hint passes true to land on the Hell card.
    if (ED_OnClickModel) ED_OnClickModel(false);
}

void HomePanel::OnClickGunList() {
    if (ED_OnClickGunList) ED_OnClickGunList();
}

void HomePanel::OnClickRanking() {
    // Without a signed-in player the press does nothing.
    if (Social::localUser().authenticated) Social::ShowLeaderboardUI();
}

void HomePanel::OnClickAchievement() {
    if (ED_OnClickAchievement) ED_OnClickAchievement();
}
