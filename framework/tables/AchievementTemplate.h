// AchievementTemplate: achievements, one row per key (Config/AchievementTemplate).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

// Holds one achievement row, which Read fills by position: text from columns 1 to 5, whole numbers
// from 6 to 8.
class AchievementTemplate : public ConfigTable<AchievementTemplate> {
public:
    static constexpr const char* kName = "AchievementTemplate";
    static constexpr bool kLocalized = false;
    // Read reaches index 8, so a row needs 9 columns; raise this together with each column added
    // there.
    static constexpr int kColumns = 9;

    std::string IconName;
    std::string PlayerPrefsData;
    std::string PlayerPrefsFrom;
    std::string AchievementName;
    std::string AchievementInfo;
    int AchievementCount = 0;
    int GemCount = 0;
    int GoldCount = 0;

    void Read(const TableRow& r) {
        IconName = r.Str(1);
        PlayerPrefsData = r.Str(2);
        PlayerPrefsFrom = r.Str(3);
        AchievementName = r.Str(4);
        AchievementInfo = r.Str(5);
        AchievementCount = r.Int(6);
        GemCount = r.Int(7);
        GoldCount = r.Int(8);
    }
};
