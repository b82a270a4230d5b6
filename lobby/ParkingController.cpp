/*
 * Runs the lobby panel: it binds the template's buttons and dialogs, loads the board, starts game
 * modes and queues the dialogs that game events ask for. SuperOnAwake finds the parts and
 * SuperOnStart then fills them in a fixed order. Dialogs are opened by sending a named message to
 * their components, and queued ones poll IsDialogShowed until the lobby is visible and free.
 * IsOpen and the static instance are the shared state: scene events, dialogs and the parachute
 * reach the lobby through instance, while a hidden lobby reports itself as busy.
 */
#include "lobby/ParkingController.h"

#include "archive/CurrencyBallance.h"
#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/UGUIAtlas.h"
#include "framework/ZebTools.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/RawImageMove.h"
#include "lobby/LobbyDialog.h"
#include "lobby/ParachutePlane.h"
#include "lobby/ParkingGiftBox.h"
#include "lobby/ParkingGuideManager.h"
#include "lobby/ParkingLevel.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/GemFlyPanel.h"
#include "panels/GoldPanel.h"
#include "panels/LiveLobby.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

REGISTER_COMPONENT(ParkingController);

namespace {

// The lobby hears the game scene below it: it stays over a mode's new screens while on show,
// comes back when a mode ends, and is made (once) or shown when the home screen asks for it.
void StayOverModeScreens() {
    if (ParkingController* lobby = ParkingController::instance.get(); lobby && lobby->IsOpen)
        lobby->transform().SetAsLastSibling();
}
void ShowAfterMode() {
    if (ParkingController* lobby = ParkingController::instance.get()) lobby->SetActivePanel(true);
}
void OpenOrShow() {
    if (ParkingController* lobby = ParkingController::instance.get()) {
        lobby->SetActivePanel(true);
        return;
    }
    PanelManager::Create<ParkingController>(ParkingController::kPrefab, SceneObject::Find("Canvas"));
}
// The initialiser runs once at program start, before a lobby exists. The handlers therefore keep
// no lobby pointer but look up instance on each event, which also lets them outlive any one lobby.
const bool kListensToScene = [] {
    GameScene::ED_OnModeScreensBuilt() += [] { StayOverModeScreens(); };
    GameScene::ED_OnModeEnded() += [] { ShowAfterMode(); };
    GameScene::ED_OnLobbyWanted() += [] { OpenOrShow(); };
    return true;
}();
// ... and answers the panels below it about its live panel.
const bool kSeenByThePanels = (LiveLobby::answers = {
    .exists = [] { return static_cast<bool>(ParkingController::instance); },
    .show = ShowAfterMode,
    .silverIcon = []() -> Image* {
        // The caller gets null while no lobby is alive or its template has no such icon.
        const ParkingController* lobby = ParkingController::instance.get();
        return lobby ? lobby->sp_SilverIcon.get() : nullptr;
    },
}, true);
constexpr float kDialogPoll = 0.5f;   // seconds between two looks for a free lobby
constexpr float kNewWeaponDelay = 1.0f;
constexpr float kIncomeTick = 4.0f;
const Vector3 kHiddenPosition{9999, 9999, 9999};
// Campaign levels that open the two other modes when the mode table lacks its row.
constexpr int kBountyLevel = 10;
constexpr int kHellLevel = 50;

std::string TextWith(const char* key, int number) {
    return ZebTools::Format(StringTemplate::TextOf(key), std::to_string(number));
}

// The table's level wins over the fallback, which serves just when the row is absent.
int ModeLevel(const char* key, int fallback) {
    const ModeTemplate* row = ModeTemplate::Tem(std::string(key));
    return row ? row->Level : fallback;
}

void SetLabel(const Ref<engine::Text>& label, const std::string& value) {
    if (engine::Text* t = label.get()) t->SetText(value);
}

// A mode button: its label, whether it takes presses, and its padlock.
void SetModeButton(Button* button, const Ref<engine::Text>& label, const std::string& text, bool open) {
    SetLabel(label, text);
    if (!button) return;
    button->SetInteractable(open);
    // The padlock is optional: a button without one still changes its label and whether it takes
    // presses.
    if (SceneObject* lock = QelUtils::FindGameObjectByNameInAllChildren(&button->gameObject(), "sp_lock"))
        lock->SetActive(!open);
}
}  // namespace

