/*
 * Turns floats into lists of thousand-groups, least significant first, writes such lists as stored
 * or display text, and parses stored text back. A float goes through ToWhole, which rounds on
 * decimal digits rather than in binary, and FillGroups cuts those digits into threes; ToText and
 * ToCacheText then read the list. Index i stands for 10^(3i) throughout, and the lookup maps are
 * built from the same symbol table, so a letter's place in it fixes its power.
 */
#include "archive/LargeNumberController.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/core/Log.h"

using namespace engine;

namespace {

const char* const kSymbols[LargeNumberController::kGroupCount] = {"@", "k", "m", "g", "t", "p",
                                                                   "e", "z", "y", "b", "n", "d"};

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Decimal digits in place: a float's whole number has at most 39 of them.
struct Digits {
    // Filled up to size and not terminated, so it is read by index or through view(). The room
    // beyond 39 takes the extra digit a carry can add.
    char text[48];
    int size = 0;
    std::string_view view() const { return {text, static_cast<size_t>(size)}; }
    void Resize(int n, char fill) {
        for (int i = size; i < n; ++i) text[i] = fill;
        size = n;
    }
    // Adds 1; "999" becomes "1000".
    void Increment() {
        for (int i = size; i-- > 0;) {
            if (text[i] != '9') { ++text[i]; return; }
            text[i] = '0';
        }
        // Reached when the carry runs off the front: the digits are now zeros, or there were none,
        // in which case the empty number becomes "1".
        std::memmove(text + 1, text, static_cast<size_t>(size));
        text[0] = '1';
        ++size;
    }
};

struct Whole {
    Digits digits;  // decimal digits of the whole number, no leading zeros (none for 0)
    bool negative = false;
};

// The float printed as a whole number with 7 significant digits. The value is rounded
// twice, first to 7 digits and then to a whole number: 2.4999999f prints as 3.
Whole ToWhole(float num) {
    Whole w;
    double d = std::fabs(static_cast<double>(num));
    if (d == 0.0) return w;
    // 150 decimals hold the exact expansion of any float, so nothing is rounded here.
    char buf[200];
    std::snprintf(buf, sizeof buf, "%.150e", d);
    const char* e = std::strchr(buf, 'e');
    Digits digits;
    digits.text[digits.size++] = buf[0];
    // Starts past the decimal point and stops at eight digits: seven to keep and one to round by.
    for (const char* c = buf + 2; c < e && digits.size < 8; ++c) digits.text[digits.size++] = *c;
    int scale = std::atoi(e + 1) + 1;  // digits before the decimal point
    bool up = digits.text[7] >= '5';
    digits.size = 7;
    if (up) digits.Increment();
    // 9999999 rounded up is 10000000: its eighth digit is a 0 that can go, and the decimal point
    // moves right instead.
    if (digits.size > 7) { digits.size = 7; ++scale; }
    if (scale < 0) return w;  // below 0.1: rounds to 0
    Digits whole = digits;
    // Decided before Resize, which changes the size tested here. With scale 0 the first digit
    // decides: 0.5 rounds up and Increment makes "1", while 0.4 leaves no digits. For 123456792
    // the scale of 9 lies past the seven digits, so nothing is rounded and Resize pads 1234568 to
    // 123456800.
    up = scale < whole.size && whole.text[scale] >= '5';
    whole.Resize(scale, '0');
    if (up) whole.Increment();
    int first = 0;
    while (first < whole.size && whole.text[first] == '0') ++first;
    if (first == whole.size) return w;
    std::memcpy(w.digits.text, whole.text + first, static_cast<size_t>(whole.size - first));
    w.digits.size = whole.size - first;
    // Set after the return for zero, so -0.4 gives 0 without a sign.
    w.negative = num < 0;
    return w;
}

// The groups of `w` into `list` (twelve groups with their symbols already).
void FillGroups(const Whole& w, ScientificCountList& list) {
    const int n = w.digits.size;
    if (n > LargeNumberController::kGroupCount * 3) {
        for (auto& g : list) g.UnitNumber = 999;
        if (w.negative) list.back().UnitNumber = -999;
        return;
    }
    int top = 0;
    // Cuts threes from the right: "1234567" gives 567, 234 and the short piece 1, with top ending
    // at 2. Groups above top are not written, so the caller must pass a list already zeroed.
    for (int i = 0, end = n; end > 0; ++i, end -= 3) {
        int begin = end > 3 ? end - 3 : 0;
        int value = 0;
        for (int k = begin; k < end; ++k) value = value * 10 + (w.digits.text[k] - '0');
        list[i].UnitNumber = value;
        top = i;
    }
    // The sign stands on the most significant piece, as the grouped text has it.
    if (w.negative) list[top].UnitNumber = -list[top].UnitNumber;
}

}  // namespace

