// Tracks and movement of the level objects: each movement type's legs, stops, turns and
// crossing in game time, decoys, puffs, the tracks and speeds that cannot move, and the
// simpler ObjectMove.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "LevelObjectTest.h"
#include "gameplay/objects/ObjectMove.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ObjTracksTest : public LevelObjectTest {
protected:
    // Runs frames up to `gameSeconds` of game time since the test began.
    void RunTo(float gameSeconds) {
        const float step = kFrame * Time::timeScale();
        while (elapsed + step * 0.5f < gameSeconds) {
            Frames(1);
            elapsed += step;
        }
    }
    // A new root for the next object of a test, the last one gone with the old root.
    void Fresh() {
        DestroyImmediate(root);
        root = SceneObject::Create("ObjectRoot");
        elapsed = 0;
    }
    static Vector3 PartAt(ObjectTargetController* obj) { return obj->ScenePrefab->transform().position(); }
    static int PuffsAround() { return static_cast<int>(SceneObject::FindAllNamed("Object/Substitute").size()); }

    float elapsed = 0;
};

struct Checkpoint {
    float t;  // game seconds since the object was made
    float x, y;
};

struct LegCase {
    const char* label;
    const char* line;
    float timeScale;
    std::vector<Checkpoint> points;
};

void PrintTo(const LegCase& c, std::ostream* os) { *os << c.label; }

// A type-1 path of two points 4 apart at speed 4: 0.3 s of growth, then 1 s legs with 0.5 s stops.
const char* const kTwoPointPath = R"({"movetype":"1","speed":"4","objname":"target01","linepos":"0|0","vec":"-2|0|0.5|2|0|0.5|"})";

const LegCase kLegs[] = {
    {"closed_path", kTwoPointPath, 1.0f, {{0.2f, -2, 0}, {0.8f, 0, 0}, {1.5f, 2, 0}, {2.3f, 0, 0}, {3.0f, -2, 0}}},
    // Slow motion stretches every leg and every stop in real time, not in game time.
    {"closed_path_in_slow_motion", kTwoPointPath, 0.3f, {{0.8f, 0, 0}, {1.5f, 2, 0}, {2.3f, 0, 0}, {3.0f, -2, 0}}},
    // No stops: round the three points and back to the first without a pause.
    {"no_stops", R"({"movetype":"1","speed":"2","objname":"target01","linepos":"0|0","vec":"0|0|0|2|0|0|2|2|0|"})", 1.0f,
     {{1.3f, 2, 0}, {2.3f, 2, 2}, {3.71f, 0, 0}, {4.71f, 2, 0}}},
    {"one_point_path_stays", R"({"movetype":"1","speed":"3","objname":"target01","linepos":"0|0","vec":"1|1|0|"})", 1.0f,
     {{0.5f, 1, 1}, {2.0f, 1, 1}}},
    {"zero_speed_stands_still", R"({"movetype":"1","speed":"0","objname":"target01","linepos":"0|0","vec":"-2|0|0|2|0|0|"})",
     1.0f, {{1.0f, -2, 0}, {3.0f, -2, 0}}},
    {"negative_speed_stands_still", R"({"movetype":"2","speed":"-5","objname":"target01","linepos":"0|0","vec":"-2|0|0|2|0|0|"})",
     1.0f, {{1.0f, -2, 0}, {3.0f, -2, 0}}},
    {"random_track_of_one_point_stays", R"({"movetype":"2","speed":"5","objname":"target01","linepos":"0|0","vec":"3|1|0|"})",
     1.0f, {{1.0f, 3, 1}, {3.0f, 3, 1}}},
    {"unknown_type_stands_at_linepos", R"({"movetype":"9","speed":"5","objname":"target01","linepos":"4|-1","vec":"3|1|0|"})",
     1.0f, {{1.0f, 4, -1}}},
};

