/*
 * Reads and writes the lobby's values under fixed keys, or under keys ending in a gun level or
 * privilege type, and most getters name the value a new player starts with. A purchase goes
 * through SetPrice, which raises the count and derives the stored price from it; GetPrice later
 * reads that price and takes off the discount. Boosts are stored as points in time and compared
 * with the clock at each question, so nothing has to switch them off.
 */
#include "lobby/ParkingPlayerPrefs.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "archive/Saturating.h"
#include "engine/core/Log.h"
#include "framework/CPlayerPrefs.h"
#include "framework/ZebTools.h"

using namespace engine;

namespace Parking {

namespace {

// Every new login day brings the lucky wheel's five turns back.
const bool kListensToLoginDays = (GameArchives::ED_OnNewLoginDay() += [] {
    // The handler is added while this constant is initialised, so no one has to call a set-up
    // method; true merely gives the constant a value.
    ParkingPlayerPrefs::SetWheelSurfTimes(5);
}, true);

double Now() { return ZebTools::GetCurrentTime(); }

// "plane_shop_times_<level>" of the levels made at the lobby's start: a purchase builds no key.
std::vector<std::string> sShopTimesKeys;
// Levels outside the prepared list, negative ones included, share one string for each thread. Such
// a reference holds only until the next call of that kind, so use it before asking for another
// key.
const std::string& ShopTimesKey(int index) {
    if (index >= 0 && static_cast<size_t>(index) < sShopTimesKeys.size()) return sShopTimesKeys[static_cast<size_t>(index)];
    thread_local std::string key;
    key = Str("plane_shop_times_", index);
    return key;
}
// The key of an action's time, in a string kept for its room (read every income tick).
const std::string& TimeKey(const std::string& action) {
    // "speed_x2" becomes "speed_x2_time". The next call on the thread overwrites the text, so two
    // of these keys cannot be held at once.
    thread_local std::string key;
    key.assign(action);
    key += "_time";
    return key;
}

}  // namespace

void ParkingPlayerPrefs::SetNumOfPlaces(int number) { CPlayerPrefs::SetInt("num_of_places", number); }
int ParkingPlayerPrefs::GetNumOfPlaces() { return CPlayerPrefs::GetInt("num_of_places", 2); }

float ParkingPlayerPrefs::GetPrice(int index, float defaultprice, float discount) {
    std::string key = Str("plane_price_", index);
    std::string text = CPlayerPrefs::GetString(key, LargeNumberController::ToWholeText(defaultprice));
    float price = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), price);
    // The whole text must be a number: an empty text, "120abc" or a value beyond float's range
    // falls back to the base price.
    if (ec != std::errc() || end != text.data() + text.size()) {
        Log::Warning(Str("ParkingPlayerPrefs: \"", key, "\" is not a price: \"", text, "\", the base price is used"));
        price = defaultprice;
    }
    // The discount is applied on reading and never stored: 500 at 20 percent gives 400.
    return price * (1 - discount * 0.01f);
}

void ParkingPlayerPrefs::SetPrice(int index, float defaultprice) {
    // The count must go up first, because the exponent uses the new one. With base 100 the first
    // purchase stores 100 x 1.07^0 = 100 and the second 107, so the third is the first to cost
    // more.
    SetShopTimes(index);
    // At the count's limit the price stops at the largest float, never "Infinity".
    const double price = std::pow(static_cast<double>(1.07f), GetShopTimes(index) - 1) * defaultprice;
    constexpr double kMax = std::numeric_limits<float>::max();
    CPlayerPrefs::SetString(Str("plane_price_", index),
                            LargeNumberController::ToWholeText(static_cast<float>(std::clamp(price, -kMax, kMax))));
}

void ParkingPlayerPrefs::SetShopTimes(int index) {
    // Read first: the key's text may be remade by the read, and the store takes it as a view.
    const int times = SaturatingAdd(GetShopTimes(index), 1);
    CPlayerPrefs::SetInt(ShopTimesKey(index), times);
}
int ParkingPlayerPrefs::GetShopTimes(int index) { return CPlayerPrefs::GetInt(ShopTimesKey(index), 0); }

