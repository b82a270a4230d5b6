// SignInTemplate: the timed gift chest, one row per key (Config/SignInTemplate).
#pragma once
#include <string>

#include "framework/tables/ConfigTable.h"

// Holds one chest row, which callers reach by key through Tem or in text order through Rows.
class SignInTemplate : public ConfigTable<SignInTemplate> {
public:
    static constexpr const char* kName = "SignInTemplate";
    static constexpr bool kLocalized = false;
    // Key included: Read uses indexes 1 to 4, all present once the parser accepts the row.
    static constexpr int kColumns = 5;

    float DownTime = 0.0f;
    int GemCount = 0;
    int GoldCount = 0;
    std::string Gun;

    void Read(const TableRow& r) {
        DownTime = r.Float(1);
        GemCount = r.Int(2);
        GoldCount = r.Int(3);
        Gun = r.Str(4);
    }
};
