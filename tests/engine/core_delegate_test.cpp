// Delegates compare by target and method; events survive listeners that change them while raised.
#include <array>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/core_support.h"

using namespace engine;

namespace {

struct Counter {
    int hits = 0;
    void Hit() { ++hits; }
    // Has the same signature as Hit, so two delegates on one Counter can differ in the method
    // alone.
    void Other() {}
};

class CoreListener : public Component {
public:
    int hits = 0;
    void Hit(int n) { hits += n; }
};

TEST(CoreDelegate, IdentityIsTargetAndMethod) {
    Counter a, b;
    using D = Delegate<void()>;
    EXPECT_EQ(D(&a, &Counter::Hit), D(&a, &Counter::Hit));
    EXPECT_NE(D(&a, &Counter::Hit), D(&b, &Counter::Hit));
    EXPECT_NE(D(&a, &Counter::Hit), D(&a, &Counter::Other));
    auto lambda = [&a] { a.Hit(); };
    // A lambda has no target and method to compare, so a delegate built from one gets an identity
    // of its own, even when both come from the same lambda. Copying a delegate keeps that
    // identity.
    D l1(lambda), l2(lambda);
    EXPECT_NE(l1, l2) << "two lambdas are different listeners";
    D copy = l1;
    EXPECT_EQ(copy, l1);
    EXPECT_EQ(D(), D(nullptr));
    EXPECT_NE(D(), l1);
    copy();
    EXPECT_EQ(a.hits, 1);
}

// Callables kept in the delegate or, when too big, on the heap behave the same when copied,
// moved and reassigned; what they hold is let go of with the last copy.
TEST(CoreDelegate, SmallAndLargeCallablesCopyAndLetGo) {
    auto held = std::make_shared<int>(0);
    // The array makes the second callable too big to be kept inside the delegate.
    std::array<char, 200> big{};
    big[0] = 7;
    using D = Delegate<int(int)>;
    // Every call raises the one shared int, whichever copy is called. The results follow from its
    // value: 1+1=2, 1+2=3, 1+7+3=11, 0+7+4=11, then 0+7+5=12 after the move and 0+7+6=13 after the
    // assignment.
    D small([held](int x) { return x + ++*held; });
    D large([held, big](int x) { return x + big[0] + ++*held; });
    D smallCopy = small, largeCopy = large;
    EXPECT_EQ(small(1), 2);
    EXPECT_EQ(smallCopy(1), 3) << "copies share what they captured by value: the same shared int";
    EXPECT_EQ(large(1), 11);
    EXPECT_EQ(largeCopy(0), 11);
    EXPECT_EQ(smallCopy, small);
    D moved = std::move(largeCopy);
    EXPECT_EQ(moved(0), 12);
    EXPECT_FALSE(largeCopy);
    smallCopy = moved;
    EXPECT_EQ(smallCopy(0), 13);
    // The five owners are held itself, small, large, moved and smallCopy. The assignment made
    // smallCopy let go of its first callable, and largeCopy was emptied by the move.
    EXPECT_EQ(held.use_count(), 5);
    small = nullptr;
    large = D();
    moved = D();
    smallCopy = D();
    EXPECT_EQ(held.use_count(), 1);
    // A typed null pointer is not the same argument as nullptr, so it needs its own check for an
    // empty delegate.
    int (*none)(int) = nullptr;
    EXPECT_FALSE(D(none)) << "a null function is no listener";
}

// Listeners removed and added again reuse the event's room and keep their order.
TEST(CoreEvent, ReaddedListenersKeepTheirOrder) {
    Counter a, b, c;
    Event<> e;
    std::vector<const void*> calls;
    auto note = [&calls](const void* who) { calls.push_back(who); };
    Event<>::Handle first = e.Add([&] { note(&a); });
    e += Event<>::Listener([&] { note(&b); });
    e.RemoveHandle(first);
    e += Event<>::Listener([&] { note(&c); });
    e();
    EXPECT_EQ(calls, (std::vector<const void*>{&b, &c}));
    // The copy has its own list: clearing the event and adding to it leaves b and c in the copy,
    // so the two raises give a, then b and c.
    Event<> copy = e;
    e.Clear();
    e += Event<>::Listener([&] { note(&a); });
    calls.clear();
    e();
    copy();
    EXPECT_EQ(calls, (std::vector<const void*>{&a, &b, &c}));
}

TEST(CoreEvent, RemoveByAnEqualDelegate) {
    Counter a;
    Event<> e;
    e += Delegate<void()>(&a, &Counter::Hit);
    e += Delegate<void()>(&a, &Counter::Hit);
    e();
    EXPECT_EQ(a.hits, 2);
    // The same delegate may be added twice and is then called twice. Removal takes away one entry
    // at a time, so the count goes from 2 to 3 with the next raise.
    e -= Delegate<void()>(&a, &Counter::Hit);  // one of the two
    e();
    EXPECT_EQ(a.hits, 3);
    e -= Delegate<void()>(&a, &Counter::Hit);
    EXPECT_FALSE(e.HasListeners());
    e -= Delegate<void()>(&a, &Counter::Hit);  // nothing left: no effect
    e();
    EXPECT_EQ(a.hits, 3);
}

TEST(CoreEvent, ListenerRemovesItselfWhileRaised) {
    Event<int> e;
    std::vector<std::string> calls;
    // The listener holds the handle by reference because Add returns it only after the lambda is
    // made. By the time of the raise it has its real value.
    Event<int>::Handle self = 0;
    self = e.Add([&](int) {
        calls.push_back("once");
        e.RemoveHandle(self);
    });
    e.Add([&](int n) {
        calls.push_back("always" + std::to_string(n));
        if (n == 1) e.Add([&](int) { calls.push_back("late"); });  // not part of this raise
    });
    e(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always1"}));
    // The first listener is gone, and the one added during the first raise is now called. The test
    // for n == 1 keeps a second "late" from being added.
    e(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always1", "always2", "late"}));
}

// Listeners removed during a raise that have not had their turn are not called, unlike added ones,
// which wait for the next raise.
TEST(CoreEvent, ClearWhileRaisedStopsTheRest) {
    Event<> e;
    int later = 0;
    e.Add([&] { e.Clear(); });
    e.Add([&] { ++later; });
    e();
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(e.HasListeners());
}

class CoreDelegateTarget : public core_test::CoreTest {};

TEST_F(CoreDelegateTarget, DestroyedTargetIsSkipped) {
    auto* listener = SceneObject::Create("L")->AddComponent<CoreListener>();
    Event<int> e;
    e += Delegate<void(int)>(listener, &CoreListener::Hit);
    e(2);
    EXPECT_EQ(listener->hits, 2);
    DestroyImmediate(&listener->gameObject());
    // The event still holds the delegate and must find out that its component is gone. The
    // listener pointer is dangling now, so nothing is read through it and the test passes by
    // getting here.
    e(2);  // would touch freed memory if called
    SUCCEED();
}

}  // namespace
