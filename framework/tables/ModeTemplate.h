// ModeTemplate: game modes of the mode carousel and the lobby, one row per key (Config/ModeTemplate).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

class ModeTemplate : public ConfigTable<ModeTemplate> {
public:
    static constexpr const char* kName = "ModeTemplate";
    static constexpr bool kLocalized = false;
    static constexpr int kColumns = 9;

    std::string ModelType;
    std::string ModelName;
    std::string SkinIcon;
    int CurrencyType = 0;
    int Level = 0;
    int Price = 0;
    int AdsTimes = 0;
    bool Default = false;

    void Read(const TableRow& r) {
        ModelType = r.Str(1);
        ModelName = r.Str(2);
        SkinIcon = r.Str(3);
        CurrencyType = r.Int(4);
        Level = r.Int(5);
        Price = r.Int(6);
        AdsTimes = r.Int(7);
        Default = r.Bool(8);
    }
};
