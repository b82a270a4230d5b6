/*
 * Keeps the player's progress in static fields backed by a key-value store, and turns changes to
 * it into achievement tips, leaderboard scores and analytics events. The first scene to wake calls
 * Init, where Login checks the store and counts a new day before InitInfo loads the cached values.
 * Gold, gems and experience are served from memory and written through on change, while levels,
 * Bounty entries and gun ownership are read from the store on each call. Once-only effects rest on
 * flags in that same store, so they outlast the run.
 */
#include "archive/GameArchives.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "archive/ArchivePlatform.h"
#include "archive/CurrencyController.h"
#include "archive/Saturating.h"
#include "engine/core/Log.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/services/ServiceReset.h"
#include "engine/services/Social.h"
#include "framework/SceneBase.h"
#include "framework/TimerManager.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/ExpTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"

using namespace engine;

// The event lives inside the function so that it is built on first use, which lets code subscribe
// even while other static objects are still being initialised.
ED_1Param<const SkinTemplate&>& GameArchives::ED_OnNewGun() {
    static ED_1Param<const SkinTemplate&> event;
    return event;
}

ED_Void& GameArchives::ED_OnNewLoginDay() {
    static ED_Void event;
    return event;
}

// The record is read when the first scene wakes, before anything of the scene runs.
static const bool kInitsWithTheFirstScene = (SceneBase::ED_OnSceneAwake() += [] { GameArchives::Init(); }, true);

// Only the exact text "0" turns the lobby off; an unset variable or another text leaves it on.
bool GameArchives::IsParkingOpen() {
    const char* setting = std::getenv("GOLDSHOT_PARKING_OPEN");
    return !setting || std::strcmp(setting, "0") != 0;
}

namespace {
// A single-use event's name, made in kept room (nothing that sends one sends another meanwhile).
std::string gSingleUseName = engine::Log::KeptLine();
// Room for a single-use event's texts: longer than any the game sends.
constexpr size_t kSingleUseRoom = 64;
// Its events text when made with a number, and its map, whose one entry is written over in place.
std::string gSingleUseEvents = [] {
    std::string made;
    made.reserve(kSingleUseRoom);
    return made;
}();
std::optional<AnalyticsParams> gSingleUseParams = [] {
    std::optional<AnalyticsParams> made = AnalyticsParams{{"data", std::string()}};
    std::get<std::string>(made->front().second).reserve(kSingleUseRoom);
    return made;
}();

const char* const kAchievementNames[] = {
    "gameStart01", "Collector01", "Collector02", "arrive01", "arrive02", "arrive03", "arrive04", "arrive05",
    "arrive06",    "arrive07",    "arrive08",    "arrive09", "login01",  "login02",  "login03",  "RanKing01",
    "RanKing02",   "Ranking03",   "arms01",      "RewardModel01", "RewardModel02", "HellMode01", "HellMode02",
    "HellMode03"};

// The stage finds the achievement's table row, and the flag is the store key that records the tip
// as shown.
struct Tip {
    int threshold;
    const char* stage;
    const char* flag;
};
const Tip kLoginTips[] = {{1, "gameStart01", "GA-ReachgameStart01"},
                          {2, "login01", "GA-ReachLoginTimes_2"},
                          {3, "login02", "GA-ReachLoginTimes_3"},
                          {7, "login03", "GA-ReachLoginTimes_7"}};
// Must stay in ascending order of threshold, because LevelTips stops at the first one above the
// level.
const Tip kLevelTips[] = {{10, "arrive01", "GA-Reachlevel_10"},     {30, "arrive02", "GA-Reachlevel_30"},
                          {50, "arrive03", "GA-Reachlevel_50"},     {100, "arrive04", "GA-Reachlevel_100"},
                          {200, "arrive05", "GA-Reachlevel_200"},   {500, "arrive06", "GA-Reachlevel_500"},
                          {1000, "arrive07", "GA-Reachlevel_1000"}, {2000, "arrive08", "GA-Reachlevel_2000"},
                          {5000, "arrive09", "GA-Reachlevel_5000"}};

// The first touch of the archive in a run: its clocks start and an engine reset (a fresh
// test) starts it over.
void TouchClass() {
    // Stays true after an engine reset: the handler registered below does the later resets, so it
    // must be registered only once.
    static bool touched = false;
    if (touched) return;
    touched = true;
    GameArchives::ResetRun();
    ResetWithEngine("GameArchives", [] { GameArchives::ResetRun(); });
}

// The save is named after the caller (SetGoldCount, ...).
void SetAndSave(std::string_view key, int value, const char* caller = __builtin_FUNCTION()) {
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save(caller);
}

}  // namespace