void ParkingPlayerPrefs::MakeShopTimesKeys(int highest) {
    if (highest >= 0) sShopTimesKeys.reserve(static_cast<size_t>(highest) + 1);
    // Starts at the current size, so a repeated call adds only the levels still lacking. A key's
    // position is its level, so the keys must be added in order.
    for (int i = static_cast<int>(sShopTimesKeys.size()); i <= highest; ++i)
        sShopTimesKeys.push_back(Str("plane_shop_times_", i));
}

void ParkingPlayerPrefs::SetWheelSurfTimes(int index) { CPlayerPrefs::SetInt("plane_wheelsurf_times", index); }
int ParkingPlayerPrefs::GetWheelSurfTimes() {
    // A player with no stored count has five turns, as after a new login day; a negative count
    // reads as none.
    int times = CPlayerPrefs::GetInt("plane_wheelsurf_times", 5);
    return times < 0 ? 0 : times;
}

void ParkingPlayerPrefs::SetGainLevel(int level, int gaintype) {
    CPlayerPrefs::SetInt(Str("unlocked_gainlevel_", gaintype), level);
}
int ParkingPlayerPrefs::GetGainLevel(int gaintype) {
    // The default is the first level of the type: 1001 for type 1, 2001 for type 2.
    return CPlayerPrefs::GetInt(Str("unlocked_gainlevel_", gaintype), gaintype * 1000 + 1);
}

// The stored time is the moment the boost ends.
bool ParkingPlayerPrefs::IsSpeedX2() { return Now() < GetActionTime("speed_x2"); }
bool ParkingPlayerPrefs::IsGainGoldX5() { return Now() < GetActionTime("gaingold_x5"); }
// The comparison is the other way round: the free level-up is back only once the stored moment has
// passed.
bool ParkingPlayerPrefs::IsFreeLevelUp() { return Now() > GetActionTime("ads_levelup"); }

void ParkingPlayerPrefs::SetBuyedPlane(int num, int level) { CPlayerPrefs::SetInt(Str("buyed_plane_", level), num); }
int ParkingPlayerPrefs::GetBuyedPlane(int level) { return CPlayerPrefs::GetInt(Str("buyed_plane_", level), 0); }

void ParkingPlayerPrefs::SetPlayerLevel(int level) { CPlayerPrefs::SetInt("player_level", level); }
int ParkingPlayerPrefs::GetPlayerLevel() { return CPlayerPrefs::GetInt("player_level", 1); }

void ParkingPlayerPrefs::SetXPPoint(int point) { CPlayerPrefs::SetInt("e_point", point); }
int ParkingPlayerPrefs::GetXPPoint() { return CPlayerPrefs::GetInt("e_point", 0); }

void ParkingPlayerPrefs::SetUnlockedPlaneLevel(int level) {
    if (level == 3) GameArchives::SendSingleUseData("HC", "Compound3LevelGun", true);
    GameArchives::SendSingleUseData("HC", "UnlockedGunLevel=", level, true);
    // A lower level would be stored just the same. MergeOnto keeps the value rising by passing the
    // current highest plus one.
    CPlayerPrefs::SetInt("unlocked_plane", level);
}
int ParkingPlayerPrefs::GetUnlockedPlaneLevel() { return CPlayerPrefs::GetInt("unlocked_plane", 1); }

void ParkingPlayerPrefs::SetMergedPlane() { CPlayerPrefs::SetBool("merged_plane", true); }
bool ParkingPlayerPrefs::GetMergedPlane() { return CPlayerPrefs::GetBool("merged_plane", false); }

void ParkingPlayerPrefs::SetReturnedPlane() {
    GameArchives::SendSingleUseData("HC", "GuideEnd", true);
    CPlayerPrefs::SetBool("returned_plane", true);
}
bool ParkingPlayerPrefs::GetReturnedPlane() { return CPlayerPrefs::GetBool("returned_plane", false); }

void ParkingPlayerPrefs::SetActionTime(const std::string& action, double time) { CPlayerPrefs::SetDouble(TimeKey(action), time); }
void ParkingPlayerPrefs::SetActionTime(const std::string& action) { SetActionTime(action, Now()); }
double ParkingPlayerPrefs::GetActionTime(const std::string& action) { return CPlayerPrefs::GetDouble(TimeKey(action)); }

double ParkingPlayerPrefs::GetActionDeltaTime(const std::string& action) {
    double stored = GetActionTime(action);
    // A stored time ahead of the clock gives a negative result, so callers must allow for that.
    return stored == 0 ? 0 : Now() - stored;
}

}  // namespace Parking
