// A level object that rests in the pool as new (a map replaced by the next) starts as a new one
// of its template does: the same objects, poses, flags and fields once it has started with its
// next line, whatever its last life did (moved, broken, decoys, a shield, burst or whole).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/physics/Collider.h"
#include "framework/PoolManager.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Fracture.h"
#include "gameplay/objects/ObjectShield.h"
#include "gameplay/objects/ObjectTargetController.h"
#include "gameplay/objects/Obstacle.h"
#include "LevelObjectTest.h"

using namespace engine;

namespace {

// Gives each case's object a last life, rests it in the pool, then starts it again beside a fresh
// copy of the template with the same line. Both run the same frames side by side, so time and
// movement cancel out and what is left to differ is state carried over. Describe writes each
// object tree as text, and the two texts must be equal. Listener counters then check that
// registration and the hit event behave alike on both. The order matters: the old life's listener
// and model address are noted before resting, and the new line is set before the next frame runs.
std::string Rounded(float v) {
    std::ostringstream out;
    // Rounding to thousandths hides float noise, and adding 0.0f turns a negative zero into a
    // plain one. For example -0.0002 rounds to -0, which would print as "-0" and differ from the
    // "0" of the other object.
    out << std::round(v * 1000.0f) / 1000.0f + 0.0f;
    return out.str();
}

// Everything of an object and below that a new one shows: names, flags, layers, local poses,
// components and their state.
void Describe(const SceneObject& o, std::ostringstream& out, int depth) {
    const Transform& t = o.transform();
    const Vector3 p = t.localPosition(), s = t.localScale();
    const Quaternion r = t.localRotation();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.name << (o.activeSelf() ? "" : " (off)") << " layer "
        << o.layer() << " at " << Rounded(p.x) << "," << Rounded(p.y) << "," << Rounded(p.z) << " turned " << Rounded(r.x)
        << "," << Rounded(r.y) << "," << Rounded(r.z) << "," << Rounded(r.w) << " scale " << Rounded(s.x) << ","
        << Rounded(s.y) << "," << Rounded(s.z) << ":";
    for (const auto& c : o.components()) {
        out << " " << c->TypeName() << (c->enabled() ? "" : "(off)");
        // The "heard" flags print whether a callback is set, so a listener left over from the last
        // life shows up as a difference in the text.
        if (auto* b = dynamic_cast<const BrokenControl*>(c.get()))
            out << "[broken " << b->IsBroken << b->IsDelayBroken << " can " << b->IsCanBreak << " heard "
                << static_cast<bool>(b->ED_OnPieces) << "]";
        if (auto* w = dynamic_cast<const Obstacle*>(c.get()))
            out << "[stage " << w->BreakLevel << " broken " << w->IsBroken << " heard " << static_cast<bool>(w->ED_OnBreakToPieces) << "]";
        if (auto* f = dynamic_cast<const FracturedObject*>(c.get())) out << "[fractured " << f->IsFractured() << "]";
        if (auto* k = dynamic_cast<const FracturedChunk*>(c.get())) out << "[loose " << k->IsDetached() << "]";
        // The cast is to the base controller, so targets, walls and bosses alike print their
        // parsed line fields here. The sizes of the track and decoy lists reveal points kept from
        // an earlier line.
        if (auto* l = dynamic_cast<const ObjectTargetController*>(c.get()))
            out << "[" << l->ObjectName << " z " << l->ObjZ << " move " << l->MoveType << " " << l->Interval << " " << l->Delayed
                << " target " << l->IsTarget << " shield " << l->ShieldLevel << " speed " << l->Speed << " points "
                << l->lis_TrackPoint.size() << " decoys " << l->lis_Substitute.size() << " at " << l->CurrentPoint() << "]";
    }
    out << "\n";
    // Children are written in their order, so the same children in another order count as a
    // difference too.
    for (const auto& child : o.children()) Describe(*child, out, depth + 1);
}

// One string for the whole tree lets a single EXPECT_EQ compare everything and show the differing
// lines when it fails.
std::string Described(const SceneObject& o) {
    std::ostringstream out;
    Describe(o, out, 0);
    return out.str();
}

struct ReuseCase {
    const char* what;
    const char* kind;
    const char* lastLine;  // the line of its last life
    const char* nextLine;  // the line it starts with again
    bool breakIt;          // broken in its last life
    bool burstShield = false;  // its shield burst in its last life
};
// GoogleTest finds this by argument lookup and prints the case's label instead of the raw bytes of
// the struct.
void PrintTo(const ReuseCase& c, std::ostream* out) { *out << c.what; }

class ObjReuseTest : public LevelObjectTest, public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(ObjReuseTest, ARestedObjectStartsAsANewOneDoes) {
    const ReuseCase& c = GetParam();
    ObjectTargetController* last = Make(c.kind, c.lastLine);
    ASSERT_NE(last, nullptr);
    Frames(40);  // started, its model grown, moving
    if (c.breakIt) {
        ASSERT_NE(last->LoadObject.get(), nullptr);
        // A wall is asked with CanHitObstacle and then hit twice; other breakable models go
        // through BrokenControl. In both branches the question comes before the break and must be
        // answered with yes, or the last life would not have been a broken one.
        if (auto* wall = last->LoadObject->GetComponent<Obstacle>()) {
            ASSERT_TRUE(wall->CanHitObstacle(5));
            wall->HitObstacle(wall->transform().position());
            wall->HitObstacle(wall->transform().position());
        } else if (auto* broken = last->LoadObject->GetComponent<BrokenControl>()) {
            ASSERT_TRUE(broken->CanBreakToPieces(broken->transform().position()));
            broken->DelayBroken(QelApplication::TapticImpactType::Heavy);
        }
        Frames(20);  // its pieces flying
    }
    if (c.burstShield) {
        // Every step may yield null, a missing model, shield or face, and the assertion below
        // stops the case there rather than letting it pass without a burst.
        auto* shield = last->LoadObject ? last->LoadObject->GetComponentInChildren<ObjectShield>() : nullptr;
        BrokenControl* face = shield ? shield->brokenControl() : nullptr;
        ASSERT_NE(face, nullptr);
        face->IsCanBreak = true;  // as when its last unlock piece breaks
        ASSERT_TRUE(face->CanBreakToPieces(face->transform().position()));
        face->DelayBroken(QelApplication::TapticImpactType::Heavy);
        Frames(20);
    }
    // The listener does nothing; it is there so that the check after reuse can prove that resting
    // dropped it.
    last->ED_OnHitSomething += [] {};
    SceneObject* rested = &last->gameObject();
    // Taken before resting. The address is only compared later, never followed, and the name is a
    // copy, so neither depends on what becomes of the model in the pool.
    const SceneObject* lastModel = last->LoadObject.get();
    const std::string lastModelName = lastModel ? lastModel->name : "";
    last->RestAsNew();