// The order must match dialogNames in SuperOnAwake, which fills these fields by position: entry 6
// is paradrop and receives "Paradrop". A dialog left out of this list would not be hidden at the
// start, nor would it count in IsDialogShowed.
std::array<Ref<SceneObject>*, 12> ParkingController::Dialogs() {
    return {&levelBonus, &shopDialog, &backpack, &offlineEarnings, &timeProps, &speedUp,
            &paradrop,   &wheelSurf,  &freeLevelUp, &newWeapon,    &bountyTimes, &achievement};
}

// The read-only twin for const callers; a change to the list above has to be made here too.
std::array<const Ref<SceneObject>*, 12> ParkingController::Dialogs() const {
    return {&levelBonus, &shopDialog, &backpack, &offlineEarnings, &timeProps, &speedUp,
            &paradrop,   &wheelSurf,  &freeLevelUp, &newWeapon,    &bountyTimes, &achievement};
}

void ParkingController::SuperOnAwake() {
    instance = this;
    for (SkinTemplate* row : SkinTemplate::Lis()) {
        // emplace leaves an existing entry alone, so of two rows with level 7 the one Lis() gave
        // first stays in the map and the second is just reported.
        if (!Dic_SkinTemplate.emplace(row->Level, row).second)
            Log::Error(Str("ParkingController: gun rows ", Dic_SkinTemplate[row->Level]->key, " and ", row->key,
                           " both have level ", row->Level, "; the first is used"));
    }

    SceneObject* root = &gameObject();
    // The holder is switched off, so whatever is put below it stays out of sight until it is moved
    // elsewhere.
    SceneObject* spares = SceneObject::Create("Spares", root);
    spares->SetActive(false);
    mSpares = spares;
    // Room for a full board is set aside now, so the two lists need not grow until they hold more
    // than kMaxPlaces entries.
    mSpareGuns.reserve(ParkingManager::kMaxPlaces);
    mSpareBoxes.reserve(ParkingManager::kMaxPlaces);
    // The handler pointer is captured by value because the click comes long after bind has
    // returned. A button the template lacks leaves its field empty, which is why later code tests
    // these fields before use.
    auto bind = [&](Ref<Button>& field, const char* name, void (ParkingController::*handler)()) {
        field = WireButton(*root, name, [this, handler] { (this->*handler)(); }, "ParkingController");
    };
    bind(btn_buy, "btn_buy", &ParkingController::OnBuyClick);
    bind(btn_shop, "btn_shop", &ParkingController::OnShopClick);
    bind(btn_backpack, "btn_backpack", &ParkingController::OnBackpackClick);
    bind(btn_timeprops, "btn_timeprops", &ParkingController::OnTimePropsClick);
    bind(btn_addspeed, "btn_addspeed", &ParkingController::OnAddSpeedClick);
    bind(btn_wheelsurf, "btn_wheelsurf", &ParkingController::OnWheelSurfClick);
    if (SceneObject* top = QelUtils::FindGameObjectByNameInAllChildren(root, "sp_top")) GoldPanel::Create(top);
    bind(btn_achievement, "btn_achievement", &ParkingController::OnClickAchievement);
    bind(btn_startgame, "btn_startgame", &ParkingController::OnStartGameClick);
    bind(btn_bountymode, "btn_bountymode", &ParkingController::OnBountyModeClick);
    bind(btn_hellmode, "btn_hellmode", &ParkingController::OnHellModeClick);

    planeBgMove = QelUtils::FindComponent<RawImageMove>(root, "planeBgMove");
    deleteBin = QelUtils::FindGameObjectByNameInAllChildren(root, "deleteBin");
    if (SceneObject* bin = deleteBin.get()) an_Down = bin->GetComponent<Animator>();
    sys_AddSpeed = QelUtils::FindGameObjectByNameInAllChildren(root, "sys_AddSpeed");
    sys_particleSystem = QelUtils::FindGameObjectByNameInAllChildren(root, "sys_particleSystem");
    tx_GainGold = QelUtils::FindComponent<engine::Text>(root, "tx_GainGold");
    tx_GainSpeed = QelUtils::FindComponent<engine::Text>(root, "tx_GainSpeed");
    tx_SpeedUp = QelUtils::FindComponent<engine::Text>(root, "tx_SpeedUp");
    tx_buyPrice = QelUtils::FindComponent<engine::Text>(root, "tx_buyPrice");
    tx_guidePrice = QelUtils::FindComponent<engine::Text>(root, "tx_guidePrice");
    tx_earningSpeed = QelUtils::FindComponent<engine::Text>(root, "tx_earningSpeed");
    tx_startgame = QelUtils::FindComponent<engine::Text>(root, "tx_startgame");
    tx_bountymode = QelUtils::FindComponent<engine::Text>(root, "tx_bountymode");
    tx_hellmode = QelUtils::FindComponent<engine::Text>(root, "tx_hellmode");
    sp_SilverIcon = QelUtils::FindComponent<Image>(root, "sp_SilverIcon");
    sp_UseSkin = QelUtils::FindComponent<Image>(root, "sp_UseSkin");
    // The search starts at the buy button rather than at root, so an sp_Icon elsewhere in the
    // lobby cannot be picked up instead.
    if (Button* buy = btn_buy.get()) sp_Icon = QelUtils::FindComponent<Image>(&buy->gameObject(), "sp_Icon");
    parkingManager = QelUtils::FindComponent<ParkingManager>(root, "Board");
    parkingLevel = QelUtils::FindComponent<ParkingLevel>(root, "ParkingLevel");
    parkingGuideManager = QelUtils::FindComponent<ParkingGuideManager>(root, "ParkingGuide");
    currencyBallance = QelUtils::FindComponent<CurrencyBallance>(root, "tx_silver");
    const char* dialogNames[] = {"LevelUpBonus", "ShopDialog", "Backpack", "OfflineEarnings", "TimeProps", "SpeedUp",
                                 "Paradrop", "WheelSurf", "FreeLevelUp", "NewWeapon", "BountyTimes", "Achievement"};
    auto dialogs = Dialogs();
    for (size_t i = 0; i < dialogs.size(); ++i) {
        *dialogs[i] = QelUtils::FindGameObjectByNameInAllChildren(root, dialogNames[i]);
        // A missing dialog is reported but does not stop the lobby: its field stays empty,
        // OpenDialog answers false for it, and callers with something to pay fall back on paying
        // it directly.
        if (!*dialogs[i]) Log::Error(Str("ParkingController: the template has no dialog \"", dialogNames[i], "\""));
    }
    parachutePlane = QelUtils::FindComponent<ParachutePlane>(root, "ParachutePlane");
    if (!parkingManager) Log::Error("ParkingController: the template has no board \"Board\"");
    // Repeating calls name their method by text, as InitGame does with "EarningPerSecond", so the
    // names have to be registered before SuperOnStart begins.
    RegisterMethod("EarningPerSecond", &ParkingController::EarningPerSecond);
    RegisterMethod("UpdateGain", &ParkingController::UpdateGain);
    RegisterMethod("UpdateTime", &ParkingController::UpdateTime);
    RegisterMethod("UpdateCacheObject", &ParkingController::UpdateCacheObject);
}

