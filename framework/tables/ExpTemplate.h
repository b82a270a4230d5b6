// ExpTemplate: player levels, one row per key (Config/ExpTemplate).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

// Turns one row into a typed record; the base class fills key from column 0 and Read takes the
// other five by position.
class ExpTemplate : public ConfigTable<ExpTemplate> {
public:
    static constexpr const char* kName = "ExpTemplate";
    static constexpr bool kLocalized = false;
    static constexpr int kColumns = 6;

    int Level = 0;
    int LastExp = 0;
    int MaxExp = 0;
    std::string GiftIcon;
    std::string UnclockGift;

    void Read(const TableRow& r) {
        // An empty cell gives 0 without a log line.
        Level = r.Int(1);
        LastExp = r.Int(2);
        MaxExp = r.Int(3);
        GiftIcon = r.Str(4);
        UnclockGift = r.Str(5);
    }
};
