// SkinTemplate: guns, one row per key (Config/SkinTemplate; _Chinese and _ChineseTraditional variants).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

// Describes one gun per row, from its icon and prices to its firing values, as plain typed copies
// of the cells; nothing is checked against other tables or for range.
class SkinTemplate : public ConfigTable<SkinTemplate> {
public:
    static constexpr const char* kName = "SkinTemplate";
    // The text loaded depends on the system language, but one Read serves every variant, so all of
    // them must keep the same column order.
    static constexpr bool kLocalized = true;
    // The last index in Read is 26. A column inserted in the middle shifts every later index, and
    // a row shorter than this count is dropped whole.
    static constexpr int kColumns = 27;

    int Index = 0;
    std::string SkinIcon;
    std::string SkinName;
    int Level = 0;
    std::string Earning;
    std::string ParkingPrice;
    int CurrencyType = 0;
    int Price = 0;
    int AdsTimes = 0;
    int AdsPrice = 0;
    std::string CurrencyIcon;
    std::string CurrencyText;
    int UnlockGetGold = 0;
    float BulletSpeed = 0.0f;
    float Zoom = 0.0f;
    int FiringRate = 0;
    int IntervalTime = 0;
    std::string Sound;
    std::string WeaponModel;
    std::string BulletModel;
    bool Default = false;
    std::string TargetModel;
    std::string TargetSound;
    bool FullAutomatic = false;
    bool IsTryUseGun = false;
    int BulletMultiple = 0;

    void Read(const TableRow& r) {
        Index = r.Int(1);
        SkinIcon = r.Str(2);
        SkinName = r.Str(3);
        Level = r.Int(4);
        Earning = r.Str(5);
        ParkingPrice = r.Str(6);
        CurrencyType = r.Int(7);
        Price = r.Int(8);
        AdsTimes = r.Int(9);
        AdsPrice = r.Int(10);
        CurrencyIcon = r.Str(11);
        CurrencyText = r.Str(12);
        UnlockGetGold = r.Int(13);
        BulletSpeed = r.Float(14);
        Zoom = r.Float(15);
        FiringRate = r.Int(16);
        IntervalTime = r.Int(17);
        Sound = r.Str(18);
        WeaponModel = r.Str(19);
        BulletModel = r.Str(20);
        // Bool cells that are not understood leave no log line here, unlike number cells.
        Default = r.Bool(21);
        TargetModel = r.Str(22);
        TargetSound = r.Str(23);
        FullAutomatic = r.Bool(24);
        IsTryUseGun = r.Bool(25);
        BulletMultiple = r.Int(26);
    }
};
