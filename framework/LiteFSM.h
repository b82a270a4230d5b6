// A small state machine keyed by state names, with typed named parameters. A switch is
// requested by name (SetNextState) and happens at the next Update, so a state never changes
// in the middle of another state's update; only a request for "None" leaves at once.
//   Qel::LiteFSM fsm;
//   fsm.Add("Aim", onEnter, onUpdate, onExit);
//   fsm.SetNextState("Aim");   // entered at the next fsm.Update(dt)
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace Qel {

class LiteFSM;

class LiteFSMState {
public:
    using Hook = engine::Event<LiteFSMState*>;
    virtual ~LiteFSMState() = default;

    std::string Name = "None";
    std::string LastState = "None";  // the state that was current before this one was entered
    float TickTime = 0.0f;           // seconds in the state, counted by update ticks
    int LoopTimes = 0;               // update ticks since the state was entered
    LiteFSM* Performer = nullptr;
    Hook OnUpdate, OnEnter, OnExit;

    // Overridable for states written as classes; the base versions count and call the hooks.
    virtual void OnNotifyUpdate();
    virtual void OnNotifyEnter();
    virtual void OnNotifyExit();
};

class LiteFSM {
public:
    static inline const std::string None = "None";
    using Callback = engine::Delegate<void(LiteFSMState*)>;

    LiteFSMState* CurState() const { return mCurState; }
    const std::string& NextState() const { return mNextState; }
    // Requests a switch: ignored while StateLocked; a request for the current state clears the
    // pending one; "None" leaves the current state at once; an unknown name is refused with a log line.
    void SetNextState(const std::string& name);
    bool StateLocked = false;

    // Registers the state under `name` (not "None", not taken: those are refused with a log
    // line and give null). The machine owns its states.
    LiteFSMState* Add(const std::string& name, std::unique_ptr<LiteFSMState> state);
    LiteFSMState* Add(const std::string& name, Callback onEnter = {}, Callback onUpdate = {}, Callback onExit = {});
    bool Has(const std::string& name) const { return mStates.count(name) > 0; }
    // Forgets every state and the current one, without exit calls; the request and parameters stay.
    void Clear();
    void Update(float deltaTime);

    int SetIntParam(const std::string& name, int v) { return mIntParams[name] = v; }
    float SetFloatParam(const std::string& name, float v) { return mFloatParams[name] = v; }
    int64_t SetLongParam(const std::string& name, int64_t v) { return mLongParams[name] = v; }
    bool SetBoolParam(const std::string& name, bool v) { return mBoolParams[name] = v; }
    const std::string& SetStringParam(const std::string& name, const std::string& v) { return mStringParams[name] = v; }
    engine::Vector3 SetVec3Param(const std::string& name, engine::Vector3 v) { return mVec3Params[name] = v; }
    engine::SceneObject* SetGameObjParam(const std::string& name, engine::SceneObject* v) {
        mGameObjectParams[name] = v;
        return v;
    }
    int GetIntParam(const std::string& name, int def = 0) const { return Get(mIntParams, name, def); }
    float GetFloatParam(const std::string& name, float def = 0.0f) const { return Get(mFloatParams, name, def); }
    int64_t GetLongParam(const std::string& name, int64_t def = 0) const { return Get(mLongParams, name, def); }
    bool GetBoolParam(const std::string& name, bool def = false) const { return Get(mBoolParams, name, def); }
    std::string GetStringParam(const std::string& name, const std::string& def = "") const {
        return Get(mStringParams, name, def);
    }
    engine::Vector3 GetVec3Param(const std::string& name, engine::Vector3 def = engine::Vector3::zero()) const {
        return Get(mVec3Params, name, def);
    }
    // Null once the stored object is destroyed.
    engine::SceneObject* GetGameObjParam(const std::string& name, engine::SceneObject* def = nullptr) const {
        auto it = mGameObjectParams.find(name);
        return it == mGameObjectParams.end() ? def : it->second.get();
    }

private:
    template <typename M, typename V>
    static V Get(const M& map, const std::string& name, V def) {
        auto it = map.find(name);
        return it == map.end() ? def : it->second;
    }

    std::map<std::string, std::unique_ptr<LiteFSMState>> mStates;
    std::map<std::string, int> mIntParams;
    std::map<std::string, float> mFloatParams;
    std::map<std::string, int64_t> mLongParams;
    std::map<std::string, bool> mBoolParams;
    std::map<std::string, std::string> mStringParams;
    std::map<std::string, engine::Vector3> mVec3Params;
    std::map<std::string, engine::Ref<engine::SceneObject>> mGameObjectParams;
    LiteFSMState* mCurState = nullptr;
    std::string mNextState = None;
    // States dropped by Clear live until the next Update, as a hook may be running inside one.
    std::vector<std::unique_ptr<LiteFSMState>> mRetired;
};

}  // namespace Qel