// Clears memory only and leaves the store alone. With isInit and sStoreChecked back at false, the
// next Init loads everything again and the wipe marker is looked up again.
void GameArchives::ResetRun() {
    isInit = false;
    sStoreChecked = false;
    sLevelTold = sHellLevelTold = sGroupTold = false;
    sGoldCount = sGemCount = sLoginTimes = sTipsUseTimes = sRestartUseTimes = 0;
    sPlayerModel.clear();
    sPlayerName.clear();
    sPlayerFastestTime = TimeSpan{0};
    sPlayerExpTemp = nullptr;
    androidAchievementDict.clear();
    OnLineGameTimes = BossAndGlodGameTimes = ComboCount = PlayerExp = 0;
    IsProbationPlayer = IsChangeName = false;
    PlayerProbationTempKey.clear();
    t_play_map_key = "-1";
    // The chained assignment gives all five clocks the same instant, so differences between them
    // start at zero.
    s_start_game_time = s_end_game_time = s_last_show_ads_time = s_game_time = s_game_try_use_gun_time =
        LocalClock::Now();
    CurrencyController::ReloadFromStore();
}

void GameArchives::CleanStoreOnce() {
    // Has to come before the flag is tested and set, because the first touch runs ResetRun, which
    // clears sStoreChecked.
    TouchClass();
    if (sStoreChecked) return;
    sStoreChecked = true;
    if (PlayerPrefs::GetInt(kCleanKey, 0) != 0) return;
    // Reaches the disk with the next save (the login's or the gold's, in the same frame): a
    // run that dies before it only wipes again at the next start.
    PlayerPrefs::DeleteAll();
    // Written after DeleteAll, which would otherwise remove the marker too and cause another wipe
    // at the next start.
    PlayerPrefs::SetInt(kCleanKey, 1);
    // Nothing held from before the wipe may be written back over the empty store.
    sGoldCount = sGemCount = 0;
    CurrencyController::ReloadFromStore();
    Log::Info("GameArchives: store wiped once (new install or old save)");
}

void GameArchives::Init() {
    if (isInit) return;
    // Must precede the assignment below: the first touch resets the run and would put isInit back
    // to false.
    TouchClass();
    isInit = true;
    // Goes before InitInfo because it performs the one-time wipe; values loaded earlier could come
    // from the store as it was before the wipe.
    Login();
    ShowBanner();
    InitInfo();
}

void GameArchives::InitInfo() {
    PlayerExp = PlayerPrefs::GetInt("GA-PlayerExp", 0);
    IsChangeName = PlayerPrefs::GetInt("GA-IsChangeName", 0) != 0;
    // Needs PlayerExp loaded first, since the row is chosen by it. AddExp later measures level
    // gains from this row.
    sPlayerExpTemp = GetExpTemp();
    sPlayerModel = PlayerPrefs::GetString("GA-PlayerModel", "1001");
    // Gun 1001, also the default selection above, is owned by every profile. It is marked before
    // UnclokReach below counts the guns.
    PlayerPrefs::SetInt("GA-Unlock-1001", 1);
    std::string fastest = PlayerPrefs::GetString("GA-PlayerFastestTime", "0");
    int64_t ticks = 0;
    auto [end, ec] = std::from_chars(fastest.data(), fastest.data() + fastest.size(), ticks);
    // The whole text must be a number: "12x" parses as 12 but stops before the end, so it is
    // rejected and read as 0 like any other bad text.
    if (ec != std::errc() || end != fastest.data() + fastest.size()) {
        Log::Warning(Str("GameArchives: \"GA-PlayerFastestTime\" is not a tick count: \"", fastest, "\", read as 0"));
        ticks = 0;
    }
    sPlayerFastestTime = TimeSpan{ticks};
    // Going through the setter fills the cache and also writes and flushes the value, which takes
    // the pending writes above to disk with it.
    SetGoldCount(PlayerPrefs::GetInt("GA-GoldCount", 0));
    SetGemCount(PlayerPrefs::GetInt("GA-GemCount", 0));
    UnclokReach();
}