ED_Void& ParkingController::ED_OnBoardLoaded() {
    // Made on first use, so a listener may subscribe before any lobby exists, even during program
    // start.
    static ED_Void event;
    return event;
}

void ParkingController::OnEnable() { UpdateBtnText(); }

void ParkingController::SuperOnStart() {
    // The dialogs are hidden before anything is loaded. One left active by the template would make
    // IsDialogShowed answer true and hold back every queued dialog, including the offline earnings
    // that LoadData may ask for.
    for (Ref<SceneObject>* dialog : Dialogs())
        if (SceneObject* d = dialog->get()) d->SetActive(false);
    // The order matters: InitGame spawns the places before LoadGame runs, and listeners of
    // ED_OnBoardLoaded are told after the board and its spares are done but before LoadData
    // refreshes the labels and boosts.
    InitGame();
    LoadGame();
    WarmSpares();
    ED_OnBoardLoaded()();
    LoadData();
    LoadGuidance();
    TimingGiveBox();
    SampleSound2D::StopBackground();
}

void ParkingController::InitGame() {
    if (ParkingManager* board = parkingManager.get()) board->SpawnPlaces();
    // The first income comes 4 s after the start, not at once, and then every 4 s.
    InvokeRepeating("EarningPerSecond", kIncomeTick, kIncomeTick);
}

