/*
 * Runs one named state at a time and switches between states on request. SetNextState mostly just
 * notes the name; the next Update exits the old state, enters the new one and returns, so the new
 * state's first update tick comes one Update later. Hooks may call back into the machine, and the
 * order of assignments allows for that.
 */
#include "framework/LiteFSM.h"

#include "engine/core/Log.h"

namespace Qel {

void LiteFSMState::OnNotifyUpdate() {
    ++LoopTimes;
    OnUpdate(this);
}

void LiteFSMState::OnNotifyEnter() {
    LoopTimes = 0;
    OnEnter(this);
}

void LiteFSMState::OnNotifyExit() { OnExit(this); }

void LiteFSM::SetNextState(const std::string& name) {
    if (StateLocked) return;
    if (mCurState && mCurState->Name == name) {
        mNextState = None;
        return;
    }
    if (name == None) {
        mNextState = None;
        if (LiteFSMState* leaving = mCurState) {
            // Emptied before the exit hook runs, so the hook sees no current state and a switch it
            // requests stays pending.
            mCurState = nullptr;
            leaving->OnNotifyExit();
        }
        return;
    }
    if (!Has(name)) {
        engine::Log::Warning(engine::Str("LiteFSM: no state named '", name, "'; the request is ignored"));
        return;
    }
    mNextState = name;
}

LiteFSMState* LiteFSM::Add(const std::string& name, std::unique_ptr<LiteFSMState> state) {
    if (!state) return nullptr;
    if (name == None || Has(name)) {
        engine::Log::Error(engine::Str("LiteFSM: cannot add a state named '", name, "'",
                                       name == None ? " (reserved)" : " (already added)"));
        return nullptr;
    }
    state->Name = name;
    state->Performer = this;
    LiteFSMState* raw = state.get();
    mStates.emplace(name, std::move(state));
    return raw;
}

LiteFSMState* LiteFSM::Add(const std::string& name, Callback onEnter, Callback onUpdate, Callback onExit) {
    auto state = std::make_unique<LiteFSMState>();
    if (onEnter) state->OnEnter += onEnter;
    if (onUpdate) state->OnUpdate += onUpdate;
    if (onExit) state->OnExit += onExit;
    return Add(name, std::move(state));
}

void LiteFSM::Clear() {
    mCurState = nullptr;
    for (auto& [name, state] : mStates) mRetired.push_back(std::move(state));
    mStates.clear();
}

void LiteFSM::Update(float deltaTime) {
    // Frees what Clear dropped, so a hook that has called Clear must not call Update: its own
    // state would be destroyed under it.
    mRetired.clear();
    if (mNextState != None) {
        auto it = mStates.find(mNextState);
        if (it == mStates.end()) {
            // Removed by Clear after it was requested.
            engine::Log::Warning(engine::Str("LiteFSM: the requested state '", mNextState, "' is gone; staying"));
            mNextState = None;
            return;
        }
        LiteFSMState* next = it->second.get();
        next->LastState = mCurState ? mCurState->Name : None;
        next->TickTime = 0.0f;
        // Emptied before the exit hook, so a switch requested there is kept and follows this one
        // an Update later.
        mNextState = None;
        if (mCurState) {
            mCurState->OnNotifyExit();
            // After a Clear, next can still be read because mRetired holds it.
            if (!Has(next->Name)) return;  // the exit hook cleared the machine
        }
        mCurState = next;
        next->OnNotifyEnter();
        return;
    }
    if (mCurState) {
        // Time is added before the hook: at 0.02 s a call, the first OnUpdate sees TickTime 0.02
        // and LoopTimes 1.
        mCurState->TickTime += deltaTime;
        mCurState->OnNotifyUpdate();
    }
}

}  // namespace Qel
