#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/InlineVector.h"

namespace {

using engine::InlineVector;
using Strings = InlineVector<std::string, 3>;

std::vector<std::string> Items(const Strings& v) { return {v.begin(), v.end()}; }

// Long enough that each text owns heap room of its own.
std::string Text(int i) { return "a text long enough to leave the string's own room #" + std::to_string(i); }

// Within its own room and past it: the elements, their order and each copy and move.
TEST(InlineVector, KeepsOrderThroughGrowthCopiesAndMoves) {
    for (int count : {0, 2, 3, 4, 9}) {
        SCOPED_TRACE(count);
        Strings v;
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            v.push_back(Text(i));
            expected.push_back(Text(i));
        }
        EXPECT_EQ(Items(v), expected);

        Strings copy(v);
        EXPECT_EQ(Items(copy), expected);
        Strings assigned{Text(100)};
        assigned = v;
        EXPECT_EQ(Items(assigned), expected);

        Strings moved(std::move(copy));
        EXPECT_EQ(Items(moved), expected);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
        Strings moveAssigned{Text(101), Text(102), Text(103), Text(104)};
        moveAssigned = std::move(moved);
        EXPECT_EQ(Items(moveAssigned), expected);
        EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)

        moved.push_back(Text(7));  // still usable
        EXPECT_EQ(Items(moved), std::vector<std::string>{Text(7)});
        EXPECT_TRUE(v == assigned);
    }
}

TEST(InlineVector, InsertsARangeAnywhereAndBuildsFromAList) {
    Strings v{"a", "d"};
    const std::vector<std::string> middle{"b", "c"};
    v.insert(v.begin() + 1, middle.begin(), middle.end());
    EXPECT_EQ(Items(v), (std::vector<std::string>{"a", "b", "c", "d"}));
    v.insert(v.end(), middle.begin(), middle.end());
    EXPECT_EQ(Items(v), (std::vector<std::string>{"a", "b", "c", "d", "b", "c"}));
    // An element added from the list itself while it grows.
    Strings full{Text(0), Text(1), Text(2)};
    full.emplace_back(full[0]);
    EXPECT_EQ(full.back(), Text(0));
}

// Every element made is destroyed once: on clear, on overwrite and with the list.
TEST(InlineVector, DestroysWhatItHolds) {
    auto token = std::make_shared<int>(1);
    {
        InlineVector<std::shared_ptr<int>, 2> v;
        for (int i = 0; i < 5; ++i) v.push_back(token);
        EXPECT_EQ(token.use_count(), 6);
        v.pop_back();
        EXPECT_EQ(token.use_count(), 5);
        InlineVector<std::shared_ptr<int>, 2> other{token};
        other = v;
        EXPECT_EQ(token.use_count(), 9);
        v.clear();
        EXPECT_EQ(token.use_count(), 5);
    }
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