class ObjTracksLegs : public ObjTracksTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(ObjTracksLegs, MovesInGameTime) {
    const LegCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    ObjectTargetController* obj = Make("Object_Target", c.line);
    ASSERT_NE(obj, nullptr);
    for (const Checkpoint& p : c.points) {
        RunTo(p.t);
        const Vector3 at = PartAt(obj);
        EXPECT_NEAR(at.x, p.x, 0.15f) << "at " << p.t << " s";
        EXPECT_NEAR(at.y, p.y, 0.15f) << "at " << p.t << " s";
        EXPECT_NEAR(at.z, 10, 1e-3f);
    }
    ASSERT_NE(obj->LoadObject.get(), nullptr);
    EXPECT_EQ(obj->LoadObject->transform().parent(), &obj->ScenePrefab->transform());
}

INSTANTIATE_TEST_SUITE_P(Tracks, ObjTracksLegs, ::testing::ValuesIn(kLegs),
                         [](const auto& info) { return std::string(info.param.label); });

struct BadTrackCase {
    const char* label;
    const char* kind;
    const char* line;
    const char* logged;
};

void PrintTo(const BadTrackCase& c, std::ostream* os) { *os << c.label; }

const BadTrackCase kBadTracks[] = {
    {"no_vec", "Object_Target", R"({"movetype":"2","speed":"2","objname":"target01","linepos":"0|0"})", "vec"},
    {"empty_vec", "Object_Target", R"({"movetype":"1","speed":"2","objname":"target01","linepos":"0|0","vec":""})", "vec"},
    {"not_a_number", "Object_Target", R"({"movetype":"1","speed":"2","objname":"target01","linepos":"0|0","vec":"1|2|x|"})", "vec"},
    {"half_a_group", "Object_Target", R"({"movetype":"1","speed":"2","objname":"target01","linepos":"0|0","vec":"1|2|0|3|4|"})",
     "vec"},
    {"decoys_without_a_look", "Object_Boss", R"({"movetype":"3","speed":"2","objname":"boss01","linepos":"0|0","vec":"0|0|0|1|0|0|"})",
     "no child \"boss0\""},
};

class ObjTracksBad : public ObjTracksTest, public ::testing::WithParamInterface<BadTrackCase> {};

TEST_P(ObjTracksBad, LeavesTheModelHiddenAndStill) {
    const BadTrackCase& c = GetParam();
    ObjectTargetController* obj = Make(c.kind, c.line);
    ASSERT_NE(obj, nullptr);
    RunTo(1.0f);
    SceneObject* model = obj->LoadObject.get();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->transform().parent(), &obj->ScenePrefab->transform());
    EXPECT_NEAR(model->transform().localScale().x, 0, 1e-5f);
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
}

INSTANTIATE_TEST_SUITE_P(Tracks, ObjTracksBad, ::testing::ValuesIn(kBadTracks),
                         [](const auto& info) { return std::string(info.param.label); });

// Types 2 and 4: from each point to another one, never the same twice in a row.
TEST_F(ObjTracksTest, RandomPointsNeverRepeatTheLastOne) {
    for (const char* type : {"2", "4"}) {
        SCOPED_TRACE(type);
        const std::string line = std::string(R"({"movetype":")") + type +
                                 R"(","speed":"40","objname":"target01","linepos":"0|0","vec":"-3|0|0.05|0|3|0.05|3|0|0.05|"})";
        ObjectTargetController* obj = Make("Object_Target", line.c_str());
        std::vector<int> visited{obj->CurrentPoint()};
        for (int i = 0; i < 300; ++i) {
            Frames(1);
            if (obj->CurrentPoint() != visited.back()) visited.push_back(obj->CurrentPoint());
        }
        EXPECT_GE(visited.size(), 8u);
        for (size_t i = 1; i < visited.size(); ++i) EXPECT_NE(visited[i], visited[i - 1]);
        Fresh();
    }
}