void ParkingController::LoadData() {
    UpdateUseSkin();
    UpdateDiscount();
    UpdateGainValue();
    UpdatePrice();
    UpdateSpeedUp();
    UpdateEarningsSpeed();
    // Last, once the gain, the speed boost and the earning speed have been brought up to date.
    CheckAndShowOfflineEarning();
}

void ParkingController::LoadGuidance() {
    if (ParkingPlayerPrefs::IsGuideDone()) return;
    if (ParkingGuideManager* guide = parkingGuideManager.get()) guide->StartGuide(0.5f);
}

void ParkingController::OnDestroy() {
    // Nothing of the scene that is going may be reached through the static any more.
    if (instance.get() == this) instance = nullptr;
}

// ---- showing and hiding --------------------------------------------------------------------

void ParkingController::SetActivePanel(bool isOpen) {
    // Set before the rest because IsDialogShowed and the scene's event handlers judge by this
    // flag, not by the panel's position or alpha.
    IsOpen = isOpen;
    Log::Info(isOpen ? "ParkingController: shown" : "ParkingController: hidden");
    CanvasGroup* group = canvasGroup();
    if (isOpen) {
        if (group) {
            group->alpha = 1;
            group->blocksRaycasts = true;
        }
        SampleSound2D::StopBackground();
        transform().SetLocalPosition(Vector3::zero());
        // Panels opened while the lobby was hidden were put after it: the lobby comes first again.
        transform().SetAsLastSibling();
        // The level, the bounty entries and the hell level may have changed during a mode, so the
        // labels are read afresh at each return.
        UpdateBtnText();
        GameArchives::SendSingleUseData("HC", "OpenCompoundShop", false);
        return;
    }
    // Hiding makes the panel transparent, lets touches through and moves it far away, but the
    // object stays active. Its routines can therefore go on waiting for the lobby to come back.
    if (group) {
        group->alpha = 0;
        group->blocksRaycasts = false;
    }
    if (GameScene* scene = GameScene::instance.get()) scene->UpdateRain();
    transform().SetLocalPosition(kHiddenPosition);
}

bool ParkingController::IsDialogShowed() const {
    // A hidden lobby counts as occupied, so bonuses earned during a mode wait for the player's
    // return, and no parachute sets off unseen.
    if (!IsOpen) return true;
    for (const Ref<SceneObject>* dialog : Dialogs())
        if (SceneObject* d = dialog->get(); d && d->activeSelf()) return true;
    return false;
}

