// The player's profile: gold, gems, campaign and Hell levels, daily Bounty entries, guns,
// login days, achievement tips, leaderboard reports and once-only analytics events.
// Static, main thread only. Stored under "GA-" keys of the settings store; every change is
// written when it is made (most are flushed at once).
//   GameArchives::Init();             // once per run, by the first scene
//   GameArchives::AddGold(5);         // stored and flushed
//   GameArchives::SendSingleUseData("HC", "EnterMainPanel", true);   // "HC-EnterMainPanel" once ever
#pragma once
#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "archive/Saturating.h"

#include "engine/services/LocalClock.h"
#include "framework/EventDelegates.h"

class SkinTemplate;
class ExpTemplate;

class GameArchives {
public:
    // 100-ns ticks, the unit of stored round times.
    using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

    // Build switches. The lobby switch is on: the parking lobby is the home screen. The setting
    // GOLDSHOT_PARKING_OPEN=0 turns it off (the home menu then carries the mode button).
    static bool IsParkingOpen();
    static constexpr bool IsTestFlightPackage() { return false; }
    static constexpr bool IsAndroidPackage() { return true; }
    static constexpr bool IsDomesticAdChannel() { return false; }

    static constexpr const char* kCleanKey = "GA-Clean-2019-9-10";
    // The first game's hint was followed.
    static constexpr const char* kFirstPlayKey = "GA-FirstPlayGame";

    // Start-up: Login, ShowBanner, InitInfo; once per run however many scenes start.
    static void Init();
    static void InitInfo();
    static void Login();
    // The one-time wipe of the whole store (stores without "GA-Clean-2019-9-10"). Runs before
    // anything else of the run reads or writes the store: the first call of any archive entry
    // point does it, so a guard written earlier in the run cannot be wiped afterwards.
    static void CleanStoreOnce();

    // Gold and gems: cached, written and flushed on every change. A debit larger than the
    // balance is refused (false, logged, nothing changes); a credit stops at the largest int.
    static int GoldCount();
    static void SetGoldCount(int value);
    static int GemCount();
    static void SetGemCount(int value);
    static void AddGold(int count) { SetGoldCount(SaturatingAdd(GoldCount(), count)); }
    static bool UseGold(int count);
    static void AddGem(int count) { SetGemCount(SaturatingAdd(GemCount(), count)); }
    static bool UseGem(int count);

    // Levels and daily entries, read from the store on each call. A stored level below 1 reads
    // as 1, one past kMaxLevel (no win could follow it) as kMaxLevel; either is logged once a run.
    static constexpr int kMaxLevel = INT_MAX - 1;
    static int LevelIndex();
    static void AddLevelIndex();  // stops at kMaxLevel
    static int MaxHellLevelIndex();
    static void SetMaxHellLevelIndex(int max);
    // The campaign's groups of five maps completed ("GA-OverLevelGroup"): below 0 reads as 0, past
    // the last group whose maps an int can number as that group.
    static constexpr int kMaxLevelGroup = (INT_MAX - 5) / 5;
    static int OverLevelGroup();
    static void AddOverLevelGroup();  // not flushed: saved with the level that goes with it
    static int BountyTimes();
    static void SetBountyTimes(int value);  // not flushed

    // Guns. Types 4 and 6 are owned without purchase; UnlockModel never stores them.
    static bool IsUnlockModel(const std::string& key);
    // Unlocks, flushes, sends "unlockGun", raises ED_OnNewGun, recounts.
    static void UnlockModel(const SkinTemplate& temp, int from);
    static void UnlockModel(const std::string& key, int from);
    // The purchase: with isShop false only whether the gun can be had now; with true it also
    // pays (gold or gems; a video gun costs nothing more) and unlocks.
    static bool UnlockModel(const std::string& key, bool isShop);
    // Counts the unlocked guns: collector tips and the once-only "unlockAll..." events.
    static void UnclokReach();
    static void PopupNewGun();
    static void SetSelectModel(const std::string& key);
    static const std::string& PlayerModel() { return sPlayerModel; }
    static void SetPlayerModel(const std::string& key) { sPlayerModel = key; }  // memory only

