// ParkingController: the parking lobby, the merge game that is the home screen from campaign
// level 6. One live panel (ParkingController::instance), created once from
// "UI/Prefabs/ParkingController" by the game scene's lobby button and never destroyed: a played
// mode only hides it (SetActivePanel(false)), so its income tick, timers and queued dialogs
// keep running.
//   if (auto* lobby = ParkingController::instance.get()) lobby->SetActivePanel(true);
// Split by concern: ParkingController.cpp (set-up, showing, mode buttons, dialogs, pause and quit),
// ParkingController_Income.cpp (silver income, boosts, prices and purchases),
// ParkingController_Board.cpp (spawning, the queue, saving and loading the board).
// Every change of the board is saved at once, in the same store transaction as what it cost.
#pragma once
#include <any>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "archive/ScientificCount.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"
#include "lobby/ParkingGiftBox.h"
#include "lobby/SaveObject.h"

namespace engine {
class Animator;
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine
class CurrencyBallance;
class ParachutePlane;
class ParkingGiftBox;
class ParkingGuideManager;
class ParkingLevel;
class ParkingManager;
class ParkingPlace;
class ParkingPlane;
class ParkingLevelTemplate;
class RawImageMove;
class SkinTemplate;

// What the free-upgrade dialog is opened with: the tapped box, the row one level up, and the
// answer it gives when it closes (true: the video was watched).
struct FreeLevelUpOffer {
    GiftBoxRef box;
    SkinTemplate* upskin = nullptr;
    ED_Void_B onFreeLevelUp;
};

class ParkingController : public EffectWidget {
    COMPONENT(ParkingController)
public:
    static constexpr const char* kPrefab = "UI/Prefabs/ParkingController";
    static constexpr const char* kPlanePrefab = "UI/Prefabs/ParkingPlane";
    static constexpr const char* kBoxPrefab = "UI/Prefabs/ParkingGiftBox";
    static constexpr int kLobbySource = 6;   // the lobby's code when it starts a mode
    static constexpr int kOfflineDialogSeconds = 300;

    static inline engine::Ref<ParkingController> instance;
    // Raised as the panel starts, once its board is loaded and before its income is read (the
    // lucky wheel pays a prize the game stopped in).
    static ED_Void& ED_OnBoardLoaded();

    // Found by name when the panel wakes.
    engine::Ref<RawImageMove> planeBgMove;
    engine::Ref<engine::Animator> an_Down;
    // The effects shown while the x2 and the x5 boost run.
    engine::Ref<engine::SceneObject> sys_AddSpeed, sys_particleSystem;
    engine::Ref<engine::Text> tx_GainGold, tx_GainSpeed, tx_SpeedUp, tx_buyPrice, tx_guidePrice, tx_earningSpeed;
    engine::Ref<engine::Text> tx_startgame, tx_bountymode, tx_hellmode;
    engine::Ref<engine::Image> sp_SilverIcon, sp_UseSkin, sp_Icon;
    engine::Ref<ParkingManager> parkingManager;
    engine::Ref<ParkingLevel> parkingLevel;
    engine::Ref<engine::SceneObject> deleteBin;
    engine::Ref<CurrencyBallance> currencyBallance;
    // The dialogs are objects of the template; a dialog shows while its object is active. Their
    // components come with the dialogs themselves and answer the calls sent to them by name.
    engine::Ref<engine::SceneObject> levelBonus, shopDialog, backpack, offlineEarnings, timeProps, speedUp, paradrop,
        wheelSurf, freeLevelUp, newWeapon, bountyTimes, achievement;
    engine::Ref<ParachutePlane> parachutePlane;
    engine::Ref<ParkingGuideManager> parkingGuideManager;
    engine::Vector2 GiftTimeRandom{4, 8};

