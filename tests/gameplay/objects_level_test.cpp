// Level objects built from map lines, with and without their optional members.
#include <gtest/gtest.h>

#include "archive/GameArchives.h"
#include "framework/PoolManager.h"
#include "framework/QelUtils.h"
#include "gameplay/objects/Fracture.h"
#include "gameplay/objects/ObjectShield.h"
#include "gameplay/objects/ObjectTargetController.h"
#include "LevelObjectTest.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

struct LineCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    const char* kind;  // level object template under Object/
    const char* line;
    int registered;     // ED_OnIsTarget calls at start
    const char* model;  // pool name of the loaded model, "" for none
    Vector3 partPos;    // the moving part's local position when a model loaded
    bool shield;
    const char* logged;  // a log fragment, "" for none
};

// GoogleTest finds this by argument type and prints the label for a failing case instead of the
// struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

// The first two numbers of linepos are x and y. The depth comes from objz, or is 10 without it:
// target_full has "-1.5|0.5|9" with objz 12 and ends at z = 12, not 9. An istarger of 1 counts as
// text or as a number, 2 does not, and an obstacle counts with no istarger at all. A shieldlevel
// of 0 or more brings a shield; -1 or none brings no shield.
const LineCase kLines[] = {
    {"target_minimal", "Object_Target", R"({"objname":"target01","linepos":"1|2"})", 0, "target/target01_1001", {1, 2, 10}, false, ""},
    {"target_full", "Object_Target",
     R"({"objz":"12","movetype":"0","istarger":"1","shieldlevel":"0","speed":"3","objname":"target02","linepos":"-1.5|0.5|9"})",
     1, "target/target02_1001", {-1.5f, 0.5f, 12}, true, ""},
    {"target_not_counted", "Object_Target", R"({"istarger":"2","objname":"target01","linepos":"0|0"})", 0, "target/target01_1001", {0, 0, 10}, false, ""},
    {"boss_counted", "Object_Boss", R"({"istarger":1,"objname":"boss01","linepos":"0|3","shieldlevel":"-1"})", 1, "boss/boss01", {0, 3, 10}, false, ""},
    {"gold_counted", "Object_GoldTarget", R"({"istarger":"1","objname":"gold01","linepos":"2|1"})", 1, "gold/gold01", {2, 1, 10}, false, ""},
    {"obstacle_always", "Object_Obstacle", R"({"objname":"brick01","linepos":"0|1"})", 1, "brick/brick01", {0, 1, 10}, false, ""},
    {"pitfall_shield", "Object_Pitfall", R"({"objname":"pitfall01","linepos":"1|1","shieldlevel":"2"})", 0, "Pitfall/pitfall01", {1, 1, 10}, true, ""},
    {"no_linepos", "Object_Target", R"({"istarger":"1","objname":"target01"})", 0, "", {}, false, "linepos"},
    {"bad_linepos", "Object_Boss", R"({"istarger":"1","objname":"boss01","linepos":"1|x"})", 0, "", {}, false, "linepos"},
    {"empty_name", "Object_Boss", R"({"istarger":"1","objname":"","linepos":"0|0"})", 0, "", {}, false, "没有这个物体"},
    {"path_name", "Object_GoldTarget", R"({"istarger":"1","objname":"../gold/gold01","linepos":"0|0"})", 0, "", {}, false, "plain name"},
    {"moving_without_vec", "Object_Target", R"({"movetype":"1","speed":"2","objname":"target01","linepos":"0|0"})", 0, "target/target01_1001", {}, false, "vec"},
};

class ObjLevelTest : public LevelObjectTest, public ::testing::WithParamInterface<LineCase> {};