    // Taken again and a new one made from the template, in the same frame, with the same line.
    const std::string path = std::string("Object/") + c.kind;
    SceneObject* again = PoolManager::Instance()->TakeAsNew(path, PoolType::Object, &root->transform());
    ASSERT_EQ(again, rested) << "the rested object is handed out again";
    SceneObject* fresh = Resources::Instantiate("Entities/Prefabs/" + path, root);
    ASSERT_NE(fresh, nullptr);
    // Describe prints names, so the fresh copy gets the path as its name to match the pooled
    // object; otherwise the first line of the two texts would differ.
    fresh->name = path;
    int registered[2] = {0, 0};
    int i = 0;
    for (SceneObject* o : {again, fresh}) {
        auto* object = o->GetComponent<ObjectTargetController>();
        EXPECT_FALSE(static_cast<bool>(object->ED_OnHitSomething)) << "a new one has no listener";
        object->Json_LineData = nlohmann::ordered_json::parse(c.nextLine);
        // The lambdas capture a pointer to this object's own slot by value. Capturing i by
        // reference would make both count into whatever slot i names later.
        int* count = &registered[i++];
        if (auto* target = dynamic_cast<ObjectTarget*>(object)) target->ED_OnIsTarget += [count](BrokenControl*) { ++*count; };
        if (auto* wall = dynamic_cast<ObjectObstacle*>(object)) wall->ED_OnIsTarget += [count](Obstacle*) { ++*count; };
    }
    // Both objects start and move through the same 30 frames, so even a moving or turning one must
    // stand at the same pose as its twin.
    Frames(30);
    const auto* againModel = again->GetComponent<ObjectTargetController>()->LoadObject.get();
    const auto* freshModel = fresh->GetComponent<ObjectTargetController>()->LoadObject.get();
    ASSERT_TRUE(againModel && freshModel);
    if (againModel->name == lastModelName) {
        // Either of the two may get the pooled model, so a match on one is enough. When the next
        // line names another model, as from target01 to target02, the check is skipped.
        EXPECT_TRUE(againModel == lastModel || freshModel == lastModel) << "its model is taken again";
    }
    EXPECT_EQ(Described(*again), Described(*fresh));
    // Equality is asked instead of a fixed count, since the cases differ in whether their line
    // sets istarger.
    EXPECT_EQ(registered[0], registered[1]);