void GameArchives::Login() {
    androidAchievementDict.clear();
    // The platform identifiers are the names themselves until a release configures them.
    for (const char* name : kAchievementNames) androidAchievementDict[name] = name;
    CleanStoreOnce();
    sLoginTimes = PlayerPrefs::GetInt("GA-LoginTimes", 0);
    LocalDateTime now = LocalClock::Now();
    std::string today = Str(now.year, "-", now.month, "-", now.day);
    // The date text has no zero padding (5 March gives "-3-5" after the year) and is compared only
    // for equality, so a clock set back to another date also counts as a new day.
    if (today != PlayerPrefs::GetString("GA-LastLoginDate", "")) {
        sLoginTimes = SaturatingAdd(sLoginTimes, 1);
        ED_OnNewLoginDay()();
        // Each new day sets the entries to 3, whatever was left over. This setter does not flush;
        // the Save below does it together with the login count and date.
        SetBountyTimes(3);
        PlayerPrefs::SetInt("GA-LoginTimes", sLoginTimes);
        PlayerPrefs::SetString("GA-LastLoginDate", today);
        PlayerPrefs::Save();
    }
    // Runs for the whole process; each tip shows at most once.
    if (auto* timers = TimerManager::Instance())
        timers->DoLoop(0, 5000, Handler<>([] { GameArchives::OnLoadSendReach(); }));
}

int GameArchives::GoldCount() { return sGoldCount; }

void GameArchives::SetGoldCount(int value) {
    sGoldCount = value;
    SetAndSave("GA-GoldCount", value);
}

// A debit larger than the balance is refused; a negative one credits, up to the largest int.
static bool Debit(int balance, int count, const char* what, void (*store)(int)) {
    if (count > balance) {
        Log::Info(Str("GameArchives: a debit of ", count, " ", what, " is refused, the balance is ", balance));
        return false;
    }
    // Widening before the negation keeps the smallest int representable. A count of -5 on a
    // balance of 10 stores 15. The store argument is the ordinary setter, so a debit updates the
    // cache and flushes just as a direct set does.
    store(SaturatingAdd(balance, -static_cast<long long>(count)));
    return true;
}

bool GameArchives::UseGold(int count) { return Debit(GoldCount(), count, "gold", SetGoldCount); }

int GameArchives::GemCount() { return sGemCount; }

bool GameArchives::UseGem(int count) { return Debit(GemCount(), count, "gems", SetGemCount); }

void GameArchives::SetGemCount(int value) {
    sGemCount = value;
    SetAndSave("GA-GemCount", value);
}

// A stored count read within [lo, hi]: one outside (an edited store, another version's) reads as
// the nearest sound value, logged once a run (`told`).
static int StoredWithin(const char* key, int fallback, int lo, int hi, bool& told) {
    const int stored = PlayerPrefs::GetInt(key, fallback);
    // With limits starting at 1, a stored -3 is answered as 1. Only the answer is corrected; the
    // stored value stays until a setter overwrites it.
    const int sound = std::clamp(stored, lo, hi);
    if (sound != stored && !told) {
        told = true;
        Log::Warning(Str("GameArchives: ", PlayerPrefs::FilePath().string(), ": \"", key, "\" holds ", stored,
                         ", outside ", lo, " to ", hi, "; read as ", sound));
    }
    return sound;
}