// The listeners are attached between Make and the first frame, because an object reports itself as
// a target when it starts; attached any later, they would miss the call and the count would stay
// 0.
TEST_P(ObjLevelTest, BuildsFromItsMapLine) {
    const LineCase& c = GetParam();
    ObjectTargetController* obj = Make(c.kind, c.line);
    ASSERT_NE(obj, nullptr);
    int registered = 0;
    // Targets and obstacles have separate events with different argument types, hence the two
    // casts. Comparing with null adds 1 only for a call that passes a real object, so a null
    // argument shows up as a count too low.
    if (auto* t = dynamic_cast<ObjectTarget*>(obj)) t->ED_OnIsTarget += [&](BrokenControl* b) { registered += b != nullptr; };
    if (auto* o = dynamic_cast<ObjectObstacle*>(obj)) o->ED_OnIsTarget += [&](Obstacle* w) { registered += w != nullptr; };
    Frames(30);

    EXPECT_EQ(registered, c.registered);
    SceneObject* model = obj->LoadObject.get();
    if (*c.model == 0) {
        EXPECT_EQ(model, nullptr);
    } else {
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->name, c.model);
        // A row with both a model and a log text is a line that fails after loading:
        // moving_without_vec has its model, but it never gets attached to the moving part.
        if (*c.logged == 0) {
            EXPECT_EQ(model->transform().parent(), &obj->ScenePrefab->transform());
            EXPECT_NEAR(Vector3::Distance(obj->ScenePrefab->transform().localPosition(), c.partPos), 0, 1e-4f);
            EXPECT_NEAR(model->transform().localScale().x, 1, 1e-4f);  // grown to full size
        } else {
            EXPECT_NE(model->transform().parent(), &obj->ScenePrefab->transform());
        }
    }
    bool hasShield = false;
    for (int i = 0; i < obj->ScenePrefab->transform().childCount(); ++i)
        hasShield |= obj->ScenePrefab->transform().GetChild(i)->gameObject().name.find("shield/shield_") == 0;
    EXPECT_EQ(hasShield, c.shield);
    if (*c.logged) {
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ObjLevelTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.label); });

// Borrows the fixture for plain TEST_F cases. These run without a parameter, so GetParam must not
// be called in them.
class ObjLevelMoveTest : public ObjLevelTest {};

// A target's model name is its objname, an underscore and the player's model key, as in
// target01_1002, so an empty key or one with a path in it leaves the target without a model. A
// boss's name has no such suffix and loads under either key.
TEST_F(ObjLevelMoveTest, BossNeedsNoGunButATargetNeedsAPlainGunKey) {
    GameArchives::SetPlayerModel("");
    auto* boss = Make("Object_Boss", R"({"objname":"boss01","linepos":"0|0"})");
    GameArchives::SetPlayerModel("../1001");
    auto* target = Make("Object_Target", R"({"objname":"target01","linepos":"0|0"})");
    Frames(1);
    EXPECT_NE(boss->LoadObject.get(), nullptr);
    EXPECT_EQ(target->LoadObject.get(), nullptr);

    // The same line takes the model of the gun now held.
    GameArchives::SetPlayerModel("1002");
    auto* again = Make("Object_Target", R"({"objname":"target01","linepos":"0|0"})");
    Frames(1);
    ASSERT_NE(again->LoadObject.get(), nullptr);
    EXPECT_EQ(again->LoadObject->name, "target/target01_1002");
}

TEST_F(ObjLevelMoveTest, MovingTargetStopsWhenBrokenAndWallKeepsMoving) {
    // vec is a run of x|y|z triples: this track goes from (-2, 0, 0) to (2, 0, 0). The wall's
    // track runs at y = 4, which keeps the two apart.
    const char* target = R"({"movetype":"1","speed":"4","objname":"target01","linepos":"0|0","vec":"-2|0|0|2|0|0|"})";
    const char* wall = R"({"movetype":"1","speed":"4","objname":"brick01","linepos":"0|0","vec":"-2|4|0|2|4|0|"})";
    auto* t = Make("Object_Target", target);
    auto* w = Make("Object_Obstacle", wall);
    ASSERT_TRUE(t && w);
    Frames(40);
    Vector3 before = t->ScenePrefab->transform().position();
    Frames(5);
    EXPECT_GT(Vector3::Distance(t->ScenePrefab->transform().position(), before), 0.1f);  // on its way

    auto* broken = t->LoadObject->GetComponent<BrokenControl>();
    ASSERT_TRUE(broken->CanBreakToPieces(broken->transform().position()));
    broken->DelayBroken(QelApplication::TapticImpactType::Heavy);
    auto* bricks = w->LoadObject->GetComponent<Obstacle>();
    ASSERT_TRUE(bricks->CanHitObstacle(5));
    // Both places are taken right after the hits with no frame between, so the target may not
    // drift at all once broken, while the wall must still travel.
    Vector3 stopped = t->ScenePrefab->transform().position();
    Vector3 wallAt = w->ScenePrefab->transform().position();
    Frames(30);
    EXPECT_NEAR(Vector3::Distance(t->ScenePrefab->transform().position(), stopped), 0, 1e-4f);
    EXPECT_GT(Vector3::Distance(w->ScenePrefab->transform().position(), wallAt), 0.1f);
}

