// Transforms: world and local pose, re-parenting with and without keeping the world pose.
#include <functional>

#include "engine/Engine.h"
#include "tests/engine/core_support.h"

using namespace engine;

namespace {

// Turns by 90 degrees leave small rounding errors, so poses are compared within a tolerance and
// not for equality.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class CoreTransform : public core_test::CoreTest {
protected:
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
    void SetUp() override {
        CoreTest::SetUp();
        // The parent has an offset, a turn and a scale at once, so leaving out one of them, or
        // applying them in the wrong order, shows in the numbers.
        parent = SceneObject::Create("P");
        parent->transform().SetPosition({10, 0, 0});
        parent->transform().SetEulerAngles({0, 90, 0});
        parent->transform().SetLocalScale({2, 2, 2});
        child = SceneObject::Create("C");
        child->transform().SetPosition({0, 0, 1});
    }
};

// The turn takes the parent's forward axis to world +X. The child's local (0,0,1) is doubled by
// the scale, becomes (2,0,0) and lands at 10 + 2 = 12; the inverse at the end leads back to
// (0,0,1).
TEST_F(CoreTransform, ChildPoseFollowsTheParent) {
    child->SetParent(parent, false);
    // Local (0,0,1) under a parent turned 90 degrees about Y, scaled 2, at x=10.
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().forward(), {1, 0, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    ExpectNear(parent->transform().InverseTransformPoint(child->transform().position()), {0, 0, 1});
}

// When the world pose stays at (0,0,1), the offset from the parent is (-10,0,1). Undoing the turn
// gives (-1,0,-10), and halving for the scale gives the local (-0.5,0,-5). When it does not stay,
// the local values are kept and the child jumps to x=12.
TEST_F(CoreTransform, ReparentKeepingOrNotTheWorldPose) {
    struct Case {
        bool stays;
        Vector3 world, local;
    } cases[] = {{true, {0, 0, 1}, {-0.5f, 0, -5}}, {false, {12, 0, 0}, {0, 0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stays);
        // Each case must start from the same root pose: keeping the world pose under a turned and
        // scaled parent rewrites the local values, which would leak into the next case.
        child->SetParent(nullptr, false);
        child->transform().SetLocalPosition({0, 0, 1});
        child->transform().SetLocalRotation(Quaternion::identity());
        child->transform().SetLocalScale(Vector3::one());
        child->SetParent(parent, c.stays);
        ExpectNear(child->transform().position(), c.world);
        ExpectNear(child->transform().localPosition(), c.local);
        EXPECT_EQ(child->parent(), parent);
    }
    child->SetParent(nullptr, true);
    ExpectNear(child->transform().position(), {12, 0, 0});
    EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(CoreTransform, NoCyclesAndSiblingOrder) {
    child->SetParent(parent);
    parent->SetParent(child);  // refused
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_TRUE(log.Contains("own descendant"));
    SceneObject* second = SceneObject::Create("D", parent);
    // D was created after C under the same parent; moving it to the front pushes C to index 1.
    second->transform().SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), second);
    EXPECT_EQ(child->GetSiblingIndex(), 1);
    EXPECT_EQ(parent->transform().Find("C"), &child->transform());
}

TEST_F(CoreTransform, LayersClampAndTags) {
    // Layers end at 31, so 40 is cut down to that and not refused.
    parent->SetLayer(40);
    EXPECT_EQ(parent->layer(), 31);
    child->SetParent(parent);
    parent->SetLayerRecursively(5);
    EXPECT_EQ(child->layer(), 5);
    child->tag = "Target";
    EXPECT_TRUE(child->CompareTag("Target"));
    EXPECT_FALSE(parent->CompareTag("Target"));
}

// World values are kept between reads; every move above a transform, and every re-parenting,
// must reach it, however the reads and moves interleave.
TEST_F(CoreTransform, WorldPoseFollowsEveryMoveAbove) {
    child->SetParent(parent, false);
    SceneObject* grandchild = SceneObject::Create("G", child);
    grandchild->transform().SetLocalPosition({0, 0, 1});
    ExpectNear(grandchild->transform().position(), {14, 0, 0});
    parent->transform().SetPosition({20, 0, 0});
    ExpectNear(child->transform().position(), {22, 0, 0});  // the child read, the grandchild not
    // The child is up to date here, but the grandchild was last read before both moves. Its 34 is
    // 30 + 2 + 2; a value kept too long would still say 14.
    parent->transform().SetPosition({30, 0, 0});
    ExpectNear(grandchild->transform().position(), {34, 0, 0});
    parent->transform().SetLocalScale({1, 1, 1});
    ExpectNear(grandchild->transform().lossyScale(), {1, 1, 1});
    ExpectNear(grandchild->transform().position(), {32, 0, 0});
    ExpectNear(parent->transform().InverseTransformPoint(grandchild->transform().position()), {0, 0, 2});
    // This cancels the parent's 90 degrees, so the grandchild faces +Z again and sits one unit in
    // front of the child at x=31.
    child->transform().Rotate({0, -90, 0});
    ExpectNear(grandchild->transform().forward(), {0, 0, 1});
    ExpectNear(grandchild->transform().position(), {31, 0, 1});
    grandchild->SetParent(nullptr, false);
    ExpectNear(grandchild->transform().position(), {0, 0, 1});
}

TEST_F(CoreTransform, VersionChangesWithTheWorldPoseOnly) {
    child->SetParent(parent, false);
    Transform& t = child->transform();
    // The cases run in this order on the same transform, so each starts from what the last one
    // left. Re-parenting comes last because it cuts the child off from the parent that the two
    // cases before it move. It must change the version even though the world pose is kept.
    struct Case {
        const char* what;
        std::function<void()> act;
        bool changes;
    } cases[] = {
        {"same local position", [&] { t.SetLocalPosition(t.localPosition()); }, false},
        {"same local rotation", [&] { t.SetLocalRotation(t.localRotation()); }, false},
        {"a read", [&] { (void)t.position(); (void)t.localToWorldMatrix(); }, false},
        {"local position", [&] { t.SetLocalPosition({1, 2, 3}); }, true},
        {"local rotation", [&] { t.SetLocalEulerAngles({0, 45, 0}); }, true},
        {"local scale", [&] { t.SetLocalScale({3, 3, 3}); }, true},
        {"world position", [&] { t.SetPosition({5, 5, 5}); }, true},
        {"translate", [&] { t.Translate({0, 1, 0}); }, true},
        {"the parent moves", [&] { parent->transform().SetPosition({0, 9, 0}); }, true},
        {"the parent turns", [&] { parent->transform().Rotate({10, 0, 0}); }, true},
        {"re-parented", [&] { child->SetParent(nullptr, true); }, true},
    };
    for (const Case& c : cases) {
        // Taken just before the action and compared only for a difference, so the version may go
        // up by more than one.
        const uint32_t before = t.version();
        c.act();
        EXPECT_EQ(t.version() != before, c.changes) << c.what;
    }
}

}  // namespace