    // Smaller stored values.
    static const std::string& PlayerName() { return sPlayerName; }
    static void SetPlayerName(const std::string& name);
    static int TipsUseTimes() { return sTipsUseTimes; }
    static void SetTipsUseTimes(int value);
    static int RestartUseTimes() { return sRestartUseTimes; }
    static void SetRestartUseTimes(int value);
    static void AddAdsTimes(int count);
    static void UseAdsTimes(int count);
    static bool IsUnclockObj(const std::string& key);
    static TimeSpan PlayerFastestTime() { return sPlayerFastestTime; }
    static ExpTemplate* PlayerExpTemp() { return sPlayerExpTemp; }
    static ExpTemplate* GetExpTemp();
    static float GetExpProgress();
    // Adds experience; answers the number of player levels gained.
    static int AddExp(int exp);
    // Keeps `time` as the best round time when it is shorter (or no best yet); not flushed.
    static bool SetPlayerGameNewTime(TimeSpan time);

    // Login days, tips, leaderboards and once-only events.
    static int LoginTimes() { return sLoginTimes; }
    static void OnLoadSendReach();
    // Shows the achievement tip of `stage` once (flag `playerkey`), where leaderboards exist.
    static void SendReach(const std::string& stage, const std::string& playerkey);
    static void SubmitTopScore(const std::string& key, int score);
    // Sends prefix + "-" + events with "data"; with isOnce only the first time ever (stored guard).
    static void SendSingleUseData(std::string_view prefix, std::string_view events, std::string_view data, bool isOnce);
    static void SendSingleUseData(std::string_view prefix, std::string_view events, bool isOnce) {
        SendSingleUseData(prefix, events, events, isOnce);
    }
    // The events text ends with `number` ("UnlockedGunLevel=" 3: "UnlockedGunLevel=3"), made in kept room.
    static void SendSingleUseData(std::string_view prefix, std::string_view events, int number, bool isOnce);
    static void ShowBanner();

    // Raised for the screens and the lobby above the record, which listen from the start of the
    // run: a gun newly owned (UnlockModel, PopupNewGun) and the first login of a new day (Login,
    // before the day's Bounty entries are set).
    static ED_1Param<const SkinTemplate&>& ED_OnNewGun();
    static ED_Void& ED_OnNewLoginDay();

    // Shared in-memory values (not stored).
    static inline int OnLineGameTimes = 0;
    static inline int BossAndGlodGameTimes = 0;
    static inline int ComboCount = 0;
    static inline bool IsProbationPlayer = false;
    static inline std::string PlayerProbationTempKey;
    static inline std::string t_play_map_key = "-1";
    static inline bool IsChangeName = false;
    static inline int PlayerExp = 0;
    static inline engine::LocalDateTime s_start_game_time;
    static inline engine::LocalDateTime s_end_game_time;
    static inline engine::LocalDateTime s_last_show_ads_time;
    static inline engine::LocalDateTime s_game_time;
    static inline engine::LocalDateTime s_game_try_use_gun_time;

    // Forgets everything in memory, as a new run starts (the engine's reset does it too).
    static void ResetRun();

private:
    static void LevelTips(int level);

    static inline bool isInit = false;
    static inline bool sLevelTold = false, sHellLevelTold = false, sGroupTold = false;  // an odd stored value logged
    static inline bool sStoreChecked = false;
    static inline int sGoldCount = 0;
    static inline int sGemCount = 0;
    static inline int sLoginTimes = 0;
    static inline int sTipsUseTimes = 0;
    static inline int sRestartUseTimes = 0;
    static inline std::string sPlayerModel;
    static inline std::string sPlayerName;
    static inline TimeSpan sPlayerFastestTime{0};
    static inline std::map<std::string, std::string> androidAchievementDict;
    static inline ExpTemplate* sPlayerExpTemp = nullptr;
};
