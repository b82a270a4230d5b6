// The placement gizmo's stepped moves.
#include "EditorFixture.h"
#include "editor/EditFixation3D.h"

using namespace engine;

TEST_F(EditorTest, DragsMoveThePickedObjectInStepsOfSpeed) {
    LoadEditor();
    EditMapEditor* e = OpenMap("999999");
    e->OnClickAddObj("test_1");
    Frames(2);
    EditFixation3D* g = e->sEditFixation3D.get();
    SceneObject* holder = e->Record(0)->component->holder();
    g->target = holder;
    const Vector3 start = holder->transform().position();
    // Each expected offset is measured from the start, not from the case before, and short moves
    // add up: 0.04 three times makes 0.12, which passes the 0.1 step and moves the object once. A
    // single move of 5 still gives just one step.
    struct Case {
        Vector2 move;
        Vector3 expected;  // offset from the start after the move
    } cases[] = {
        {{0.04f, 0}, {0, 0, 0}},       {{0.04f, 0}, {0, 0, 0}},   {{0.04f, 0}, {0.1f, 0, 0}},
        {{5, 0}, {0.2f, 0, 0}},        {{-5, 3}, {0.1f, 0.1f, 0}}, {{0, -0.01f}, {0.1f, 0.1f, 0}},
    };
    g->OnMoustDown();
    for (const Case& c : cases) {
        g->OnDraging(c.move);
        const Vector3 off = holder->transform().position() - start;
        EXPECT_NEAR(off.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(off.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(off.z, 0, 1e-6f);
    }
    // The release after a drag picks nothing.
    const size_t picks = e->Lis_TagerData.size();
    // The object did not move under this point; a press and release here without a drag would
    // clear the target.
    g->OnMoustUp({2, 2});
    EXPECT_EQ(g->target.get(), holder);
    EXPECT_EQ(e->Lis_TagerData.size(), picks);
    // With a step of zero even a long drag must leave the position exactly equal.
    g->Speed = 0;
    g->OnMoustDown();
    const Vector3 before = holder->transform().position();
    g->OnDraging({7, 7});
    EXPECT_EQ(holder->transform().position(), before);
}