// Each broken piece lowers PiecesLeft and the number on the shield together, and only at zero does
// IsCanBreak turn true. The shield model's number is not the shieldlevel: level 2 here loads
// Shield_1.
TEST_F(ObjLevelMoveTest, BossShieldOpensWhenItsLastPieceBreaks) {
    auto* boss = Make("Object_Boss", R"({"istarger":"1","objname":"boss01","linepos":"0|3","shieldlevel":"2",
        "unlock":[{"name":"Edit_Unlock","linepos":"-3|1"},{"name":"Edit_Unlock","linepos":"3|1"}]})");
    Frames(30);
    auto* shield = boss->LoadObject->GetComponentInChildren<ObjectShield>();
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(shield->brokenControl(), nullptr);
    EXPECT_EQ(shield->LoadObject->name, "shield/Shield_1");
    EXPECT_EQ(shield->PiecesLeft(), 2);
    EXPECT_FALSE(shield->brokenControl()->CanBreakToPieces(shield->transform().position()));
    auto* counter = QelUtils::FindComponent<Text>(shield->LoadObject.get(), "Number");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), "2");

    // Searched from the fixture's root, as the pieces are level objects of their own and not
    // looked for under the boss.
    auto pieces = root->GetComponentsInChildren<ObjectUnlock>();
    // Must be fatal: the loop's 1 - i is unsigned and gives 1, then 0, but would wrap round at a
    // third piece.
    ASSERT_EQ(pieces.size(), 2u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_NE(pieces[i]->LoadObject.get(), nullptr);
        auto* broken = pieces[i]->LoadObject->GetComponent<BrokenControl>();
        ASSERT_TRUE(broken->CanBreakToPieces(broken->transform().position()));
        broken->DelayBroken(QelApplication::TapticImpactType::Heavy);
        EXPECT_EQ(shield->PiecesLeft(), static_cast<int>(1 - i));
        EXPECT_EQ(counter->text(), std::to_string(1 - i));
        EXPECT_EQ(shield->brokenControl()->IsCanBreak, i == 1);
    }
    // A piece reported twice changes nothing.
    shield->OnBreakiecesMinor(pieces[0]);
    // Still 0 and not -1: the second report of the same piece is not counted.
    EXPECT_EQ(counter->text(), "0");
    EXPECT_TRUE(shield->brokenControl()->IsCanBreak);
}

