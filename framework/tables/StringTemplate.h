// StringTemplate: localised texts, one row per key (Config/StringTemplate; _Chinese and _ChineseTraditional variants).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

class StringTemplate : public ConfigTable<StringTemplate> {
public:
    static constexpr const char* kName = "StringTemplate";
    static constexpr bool kLocalized = true;
    static constexpr int kColumns = 2;

    std::string text;

    // The text under key; the key itself when the table lacks it.
    static std::string TextOf(const std::string& key) {
        const StringTemplate* row = Tem(key);
        return row ? row->text : key;
    }

    void Read(const TableRow& r) {
        text = r.Str(1);
    }
};
