/*
 * Drives a small state machine tick by tick and compares the order of its hook calls. SetNextState
 * only stores a request; the next Update exits the old state and enters the new one, and it does
 * not run the update hook in that tick. "None" is the exception and leaves the current state at
 * once. The fixture's recorded states append to one list, so a test can check which hooks ran and
 * in what order.
 */
#include "framework/LiteFSM.h"

#include <gtest/gtest.h>

#include "support/EngineTest.h"

namespace {

using Qel::LiteFSM;
using Qel::LiteFSMState;

// Records every hook call as "enter A", "update A", "exit A".
class LiteFSMTest : public testing_support::EngineTest {
protected:
    LiteFSM fsm;
    std::vector<std::string> calls;
    // The hooks capture the fixture, and the returned pointer lets a test read the counters of the
    // state.
    LiteFSMState* AddRecorded(const std::string& name) {
        return fsm.Add(
            name, [this](LiteFSMState* s) { calls.push_back("enter " + s->Name); },
            [this](LiteFSMState* s) { calls.push_back("update " + s->Name); },
            [this](LiteFSMState* s) { calls.push_back("exit " + s->Name); });
    }
};

TEST_F(LiteFSMTest, EmptyMachineTickDoesNothing) {
    fsm.Update(1.0f);
    EXPECT_EQ(fsm.CurState(), nullptr);
    EXPECT_EQ(fsm.NextState(), "None");
}

TEST_F(LiteFSMTest, EnterCountAndSwitch) {
    LiteFSMState* a = AddRecorded("A");
    LiteFSMState* b = AddRecorded("B");
    fsm.SetNextState("A");
    EXPECT_EQ(fsm.CurState(), nullptr) << "the switch waits for the tick";
    // The large step would show up in TickTime if the entering tick were counted. The two steps of
    // 0.5 that follow give exactly 1.0 and two loops.
    fsm.Update(9.0f);
    EXPECT_EQ(fsm.CurState(), a);
    EXPECT_EQ(a->LastState, "None");
    EXPECT_EQ(a->TickTime, 0.0f) << "the entering tick is not counted";
    fsm.Update(0.5f);
    fsm.Update(0.5f);
    EXPECT_FLOAT_EQ(a->TickTime, 1.0f);
    EXPECT_EQ(a->LoopTimes, 2);
    fsm.SetNextState("B");
    fsm.Update(0.5f);
    EXPECT_EQ(fsm.CurState(), b);
    EXPECT_EQ(b->LastState, "A");
    EXPECT_EQ(calls, (std::vector<std::string>{"enter A", "update A", "update A", "exit A", "enter B"}));
}

TEST_F(LiteFSMTest, RequestingTheCurrentStateClearsThePendingRequest) {
    AddRecorded("A");
    AddRecorded("B");
    fsm.SetNextState("A");
    fsm.Update(0);
    // Forgets the entry into A, so the final list holds only what the later requests caused.
    calls.clear();
    fsm.SetNextState("B");
    fsm.SetNextState("A");
    EXPECT_EQ(fsm.NextState(), "None");
    fsm.Update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"update A"})) << "B is never entered, A not re-entered";
}

TEST_F(LiteFSMTest, NoneLeavesAtOnceAndLockDropsRequests) {
    AddRecorded("A");
    fsm.SetNextState("A");
    fsm.Update(0);
    fsm.StateLocked = true;
    // The lock also blocks the immediate exit through "None", not just queued switches.
    fsm.SetNextState("None");
    EXPECT_NE(fsm.CurState(), nullptr);
    fsm.StateLocked = false;
    fsm.SetNextState("None");
    EXPECT_EQ(fsm.CurState(), nullptr);
    EXPECT_EQ(calls.back(), "exit A");
}

TEST_F(LiteFSMTest, UnknownNamesAndDuplicatesAreRefusedWithALogLine) {
    LiteFSMState* a = AddRecorded("A");
    EXPECT_EQ(fsm.Add("A"), nullptr);
    // "None" is reserved for having no state, so it can't be added.
    EXPECT_EQ(fsm.Add("None"), nullptr);
    fsm.SetNextState("A");
    fsm.Update(0);
    fsm.SetNextState("Missing");
    EXPECT_EQ(fsm.NextState(), "None");
    EXPECT_TRUE(log.Contains("no state named 'Missing'"));
    // The refused request leaves A running: this tick counts as its first loop.
    fsm.Update(0.25f);
    EXPECT_EQ(fsm.CurState(), a);
    EXPECT_EQ(a->LoopTimes, 1);
}

TEST_F(LiteFSMTest, ClearForgetsStatesButAPendingRequestIsDroppedOnce) {
    AddRecorded("A");
    fsm.SetNextState("A");
    // The pending name survives the clearing. The first tick finds no such state, logs it and
    // drops the request, so the second stays silent.
    fsm.Clear();
    fsm.Update(0);
    fsm.Update(0);
    EXPECT_EQ(fsm.CurState(), nullptr);
    EXPECT_EQ(log.Count("is gone"), 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LiteFSMTest, SwitchRequestedInsideAHookWaitsForTheNextTick) {
    AddRecorded("B");
    // Only the enter hook is given; the other two may be left out. Its request comes in the middle
    // of a switch and must not cause a second switch in the same tick.
    fsm.Add("A", [this](LiteFSMState*) { fsm.SetNextState("B"); });
    fsm.SetNextState("A");
    fsm.Update(0);
    EXPECT_EQ(fsm.CurState()->Name, "A");
    fsm.Update(0);
    EXPECT_EQ(fsm.CurState()->Name, "B");
}

TEST_F(LiteFSMTest, ParametersAreKeptPerType) {
    fsm.SetIntParam("x", 3);
    EXPECT_EQ(fsm.GetFloatParam("x", 1.5f), 1.5f);
    EXPECT_EQ(fsm.GetIntParam("x"), 3);
    // 2 to the power of 40 does not fit in 32 bits, so a cut to int would show.
    fsm.SetLongParam("x", int64_t(1) << 40);
    EXPECT_EQ(fsm.GetLongParam("x"), int64_t(1) << 40);
    EXPECT_EQ(fsm.GetVec3Param("v"), engine::Vector3::zero());
    auto* obj = engine::SceneObject::Create("target");
    fsm.SetGameObjParam("o", obj);
    EXPECT_EQ(fsm.GetGameObjParam("o"), obj);
    engine::DestroyImmediate(obj);
    // A destroyed object reads as null instead of leaving a dangling pointer.
    EXPECT_EQ(fsm.GetGameObjParam("o"), nullptr);
}

}  // namespace
