// Large numbers for silver: floats, the twelve thousand-group list, its stored text
// ("0,2,0,...": least significant group first) and the display text ("1.5k", "45.12m").
// Prices in the tables use the unit power text: mantissa + "^" + unit symbol ("1.5^m").
#pragma once
#include <map>
#include <string>

#include "archive/ScientificCount.h"

class LargeNumberController {
public:
    static constexpr int kGroupCount = 12;

    // index -> symbol, symbol -> index, symbol -> power of ten; "@" is the units group.
    static const std::map<int, std::string> Dic_UnitKeySort;
    static const std::map<std::string, int> Dic_UnitValueSort;
    static const std::map<std::string, int> Dic_UnitPower;

    // The float as a whole number the way a 7-digit float prints: rounded to 7 significant
    // digits, then to a whole number, each time halves away from zero. A value past the
    // twelve groups (1e36 and up, infinity) saturates at 999 in every group; NaN reads as 0.
    static ScientificCountList ToScientificCountForFloat(float num);
    // The same into `out`, in its own room.
    static void ToScientificCountForFloat(float num, ScientificCountList& out);
    // The same whole number as plain text ("F0": "-1235", "123456800", "0"; "Infinity", "NaN").
    static std::string ToWholeText(float num);
    // One group per ","-separated piece; a piece that is not an integer reads as 0 (logged).
    static ScientificCountList ToScientificCountForCache(const std::string& value);
    static std::string ToCacheText(const ScientificCountList& groups);
    static void ToCacheText(const ScientificCountList& groups, std::string& out);
    static std::string ToText(const ScientificCountList& dic_UnitValue);
    static std::string ToText(float num);
    // 1 when a is larger, -1 when b is, 0 when equal; missing groups count as 0.
    static int CompareTheSize(const ScientificCountList& a, const ScientificCountList& b);
    // "1.5^m" -> 1500000 in single precision; a mantissa that does not parse is 0.
    static float AnalysisPowerForString(const std::string& parameter);

    static int GetUnitNumber(float num);
    static void AnalysisPowerForInt(float num, float& newNum, int& power);
    static std::string GetUnitSymbol(float num);
    static int GetNewUnitSortNumber(const std::string& symbol);
    static std::string GetNewUnitSortSymbol(const std::string& symbol);

    // A list of twelve groups of the given values (missing ones 0), with their symbols.
    static ScientificCountList MakeGroups(const std::vector<int>& values = {});
};