int GameArchives::LevelIndex() { return StoredWithin("GA-LevelIndex", 1, 1, kMaxLevel, sLevelTold); }

void GameArchives::AddLevelIndex() {
    int level = LevelIndex();
    // The addition cannot overflow, because LevelIndex answers at most kMaxLevel, which is one
    // below the largest int.
    const int next = std::min(level + 1, kMaxLevel);
    SetAndSave("GA-LevelIndex", next);
    SubmitTopScore("RanKing01", next);
    // These wins lead to levels 2 and 6, below the first tip threshold of 10, so returning before
    // LevelTips misses no tip.
    if (level == 1 || level == 5) {
        SendSingleUseData("HC", "Pass_Level_", level, true);
        return;
    }
    LevelTips(next);
}

// Goes through all thresholds reached, not just the newest, so a tip that could not be shown
// earlier is tried again. At level 35 both the 10 and the 30 tips are sent if their flags are
// still unset.
void GameArchives::LevelTips(int level) {
    for (const Tip& tip : kLevelTips) {
        if (tip.threshold > level) return;
        if (PlayerPrefs::GetInt(tip.flag, 0) == 0) SendReach(tip.stage, tip.flag);
    }
}

constexpr const char* kHellLevelKey = "GA-HellLevelIndex";

int GameArchives::MaxHellLevelIndex() { return StoredWithin(kHellLevelKey, 1, 1, kMaxLevel, sHellLevelTold); }

void GameArchives::SetMaxHellLevelIndex(int max) {
    max = std::min(max, kMaxLevel);
    // The record only rises: an equal or lower level returns before anything is reported or
    // written. As the stored level reads as at least 1, a zero or negative argument also ends
    // here.
    if (MaxHellLevelIndex() >= max) return;
    SubmitTopScore("Ranking03", max);
    SetAndSave(kHellLevelKey, max);
}

constexpr const char* kLevelGroupKey = "GA-OverLevelGroup";

int GameArchives::OverLevelGroup() { return StoredWithin(kLevelGroupKey, 0, 0, kMaxLevelGroup, sGroupTold); }

void GameArchives::AddOverLevelGroup() { PlayerPrefs::SetInt(kLevelGroupKey, std::min(OverLevelGroup() + 1, kMaxLevelGroup)); }

int GameArchives::BountyTimes() { return PlayerPrefs::GetInt("GA-BountyTimes", 3); }

void GameArchives::SetBountyTimes(int value) { PlayerPrefs::SetInt("GA-BountyTimes", value); }

bool GameArchives::IsUnlockModel(const std::string& key) { return PlayerPrefs::GetInt("GA-Unlock-" + key, 0) != 0; }

void GameArchives::UnlockModel(const SkinTemplate& temp, int from) {
    // Ownership is stored before the event and the recount, so listeners and UnclokReach already
    // see the gun as owned. There is no test for a gun owned before: a repeated call sends and
    // raises everything again.
    SetAndSave("GA-Unlock-" + temp.key, 1);
    ArchivePlatform::EngineAnalyticsCustom("unlockGun",
                                           {{"key", temp.key}, {"name", temp.BulletModel}, {"from", from}});
    ED_OnNewGun()(temp);
    UnclokReach();
}

// The type of the second argument decides between granting and buying. UnlockModel(key, 0) lands
// here and gives the gun without looking at its price, while UnlockModel(key, false) only asks
// whether it can be had.
void GameArchives::UnlockModel(const std::string& key, int from) {
    if (SkinTemplate* temp = SkinTemplate::Tem(key)) UnlockModel(*temp, from);
    else Log::Warning(Str("GameArchives: no gun \"", key, "\" to unlock"));
}