void ParkingController::UpdateBtnText() {
    using T = StringTemplate;
    const int level = GameArchives::LevelIndex();
    SetLabel(tx_startgame, TextWith("@1188", level));
    // A locked mode keeps its button visible but closed to presses. With the fallback level of 50,
    // level 49 still shows the lock and level 50 opens the mode.
    if (level < ModeLevel("1003", kHellLevel))
        SetModeButton(btn_hellmode.get(), tx_hellmode, T::TextOf("@1192"), false);
    else
        SetModeButton(btn_hellmode.get(), tx_hellmode, TextWith("@1190", GameArchives::MaxHellLevelIndex()), true);
    const int entries = GameArchives::BountyTimes();
    // With the fallback level of 10, level 9 is locked. From level 10 on the button takes presses
    // even with no entries left, because that tap opens the bountyTimes dialog instead of the
    // mode.
    if (level < ModeLevel("1002", kBountyLevel))
        SetModeButton(btn_bountymode.get(), tx_bountymode, T::TextOf("@1191"), false);
    else if (entries <= 0)
        SetModeButton(btn_bountymode.get(), tx_bountymode, T::TextOf("@1209"), true);
    else
        SetModeButton(btn_bountymode.get(), tx_bountymode, TextWith("@1186", entries), true);
}

void ParkingController::UpdateUseSkin() {
    const SkinTemplate* row = SkinTemplate::Tem(GameArchives::PlayerModel());
    // An unknown model leaves the icon as it was instead of clearing it.
    if (!row) {
        Log::Warning(Str("ParkingController: no gun row '", GameArchives::PlayerModel(), "' for the gun icon"));
        return;
    }
    if (Image* icon = sp_UseSkin.get()) icon->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, row->SkinIcon);
}

// ---- mode buttons ----------------------------------------------------------------------------

bool ParkingController::StartMode(const char* modeKey) {
    ModeTemplate* row = ModeTemplate::Tem(std::string(modeKey));
    GameScene* scene = GameScene::instance.get();
    // Both are checked before anything changes, so a failed start leaves the lobby on screen and
    // usable.
    if (!row || !scene) {
        Log::Error(Str("ParkingController: cannot start mode ", modeKey, row ? ": no game scene" : ": no mode row"));
        return false;
    }
    // The scene takes over the player's current gun first, then the mode is chosen, and the lobby
    // hides last.
    scene->UpdateWeaponModel();
    scene->OnClickSelectModel(row, kLobbySource);
    SetActivePanel(false);
    return true;
}

void ParkingController::OnStartGameClick() { StartMode("1001"); }

void ParkingController::OnBountyModeClick() {
    const int entries = GameArchives::BountyTimes();
    // With one entry left, a tap stores 0 and starts the mode; the next tap finds 0 and opens the
    // dialog.
    if (entries <= 0) {
        OpenDialog(bountyTimes, "OpenPlane");
        return;
    }
    GameArchives::SetBountyTimes(entries - 1);
    StartMode("1002");
}

void ParkingController::OnHellModeClick() { StartMode("1003"); }

// ---- dialogs ---------------------------------------------------------------------------------

bool ParkingController::OpenDialog(const Ref<SceneObject>& dialog, const char* method, const std::any& arg) {
    SceneObject* d = dialog.get();
    if (!d) return false;
    // Shown first: a dialog sets itself up (and learns its calls) when it first becomes active.
    d->SetActive(true);
    for (const auto& c : d->components()) {
        // The first component that knows the method gets the message and the search ends, so two
        // components on one dialog should not share a method name.
        if (!c->HasMessage(method)) continue;
        c->ReceiveMessage(method, arg);
        return true;
    }
    Log::Warning(Str("ParkingController: the dialog \"", d->name, "\" has nothing that answers ", method));
    // A dialog left active without content would keep IsDialogShowed true and block all queued
    // dialogs behind it.
    d->SetActive(false);
    return false;
}

// For dialogs whose message just refreshes their content: the opening animation is played from
// here. NewWeapon and Paradrop call Open() themselves and so go through OpenDialog directly.
void ParkingController::ShowDialog(const Ref<SceneObject>& dialog, const char* method) {
    if (!OpenDialog(dialog, method)) return;
    if (auto* a = dialog->GetComponent<Animator>()) a->Play("open");
}

