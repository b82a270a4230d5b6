/*
 * Drives an Animator through frames of a given length and checks the pose, current state, events
 * and log that come out. The JSON texts below are written to a temporary folder that becomes the
 * resource root, so the controller loads by name as "Anim/Panel". Its clips move an object and its
 * child "Glow", and their events call methods that a Receiver registered by name. A test sets
 * parameters or a state, runs frames, then compares. With steps of 0.1 s the expected numbers can
 * be worked out from the curves.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
// Clips and a controller of a panel: "idle" loops, "open" plays once and goes back to "idle".
const char* kIdle = R"({"length": 1, "loop": true,
  "curves": [{"path": "", "property": "localPosition.x", "keys": [[0, 0], [1, 10]]}],
  "events": [{"time": 0.25, "function": "Hit", "int": 1}, {"time": 0.75, "function": "Hit", "int": 2}]})";
const char* kOpen = R"({"length": 0.5,
  "curves": [{"path": "", "property": "localScale", "keys": [[0, 0, 0, 0], [0.5, 1, 1, 1]]},
             {"path": "Glow", "property": "alpha", "keys": [[0, 0], [0.5, 1]]},
             {"path": "Glow", "property": "active", "keys": [[0, 0], [0.25, 1]]}],
  "events": [{"time": 0.5, "function": "Said", "string": "opened"}]})";
const char* kController = R"({
  "parameters": [{"name": "open", "type": "trigger"}, {"name": "unused", "type": "trigger"},
                 {"name": "stars", "type": "int"}, {"name": "broken", "type": "bool"}],
  "defaultState": "idle",
  "states": [{"name": "idle", "clip": "Anim/Idle"}, {"name": "open", "clip": "Anim/Open"},
             {"name": "gone", "clip": "Anim/Missing"}],
  "transitions": [{"from": "idle", "to": "open", "conditions": [{"parameter": "open"}]},
                  {"from": "open", "to": "idle", "hasExitTime": true, "exitTime": 1}],
  "anyState": [{"to": "gone", "conditions": [{"parameter": "stars", "mode": "Greater", "threshold": 2}]}]})";

// Records the calls made by clip events in the order they arrive. The names registered in Awake
// must match the "function" texts of the clips.
class Receiver : public Component {
public:
    std::vector<std::string> got;
    void Awake() override {
        RegisterMethod("Hit", &Receiver::Hit);
        RegisterMethod("Said", &Receiver::Said);
    }
    void Hit(int n) { got.push_back("hit" + std::to_string(n)); }
    void Said(const std::string& s) { got.push_back(s); }
};
}  // namespace

class AnimAnimator : public testing_support::EngineTest {
protected:
    SceneObject* obj = nullptr;
    SceneObject* glow = nullptr;
    Animator* anim = nullptr;
    Receiver* recv = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        WriteFile("assets/Anim/Idle.json", kIdle);
        WriteFile("assets/Anim/Open.json", kOpen);
        WriteFile("assets/Anim/Panel.json", kController);
        // WriteFile paths start at the temporary folder, so with the root at its "assets" folder,
        // "Anim/Panel" stands for assets/Anim/Panel.json.
        Resources::SetRoot(tempDir() / "assets");
        obj = SceneObject::Create("Panel");
        glow = SceneObject::Create("Glow", obj);
        glow->AddComponent<CanvasGroup>();
        recv = obj->AddComponent<Receiver>();
        anim = Make(obj);
    }
    Animator* Make(SceneObject* o) {
        auto* a = o->AddComponent<Animator>();
        a->SetController("Anim/Panel");
        return a;
    }
};

TEST_F(AnimAnimator, TriggerStartsAStateAndExitTimeEndsIt) {
    EXPECT_EQ(anim->currentStateName(), "idle");
    Frames(5, 0.1);
    // Half of the 1 s clip has run, so x is halfway from 0 to 10.
    EXPECT_NEAR(obj->transform().localPosition().x, 5, 1e-3);
    anim->SetTrigger("open");
    // This frame takes the transition but does not advance "open", which starts at time 0. The
    // three frames after it therefore bring the clip to 0.3 s of 0.5 s, the 0.6 expected below.
    Frames(1, 0.1);
    EXPECT_EQ(anim->currentStateName(), "open");
    EXPECT_FALSE(anim->GetBool("open")) << "the trigger is used up";
    Frames(3, 0.1);
    EXPECT_NEAR(obj->transform().localScale().x, 0.6f, 1e-3);
    EXPECT_NEAR(glow->GetComponent<CanvasGroup>()->alpha, 0.6f, 1e-3);
    // The active curve steps to 1 at 0.25 s, and the clip stands at 0.3 s.
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_NEAR(anim->normalizedTime(), 0.6f, 1e-3);
    // The clip reaches 0.5 s, its full length, and exit time 1 lets the state go. Idle has no
    // scale curve, so nothing overwrites the last scale.
    Frames(2, 0.1);
    EXPECT_EQ(anim->currentStateName(), "idle");
    EXPECT_EQ(obj->transform().localScale(), Vector3(1, 1, 1)) << "the last pose stays";
}

TEST_F(AnimAnimator, EventsFireOncePerPassAlsoWhenAFrameJumpsPastThem) {
    Frames(10, 0.1);  // one pass of idle
    EXPECT_EQ(recv->got, (std::vector<std::string>{"hit1", "hit2"}));
    recv->got.clear();
    // The step of 2.0 s is above the usual limit for one frame, so the limit is raised first and
    // put back afterwards.
    Time::SetMaximumDeltaTime(10);
    Frames(1, 2.0);  // two passes at once
    Time::SetMaximumDeltaTime(0.3333333f);
    EXPECT_EQ(recv->got, (std::vector<std::string>{"hit1", "hit2", "hit1", "hit2"}));

    recv->got.clear();
    anim->Play("open");
    Frames(13, 0.1);  // the last event sits at the clip's very end; idle then plays 0.8 s
    EXPECT_EQ(recv->got, (std::vector<std::string>{"opened", "hit1", "hit2"}));
}

// Both animators use the same controller and clips. An event added through one must be merged by
// time, here 0.5 between 0.25 and 0.75, without reaching the other animator or the clip itself.
TEST_F(AnimAnimator, AddedEventsBelongToOneAnimator) {
    SceneObject* twin = SceneObject::Create("Twin");
    SceneObject::Create("Glow", twin);
    auto* twinRecv = twin->AddComponent<Receiver>();
    Make(twin);
    ASSERT_NE(anim->FindClip("Idle"), nullptr);
    anim->AddEvent("Idle", AnimationEvent::WithString(0.5f, "Said", "mine"));
    Frames(10, 0.1);
    EXPECT_EQ(recv->got, (std::vector<std::string>{"hit1", "mine", "hit2"}));
    EXPECT_EQ(twinRecv->got, (std::vector<std::string>{"hit1", "hit2"}));
    EXPECT_EQ(anim->FindClip("Idle")->events.size(), 2u) << "the shared clip is untouched";
    // The result is the number of events removed.
    EXPECT_EQ(anim->RemoveEvents("Idle", [](const AnimationEvent& e) { return e.stringParameter == "mine"; }), 1);
}

TEST_F(AnimAnimator, BadInputIsLoggedOnceAndThePoseStays) {
    Frames(3, 0.1);
    Vector3 pose = obj->transform().localPosition();
    anim->Play("nowhere");
    anim->Play("nowhere");
    EXPECT_EQ(log.Count("no state 'nowhere'"), 1);
    EXPECT_EQ(anim->currentStateName(), "idle");
    anim->SetTrigger("unused");
    anim->SetTrigger("unused");
    EXPECT_EQ(log.Count("'unused' is used by no transition"), 1);
    anim->SetInteger("nothing", 1);
    EXPECT_EQ(log.Count("no parameter 'nothing'"), 1);
    // The missing clip is already logged here, before the state that uses it is entered.
    EXPECT_GE(log.Count("Anim/Missing"), 1);

    pose = obj->transform().localPosition();
    // 3 is greater than the threshold 2. The first frame still moves idle by 0.1 s, which is 1 in
    // x, and then changes state; the other two frames have no curves to apply.
    anim->SetInteger("stars", 3);  // any state -> "gone", whose clip is missing
    Frames(3, 0.1);
    EXPECT_EQ(anim->currentStateName(), "gone");
    EXPECT_EQ(obj->transform().localPosition(), pose + Vector3(1, 0, 0));  // one idle step, then nothing moves
    EXPECT_EQ(log.Count("has no clip 'Anim/Missing'"), 1);
}

TEST_F(AnimAnimator, UnscaledAnimatorRunsWhenTimeStops) {
    anim->updateMode = AnimatorUpdateMode::UnscaledTime;
    SceneObject* other = SceneObject::Create("Scaled");
    SceneObject::Create("Glow", other);
    Make(other);
    // Scaled steps are now zero, so the second animator stays at its first key while the unscaled
    // one covers 0.5 s.
    Time::SetTimeScale(0);
    Frames(5, 0.1);
    EXPECT_NEAR(obj->transform().localPosition().x, 5, 1e-3);
    EXPECT_FLOAT_EQ(other->transform().localPosition().x, 0);
}

TEST_F(AnimAnimator, MalformedControllerLeavesTheObjectAlone) {
    WriteFile("assets/Anim/Bad.json", R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "zz"}]})");
    SceneObject* o = SceneObject::Create("Other");
    o->transform().SetLocalPosition({3, 0, 0});
    auto* a = o->AddComponent<Animator>();
    a->SetController("Anim/Bad");
    Frames(3, 0.1);
    // The controller names no default state, so its first state is the current one. The bad
    // transition is logged and does not stop the rest from loading, and a state without a clip
    // leaves the position alone.
    EXPECT_EQ(a->currentStateName(), "a");
    EXPECT_EQ(o->transform().localPosition(), Vector3(3, 0, 0));
    EXPECT_TRUE(log.Contains("names a missing state"));
    a->SetController("Anim/NotThere");
    Frames(1, 0.1);
    // A controller that can't be loaded replaces the earlier one, leaving no current state.
    EXPECT_EQ(a->currentStateName(), "");
}