// The three maps are filled during static initialisation, so static initialisers in other source
// files cannot rely on them being ready.
const std::map<int, std::string> LargeNumberController::Dic_UnitKeySort = [] {
    std::map<int, std::string> m;
    for (int i = 0; i < kGroupCount; ++i) m.emplace(i, kSymbols[i]);
    return m;
}();
const std::map<std::string, int> LargeNumberController::Dic_UnitValueSort = [] {
    std::map<std::string, int> m;
    for (int i = 0; i < kGroupCount; ++i) m.emplace(kSymbols[i], i);
    return m;
}();
// The group index times three: "k" is 3, "m" is 6 and the last, "d", is 33.
const std::map<std::string, int> LargeNumberController::Dic_UnitPower = [] {
    std::map<std::string, int> m;
    for (int i = 0; i < kGroupCount; ++i) m.emplace(kSymbols[i], i * 3);
    return m;
}();

ScientificCountList LargeNumberController::MakeGroups(const std::vector<int>& values) {
    ScientificCountList list(kGroupCount);
    for (int i = 0; i < kGroupCount; ++i) {
        list[i].UnitSymbol = kSymbols[i];
        if (i < static_cast<int>(values.size())) list[i].UnitNumber = values[i];
    }
    return list;
}

ScientificCountList LargeNumberController::ToScientificCountForFloat(float num) {
    ScientificCountList list;
    ToScientificCountForFloat(num, list);
    return list;
}

void LargeNumberController::ToScientificCountForFloat(float num, ScientificCountList& out) {
    // Twelve groups with their symbols, in the list's own room.
    out.resize(kGroupCount);
    // Both fields are rewritten because the list may still hold an earlier number, and FillGroups
    // writes just the groups the new one reaches.
    for (int i = 0; i < kGroupCount; ++i) {
        out[i].UnitSymbol = kSymbols[i];
        out[i].UnitNumber = 0;
    }
    if (std::isnan(num)) {
        Log::Warning("LargeNumberController: NaN read as 0");
        return;
    }
    Whole w;
    if (std::isinf(num)) {
        // One digit more than twelve groups hold, which sends FillGroups into its saturating
        // branch. ToWhole cannot take infinity, as its printed form has no exponent to find.
        w.digits.Resize(kGroupCount * 3 + 1, '9');
        w.negative = num < 0;
    } else {
        w = ToWhole(num);
    }
    FillGroups(w, out);
}

// The list is as long as the text has pieces and is not padded to twelve: "0,2" gives two groups
// standing for 2000.
ScientificCountList LargeNumberController::ToScientificCountForCache(const std::string& value) {
    ScientificCountList list;
    size_t start = 0;
    while (true) {
        size_t comma = value.find(',', start);
        std::string piece = Trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        ScientificCount group;
        int i = static_cast<int>(list.size());
        group.UnitSymbol = i < kGroupCount ? kSymbols[i] : "";
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), group.UnitNumber);
        // Both tests are needed: "12x" parses without an error but stops early, with 12 already
        // stored, hence the reset below.
        if (ec != std::errc() || end != piece.data() + piece.size()) {
            Log::Warning(Str("LargeNumberController: group ", i, " of \"", value, "\" is not an integer, read as 0"));
            group.UnitNumber = 0;
        }
        list.push_back(group);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return list;
}

std::string LargeNumberController::ToWholeText(float num) {
    if (std::isnan(num)) return "NaN";
    if (std::isinf(num)) return num > 0 ? "Infinity" : "-Infinity";
    Whole w = ToWhole(num);
    if (w.digits.size == 0) return "0";
    return (w.negative ? "-" : "") + std::string(w.digits.view());
}

std::string LargeNumberController::ToCacheText(const ScientificCountList& groups) {
    std::string text;
    ToCacheText(groups, text);
    return text;
}

// Symbols are not written, since ToScientificCountForCache restores them from the position.
void LargeNumberController::ToCacheText(const ScientificCountList& groups, std::string& out) {
    out.clear();
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i) out += ',';
        char buf[16];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, groups[i].UnitNumber);
        out.append(buf, end);
    }
}