    std::map<int, SkinTemplate*> Dic_SkinTemplate;  // gun level -> row
    bool IsOpen = true;
    float EarningsSpeed = 0;
    float timeSpeedValue = 0;
    std::string speedUpTime;
    float GainGold = 100;
    float Discount = 0;
    bool IsGainSpeed = false;

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnEnable() override;
#ifdef GAME_DEV_KEYS
    void Update() override;
#endif
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Showing and hiding.
    void SetActivePanel(bool isOpen);
    // True while the lobby is hidden or one of its dialogs shows: drags, hints and queued
    // dialogs wait for it to turn false.
    bool IsDialogShowed() const;
    void UpdateBtnText();
    void UpdateUseSkin();

    // Mode buttons. StartMode starts the mode of a mode-table row from the lobby and hides it.
    bool StartMode(const char* modeKey);
    void OnStartGameClick();
    void OnBountyModeClick();
    void OnHellModeClick();
    // Dialog buttons.
    void OnShopClick();
    void OnBackpackClick();
    void OnTimePropsClick();
    void OnAddSpeedClick();
    void OnWheelSurfClick();
    void OnClickAchievement();
    // False when the template has no offer to open.
    bool OnParadropClick();
    // Queued dialogs: each opens at the first check (every 0.5 s) that finds the lobby free.
    void ShowLevelBonus(ParkingLevelTemplate* temp);
    void ShowMergeNewPlane(SkinTemplate* temp);
    void ShowOfflineEarnings(float earning);
    void ShowFreeLevelUp(ParkingGiftBox* box, SkinTemplate* upskin, ED_Void_B onFreeLevelUp);

    // The gifts of a lobby level: its extra places, gold and silver.
    void GrantLevelGifts(const ParkingLevelTemplate& temp);

    void InitGame();
    void LoadData();
    void LoadGuidance();

    // Gift boxes that arrive by themselves every 4 to 8 s once the tutorial is done
    // (ParkingController_Board.cpp).
    void TimingGiveBox();
    void UpdateGiveBox();
    // The level of a gift box handed out at random (by the box timer, the parachute, the
    // wheel): 10 to 12 below the highest gun reached, at least 1.
    static int DrawGiftBoxLevel();
    static int GiftBoxLevel(int highest, int below);

    // Saving and loading the board (ParkingController_Board.cpp).
    void LoadGame();
    // Writes the board and commits the store.
    void SaveGame();
    // Writes the board into the open store transaction; the next commit (the debit or credit
    // that goes with the change) stores both together.
    void WriteBoard();
    SaveObject BuildSaveObject() const;
    // The same into `save`, whose lists keep their room.
    void FillSaveObject(SaveObject& save) const;

    // The board (ParkingController_Board.cpp).
    ParkingPlane* SpawnAPlane(int level, ParkingPlace* place, bool scaleUp, bool israndom);
    ParkingGiftBox* SpawnABox(int level, ParkingPlace* place);
    // A gun or box leaving the board waits among the spares, hidden, and comes back as a new one
    // (the template is built only when none is kept).
    void Retire(ParkingPlane* gun);
    void Retire(ParkingGiftBox* box);
    void WarmSpares();
    void MakeRoomOnPlaces();
    static constexpr size_t kBoardTextRoom = 2048;  // a full board's save with a long queue
    static constexpr size_t kTimerRoom = 64;
    static constexpr size_t kEffectSources = 8;  // the board's sounds played together
    static constexpr size_t kRoutineRoom = 4;    // the board's routines waiting at once
    static constexpr size_t kTweenRoom = 64;     // the guns' moves, the dialogs, the parachute
    ParkingPlane* PlaneLevelUp(int level, ParkingPlane* plane, bool scaleUp);
    void CacheAndSpawnNewPlane(int level, int count, bool hasBox);
    void UpdateCacheObject();
    const std::vector<CacheObject>& CachedObjects() const { return Lis_CacheObject; }
    SkinTemplate* RowOfLevel(int level) const;
    // Whether the gun table has the level after `level` (two guns of the last level swap).
    bool CanMergeLevel(int level) const { return level < static_cast<int>(Dic_SkinTemplate.size()); }

