/*
 * Reads animation clips and animator controllers from JSON and samples the clips' curves. Load
 * looks in a cache by path, parses on a miss and stores the result; parsing a controller loads the
 * clips its states name through the same clip cache, so controllers share them. A malformed curve,
 * event or transition is logged and skipped while the rest is kept. Sampling relies on the order
 * set by parsing: keys sorted by time, and as many floats in each key as the curve's width.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/ui/JsonFields.h"

namespace engine {
namespace {
// A null entry is kept on purpose: it records a path that failed to load, so the file is not read
// and the warning not repeated until ClearCache.
struct Caches {
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
};
Caches& caches() {
    static Caches c;
    return c;
}

// The width is the number of floats in one key. Sprite has 0 because its keys carry text instead.
struct PropertyName {
    const char* name;
    AnimProperty property;
    int width;
};
// "localRotation" is another name for the Euler angles, so its keys hold three numbers and not a
// quaternion.
const PropertyName kProperties[] = {
    {"localPosition", AnimProperty::LocalPosition, 3}, {"localEulerAngles", AnimProperty::LocalEulerAngles, 3},
    {"localRotation", AnimProperty::LocalEulerAngles, 3}, {"localScale", AnimProperty::LocalScale, 3},
    {"anchoredPosition", AnimProperty::AnchoredPosition, 2}, {"sizeDelta", AnimProperty::SizeDelta, 2},
    {"active", AnimProperty::Active, 1}, {"color", AnimProperty::Color, 4}, {"alpha", AnimProperty::Alpha, 1},
    {"fillAmount", AnimProperty::FillAmount, 1}, {"sprite", AnimProperty::Sprite, 0},
};

// Splits off a one-letter axis: "localPosition.y" gives component 1 and width 1, while plain
// "localPosition" gives component -1 and width 3. Only x, y and z are accepted, and the property
// must have that axis, so "anchoredPosition.z" and "alpha.x" are refused.
bool ParseProperty(std::string text, AnimationCurve& c) {
    c.component = -1;
    if (auto dot = text.rfind('.'); dot != std::string::npos && dot + 2 == text.size()) {
        char axis = text.back();
        if (axis < 'x' || axis > 'z') return false;
        c.component = axis - 'x';
        text.resize(dot);
    }
    for (auto& p : kProperties) {
        if (text != p.name) continue;
        c.property = p.property;
        c.width = c.component >= 0 ? 1 : p.width;
        return c.component < 0 || (p.width >= 2 && c.component < p.width);
    }
    return false;
}
}  // namespace

AnimationEvent AnimationEvent::WithString(float time, std::string function, std::string value) {
    AnimationEvent e;
    e.time = time;
    e.functionName = std::move(function);
    // The kind has to be set along with the value, as it tells which of the parameter fields is in
    // use.
    e.argKind = Arg::String;
    e.stringParameter = std::move(value);
    return e;
}

namespace {
// The index of the last key at or before t (0 before the first).
size_t KeyBefore(const std::vector<AnimationCurveKey>& keys, float t) {
    // Needs keys sorted by time. Among keys with equal times the last one is found: for times 0,
    // 1, 1, 2 and t = 1 the result is index 2, which lets two keys at one time make a jump.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimationCurveKey& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}
}  // namespace

// Writes `width` floats to `out`, which must have room for them; a curve without keys leaves `out`
// as it was. Before the first key and after the last, the nearest key's value is held.
void AnimationCurve::Evaluate(float t, float* out) const {
    if (keys.empty()) return;
    size_t i = KeyBefore(keys, t);
    const AnimationCurveKey& a = keys[i];
    if (i + 1 >= keys.size() || t <= a.time || interp == Interp::Step) {
        std::copy_n(a.v, width, out);
        return;
    }
    const AnimationCurveKey& b = keys[i + 1];
    // The divisor cannot be zero: the test above leaves only t later than a.time, and KeyBefore
    // ensures that b.time is later than t.
    float u = (t - a.time) / (b.time - a.time);
    // Eases in and out. Between 0 at time 0 and 10 at time 2, t = 0.5 gives u = 0.25: linear
    // yields 2.5, smooth 0.15625 of the way, or 1.5625.
    if (interp == Interp::Smooth) u = u * u * (3 - 2 * u);
    // Each component is blended on its own. Euler angles are no exception, so a curve from 350 to
    // 10 turns back through 180 instead of taking the short way.
    for (int k = 0; k < width; ++k) out[k] = a.v[k] + (b.v[k] - a.v[k]) * u;
}

const std::string& AnimationCurve::TextAt(float t) const {
    // Static because the method returns a reference, which has to outlive the call when there are
    // no keys.
    static const std::string none;
    return keys.empty() ? none : keys[KeyBefore(keys, t)].text;
}

// Returns null only when the document is not an object; otherwise the clip is returned, even if
// all its curves were skipped.
std::shared_ptr<AnimationClip> AnimationClip::Parse(const nlohmann::json& doc, const std::string& origin) {
    using namespace json_fields;
    if (!doc.is_object()) {
        Log::Warning(Str("animation clip ", origin, ": not a JSON object"));
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    // Until the file gives a name, the clip takes the last part of its path: "ui/open" becomes
    // "open". Without a slash, npos + 1 wraps to 0 and the whole path is used.
    clip->name = origin.substr(origin.rfind('/') + 1);
    Read(doc, "name", clip->name);
    Read(doc, "length", clip->length);
    Read(doc, "loop", clip->loop);
    if (auto* curves = Find(doc, "curves"); curves && curves->is_array()) {
        for (auto& cj : *curves) {
            AnimationCurve c;
            std::string prop;
            Read(cj, "path", c.path);
            Read(cj, "property", prop);
            if (!ParseProperty(prop, c)) {
                Log::Warning(Str("animation clip ", origin, ": unknown property '", prop, "', curve skipped"));
                continue;
            }
            std::string interp;
            Read(cj, "interpolation", interp);
            c.interp = interp == "step" ? AnimationCurve::Interp::Step
                       : interp == "smooth" ? AnimationCurve::Interp::Smooth
                                            : AnimationCurve::Interp::Linear;
            // A flag or a sprite has no value halfway between two keys, so the file's
            // interpolation is overruled.
            if (c.property == AnimProperty::Active || c.property == AnimProperty::Sprite) c.interp = AnimationCurve::Interp::Step;
            auto* keys = Find(cj, "keys");
            bool ok = keys && keys->is_array();
            for (size_t i = 0; ok && i < keys->size(); ++i) {
                const auto& kj = (*keys)[i];
                AnimationCurveKey k;
                // One entry for the time plus the values: a width of 3 needs [time, x, y, z].
                // Sprite's width of 0 is raised to 1 to make room for its text, as in [time,
                // name].
                size_t need = 1 + static_cast<size_t>(std::max(c.width, 1));
                ok = kj.is_array() && kj.size() == need && kj[0].is_number();
                if (!ok) break;
                k.time = kj[0].get<float>();
                if (c.property == AnimProperty::Sprite) {
                    ok = kj[1].is_string();
                    if (ok) k.text = kj[1].get<std::string>();
                } else {
                    for (int v = 0; ok && v < c.width; ++v) {
                        ok = kj[1 + v].is_number() || kj[1 + v].is_boolean();
                        if (ok) k.v[v] = kj[1 + v].is_boolean() ? (kj[1 + v].get<bool>() ? 1.0f : 0.0f) : kj[1 + v].get<float>();
                    }
                }
                c.keys.push_back(std::move(k));
            }
            // One bad key discards the whole curve, including the good keys read before it, so
            // that it cannot play with a gap.
            if (!ok || c.keys.empty()) {
                Log::Warning(Str("animation clip ", origin, ": curve '", c.path, "' ", prop, " has malformed keys, skipped"));
                continue;
            }
            // KeyBefore searches by halves and needs this order. The sort is stable so that keys
            // with equal times stay in file order and the later one wins.
            std::stable_sort(c.keys.begin(), c.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
            clip->curves.push_back(std::move(c));
        }
    }
    if (auto* events = Find(doc, "events"); events && events->is_array()) {
        for (auto& ej : *events) {
            AnimationEvent e;
            Read(ej, "time", e.time);
            Read(ej, "function", e.functionName);
            if (e.functionName.empty()) {
                Log::Warning(Str("animation clip ", origin, ": an event has no function, skipped"));
                continue;
            }
            // An event carries one argument. If the file gives several, the first found in the
            // order string, int, float, object is taken and the others are ignored.
            if (Find(ej, "string")) e.argKind = AnimationEvent::Arg::String, Read(ej, "string", e.stringParameter);
            else if (Find(ej, "int")) e.argKind = AnimationEvent::Arg::Int, Read(ej, "int", e.intParameter);
            else if (Find(ej, "float")) e.argKind = AnimationEvent::Arg::Float, Read(ej, "float", e.floatParameter);
            else if (Find(ej, "object")) e.argKind = AnimationEvent::Arg::Object, Read(ej, "object", e.objectPath);
            clip->events.push_back(std::move(e));
        }
        std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    }
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& path) {
    auto& c = caches().clips;
    if (auto it = c.find(path); it != c.end()) return it->second;
    std::shared_ptr<const AnimationClip> clip;
    if (auto doc = Resources::LoadJson(path)) clip = Parse(*doc, path);
    else Log::Warning(Str("animation clip '", path, "' is missing or malformed"));
    // Stored even when null, which is what makes a failed path fail only once.
    c[path] = clip;
    return clip;
}

// The index refers to `states` as it stands; with duplicate names the first state is found.
// Callers must handle -1.
int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the controller's own vector, so it is good only while the controller
// lives and its parameters do not change.
const AnimatorParameter* AnimatorController::FindParameter(const std::string& name) const {
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Compares names only: a condition on a parameter of another type counts as well.
bool AnimatorController::TriggerUsed(const std::string& name) const {
    for (auto& t : transitions)
        for (auto& c : t.conditions)
            if (c.parameter == name) return true;
    return false;
}

// States are read before the default state and the transitions, because both of those turn state
// names into indexes.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const nlohmann::json& doc, const std::string& origin) {
    using namespace json_fields;
    if (!doc.is_object()) {
        Log::Warning(Str("animator controller ", origin, ": not a JSON object"));
        return nullptr;
    }
    auto ctl = std::make_shared<AnimatorController>();
    ctl->path = origin;
    if (auto* ps = Find(doc, "parameters"); ps && ps->is_array()) {
        static const char* const types[] = {"float", "int", "bool", "trigger"};
        for (auto& pj : *ps) {
            AnimatorParameter p;
            Read(pj, "name", p.name);
            ReadEnum(pj, "type", types, p.type);
            Read(pj, "default", p.defaultFloat);
            Read(pj, "default", p.defaultInt);
            Read(pj, "default", p.defaultBool);
            if (!p.name.empty()) ctl->parameters.push_back(p);
        }
    }
    if (auto* ss = Find(doc, "states"); ss && ss->is_array()) {
        for (auto& sj : *ss) {
            AnimatorState s;
            Read(sj, "name", s.name);
            Read(sj, "clip", s.clipPath);
            Read(sj, "speed", s.speed);
            // Set only when the file states it, so that a state without "loop" keeps the field's
            // initial value and can be told from an explicit false.
            if (auto* l = Find(sj, "loop"); l && l->is_boolean()) s.loop = l->get<bool>() ? 1 : 0;
            if (s.name.empty()) continue;
            if (!s.clipPath.empty()) {
                s.clip = AnimationClip::Load(s.clipPath);
                // The state is kept without a clip, so transitions that name it still resolve.
                // Code that plays a state must expect a null clip.
                if (!s.clip)
                    Log::Warning(Str("animator controller ", origin, ": state '", s.name, "' names the missing clip '",
                                     s.clipPath, "'"));
            }
            ctl->states.push_back(std::move(s));
        }
    }
    std::string def;
    Read(doc, "defaultState", def);
    // No name means the first state. The index is 0 even when there are no states at all, so check
    // that `states` is not empty before using it.
    ctl->defaultState = def.empty() ? 0 : ctl->FindState(def);
    if (ctl->defaultState < 0) {
        Log::Warning(Str("animator controller ", origin, ": default state '", def, "' does not exist"));
        ctl->defaultState = 0;
    }
    static const char* const modes[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
    auto readTransitions = [&](const char* key, bool any) {
        auto* ts = Find(doc, key);
        if (!ts || !ts->is_array()) return;
        for (auto& tj : *ts) {
            AnimatorTransition t;
            std::string from, to;
            Read(tj, "from", from);
            Read(tj, "to", to);
            // In a stored transition, -1 means "from any state". An ordinary transition whose
            // source is not found would get the same -1 and apply everywhere, which is why the
            // next test drops it.
            t.from = any ? -1 : ctl->FindState(from);
            t.to = ctl->FindState(to);
            if ((!any && t.from < 0) || t.to < 0) {
                Log::Warning(Str("animator controller ", origin, ": transition '", from, "' -> '", to,
                                 "' names a missing state, skipped"));
                continue;
            }
            Read(tj, "hasExitTime", t.hasExitTime);
            Read(tj, "exitTime", t.exitTime);
            Read(tj, "offset", t.offset);
            Read(tj, "canTransitionToSelf", t.canTransitionToSelf);
            if (auto* cs = Find(tj, "conditions"); cs && cs->is_array())
                for (auto& cj : *cs) {
                    AnimatorCondition c;
                    Read(cj, "parameter", c.parameter);
                    ReadEnum(cj, "mode", modes, c.mode);
                    Read(cj, "threshold", c.threshold);
                    if (!c.parameter.empty()) t.conditions.push_back(c);
                }
            // Such a transition has nothing to say when it should be taken. Conditions without a
            // parameter name were dropped above, so a transition that had only those ends up here
            // too.
            if (!t.hasExitTime && t.conditions.empty()) {
                Log::Warning(Str("animator controller ", origin, ": transition '", from, "' -> '", to,
                                 "' has neither conditions nor an exit time, skipped"));
                continue;
            }
            ctl->transitions.push_back(std::move(t));
        }
    };
    readTransitions("transitions", false);
    readTransitions("anyState", true);
    // Any-state transitions are checked first, as engines do.
    std::stable_partition(ctl->transitions.begin(), ctl->transitions.end(), [](auto& t) { return t.from < 0; });
    return ctl;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path) {
    auto& c = caches().controllers;
    if (auto it = c.find(path); it != c.end()) return it->second;
    std::shared_ptr<const AnimatorController> ctl;
    if (auto doc = Resources::LoadJson(path)) ctl = Parse(*doc, path);
    else Log::Warning(Str("animator controller '", path, "' is missing or malformed"));
    c[path] = ctl;
    return ctl;
}

// Clears both maps, since cached controllers hold on to their clips. Objects that still share a
// clip or controller keep it; later calls to Load read the files again.
void AnimatorController::ClearCache() {
    caches().clips.clear();
    caches().controllers.clear();
}

}  // namespace engine