void ParkingController::OnShopClick() { ShowDialog(shopDialog, "UpdateFirearms"); }
void ParkingController::OnBackpackClick() { ShowDialog(backpack, "UpdateSkin"); }
void ParkingController::OnTimePropsClick() { OpenDialog(timeProps, "OpenPlane"); }
void ParkingController::OnAddSpeedClick() { OpenDialog(speedUp, "OpenPlane"); }
void ParkingController::OnWheelSurfClick() { OpenDialog(wheelSurf, "OpenPlane"); }
void ParkingController::OnClickAchievement() { OpenDialog(achievement, "OpenPlane"); }
// The result tells ParachutePlane whether an offer is up whose close will restart the countdown.
bool ParkingController::OnParadropClick() { return OpenDialog(paradrop, "OpenPlane"); }

// These four return at once; the dialog appears later from a routine. Whatever is passed by
// pointer therefore has to stay valid through a wait of unknown length.
void ParkingController::ShowLevelBonus(ParkingLevelTemplate* temp) { StartRoutine(IEShowBonus(temp)); }
void ParkingController::ShowMergeNewPlane(SkinTemplate* temp) { StartRoutine(IEShowNewWeapon(temp)); }
void ParkingController::ShowOfflineEarnings(float earning) { StartRoutine(IEShowOfflineEarnings(earning)); }
void ParkingController::ShowFreeLevelUp(ParkingGiftBox* box, SkinTemplate* upskin, ED_Void_B onFreeLevelUp) {
    StartRoutine(IEShowFreeLevelUp(box, upskin, std::move(onFreeLevelUp)));
}

// Several routines may wait at the same time. Nothing is awaited between the last look and
// OpenDialog, so the first to find the lobby free takes it, and the others see its dialog and keep
// polling every 0.5 s. The order of the requests is not kept.
Routine ParkingController::IEShowBonus(ParkingLevelTemplate* temp) {
    while (IsDialogShowed()) co_await WaitForSeconds(kDialogPoll);
    if (OpenDialog(levelBonus, "PopupGiftPanel", temp)) {
        SampleSound2D::PlayEffect("LevelUp");
    } else {
        // Without its dialog the level's gifts are still the player's.
        GrantLevelGifts(*temp);
    }
}

Routine ParkingController::IEShowNewWeapon(SkinTemplate* temp) {
    // This pause comes before the first look, so even a free lobby shows the new gun no sooner
    // than 1 s after the request.
    co_await WaitForSeconds(kNewWeaponDelay);
    while (IsDialogShowed()) co_await WaitForSeconds(kDialogPoll);
    if (OpenDialog(newWeapon, "OpenPlane", temp)) SampleSound2D::PlayEffect("LevelUp");
}

Routine ParkingController::IEShowFreeLevelUp(ParkingGiftBox* box, SkinTemplate* upskin, ED_Void_B onFreeLevelUp) {
    // Taken before the first wait, because the box may be gone by the time the lobby is free;
    // after a wait it is reached through boxRef, not through the raw pointer.
    const GiftBoxRef boxRef(box);
    while (IsDialogShowed()) co_await WaitForSeconds(kDialogPoll);
    // Another box's offer may have closed meanwhile and started the rest: no second offer.
    if (!ParkingPlayerPrefs::IsFreeLevelUp()) {
        // The box is still waiting to be opened, so it is told to go on without an offer; one that
        // has vanished needs nothing.
        if (ParkingGiftBox* waiting = boxRef.get()) waiting->OpenWithoutOffer();
        co_return;
    }
    // The offer holds a copy of the callback, so the routine's own is still there to answer false
    // when the dialog cannot open.
    FreeLevelUpOffer offer{boxRef, upskin, onFreeLevelUp};
    // The box waits for the dialog's answer; without the dialog it opens as it is.
    if (!OpenDialog(freeLevelUp, "OpenPlane", offer) && onFreeLevelUp) onFreeLevelUp(false);
}

Routine ParkingController::IEShowOfflineEarnings(float earning) {
    while (IsDialogShowed()) co_await WaitForSeconds(kDialogPoll);
    // On success the dialog takes charge of the payment, so the routine must end here or the same
    // earning would be credited twice.
    if (OpenDialog(offlineEarnings, "OpenPanel", earning)) co_return;
    // Without its dialog the time away is paid as it stands.
    MarkOfflinePaid();
    CurrencyController::CreditBalance(0, earning);
    RefreshSilverLabel();
}