bool GameArchives::UnlockModel(const std::string& key, bool isShop) {
    SkinTemplate* temp = SkinTemplate::Tem(key);
    if (key == "1013" && isShop) SendReach("arms01", "unlockGun_arms01");
    if (!temp) {
        Log::Warning(Str("GameArchives: no gun \"", key, "\" to buy"));
        return false;
    }
    // The type selects the price: 3 costs gems (AdsPrice), 2 needs a number of videos counted for
    // this gun, and 1 costs gold (Price). Each case tests the price before paying, so a gun of 600
    // gold with 500 in hand returns false and changes nothing. Types not listed cannot be bought
    // here.
    switch (temp->CurrencyType) {
    case 3:
        if (GemCount() < temp->AdsPrice) return false;
        if (!isShop) return true;
        UseGem(temp->AdsPrice);
        break;
    case 2:
        // The gun's key is part of the store key, so this count is separate from the plain
        // "GA-AdsTimes" total that AddAdsTimes and UseAdsTimes change.
        if (PlayerPrefs::GetInt("GA-AdsTimes" + key, 0) < temp->AdsTimes) return false;
        if (!isShop) return true;
        break;
    case 1:
        if (GoldCount() < temp->Price) return false;
        if (!isShop) return true;
        UseGold(temp->Price);
        break;
    default:
        return false;
    }
    UnlockModel(*temp, 0);
    return true;
}

void GameArchives::UnclokReach() {
    int all = 0, ads = 0, gold = 0, unlocked = 0, unlockedAds = 0, unlockedGold = 0;
    for (SkinTemplate* gun : SkinTemplate::Lis()) {
        bool owned = IsUnlockModel(gun->key);
        ++all;
        unlocked += owned;
        if (gun->CurrencyType == 2) ++ads, unlockedAds += owned;
        if (gun->CurrencyType == 1) ++gold, unlockedGold += owned;
    }
    PlayerPrefs::SetInt("GA-UnlockGunCount", unlocked);
    // The tips are tied to owning exactly 8 or exactly 3 guns at the time of the recount, not to
    // having passed those counts.
    if (unlocked == 8 && PlayerPrefs::GetInt("GA-ReachModel_7", 0) == 0) SendReach("Collector02", "GA-ReachModel_7");
    else if (unlocked == 3 && PlayerPrefs::GetInt("GA-ReachModel_3", 0) == 0) SendReach("Collector01", "GA-ReachModel_3");
    // Each comparison is by count, so a kind with no guns in the table compares 0 with 0 and
    // counts as complete.
    const std::pair<const char*, bool> complete[] = {
        {"unlockAllGun", unlocked == all}, {"unlockAllAdsGun", unlockedAds == ads}, {"unlockAllGoldGun", unlockedGold == gold}};
    for (const auto& [name, done] : complete) {
        if (!done || PlayerPrefs::GetInt(name, 0) != 0) continue;
        // The flag is set before the event goes out, and the single Save after the loop flushes it
        // along with the gun count and any tip flag set above.
        PlayerPrefs::SetInt(name, 1);
        ArchivePlatform::EngineAnalyticsCustom(name, {{"unlock", 1}});
    }
    PlayerPrefs::Save();
}

void GameArchives::PopupNewGun() {
    if (SkinTemplate* temp = SkinTemplate::Tem("1014")) ED_OnNewGun()(*temp);
}

// Answers the first row whose limit lies above the experience, so the rows must be in ascending
// order of MaxExp. With limits 100 and 300, an experience of exactly 100 is already in the second
// row. Past the last limit the last row stays, and an empty table gives null.
ExpTemplate* GameArchives::GetExpTemp() {
    std::vector<ExpTemplate*> rows = ExpTemplate::Lis();
    for (ExpTemplate* row : rows)
        if (row->MaxExp > PlayerExp) return row;
    return rows.empty() ? nullptr : rows.back();
}