    // Broken now, each tells its new listener once.
    int hits[2] = {0, 0};
    // The loop above left i at 2, so it must go back to 0 or the counters would be taken past the
    // end of hits.
    i = 0;
    for (SceneObject* o : {again, fresh}) {
        auto* object = o->GetComponent<ObjectTargetController>();
        int* count = &hits[i++];
        object->ED_OnHitSomething += [count] { ++*count; };
        SceneObject* model = object->LoadObject.get();
        // No frame runs between these calls and the counts below, so the listener has to be told
        // within the calls themselves. For a wall, CanHitObstacle alone must do it, as no
        // HitObstacle follows.
        if (auto* wall = model->GetComponent<Obstacle>()) {
            EXPECT_TRUE(wall->CanHitObstacle(5));
        } else if (auto* broken = model->GetComponent<BrokenControl>()) {
            EXPECT_TRUE(broken->CanBreakToPieces(broken->transform().position()));
            broken->DelayBroken(QelApplication::TapticImpactType::Heavy);
        }
    }
    EXPECT_EQ(hits[0], 1);
    EXPECT_EQ(hits[1], 1);
}

// Each next line differs from the last one in position, track, model or shield, so a value kept
// from the old life cannot pass unnoticed. The first case moves from "1|2" to "-2|1" and adds a
// depth of 12. The closing flags are breakIt and then burstShield, which is false where left out.
const ReuseCase kCases[] = {
    {"a_broken_target_again_still", "Object_Target",
     R"({"istarger":"1","objname":"target01","linepos":"1|2","shieldlevel":"0"})",
     R"({"istarger":"1","objname":"target01","linepos":"-2|1","objz":"12"})", true},
    {"a_moving_target_along_a_new_track", "Object_Target",
     R"({"movetype":"1","speed":"4","objname":"target02","linepos":"0|0","vec":"-2|0|0|2|0|0|"})",
     R"({"movetype":"1","speed":"3","objname":"target02","linepos":"0|0","vec":"0|1|0|3|1|0.5|1|3|0|"})", false},
    {"a_decoy_target_standing_with_another_model", "Object_Target",
     R"({"movetype":"3","speed":"5","objname":"target01","linepos":"0|0","vec":"-2|0|0|2|0|0|0|2|0|","interval":"1","delayed":"1"})",
     R"({"objname":"target02","linepos":"1|1"})", false},
    {"a_broken_wall", "Object_Obstacle", R"({"objname":"brick01","linepos":"0|0"})",
     R"({"objname":"brick01","linepos":"2|0"})", true},
    {"a_broken_pitfall", "Object_Pitfall", R"({"objname":"pitfall01","linepos":"0|0"})",
     R"({"objname":"pitfall01","linepos":"0|1"})", true},
    {"a_shielded_boss_unshielded", "Object_Boss",
     R"({"istarger":"1","objname":"boss01","linepos":"0|3","shieldlevel":"1","unlock":[{"name":"Edit_Unlock","linepos":"-3|1"}]})",
     R"({"istarger":"1","objname":"boss01","linepos":"0|2","shieldlevel":"-1"})", false},
    {"a_shielded_boss_shielded_again_after_its_shield_burst", "Object_Boss",
     R"({"istarger":"1","objname":"boss01","linepos":"0|3","shieldlevel":"1","unlock":[{"name":"Edit_Unlock","linepos":"-3|1"}]})",
     R"({"istarger":"1","objname":"boss01","linepos":"0|2","shieldlevel":"0","unlock":[{"name":"Edit_Unlock","linepos":"3|1"}]})",
     false, true},
    {"a_gold_target_turning", "Object_GoldTarget", R"({"istarger":"1","objname":"gold01","linepos":"0|0"})",
     R"({"istarger":"1","movetype":"5","speed":"30","objname":"gold01","linepos":"1|0","vec":"0|0|0|"})", true},
};
// The labels become test names, which must be unique and made of letters, digits and underscores;
// hence the underscores in each label.
INSTANTIATE_TEST_SUITE_P(Kinds, ObjReuseTest, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.what); });

}  // namespace
