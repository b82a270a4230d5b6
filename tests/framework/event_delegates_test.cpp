/*
 * Checks that delegates call their listeners, remove them by identity and return values.
 */
#include <gtest/gtest.h>

#include "framework/EventDelegates.h"

namespace {
struct Counter {
    int hits = 0;
    void Hit(int n) { hits += n; }
};
}  // namespace

TEST(FwEventDelegates, MulticastWithIdentityRemoval) {
    Counter a, b;
    ED_Void_I ev;
    EXPECT_FALSE(ev);
    ev += ED_Void_I::Listener(&a, &Counter::Hit);
    ev += ED_Void_I::Listener(&b, &Counter::Hit);
    ev(2);
    // A newly built listener removes the earlier one because object and method match, so only b
    // gets the 3 and ends at 5.
    ev -= ED_Void_I::Listener(&a, &Counter::Hit);
    ev(3);
    EXPECT_EQ(a.hits, 2);
    EXPECT_EQ(b.hits, 5);
}

TEST(FwEventDelegates, BuiltFromCallableAndReturnTypes) {
    int calls = 0;
    ED_Void cb = [&] { ++calls; };
    cb();
    ED_1Param<std::string> named([&](std::string s) { calls += static_cast<int>(s.size()); });
    named("abc");
    ED_1Param_Return<int, int> twice = [](int v) { return v * 2; };
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(twice(4), 8);
    ED_0Param_Return<bool> none;
    // With nothing bound, the call returns the type's default value.
    EXPECT_FALSE(none());
}
