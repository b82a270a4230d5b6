// Animator: plays the states of a controller (see AnimationClip.h for the JSON) on its object,
// after LateUpdate each frame, in scaled or unscaled time.
//   animator->SetTrigger("open");  animator->Play("idle");  animator->currentStateName();
// Clip events call the named method on the animator's object (SendMessage) once per pass over
// them, also when a long frame jumps past several. Events added with AddEvent belong to this
// animator alone; the shared clip is never changed. A missing state, clip or parameter is logged
// once and the object keeps its last pose.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // grows past 1 as the state plays on (loops count whole numbers)
    float length = 0;
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
    COMPONENT(Animator)
public:
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // By resource path, or a controller made in code.
    void SetController(const std::string& path);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    // Makes the room its events use when they fire (its clips' and a few added), so the first
    // event fired allocates nothing.
    void MakeRoomForEvents();
    const AnimatorController* controller() const { return mController.get(); }

    // Starts a state from `normalizedTime` (0: the beginning).
    void Play(const std::string& state, float normalizedTime = 0);
    bool HasState(const std::string& state) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool v);
    void SetInteger(const std::string& name, int v);
    void SetInt(const std::string& name, int v) { SetInteger(name, v); }
    void SetFloat(const std::string& name, float v);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    std::string currentStateName() const;
    float normalizedTime() const;
    AnimatorStateInfo GetCurrentStateInfo() const;

    // Clips of the controller's states by clip name (or state name).
    std::shared_ptr<const AnimationClip> FindClip(const std::string& name) const;
    // Events of this animator only, on top of the clip's own.
    void AddEvent(const std::string& clipName, AnimationEvent e);
    int RemoveEvents(const std::string& clipName, const std::function<bool(const AnimationEvent&)>& match);
    const std::vector<AnimationEvent>& AddedEvents(const std::string& clipName) const;

    // Advances by dt seconds (before speed); the engine calls it each frame.
    void Advance(float dt);
    static void UpdateAll();

    // The controller it reads when it first wakes (empty: none).
    const std::string& controllerPath() const { return mControllerPath; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    struct Param {
        AnimatorParameter::Type type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    Param* FindParam(const std::string& name, AnimatorParameter::Type want, const char* what);
    const Param* FindParam(const std::string& name) const;
    void ResetToDefault();
    void Enter(int state, float normalizedTime);
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, float prevN, float nowN) const;
    void FireEvents(const AnimationClip& clip, float from, float to, bool includeStart);
    void Sample(const AnimationClip& clip, float t);
    SceneObject* Bound(const std::string& path);
    void WarnOnce(const std::string& key, const std::string& message);

    std::string mControllerPath;
    std::shared_ptr<const AnimatorController> mController;
    std::map<std::string, Param> mParams;
    int mState = -1;
    float mTime = 0;
    bool mFreshState = true;
    bool mEverEnabled = false;
    std::map<std::string, std::vector<AnimationEvent>> mAdded;
    std::map<std::string, Ref<SceneObject>> mBindings;
    std::vector<const AnimationEvent*> mFiring;  // FireEvents' list, kept for its room
    std::set<std::string> mWarned;
};

}  // namespace engine
