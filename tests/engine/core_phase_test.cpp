// The per-frame calls reach only the components that implement them.
#include "tests/engine/core_support.h"

using namespace engine;

namespace {

// Checks that each frame calls a component only for the phases it implements, itself or through a
// base, and in the order components were started. Counters on the components show the calls made,
// and Implements shows which phases the engine took them to have.
class LateOnly : public Component {
public:
    int late = 0;
    void LateUpdate() override { ++late; }
};

class Ticker : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};
class TickerKind : public Ticker {};  // implements Update through its base

using P = Component::Phase;
using CorePhases = core_test::CoreTest;

TEST_F(CorePhases, OnlyThePhasesAComponentImplements) {
    SceneObject* obj = SceneObject::Create("O");
    auto* late = obj->AddComponent<LateOnly>();
    auto* kind = obj->AddComponent<TickerKind>();
    Frames(3, 0.02);
    EXPECT_EQ(late->late, 3);
    EXPECT_EQ(kind->updates, 3);
    EXPECT_TRUE(late->Implements(P::LateUpdate));
    EXPECT_FALSE(late->Implements(P::Update));
    EXPECT_FALSE(late->Implements(P::FixedUpdate));
    EXPECT_TRUE(kind->Implements(P::Update));
    EXPECT_FALSE(kind->Implements(P::LateUpdate));

    // Switched off and on, or woken again on another object: the same calls, no others.
    late->SetEnabled(false);
    // Only `kind` counts this frame. With the two that follow, `late` makes 3 + 2 = 5 and `kind` 3
    // + 1 + 2 = 6.
    Frames(1, 0.02);
    late->SetEnabled(true);
    obj->SetActive(false);
    obj->SetActive(true);
    Frames(2, 0.02);
    EXPECT_EQ(late->late, 5);
    EXPECT_EQ(kind->updates, 6);
    EXPECT_FALSE(late->Implements(P::Update));
}

TEST_F(CorePhases, ComponentsStartedInAFrameAreCalledInStartOrder) {
    std::vector<std::string> order;
    struct Named : public Component {
        std::vector<std::string>* out = nullptr;
        void Update() override { out->push_back(name()); }
    };
    for (const char* n : {"a", "b", "c"}) SceneObject::Create(n)->AddComponent<Named>()->out = &order;
    SceneObject::Create("idle")->AddComponent<LateOnly>();
    Frames(1);
    SceneObject::Create("d")->AddComponent<Named>()->out = &order;
    // Taking out the middle one must keep the order of the rest, and "d", first started in the
    // next frame, joins behind them.
    DestroyImmediate(SceneObject::Find("b"));
    order.clear();
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "d"}));
}

}  // namespace