// The head is the highest group above zero, and the decimals come from the group below it, cut off
// rather than rounded. Groups 0, 120, 45 give "45" and "120"; digits are dropped until head, point
// and decimals fit five characters, leaving "45.12m". Groups 500, 1 lose their trailing zeros and
// give "1.5k".
std::string LargeNumberController::ToText(const ScientificCountList& dic_UnitValue) {
    int top = static_cast<int>(dic_UnitValue.size()) - 1;
    while (top >= 0 && dic_UnitValue[top].UnitNumber <= 0) --top;
    if (top < 0) return "0";
    std::string text = std::to_string(dic_UnitValue[top].UnitNumber);
    if (top > 0 && dic_UnitValue[top - 1].UnitNumber > 0) {
        char buf[16];
        // Padding keeps the place value: 1005 splits into 1 and 5 and must show as "1.005k", not
        // "1.5k".
        std::snprintf(buf, sizeof buf, "%03d", dic_UnitValue[top - 1].UnitNumber);
        std::string decimals = buf;
        while (!decimals.empty() &&
               (text.size() + 1 + decimals.size() > 5 || (decimals.size() > 1 && decimals.back() == '0')))
            decimals.pop_back();
        // A head of four or more digits (past 999d) leaves no room for decimals.
        if (!decimals.empty()) text += "." + decimals;
    }
    const std::string& symbol = dic_UnitValue[top].UnitSymbol;
    if (symbol != "@") text += symbol;
    return text;
}

std::string LargeNumberController::ToText(float num) {
    thread_local ScientificCountList groups;  // kept for its room
    ToScientificCountForFloat(num, groups);
    return ToText(groups);
}

int LargeNumberController::CompareTheSize(const ScientificCountList& a, const ScientificCountList& b) {
    // The first difference from the top decides, which relies on groups within 0..999: {999}
    // against {0, 1} gives -1 at index 1.
    for (int i = kGroupCount - 1; i >= 0; --i) {
        int x = i < static_cast<int>(a.size()) ? a[i].UnitNumber : 0;
        int y = i < static_cast<int>(b.size()) ? b[i].UnitNumber : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

float LargeNumberController::AnalysisPowerForString(const std::string& parameter) {
    size_t caret = parameter.find('^');
    std::string mantissaText = Trim(parameter.substr(0, caret));
    // from_chars does not accept a leading plus sign.
    if (!mantissaText.empty() && mantissaText[0] == '+') mantissaText.erase(0, 1);
    float mantissa = 0.0f;
    auto [end, ec] = std::from_chars(mantissaText.data(), mantissaText.data() + mantissaText.size(), mantissa);
    // A partly read mantissa such as "1.5x" has already stored 1.5, so it is put back to 0.
    if (ec != std::errc() || end != mantissaText.data() + mantissaText.size()) mantissa = 0.0f;
    int power = 0;
    if (caret != std::string::npos) {
        auto it = Dic_UnitPower.find(Trim(parameter.substr(caret + 1)));
        if (it != Dic_UnitPower.end()) power = it->second;
        else Log::Warning(Str("LargeNumberController: unknown unit in \"", parameter, "\", read as units"));
    }
    return mantissa * static_cast<float>(std::pow(10.0, power));
}

// 15000 has a log10 of about 4.18, cut to 4, which lies in 3..5 and gives 3. The answer 38 covers
// what has no group: zero, negatives, NaN, infinity and exponents from 36 up.
int LargeNumberController::GetUnitNumber(float num) {
    double l = std::log10(static_cast<double>(num));
    if (!std::isfinite(l)) return 38;
    int e = static_cast<int>(l);
    for (int i = 0; i < kGroupCount; ++i) {
        int power = i * 3;
        if (power <= e && e < power + 3) return power;
    }
    return 38;
}

void LargeNumberController::AnalysisPowerForInt(float num, float& newNum, int& power) {
    // Measures the magnitude, because the logarithm of a negative is NaN and would give 38. The
    // sign is put back last: -15000 becomes -15 with power 3.
    power = GetUnitNumber(std::fabs(num));
    newNum = std::fabs(num) / static_cast<float>(std::pow(10.0, power));
    if (num < 0) newNum = -newNum;
}

std::string LargeNumberController::GetUnitSymbol(float num) {
    int power = GetUnitNumber(num);
    return power < kGroupCount * 3 ? kSymbols[power / 3] : "\u221e";
}

int LargeNumberController::GetNewUnitSortNumber(const std::string& symbol) {
    auto it = Dic_UnitValueSort.find(symbol);
    // The last symbol has no successor, so it gives -1 just as an unknown one does; "k" at index 1
    // gives 2.
    if (it == Dic_UnitValueSort.end() || it->second + 1 >= kGroupCount) return -1;
    return it->second + 1;
}

std::string LargeNumberController::GetNewUnitSortSymbol(const std::string& symbol) {
    int next = GetNewUnitSortNumber(symbol);
    return next < 0 ? "" : kSymbols[next];
}
