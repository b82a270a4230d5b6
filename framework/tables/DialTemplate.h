// DialTemplate: lucky-wheel prizes, one row per key (Config/DialTemplate).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

// Holds one wheel prize per row: the parser in ConfigTable sets key from column 0, then calls Read
// for columns 1 to 8.
class DialTemplate : public ConfigTable<DialTemplate> {
public:
    static constexpr const char* kName = "DialTemplate";
    static constexpr bool kLocalized = false;
    // Counts the key column too, so a row of 8 columns is logged and skipped before Read runs.
    static constexpr int kColumns = 9;

    std::string Icon;
    std::string GiftIcon;
    int Probability = 0;
    std::string Description;
    int GiftType = 0;
    int GiftValue = 0;
    float MinAngle = 0.0f;
    float MaxAngle = 0.0f;

    void Read(const TableRow& r) {
        Icon = r.Str(1);
        GiftIcon = r.Str(2);
        Probability = r.Int(3);
        Description = r.Str(4);
        GiftType = r.Int(5);
        GiftValue = r.Int(6);
        MinAngle = r.Float(7);
        MaxAngle = r.Float(8);
    }
};
