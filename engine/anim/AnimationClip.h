// Animation clips and controllers: JSON resources, loaded once and shared by every animator.
// A clip keys properties of the animator's object or of a child by path:
//   {"length": 0.5, "loop": false,
//    "curves": [{"path": "", "property": "localScale", "keys": [[0, 0.8, 0.8, 1], [0.5, 1, 1, 1]]},
//               {"path": "bg", "property": "alpha", "keys": [[0, 0], [0.3, 1]]},
//               {"path": "icon", "property": "sprite", "keys": [[0, "UI/Atlas/Game/num_1"]]}],
//    "events": [{"time": 0.5, "function": "DoCallBackEvent", "string": "ClosePanel"}]}
// Properties: localPosition, localEulerAngles, localScale (each also .x .y .z), anchoredPosition,
// sizeDelta, active, color, alpha (the canvas group's, else the graphic's), fillAmount, sprite.
// Keys are [time, values...]; "interpolation" is "linear" (default), "step" or "smooth".
// An event passes one argument: the first of "string", "int", "float" or "object" (a child path).
// A controller names states, parameters and transitions:
//   {"parameters": [{"name": "open", "type": "trigger"}, {"name": "star", "type": "int", "default": 0}],
//    "defaultState": "idle",
//    "states": [{"name": "idle", "clip": "Anim/Idle"}, {"name": "show", "clip": "Anim/Show", "speed": 2}],
//    "transitions": [{"from": "idle", "to": "show", "conditions": [{"parameter": "open"}]},
//                    {"from": "show", "to": "idle", "hasExitTime": true, "exitTime": 1}],
//    "anyState": [{"to": "idle", "conditions": [{"parameter": "star", "mode": "Equals", "threshold": 0}]}]}
// Condition modes: If, IfNot (triggers and bools), Greater, Less, Equals, NotEqual (numbers).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class SceneObject;

struct AnimationEvent {
    enum class Arg { None, String, Int, Float, Object };
    float time = 0;
    std::string functionName;
    Arg argKind = Arg::None;
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0;
    std::string objectPath;  // resolved below the animator's object when the event fires

    static AnimationEvent WithString(float time, std::string function, std::string value);
};

enum class AnimProperty {
    LocalPosition, LocalEulerAngles, LocalScale, AnchoredPosition, SizeDelta, Active, Color, Alpha, FillAmount, Sprite
};

struct AnimationCurveKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};
    std::string text;  // sprite keys
};

struct AnimationCurve {
    std::string path;
    AnimProperty property = AnimProperty::LocalPosition;
    int component = -1;  // -1: every component; 0..2 for .x .y .z
    int width = 3;       // values per key
    enum class Interp { Linear, Step, Smooth } interp = Interp::Linear;
    std::vector<AnimationCurveKey> keys;

    // Values at time t into out[0..width); for sprite curves, the key's text.
    void Evaluate(float t, float* out) const;
    const std::string& TextAt(float t) const;
};

class AnimationClip {
public:
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // sorted by time

    // Cached; null (logged once) when missing or malformed.
    static std::shared_ptr<const AnimationClip> Load(const std::string& path);
    static std::shared_ptr<AnimationClip> Parse(const nlohmann::json& doc, const std::string& origin);
};

struct AnimatorParameter {
    enum class Type { Float, Int, Bool, Trigger } type = Type::Float;
    std::string name;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual } mode = Mode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // -1: any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float offset = 0;  // normalized start time in the target state
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::string clipPath;
    std::shared_ptr<const AnimationClip> clip;  // null when missing
    float speed = 1.0f;
    int loop = -1;  // -1: as the clip says
    bool looping() const { return loop >= 0 ? loop == 1 : (clip && clip->loop); }
    float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

class AnimatorController {
public:
    std::string path;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // state transitions and any-state ones (from -1)
    int defaultState = 0;

    int FindState(const std::string& name) const;
    const AnimatorParameter* FindParameter(const std::string& name) const;
    bool TriggerUsed(const std::string& name) const;

    static std::shared_ptr<const AnimatorController> Load(const std::string& path);
    static std::shared_ptr<AnimatorController> Parse(const nlohmann::json& doc, const std::string& origin);
    static void ClearCache();
};

}  // namespace engine
