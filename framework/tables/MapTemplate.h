// MapTemplate: maps of the campaign, one row per key "group:number" (Config/MapTemplate).
// HellModeTemplate has the same columns.
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

struct MapFields {
    int MapIndex = 0;
    int MapGroup = 0;
    std::string MapConfigName;
    int BulletCount = 0;
    bool IsNull = false;
    std::string GameStartManage;  // codes run when the map starts, joined by ","
    std::string GameOverManage;   // codes run when the map ends, joined by ","
    bool Default = false;

    static constexpr int kMapColumns = 9;
    void ReadMap(const TableRow& r) {
        MapIndex = r.Int(1);
        MapGroup = r.Int(2);
        MapConfigName = r.Str(3);
        BulletCount = r.Int(4);
        IsNull = r.Bool(5);
        GameStartManage = r.Str(6);
        GameOverManage = r.Str(7);
        Default = r.Bool(8);
    }
};

class MapTemplate : public ConfigTable<MapTemplate>, public MapFields {
public:
    static constexpr const char* kName = "MapTemplate";
    static constexpr bool kLocalized = false;
    static constexpr int kColumns = kMapColumns;
    void Read(const TableRow& r) { ReadMap(r); }
};