// Type 3: leaving for a point shows the decoys of the three others (the one left included).
TEST_F(ObjTracksTest, DecoysShowAtTheOtherPointsAndHideAgain) {
    ObjectTargetController* obj = Make("Object_Boss", R"({"movetype":"3","speed":"4","interval":"0.4","delayed":"0.2",
        "objname":"boss01S","linepos":"0|0","vec":"-3|0|1|3|0|1|0|3|1|0|-3|1|"})");
    RunTo(0.35f);  // grown, and on the first leg
    ASSERT_EQ(obj->lis_Substitute.size(), 4u);
    const int destination = obj->CurrentPoint();
    EXPECT_NE(destination, 0);
    for (size_t i = 0; i < obj->lis_Substitute.size(); ++i) {
        SceneObject* decoy = obj->lis_Substitute[i].get();
        ASSERT_NE(decoy, nullptr);
        EXPECT_EQ(decoy->name, "boss01");
        EXPECT_EQ(decoy->layer(), 16);
        EXPECT_EQ(decoy->activeSelf(), static_cast<int>(i) != destination) << i;
        EXPECT_EQ(decoy->transform().parent(), &obj->lis_TrackPoint[i].ObjTrack->transform());
    }
    SceneObject* shown = obj->lis_Substitute[destination == 1 ? 2 : 1].get();
    EXPECT_NEAR(shown->transform().localScale().x, 0, 1e-4f) << "not yet: they show after the delay";
    EXPECT_GE(PuffsAround(), 3) << "a puff at each decoy";
    RunTo(0.7f);
    EXPECT_NEAR(shown->transform().localScale().x, 1, 1e-4f);
    RunTo(1.1f);
    EXPECT_NEAR(shown->transform().localScale().x, 0, 1e-4f) << "hidden again after delay and interval";
    EXPECT_TRUE(shown->activeSelf());
}

TEST_F(ObjTracksTest, DecoyTrackOfTwoPointsShowsTheOneOtherDecoy) {
    ObjectTargetController* obj = Make("Object_Boss", R"({"movetype":"3","speed":"4","interval":"1","delayed":"0",
        "objname":"boss01S","linepos":"0|0","vec":"-3|0|1|3|0|1|"})");
    RunTo(0.35f);
    ASSERT_EQ(obj->lis_Substitute.size(), 2u);
    EXPECT_EQ(obj->CurrentPoint(), 1);
    EXPECT_TRUE(obj->lis_Substitute[0]->activeSelf());
    EXPECT_FALSE(obj->lis_Substitute[1]->activeSelf());
}

// Types 5 and 6 turn about point 0 once every `speed` seconds, the model staying upright.
TEST_F(ObjTracksTest, CirclesTurnBothWaysWithTheModelUpright) {
    struct Case { const char* type; float y; };
    for (const Case& c : {Case{"5", 5}, Case{"6", 1}}) {
        SCOPED_TRACE(c.type);
        const std::string line = std::string(R"({"movetype":")") + c.type +
                                 R"(","speed":"2","objname":"target01","linepos":"2|3","vec":"0|3|0|"})";
        ObjectTargetController* obj = Make("Object_Target", line.c_str());
        RunTo(0.3f);
        const Vector3 model0 = obj->LoadObject->transform().position();
        EXPECT_NEAR(model0.x, 2, 0.05f);
        EXPECT_NEAR(model0.y, 3, 0.05f);
        RunTo(0.8f);  // a quarter turn
        const Vector3 quarter = obj->LoadObject->transform().position();
        EXPECT_NEAR(quarter.x, 0, 0.15f);
        EXPECT_NEAR(quarter.y, c.y, 0.15f);
        EXPECT_NEAR(std::fabs(std::remainder(obj->LoadObject->transform().eulerAngles().z, 360.0f)), 0, 0.5f);
        RunTo(2.3f);  // back round after one whole turn
        const Vector3 whole = obj->LoadObject->transform().position();
        EXPECT_NEAR(whole.x, 2, 0.15f);
        EXPECT_NEAR(whole.y, 3, 0.15f);
        Fresh();
    }
}

// Type 7 (Bounty mode, no line): from one side of the view to the other in `speed` seconds.
TEST_F(ObjTracksTest, CrossingEndsOnTheOtherSideOnce) {
    ObjectTargetController* obj = Make("Object_Target", nullptr);
    obj->ObjectName = "target01";
    obj->ShieldLevel = -1;
    obj->MoveType = 7;
    obj->Speed = 2;
    obj->ScreenCorners = std::array<Vector3, 4>{Vector3{-5, 5, 10}, Vector3{5, 5, 10}, Vector3{-5, -5, 10}, Vector3{5, -5, 10}};
    int ended = 0;
    obj->ED_OnDeModeBroken += [&](SceneObject* go) { ended += go == &obj->gameObject(); };
    Frames(1);
    const Vector3 start = PartAt(obj);
    EXPECT_NEAR(std::fabs(start.x), 5, 1e-4f);
    EXPECT_LE(std::fabs(start.y), 5.0f);
    RunTo(2.2f);
    EXPECT_EQ(ended, 0);
    RunTo(2.5f);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(PartAt(obj).x, -start.x, 1e-3f);
    RunTo(4.0f);
    EXPECT_EQ(ended, 1);
}

