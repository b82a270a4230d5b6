// ParkingLevelTemplate: lobby levels, one row per key (Config/ParkingLevelTemplate).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

// Stores five whole numbers per row, read by position after the key, so the indexes in Read must
// follow the resource's column order.
class ParkingLevelTemplate : public ConfigTable<ParkingLevelTemplate> {
public:
    static constexpr const char* kName = "ParkingLevelTemplate";
    static constexpr bool kLocalized = false;
    static constexpr int kColumns = 6;

    int ParkingLevel = 0;
    int LevelMaxExp = 0;
    int SilverGift = 0;
    int GoldGift = 0;
    int PlaceGift = 0;

    void Read(const TableRow& r) {
        // Text that is no number becomes 0 and is logged; the row is kept.
        ParkingLevel = r.Int(1);
        LevelMaxExp = r.Int(2);
        SilverGift = r.Int(3);
        GoldGift = r.Int(4);
        PlaceGift = r.Int(5);
    }
};