// Measures the way from the previous row's limit to the current one. With limits 100, 300 and 600,
// an experience of 150 gives (150 - 100) / (300 - 100), which is 0.25.
float GameArchives::GetExpProgress() {
    std::vector<ExpTemplate*> rows = ExpTemplate::Lis();
    int prev = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->MaxExp > PlayerExp)
            return static_cast<float>(PlayerExp - prev) / static_cast<float>(rows[i]->MaxExp - prev);
        prev = rows[i]->MaxExp;
        // Reached when the row after this one is the last: the final level shows a full bar
        // instead of progress towards its own limit. A table with a single row does not meet this
        // test and shows ordinary progress.
        if (i + 1 == rows.size() - 1) return 1.0f;
    }
    return rows.empty() ? 0.0f : 1.0f;
}

int GameArchives::AddExp(int exp) {
    PlayerExp = SaturatingAdd(PlayerExp, exp);
    SetAndSave("GA-PlayerExp", PlayerExp);
    if (ArchivePlatform::LeaderboardSupported()) ArchivePlatform::ReportScoreToLeaderboard(PlayerExp, "grp.HexabloomScore");
    ExpTemplate* old = sPlayerExpTemp;
    ExpTemplate* now = GetExpTemp();
    // Without a row from InitInfo there is nothing to measure from, so the gain is 0, as it is
    // when the row has not changed.
    if (!old || old == now || !now) return 0;
    int gained = 0;
    // Counts the rows passed, so one large reward can gain several levels: going from level 2 to 4
    // counts the rows of levels 3 and 4 and answers 2.
    for (ExpTemplate* row : ExpTemplate::Lis())
        if (row->Level > old->Level && row->Level <= now->Level) ++gained;
    sPlayerExpTemp = now;
    return gained;
}

void GameArchives::SetSelectModel(const std::string& key) {
    // Records once that the player has ever switched guns; choosing the current gun again does not
    // count.
    if (key != sPlayerModel && PlayerPrefs::GetInt("GA-ChangeModel", 0) == 0) PlayerPrefs::SetInt("GA-ChangeModel", 1);
    sPlayerModel = key;
    PlayerPrefs::SetString("GA-PlayerModel", key);
    PlayerPrefs::Save();
}

void GameArchives::SetPlayerName(const std::string& name) {
    // Giving a name while none is held in memory is not a change; only replacing a different,
    // non-empty name sets the flag.
    if (sPlayerName != name && !sPlayerName.empty()) {
        IsChangeName = true;
        PlayerPrefs::SetInt("GA-IsChangeName", 1);
    }
    sPlayerName = name;
    PlayerPrefs::SetString("GA-PlayerName", name);
    PlayerPrefs::Save();
}

void GameArchives::SetTipsUseTimes(int value) {
    sTipsUseTimes = value;
    SetAndSave("GA-TipsUseTimes", value);
}

void GameArchives::SetRestartUseTimes(int value) {
    sRestartUseTimes = value;
    SetAndSave("GA-RestartUseTimes", value);
}

void GameArchives::AddAdsTimes(int count) { SetAndSave("GA-AdsTimes", PlayerPrefs::GetInt("GA-AdsTimes", 0) + count); }

void GameArchives::UseAdsTimes(int count) { SetAndSave("GA-AdsTimes", PlayerPrefs::GetInt("GA-AdsTimes", 0) - count); }

bool GameArchives::IsUnclockObj(const std::string& key) { return PlayerPrefs::GetInt("UnClock-" + key, 0) == 1; }

bool GameArchives::SetPlayerGameNewTime(TimeSpan time) {
    // Zero stands for no best time yet, so the first round is accepted whatever its length. The
    // time is stored as its tick count in text, which InitInfo parses back: 1.5 seconds becomes
    // "15000000".
    if (time < sPlayerFastestTime || sPlayerFastestTime == TimeSpan{0}) {
        sPlayerFastestTime = time;
        PlayerPrefs::SetString("GA-PlayerFastestTime", std::to_string(time.count()));
        return true;
    }
    return false;
}