// A leg at 100 units a second or more puffs at both ends; slower legs never do.
TEST_F(ObjTracksTest, FastLegsPuffAtTheirEnds) {
    struct Case { const char* speed; bool puffs; };
    for (const Case& c : {Case{"99.9", false}, Case{"100", true}}) {
        SCOPED_TRACE(c.speed);
        const std::string line = std::string(R"({"movetype":"1","speed":")") + c.speed +
                                 R"(","objname":"target01","linepos":"0|0","vec":"-5|0|0.3|5|0|0.3|"})";
        Make("Object_Target", line.c_str());
        RunTo(1.0f);
        EXPECT_EQ(PuffsAround() > 0, c.puffs);
        Fresh();
    }
}

// A leg at 100 units a second shows one puff where it sets out and one where it lands.
TEST_F(ObjTracksTest, AFastLegPuffsOnceAtEachEnd) {
    Make("Object_Target", R"({"movetype":"1","speed":"100","objname":"target01","linepos":"0|0","vec":"-10|0|0.5|10|0|0.5|"})");
    auto puffsAt = [](float x) {
        int n = 0;
        for (SceneObject* puff : SceneObject::FindAllNamed("Object/Substitute"))
            n += puff->activeInHierarchy() && std::fabs(puff->transform().position().x - x) < 0.01f;
        return n;
    };
    RunTo(0.4f);  // grown at 0.3 s, halfway along the 0.2 s leg
    EXPECT_EQ(puffsAt(-10), 1);
    EXPECT_EQ(puffsAt(10), 0);
    RunTo(0.6f);  // landed at 0.5 s, waiting there
    EXPECT_EQ(puffsAt(-10), 1);
    EXPECT_EQ(puffsAt(10), 1);
}

}  // namespace

namespace {

// A closed path's lap takes the sum of its legs and stops, lap after lap, for either mover: the
// time a leg runs past its frame is not lost. Legs of 1.43 s and 0.95 s, stops of 0.13 s.
const char* const kLapTrack = "0|0|0.13|3|0|0.13|3|2|0.13|0|2|0.13|";
constexpr double kLap = (3 + 2 + 3 + 2) / 2.1 + 4 * 0.13;

class ObjLapTest : public LevelObjectTest {
protected:
    // Game seconds at which the part comes back to (0, 0) on each of the first `laps` laps.
    std::vector<double> Returns(const std::function<SceneObject*()>& part, int laps) {
        std::vector<double> times;
        bool home = true;
        for (int frame = 1; frame < 60 * 60 && static_cast<int>(times.size()) <= laps; ++frame) {
            Frames(1);
            SceneObject* p = part();
            if (!p) break;
            const Vector3 at = p->transform().position();
            const bool now = std::fabs(at.x) < 1e-3f && std::fabs(at.y) < 1e-3f;
            if (now && !home) times.push_back(Time::timeAsDouble());
            home = now;
        }
        return times;
    }
};

TEST_F(ObjLapTest, LapsKeepTimeToAFrame) {
    struct Mover {
        const char* label;
        std::function<SceneObject*()> make;
    };
    const std::string track = kLapTrack;
    const Mover movers[] = {
        {"level object", [&]() -> SceneObject* {
             const std::string line = R"({"movetype":"1","speed":"2.1","objname":"target01","linepos":"0|0","vec":")" + track + "\"}";
             ObjectTargetController* obj = Make("Object_Target", line.c_str());
             return obj ? obj->ScenePrefab.get() : nullptr;
         }},
        {"ObjectMove", [&]() -> SceneObject* {
             SceneObject* go = SceneObject::Create("Mover", root);
             SceneObject::Create("Object", go);
             auto* mover = go->AddComponent<ObjectMove>();
             mover->Json_LineData = nlohmann::ordered_json::parse(
                 R"({"objz":"10","movetype":"1","speed":"2.1","objname":"target/target01_1001","istarger":"0","linepos":"0|0","vec":")" +
                 track + "\"}");
             return mover->movingPart();
         }},
    };
    for (const Mover& m : movers) {
        SCOPED_TRACE(m.label);
        SceneObject* made = m.make();
        ASSERT_NE(made, nullptr);
        Ref<SceneObject> part(made);
        const std::vector<double> at = Returns([&] { return part.get(); }, 8);
        ASSERT_EQ(at.size(), 9u);
        for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[0], kLap * static_cast<double>(i), kFrame) << "lap " << i;
        DestroyImmediate(root);
        root = SceneObject::Create("ObjectRoot");
    }
}

}  // namespace