// Also pays a level whose bonus dialog could not open. Each part stands alone: a gift of 0 places
// or 0 gold is skipped, while the silver is credited without a test.
void ParkingController::GrantLevelGifts(const ParkingLevelTemplate& temp) {
    if (temp.PlaceGift > 0) {
        // The new total is stored first and then passed on, so SpawnNewPlace receives the count
        // and not the gift: 6 places and a gift of 1 give 7.
        ParkingPlayerPrefs::SetNumOfPlaces(ParkingPlayerPrefs::GetNumOfPlaces() + temp.PlaceGift);
        if (ParkingManager* board = parkingManager.get()) board->SpawnNewPlace(ParkingPlayerPrefs::GetNumOfPlaces());
        MakeRoomOnPlaces();
    }
    if (temp.GoldGift > 0) GameArchives::AddGold(temp.GoldGift);
    CurrencyController::CreditBalance(0, static_cast<float>(temp.SilverGift));
    // The credit comes first, so the label is redrawn with the new balance.
    RefreshSilverLabel();
}

void ParkingController::RefreshSilverLabel() {
    if (CurrencyBallance* label = currencyBallance.get()) label->UpdateBalance();
}

// ---- pause, quit and developer keys ----------------------------------------------------------

void ParkingController::OnApplicationPause(bool paused) {
    if (paused) {
        // The board and the time of leaving are written before the one Save, so both reach the
        // store together. A later return measures the time away from this moment.
        WriteBoard();
        ParkingPlayerPrefs::SetActionTime("offline_earning");
        CPlayerPrefs::Save();
        return;
    }
    // With an earning speed of 0 there is nothing to pay for the time away, so the check is
    // skipped.
    if (EarningsSpeed != 0) CheckAndShowOfflineEarning();
}

// Quitting stores the same state as a pause, so the next start can treat the gap as time away.
void ParkingController::OnApplicationQuit() { OnApplicationPause(true); }

#ifdef GAME_DEV_KEYS
// Built with GAME_DEV_KEYS alone. The keys change the real stored progress, not a copy: A adds a
// place, D empties the silver balance, N starts a short income boost and S plays the reward
// flight.
void ParkingController::Update() {
    if (Input::GetKeyDown(KeyCode::A)) {
        ParkingPlayerPrefs::SetNumOfPlaces(ParkingPlayerPrefs::GetNumOfPlaces() + 1);
        if (ParkingManager* board = parkingManager.get()) board->SpawnNewPlace(ParkingPlayerPrefs::GetNumOfPlaces());
        CPlayerPrefs::Save();
    }
    if (Input::GetKeyDown(KeyCode::D)) {
        CPlayerPrefs::SetString(CurrencyController::kStoreKey, "0,0,0,0,0,0,0,0,0,0,0,0");
        CPlayerPrefs::Save();
        // The store was changed behind the controller's back, so it has to read the balance again.
        CurrencyController::ReloadFromStore();
        CurrencyController::DebitBalance(0, 0.0f);
    }
    if (Input::GetKeyDown(KeyCode::N)) {
        // Sets the boost's end to 10 s from now, whatever time was left on it, and the gain is
        // then worked out anew.
        ParkingPlayerPrefs::SetActionTime("gaingold_x5", ZebTools::GetCurrentTime() + 10);
        CPlayerPrefs::Save();
        UpdateGainValue();
    }
    if (Input::GetKeyDown(KeyCode::S)) {
        // The amounts are set on the new panel through the callback given to Create; this key
        // itself credits nothing.
        PanelManager::Create<GemFlyPanel>(GemFlyPanel::kPrefab, SceneObject::Find("Canvas"), [](GemFlyPanel* p) {
            p->GoldCount = 50;
            p->SilverCount = 100000;
        });
    }
}
#endif
