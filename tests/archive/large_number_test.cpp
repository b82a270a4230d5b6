/*
 * Pins how large amounts are split into groups of three decimal digits, least significant first,
 * and shown as short text such as 1.235k. The float, price and cache tests each start from a
 * different form of input, while MakeGroups builds a list directly, so that text and comparison
 * can be checked without any float rounding. Nothing is set up or kept between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "archive/LargeNumberController.h"

namespace {

std::vector<int> Values(const ScientificCountList& list) {
    std::vector<int> v;
    for (auto& g : list) v.push_back(g.UnitNumber);
    return v;
}

// Lets a case list just its lowest groups. resize would also cut a longer list, so a case must not
// name more than kGroupCount groups.
std::vector<int> Padded(std::vector<int> v) {
    v.resize(LargeNumberController::kGroupCount, 0);
    return v;
}

struct FloatCase {
    float value;
    std::vector<int> groups;  // least significant first, the rest 0
    const char* text;
};

// Rounding to a whole happens before the split, while the text cuts digits off. 1234.5 becomes
// 1235, groups 235 and 1, text 1.235k; 123456789 becomes 123456800, and 123.456m is cut to 123.4m.
TEST(ArchiveLargeNumber, FloatToGroupsAndText) {
    const FloatCase cases[] = {
        {0.0f, {}, "0"},
        {1234.5f, {235, 1}, "1.235k"},
        {123456789.0f, {800, 456, 123}, "123.4m"},   // 7 significant digits kept
        {12345675.0f, {680, 345, 12}, "12.34m"},     // a tie at the 8th digit goes up
        {2.4999999f, {3}, "3"},                      // rounded to 7 digits, then to a whole
        {999999.94f, {0, 0, 1}, "1m"},
        {0.5f, {1}, "1"},
        {0.49f, {}, "0"},
        {-0.4f, {}, "0"},
        {-1234.0f, {234, -1}, "234"},                // the sign stays on the top piece
        {1e35f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, "100d"},
        {1e36f, std::vector<int>(12, 999), "999.9d"},  // past the twelve groups: saturated
        {3e38f, std::vector<int>(12, 999), "999.9d"},
        {std::numeric_limits<float>::infinity(), std::vector<int>(12, 999), "999.9d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ScientificCountList list = LargeNumberController::ToScientificCountForFloat(c.value);
        EXPECT_EQ(Values(list), Padded(c.groups));
        EXPECT_EQ(LargeNumberController::ToText(c.value), c.text);
    }
    EXPECT_EQ(Values(LargeNumberController::ToScientificCountForFloat(-1e37f)).back(), -999);
    EXPECT_EQ(LargeNumberController::ToText(std::nanf("")), "0");
}

// At most four digits are shown, and the decimals come from the group just below the top one. {5,
// 1} is 1.005k, {10, 500} is 500.010k cut to 500.0k, and {999, 0, 3} is plain 3m because the group
// under the 3 is zero.
TEST(ArchiveLargeNumber, GroupsToText) {
    const std::pair<std::vector<int>, const char*> cases[] = {
        {{500, 1}, "1.5k"},   {{0, 123, 45}, "45.12m"}, {{5, 999}, "999.0k"}, {{5, 1}, "1.005k"},
        {{0, 7}, "7k"},       {{999, 0, 3}, "3m"},      {{42}, "42"},         {{}, "0"},
        {{0, 500}, "500k"},   {{1, 500}, "500.0k"},     {{10, 500}, "500.0k"}, {{100, 500}, "500.1k"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1000}, "1000d"},  // past 999d: no room for decimals
    };
    for (const auto& [groups, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LargeNumberController::ToText(LargeNumberController::MakeGroups(groups)), text);
    }
}

TEST(ArchiveLargeNumber, PriceNotation) {
    const std::pair<const char*, float> cases[] = {
        {"1.5^m", 1.5e6f}, {"2^@", 2.0f}, {"12.34^g", 12.34f * 1e9f}, {"3^d", 3.0f * 1e33f},
        {"abc^k", 0.0f},   {"", 0.0f},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        // The comparison is exact, so the expected values are written as float products, which
        // round as the parsed ones must.
        EXPECT_EQ(LargeNumberController::AnalysisPowerForString(text), value);
    }
    EXPECT_EQ(LargeNumberController::ToText(LargeNumberController::AnalysisPowerForString("12.34^g")), "12.34g");
    EXPECT_EQ(LargeNumberController::ToText(LargeNumberController::AnalysisPowerForString("1.5^m")), "1.5m");
}

TEST(ArchiveLargeNumber, CacheTextRoundTrip) {
    const std::string text = "995,999,0,0,0,0,0,0,0,0,0,-1";
    ScientificCountList list = LargeNumberController::ToScientificCountForCache(text);
    // Stops the test here on a short list, since index 11 is read below.
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[1].UnitSymbol, "k");
    EXPECT_EQ(list[11].UnitNumber, -1);
    EXPECT_EQ(LargeNumberController::ToCacheText(list), text);
    // An unreadable piece counts as 0, and a short text gives a short list, not one padded to
    // twelve.
    EXPECT_EQ(Values(LargeNumberController::ToScientificCountForCache("7,x,3")), (std::vector<int>{7, 0, 3}));
}

TEST(ArchiveLargeNumber, CompareTheSize) {
    auto g = [](std::vector<int> v) { return LargeNumberController::MakeGroups(v); };
    EXPECT_EQ(LargeNumberController::CompareTheSize(g({5, 1}), g({5, 1})), 0);
    EXPECT_EQ(LargeNumberController::CompareTheSize(g({6, 1}), g({5, 1})), 1);
    // 999 is less than 1000 although its lowest group is larger: the highest group that differs
    // decides.
    EXPECT_EQ(LargeNumberController::CompareTheSize(g({999}), g({0, 1})), -1);
}

TEST(ArchiveLargeNumber, UnitLookups) {
    EXPECT_EQ(LargeNumberController::GetUnitSymbol(1500.0f), "k");
    EXPECT_EQ(LargeNumberController::GetUnitSymbol(2.0e34f), "d");
    EXPECT_EQ(LargeNumberController::GetUnitSymbol(2.0e37f), "\u221e");
    EXPECT_EQ(LargeNumberController::GetUnitNumber(0.0f), 38);
    float mantissa = 0;
    int power = 0;
    // The power comes back as a multiple of three and the mantissa keeps the sign: -2.5e7 is -25
    // times 10 to the 6th.
    LargeNumberController::AnalysisPowerForInt(-2.5e7f, mantissa, power);
    EXPECT_EQ(power, 6);
    EXPECT_FLOAT_EQ(mantissa, -25.0f);
    EXPECT_EQ(LargeNumberController::GetNewUnitSortSymbol("k"), "m");
    // d is the last unit, so nothing follows it; a symbol outside the units, such as q below,
    // gives an empty string.
    EXPECT_EQ(LargeNumberController::GetNewUnitSortNumber("d"), -1);
    EXPECT_EQ(LargeNumberController::GetNewUnitSortSymbol("q"), "");
}

}  // namespace