// Off Android nothing is sent until the player is signed in, which is why Login puts this on a
// repeating timer. Every login threshold reached is checked, so on the third day the tips for 1, 2
// and 3 logins can all still be due.
void GameArchives::OnLoadSendReach() {
    if (!ArchivePlatform::IsAndroid() && !Social::localUser().authenticated) return;
    for (const Tip& tip : kLoginTips)
        if (sLoginTimes >= tip.threshold && PlayerPrefs::GetInt(tip.flag, 0) == 0) SendReach(tip.stage, tip.flag);
}

void GameArchives::SendReach(const std::string& stage, const std::string& playerkey) {
    // Returning here without leaderboards leaves the flag unset, so the tip stays due for a later
    // run that has them.
    if (!ArchivePlatform::LeaderboardSupported() || PlayerPrefs::GetInt(playerkey, 0) == 1) return;
    Log::Info(stage);
    if (AchievementTemplate* row = AchievementTemplate::Tem(stage)) {
        // If the text table has no entry for the name, the raw AchievementName is shown instead.
        StringTemplate* name = StringTemplate::Tem(row->AchievementName);
        ArchivePlatform::PopupTopTip(row->IconName, name ? name->text : row->AchievementName);
    } else {
        Log::Warning(Str("GameArchives: no achievement row \"", stage, "\" for its tip"));
    }
    Log::Info("*** 成就进度上传  Reach" + stage);
    // Set even when the achievement row is missing, so that warning is not repeated for this flag.
    // Nothing is flushed here; the flag reaches the disk with the next save.
    PlayerPrefs::SetInt(playerkey, 1);
}

// On Android the score goes through the application object under the mapped identifier, or under
// the key itself if it has no entry. Elsewhere it goes to the social service and needs a signed-in
// player; without one the score is dropped, not queued.
void GameArchives::SubmitTopScore(const std::string& key, int score) {
    if (!ArchivePlatform::LeaderboardSupported()) return;
    if (ArchivePlatform::IsAndroid()) {
        auto it = androidAchievementDict.find(key);
        ArchivePlatform::ReportScoreToLeaderboard(score, it != androidAchievementDict.end() ? it->second : key);
        return;
    }
    if (!Social::localUser().authenticated) {
        Log::Info("Failed to authenticate :score");
        return;
    }
    // The key is captured by copy because the answer may arrive after the caller's string is gone.
    Social::ReportScore(score, key, [key, score](bool ok) {
        Log::Info(Str(ok ? "*** 最高分上传 " : "*** 最高分上传失败 ", key, "=", score));
    });
}

void GameArchives::SendSingleUseData(std::string_view prefix, std::string_view events, std::string_view data,
                                     bool isOnce) {
    CleanStoreOnce();
    std::string& name = gSingleUseName;
    name.assign(prefix).append("-").append(events);
    if (isOnce) {
        if (PlayerPrefs::GetInt(name, 0) != 0) return;
        // The guard uses the event's full name as its store key and is set before sending, so the
        // event is not sent twice even if sending fails.
        PlayerPrefs::SetInt(name, 1);
    }
    std::get<std::string>(gSingleUseParams->front().second).assign(data);
    ArchivePlatform::EngineAnalyticsCustom(name, gSingleUseParams);
    thread_local std::string line = engine::Log::KeptLine();
    Log::Info(line.assign(name).append("   =  data = ").append(data));
}

void GameArchives::SendSingleUseData(std::string_view prefix, std::string_view events, int number, bool isOnce) {
    // Sixteen characters hold any 32-bit int, whose longest text, "-2147483648", has eleven.
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    // This buffer has to be separate from gSingleUseName: the call below passes views of it as
    // both events and data while the name is being rebuilt. "Pass_Level_" with 5 becomes the event
    // "HC-Pass_Level_5" with the data "Pass_Level_5".
    std::string& text = gSingleUseEvents;
    text.assign(events).append(digits, ec == std::errc() ? end : digits);
    SendSingleUseData(prefix, text, text, isOnce);
}

// Despite its name this takes the banner down, so Init starts the run with the banner hidden.
void GameArchives::ShowBanner() { ArchivePlatform::HideBanner(); }