    // Income, boosts and prices (ParkingController_Income.cpp).
    void UpdateEarningsSpeed();
    void EarningPerSecond();
    void UpdateGainValue();
    void UpdateGain();
    void UpdateSpeedUp();
    void UpdateTime();
    void UpdateDiscount();
    void UpdatePrice();
    void UpdateBugBtn();
    void OnBuyClick();
    // Each answers whether the gun (or box) was placed.
    bool CheckAndSpawnNewPlaneBySilvert(SkinTemplate* temp, bool hasBox);
    bool CheckAndSpawnNewPlaneByGold(int level, int price, bool hasBox);
    bool CheckAndSpawnNewPlaneByAds(int level, bool hasBox);
    // Pays the silver earned since "offline_earning": under 300 s through the reward panel (or at
    // once while hidden), from 300 s through the offline dialog.
    void CheckAndShowOfflineEarning();
    // Stores now as "offline_earning": whatever pays a span of time away calls it, uncommitted,
    // just before its credit, so the span and its silver are stored together and paid once.
    static void MarkOfflinePaid();
    // Sets a boost's end to now + its time left + seconds (an expired one starts from now).
    static void ExtendBoost(const std::string& action, double seconds);
    SkinTemplate* BuySkin() const { return mBuySkin; }
    const ScientificCountList& BuyPrice() const { return Lis_BuyPrice; }
    // The silver price of a gun level with the discount.
    float SilverPrice(const SkinTemplate& temp) const;

    void OnDestroy() override;

private:
    engine::Routine IEShowBonus(ParkingLevelTemplate* temp);
    engine::Routine IEShowNewWeapon(SkinTemplate* temp);
    engine::Routine IEShowFreeLevelUp(ParkingGiftBox* box, SkinTemplate* upskin, ED_Void_B onFreeLevelUp);
    engine::Routine IEShowOfflineEarnings(float earning);
    engine::Routine WaitForFreeLobby();
    // Shows a dialog holder and sends it `method`; false (logged, the dialog hidden again) when
    // no component of the dialog answers it, so the caller can fall back.
    bool OpenDialog(const engine::Ref<engine::SceneObject>& dialog, const char* method, const std::any& arg = {});
    // The first empty place for a purchase the player can pay for; none, after the refusal's
    // toast, when they cannot or the board is full.
    ParkingPlace* PlaceForPurchase(bool canPay);
    // OpenDialog, then the dialog's "open" (for the dialogs that leave it to the lobby).
    void ShowDialog(const engine::Ref<engine::SceneObject>& dialog, const char* method);
    // Puts a gun or box of the level on the place (type CacheObject::kGun or kBox).
    void SpawnOn(ParkingPlace* place, int level, int type);
    // The row of a gun to make on the place; none (logged) without either.
    SkinTemplate* RowToSpawn(int level, const ParkingPlace* place, const char* what) const;
    void EnsureCacheDrain();
    void RefreshSilverLabel();
    // The twelve dialog fields, in the order the panel hides them.
    std::array<engine::Ref<engine::SceneObject>*, 12> Dialogs();
    std::array<const engine::Ref<engine::SceneObject>*, 12> Dialogs() const;

    SkinTemplate* mBuySkin = nullptr;
    std::vector<SkinTemplate*> mBuyCandidates;  // the buy button's rows to draw from
    ScientificCountList Lis_BuyPrice;
    ScientificCountList mPurchasePrice;  // a purchase's, kept for its room
    std::vector<CacheObject> Lis_CacheObject;
    std::vector<engine::Ref<ParkingPlane>> mSpareGuns;
    std::vector<engine::Ref<ParkingGiftBox>> mSpareBoxes;
    engine::Ref<engine::SceneObject> mSpares;  // their hidden holder
    SaveObject mSavedBoard;  // the last board written, and its text
    std::string mSavedBoardText;
    engine::Ref<engine::Button> btn_buy, btn_shop, btn_backpack, btn_timeprops, btn_addspeed, btn_startgame,
        btn_wheelsurf, btn_bountymode, btn_hellmode, btn_achievement;
};
