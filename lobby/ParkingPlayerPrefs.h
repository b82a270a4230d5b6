// The lobby's stored values: typed accessors over its keys in the settings store (place
// count, prices and purchase counts, privileges, parking level, highest gun, tutorial flags,
// boost and offline times). Times are wall seconds since 1970 on the local clock. No setter
// flushes; the lobby saves with its board.
#pragma once
#include <string>

namespace Parking {

class ParkingPlayerPrefs {
public:
    static void SetNumOfPlaces(int number);
    static int GetNumOfPlaces();
    // The undiscounted price of the next purchase of gun level `index`, less discount percent.
    static float GetPrice(int index, float defaultprice, float discount);
    // Counts one purchase and stores base x 1.07^(purchases - 1), as a whole number.
    static void SetPrice(int index, float defaultprice);
    static void SetShopTimes(int index);
    static int GetShopTimes(int index);
    // Makes the purchase counts' keys of levels up to `highest` now.
    static void MakeShopTimesKeys(int highest);
    static void SetWheelSurfTimes(int index);
    static int GetWheelSurfTimes();
    static void SetGainLevel(int level, int gaintype);
    static int GetGainLevel(int gaintype);
    static bool IsSpeedX2();
    static bool IsGainGoldX5();
    static bool IsFreeLevelUp();
    static void SetBuyedPlane(int num, int level);
    static int GetBuyedPlane(int level);
    static void SetPlayerLevel(int level);
    static int GetPlayerLevel();
    static void SetXPPoint(int point);
    static int GetXPPoint();
    // Reports "UnlockedGunLevel=" + level (and "Compound3LevelGun" at 3) once each, then stores.
    static void SetUnlockedPlaneLevel(int level);
    static int GetUnlockedPlaneLevel();
    static void SetMergedPlane();
    static bool GetMergedPlane();
    // Reports "GuideEnd" once, then stores.
    static void SetReturnedPlane();
    static bool GetReturnedPlane();
    static bool IsGuideDone() { return GetReturnedPlane(); }
    static void SetActionTime(const std::string& action, double time);
    static void SetActionTime(const std::string& action);
    static double GetActionTime(const std::string& action);
    // Seconds since the stored time; 0 when none is stored.
    static double GetActionDeltaTime(const std::string& action);
};

}  // namespace Parking