// A model that breaks comes apart whole: a hit at its edge frees every piece, and a burst
// shield takes its counter with it.
TEST_F(ObjLevelMoveTest, ABrokenModelShowsNothingWhole) {
    struct Case {
        const char* kind;
        const char* line;
        // Offset from the position of the model that is hit, which is the shield's when there is
        // one.
        Vector3 hitFromCentre;
    } cases[] = {
        {"Object_Boss", R"({"istarger":"1","objname":"boss01","linepos":"0|3"})", {1.1f, -0.6f, 0}},  // a fist
        {"Object_GoldTarget", R"({"istarger":"1","objname":"gold01","linepos":"0|0"})", {0.9f, 0.0f, 0}},
        {"Object_Boss", R"({"istarger":"1","objname":"boss01","linepos":"0|3","shieldlevel":"0"})", {0, 2.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto* obj = Make(c.kind, c.line);
        ASSERT_NE(obj, nullptr);
        Frames(30);
        ASSERT_NE(obj->LoadObject.get(), nullptr);
        auto* shield = obj->LoadObject->GetComponentInChildren<ObjectShield>();
        // A shield stands in front of its boss, so the break is tried on the shield's own model
        // and the boss's chunks are not looked at.
        SceneObject* model = shield ? shield->LoadObject.get() : obj->LoadObject.get();
        ASSERT_NE(model, nullptr);
        auto* broken = model->GetComponent<BrokenControl>();
        auto* pieces = model->GetComponent<FracturedObject>();
        ASSERT_TRUE(broken && pieces);
        ASSERT_TRUE(broken->CanBreakToPieces(model->transform().position() + c.hitFromCentre));
        broken->DelayBroken(QelApplication::TapticImpactType::Heavy);
        int whole = 0;
        // Null entries in the list are passed over; only a chunk that exists and is still attached
        // counts as whole.
        for (const auto& chunk : pieces->ListFracturedChunks) whole += chunk && !chunk->IsDetached();
        EXPECT_EQ(whole, 0) << "pieces left standing";
        if (shield) {
            auto* counter = QelUtils::FindComponent<Text>(model, "Number");
            ASSERT_NE(counter, nullptr);
            // activeInHierarchy is also false when a parent was switched off, so the counter may
            // be hidden by itself or along with its shield.
            EXPECT_FALSE(counter->gameObject().activeInHierarchy()) << "the counter goes with its shield";
        }
    }
}

// With a shieldlevel of -1 the unlock list is ignored even though the line has one, so a boss
// never waits on pieces that have no shield to open.
TEST_F(ObjLevelMoveTest, BossWithoutShieldLevelCreatesNoPieces) {
    auto* boss = Make("Object_Boss", R"({"istarger":"1","objname":"boss01","linepos":"0|3","shieldlevel":"-1",
        "unlock":[{"name":"Edit_Unlock","linepos":"-3|1"}]})");
    Frames(30);
    ASSERT_NE(boss->LoadObject.get(), nullptr);
    EXPECT_EQ(boss->LoadObject->GetComponentInChildren<ObjectShield>(), nullptr);
    EXPECT_TRUE(root->GetComponentsInChildren<ObjectUnlock>().empty());
}

TEST_F(ObjLevelMoveTest, BreakTellsItsListenersInTheKindsOrder) {
    struct Case { const char* kind; const char* line; const char* order; } cases[] = {
        {"Object_Target", R"({"objname":"target01","linepos":"0|0"})", "hit,bounty"},
        {"Object_Boss", R"({"objname":"boss01","linepos":"0|0"})", "bounty,hit"},
        {"Object_GoldTarget", R"({"objname":"gold01","linepos":"0|0"})", "hit,bounty"},
        {"Object_Pitfall", R"({"objname":"pitfall01","linepos":"0|0"})", "bounty,hit,broken"},
    };
    for (const auto& c : cases) {
        auto* obj = Make(c.kind, c.line);
        ASSERT_NE(obj, nullptr);
        // The model, and with it the BrokenControl used below, is there only after a frame has
        // run.
        Frames(1);
        std::string order;
        auto note = [&order](const char* what) { order += (order.empty() ? "" : ",") + std::string(what); };
        obj->ED_OnHitSomething += [&] { note("hit"); };
        // The event must carry the level object itself. Any other object writes "bounty?", which
        // matches none of the expected orders and fails the comparison.
        obj->ED_OnBountyModeBroken += [&](SceneObject* go) { note(go == &obj->gameObject() ? "bounty" : "bounty?"); };
        if (auto* pit = dynamic_cast<ObjectPitfall*>(obj)) pit->ED_OnBroken += [&](BrokenControl*) { note("broken"); };
        auto* broken = obj->LoadObject->GetComponent<BrokenControl>();
        ASSERT_TRUE(broken->CanBreakToPieces(broken->transform().position())) << c.kind;
        broken->DelayBroken(QelApplication::TapticImpactType::Heavy);
        // No frame runs after DelayBroken, so every listener must have been told within that call.
        EXPECT_EQ(order, c.order) << c.kind;
    }
}

// With no pieces to wait for, the shield starts in the state that the two-piece shield above
// reaches at its end: counter at "0" and IsCanBreak true.
TEST_F(ObjLevelMoveTest, ShieldWithoutPiecesIsBreakableAtOnce) {
    auto* boss = Make("Object_Boss", R"({"istarger":"1","objname":"boss01","linepos":"0|3","shieldlevel":"0"})");
    Frames(30);
    auto* shield = boss->LoadObject->GetComponentInChildren<ObjectShield>();
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->LoadObject->name, "shield/Shield_0");
    auto* counter = QelUtils::FindComponent<Text>(shield->LoadObject.get(), "Number");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), "0");
    EXPECT_TRUE(shield->brokenControl()->IsCanBreak);
}

}  // namespace
