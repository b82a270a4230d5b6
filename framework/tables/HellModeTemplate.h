// HellModeTemplate: maps of Hell mode, with the columns of MapTemplate (Config/HellModeTemplate).
#pragma once
#include "framework/tables/MapTemplate.h"

class HellModeTemplate : public ConfigTable<HellModeTemplate>, public MapFields {
public:
    static constexpr const char* kName = "HellModeTemplate";
    static constexpr bool kLocalized = false;
    static constexpr int kColumns = kMapColumns;
    void Read(const TableRow& r) { ReadMap(r); }
};
