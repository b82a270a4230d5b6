// PrivilegeTemplate: lobby upgrades, one row per key (Config/PrivilegeTemplate).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

// Keeps one upgrade row, filled once while the table parses and then shared through the pointers
// that Tem, Lis and Rows return.
class PrivilegeTemplate : public ConfigTable<PrivilegeTemplate> {
public:
    static constexpr const char* kName = "PrivilegeTemplate";
    static constexpr bool kLocalized = false;
    static constexpr int kColumns = 7;

    std::string Name;
    int GainLevel = 0;
    std::string Description;
    int GainValue = 0;
    int GainType = 0;
    // Stays text, unlike the int Price of ModeTemplate, so arithmetic on it needs a conversion
    // first.
    std::string Price;

    void Read(const TableRow& r) {
        Name = r.Str(1);
        GainLevel = r.Int(2);
        Description = r.Str(3);
        GainValue = r.Int(4);
        GainType = r.Int(5);
        Price = r.Str(6);
    }
};