namespace {

// ObjectMove, the simpler mover of a template: every key required, type 1 round its track,
// type 2 out from point 0 and back.
class ObjMoveTest : public LevelObjectTest {
protected:
    ObjectMove* Mover(const char* line) {
        SceneObject* go = SceneObject::Create("Mover", root);
        SceneObject::Create("Object", go);
        auto* mover = go->AddComponent<ObjectMove>();
        mover->Json_LineData = nlohmann::ordered_json::parse(line);
        mover->ED_OnIsTarget += [this](BrokenControl* b) { registered += b != nullptr; };
        return mover;
    }
    int registered = 0;
};

TEST_F(ObjMoveTest, ClosedPathGrowsThenGoesRound) {
    ObjectMove* mover = Mover(R"({"objz":"10","movetype":"1","speed":"4","objname":"target/target01_1001",
        "istarger":"1","linepos":"0|0","vec":"-2|0|0.5|2|0|0.5|"})");
    Frames(1);
    EXPECT_EQ(registered, 1);
    SceneObject* part = mover->movingPart();
    EXPECT_LT(part->transform().localScale().x, 0.5f) << "the moving part grows";
    EXPECT_NEAR(part->transform().position().x, -2, 1e-3f);
    Frames(80);  // 0.3 s growth and a 1 s leg
    EXPECT_NEAR(part->transform().localScale().x, 1, 1e-4f);
    EXPECT_NEAR(part->transform().position().x, 2, 0.1f);
    EXPECT_EQ(mover->CurrentPoint(), 1);
    ASSERT_EQ(part->transform().childCount(), 1);
    EXPECT_EQ(part->transform().GetChild(0)->gameObject().name, "target/target01_1001");
}

TEST_F(ObjMoveTest, HubTrackGoesOutAndBackToPointZero) {
    ObjectMove* mover = Mover(R"({"objz":"10","movetype":"2","speed":"40","objname":"target/target01_1001",
        "istarger":"0","linepos":"0|0","vec":"0|0|0.05|3|0|0.05|0|3|0.05|-3|0|0.05|"})");
    std::vector<int> visited{0};
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        if (mover->CurrentPoint() != visited.back()) visited.push_back(mover->CurrentPoint());
    }
    ASSERT_GE(visited.size(), 8u);
    for (size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(visited[i] == 0, i % 2 == 0) << i;
    EXPECT_EQ(registered, 0);
}

TEST_F(ObjMoveTest, AMissingOrUnreadableKeyLeavesItAsItIs) {
    for (const char* line : {R"({"objz":"10","movetype":"1","speed":"4","objname":"target/target01_1001","linepos":"0|0","vec":"1|1|0|"})",
                             R"({"objz":"ten","movetype":"1","speed":"4","objname":"target/target01_1001","istarger":"1","linepos":"0|0","vec":"1|1|0|"})",
                             R"({"objz":"10","movetype":"1","speed":"4","objname":"target/target01_1001","istarger":"1","linepos":"0|0","vec":""})"}) {
        SCOPED_TRACE(line);
        log.Clear();
        ObjectMove* mover = Mover(line);
        Frames(30);
        EXPECT_EQ(mover->movingPart()->transform().childCount(), 0) << "no model";
        EXPECT_TRUE(log.Contains("ObjectMove")) << "logged";
    }
    EXPECT_EQ(registered, 0);
}

}  // namespace
