/*
 * Plays state machines of keyed clips on scene objects. Once per frame the system below advances
 * the enabled animators: each moves its play head, fires the events passed on the way, writes the
 * clip's values to its object and children, then takes at most one transition. Setters and
 * triggers only store parameter values, which take effect when transitions are next tested.
 * Controllers and clips are shared and const, so parameters, bindings and events added at run time
 * are kept per animator. Event handlers may play another state, swap the controller or destroy the
 * animator, so the advance checks itself again after firing.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/JsonFields.h"

namespace engine {

REGISTER_COMPONENT(Animator);

namespace {
constexpr size_t kAnimatorRoom = 256;
constexpr size_t kAddedEventRoom = 4;

// Ties the animators to the engine's frame. It holds refs rather than owning the animators, so a
// destroyed one leaves an empty ref that UpdateAll clears out. A reset empties the list and drops
// the cached controllers.
class AnimatorSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "Animators"; }
    int Order() const override { return 0; }
    void LateFrame() override { Animator::UpdateAll(); }
    void OnReset() override {
        running.clear();
        AnimatorController::ClearCache();
    }
    // Joined in OnEnable and left in OnDisable, with no animator listed twice.
    std::vector<Ref<Animator>> running;
    std::vector<Ref<Animator>> advancing;  // this frame's, kept for its room
};

// Registers the system on first use. The object is static because the engine is handed its
// address, which has to stay valid after this call returns.
AnimatorSystem& Sys() {
    static AnimatorSystem sys;
    static bool added = false;
    if (!added) {
        added = true;
        // Room for a busy screen's animators, so one more starting adds no room.
        sys.running.reserve(kAnimatorRoom);
        sys.advancing.reserve(kAnimatorRoom);
        Engine::Instance().AddSystem(&sys);
    }
    return sys;
}

constexpr int kMaxPasses = 1000;  // loop passes handled in one frame
}  // namespace

// Walks a copy of the list, since an event handler may enable or disable animators and so change
// the list mid-walk. One enabled during the walk first advances on the next frame; one disabled or
// destroyed before its turn is skipped by the check in the loop.
void Animator::UpdateAll() {
    auto& list = Sys().running;
    std::erase_if(list, [](const Ref<Animator>& a) { return !a; });
    auto& snapshot = Sys().advancing;
    snapshot.assign(list.begin(), list.end());
    float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    for (auto& r : snapshot)
        if (Animator* a = r.get(); a && a->isActiveAndEnabled())
            a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled);
    snapshot.clear();
}

// Logs a message once per key for this animator. Callers prefix the key with the kind of problem,
// so "state:open" and "param:open" are reported separately.
void Animator::WarnOnce(const std::string& key, const std::string& message) {
    if (mWarned.insert(key).second) Log::Warning(Str(gameObject().Path(), ": animator ", message));
}

// An empty path takes the controller away.
void Animator::SetController(const std::string& path) {
    mControllerPath = path;
    SetController(path.empty() ? nullptr : AnimatorController::Load(path));
}

// Swaps the controller and starts it at its default state. Bindings are dropped because the new
// clips may animate other paths; events added with AddEvent stay, as they are keyed by clip name.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    mController = std::move(c);
    mBindings.clear();
    // Every path the clips animate has its entry from the start (bound when first sampled), so
    // a state first played later allocates nothing.
    if (mController)
        for (const AnimatorState& st : mController->states)
            if (st.clip)
                for (const AnimationCurve& curve : st.clip->curves)
                    if (!curve.path.empty()) mBindings.try_emplace(curve.path);
    ResetToDefault();
}

// Sizes the firing list for the state with the most clip events plus a few added ones: with at
// most 3 events in a clip it reserves 7 slots.
void Animator::MakeRoomForEvents() {
    size_t events = 0;
    if (mController)
        for (const AnimatorState& st : mController->states)
            if (st.clip) events = std::max(events, st.clip->events.size());
    if (events > 0 && mFiring.capacity() < events + kAddedEventRoom) mFiring.reserve(events + kAddedEventRoom);
}

// Puts the parameters back to their defaults and enters the default state. Without a controller,
// or with one that has no states, mState stays -1 and Advance does nothing.
void Animator::ResetToDefault() {
    mState = -1;
    if (!mController) {
        mParams.clear();
        return;
    }
    // The parameters kept from before take their defaults in place (a re-enabled animator of a
    // pooled object allocates nothing); any other set is made anew.
    const auto& params = mController->parameters;
    auto assign = [&] {
        for (auto& p : params) mParams[p.name] = {p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
    };
    if (mParams.size() != params.size()) mParams.clear();
    assign();
    // Equal counts don't prove equal names. If {open, star} was kept and the controller wants
    // {open, close}, assigning leaves three entries instead of two, so the map is rebuilt without
    // the stale one.
    if (mParams.size() != params.size()) {
        mParams.clear();
        assign();
    }
    if (!mController->states.empty()) Enter(mController->defaultState, 0);
}

// Loads the controller named by the template, unless code has already set one.
void Animator::Awake() {
    Sys();
    if (!mController && !mControllerPath.empty()) SetController(mControllerPath);
}

// The first enabling leaves the state alone, so a Play made before it still counts. Later ones
// discard the state and parameter values from before the disabling.
void Animator::OnEnable() {
    auto& list = Sys().running;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    if (mEverEnabled) ResetToDefault();  // a re-enabled animator starts over, as engines do
    mEverEnabled = true;
}

void Animator::OnDisable() {
    std::erase_if(Sys().running, [this](const Ref<Animator>& a) { return !a || a.get() == this; });
}

// Moves the play head without sampling, so the pose changes when the clip is next sampled. Needs a
// controller and a valid state index; neither is checked here. Marking the state fresh lets events
// lying exactly at the start time fire on the next advance.
void Animator::Enter(int state, float normalizedTime) {
    mState = state;
    mTime = normalizedTime * mController->states[state].length();
    mFreshState = true;
}

bool Animator::HasState(const std::string& s) const { return mController && mController->FindState(s) >= 0; }

// Restarts the state even if it is already playing. An unknown name is logged once and the current
// state goes on; a negative start time counts as 0.
void Animator::Play(const std::string& state, float normalizedTime) {
    int i = mController ? mController->FindState(state) : -1;
    if (i < 0) {
        WarnOnce("state:" + state, Str("has no state '", state, "'"));
        return;
    }
    Enter(i, std::max(0.0f, normalizedTime));
}

// Lookup for the setters: a missing parameter or one of another type is logged once and gives
// null, so the call changes nothing. The const overload below stays silent and leaves the type to
// its caller.
Animator::Param* Animator::FindParam(const std::string& name, AnimatorParameter::Type want, const char* what) {
    auto it = mParams.find(name);
    if (it == mParams.end()) {
        WarnOnce("param:" + name, Str("has no parameter '", name, "'"));
        return nullptr;
    }
    if (it->second.type != want) {
        WarnOnce("type:" + name, Str("parameter '", name, "' is not a ", what));
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::FindParam(const std::string& name) const {
    auto it = mParams.find(name);
    return it == mParams.end() ? nullptr : &it->second;
}

// The trigger stays set until a transition conditioned on it is taken, ResetTrigger clears it or
// the animator starts over. mController needs no null check here, because removing the controller
// also empties mParams.
void Animator::SetTrigger(const std::string& name) {
    if (Param* p = FindParam(name, AnimatorParameter::Type::Trigger, "trigger")) {
        p->b = true;
        if (!mController->TriggerUsed(name)) WarnOnce("unused:" + name, Str("trigger '", name, "' is used by no transition"));
    }
}
void Animator::ResetTrigger(const std::string& name) {
    if (Param* p = FindParam(name, AnimatorParameter::Type::Trigger, "trigger")) p->b = false;
}
void Animator::SetBool(const std::string& name, bool v) {
    if (Param* p = FindParam(name, AnimatorParameter::Type::Bool, "bool")) p->b = v;
}
void Animator::SetInteger(const std::string& name, int v) {
    if (Param* p = FindParam(name, AnimatorParameter::Type::Int, "int")) p->i = v;
}
void Animator::SetFloat(const std::string& name, float v) {
    if (Param* p = FindParam(name, AnimatorParameter::Type::Float, "float")) p->f = v;
}
bool Animator::GetBool(const std::string& name) const {
    auto* p = FindParam(name);
    return p && p->b;
}
int Animator::GetInteger(const std::string& name) const {
    auto* p = FindParam(name);
    return p ? p->i : 0;
}
float Animator::GetFloat(const std::string& name) const {
    auto* p = FindParam(name);
    return p ? p->f : 0.0f;
}

std::string Animator::currentStateName() const {
    return mController && mState >= 0 ? mController->states[mState].name : std::string();
}
// Not wrapped for looping states: 2.25 means a quarter of the way through the third pass. For
// other states it goes on growing past 1.
float Animator::normalizedTime() const {
    return mController && mState >= 0 ? mTime / mController->states[mState].length() : 0.0f;
}
AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    AnimatorStateInfo info;
    if (!mController || mState < 0) return info;
    const AnimatorState& s = mController->states[mState];
    info.name = s.name;
    info.length = s.length();
    info.loop = s.looping();
    info.normalizedTime = mTime / info.length;
    return info;
}

// A clip's own name wins over a state's name, so all states are searched by clip name first.
std::shared_ptr<const AnimationClip> Animator::FindClip(const std::string& name) const {
    if (!mController) return nullptr;
    for (auto& s : mController->states)
        if (s.clip && s.clip->name == name) return s.clip;
    for (auto& s : mController->states)
        if (s.clip && s.name == name) return s.clip;
    return nullptr;
}

// Adds the event for this animator alone, as the clip itself is shared. upper_bound keeps the list
// sorted by time and puts the new event after those of equal time, so they fire in the order they
// were added.
void Animator::AddEvent(const std::string& clipName, AnimationEvent e) {
    auto& list = mAdded[clipName];
    auto at = std::upper_bound(list.begin(), list.end(), e.time, [](float t, const AnimationEvent& x) { return t < x.time; });
    list.insert(at, std::move(e));
}

int Animator::RemoveEvents(const std::string& clipName, const std::function<bool(const AnimationEvent&)>& match) {
    auto it = mAdded.find(clipName);
    if (it == mAdded.end()) return 0;
    return static_cast<int>(std::erase_if(it->second, match));
}

// Returns a reference, hence the static empty list for clips with nothing added.
const std::vector<AnimationEvent>& Animator::AddedEvents(const std::string& clipName) const {
    static const std::vector<AnimationEvent> none;
    auto it = mAdded.find(clipName);
    return it == mAdded.end() ? none : it->second;
}

// All conditions must hold, and an empty list holds at once. A parameter that doesn't exist fails
// the transition whatever the mode, even IfNot or NotEqual.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    using Mode = AnimatorCondition::Mode;
    for (auto& c : t.conditions) {
        const Param* p = FindParam(c.parameter);
        if (!p) return false;
        float v = p->type == AnimatorParameter::Type::Float ? p->f : static_cast<float>(p->i);
        bool ok = false;
        switch (c.mode) {
        case Mode::If: ok = p->b; break;
        case Mode::IfNot: ok = !p->b; break;
        case Mode::Greater: ok = v > c.threshold; break;
        case Mode::Less: ok = v < c.threshold; break;
        case Mode::Equals: ok = v == c.threshold; break;
        case Mode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Tests whether this frame's move from prevN to nowN permits the exit; without an exit time the
// conditions alone decide. In a looping state with exitTime 0.75, going from 0.5 to 0.8 passes, as
// floor(0.05) = 0 exceeds floor(-0.25) = -1, while 0.8 to 1.2 doesn't, both floors being 0.
// Otherwise the test stays true once the time is reached, so conditions may be met later.
bool Animator::ExitTimeReached(const AnimatorTransition& t, float prevN, float nowN) const {
    if (!t.hasExitTime) return true;
    const AnimatorState& s = mController->states[mState];
    if (s.looping() && t.exitTime < 1) {
        // Once per loop, when the play head passes the fraction.
        return std::floor(nowN - t.exitTime) > std::floor(prevN - t.exitTime) || (mFreshState && prevN == t.exitTime);
    }
    return nowN >= t.exitTime;
}

// Sends the events in the range (from, to], or [from, to] when the state was just entered. Leaving
// out the start keeps an event that fell exactly on the last frame's end from firing twice.
void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeStart) {
    const auto& added = AddedEvents(clip.name);
    if (clip.events.empty() && added.empty()) return;
    // The kept list's room, given back unless a handler took the animator away; a call from a
    // handler makes a list of its own.
    Ref<Animator> self(this);
    std::vector<const AnimationEvent*> all = std::move(mFiring);
    all.clear();
    struct GiveBack {
        Ref<Animator>& self;
        std::vector<const AnimationEvent*>& list;
        ~GiveBack() {
            if (Animator* a = self.get()) a->mFiring = std::move(list);
        }
    } giveBack{self, all};
    all.reserve(clip.events.size() + added.size());
    for (auto& e : clip.events) all.push_back(&e);
    for (auto& e : added) all.push_back(&e);
    // By time, in place and keeping the order of equal times (a clip holds a few events;
    // std::stable_sort would take a buffer from the heap).
    for (size_t i = 1; i < all.size(); ++i) {
        const AnimationEvent* e = all[i];
        size_t j = i;
        for (; j > 0 && all[j - 1]->time > e->time; --j) all[j] = all[j - 1];
        all[j] = e;
    }
    const AnimatorState& s = mController->states[mState];
    float len = s.length();
    int firstPass = 0, lastPass = 0;
    // Looping times run on across passes, so each event is tested once per pass touched. With
    // length 0.5, from 0.375 to 1.25, passes 0 to 2 are tried and an event at 0.25 fires twice, at
    // 0.75 and 1.25. Events beyond the pass limit are dropped, since the next frame starts from
    // the new play head.
    if (s.looping()) {
        firstPass = static_cast<int>(std::floor(from / len));
        lastPass = std::min(static_cast<int>(std::floor(to / len)), firstPass + kMaxPasses);
    }
    for (int pass = firstPass; pass <= lastPass; ++pass) {
        for (auto* e : all) {
            float at = e->time + static_cast<float>(pass) * len;
            if (!s.looping() && e->time > len) continue;
            bool inRange = (includeStart ? at >= from : at > from) && at <= to;
            if (!inRange) continue;
            AnimationEvent copy = *e;  // the handler may add or remove events
            MessageArg arg;
            switch (e->argKind) {
            // The copy's text, read as a string by the handler: a text in an any would take the heap.
            case AnimationEvent::Arg::String: arg = copy.stringParameter.c_str(); break;
            case AnimationEvent::Arg::Int: arg = e->intParameter; break;
            case AnimationEvent::Arg::Float: arg = e->floatParameter; break;
            case AnimationEvent::Arg::Object: arg = gameObject().FindChild(e->objectPath); break;
            case AnimationEvent::Arg::None: break;
            }
            // A string argument points into copy, which lives only until this iteration ends, so a
            // handler that wants to keep the text must copy it.
            Engine::SafeCall("animation event", this, [&] { gameObject().SendMessage(copy.functionName, arg); });
            // The handler may have destroyed or disabled the animator, which drops the remaining
            // events. self has to be tested first, because the second check reads a member.
            if (!self || !isActiveAndEnabled()) return;
        }
    }
}

// Finds the object a curve animates and remembers it. An empty entry is looked up again, so a
// child created later is still found; until then its curves are skipped and the missing path is
// logged once.
SceneObject* Animator::Bound(const std::string& path) {
    if (path.empty()) return &gameObject();
    auto it = mBindings.find(path);
    if (it != mBindings.end() && it->second) return it->second.get();
    SceneObject* o = gameObject().FindChild(path);
    if (!o) {
        WarnOnce("path:" + path, Str("finds no child '", path, "'"));
        return nullptr;
    }
    mBindings[path] = o;
    return o;
}

// Writes the clip's values at time t in seconds. Curves are applied in order, so of two that key
// the same value the later one wins.
void Animator::Sample(const AnimationClip& clip, float t) {
    for (const AnimationCurve& c : clip.curves) {
        SceneObject* o = Bound(c.path);
        if (!o) continue;
        float v[4] = {0, 0, 0, 0};
        if (c.property != AnimProperty::Sprite) c.Evaluate(t, v);
        Transform& tr = o->transform();
        // A curve for one axis has its value in v[0] and keeps the other axes as they are now: a
        // .y curve with value 5 turns (1, 2, 3) into (1, 5, 3).
        auto merge = [&](Vector3 cur) {
            if (c.component < 0) return Vector3{v[0], v[1], v[2]};
            (c.component == 0 ? cur.x : c.component == 1 ? cur.y : cur.z) = v[0];
            return cur;
        };
        auto merge2 = [&](Vector2 cur) {
            if (c.component < 0) return Vector2{v[0], v[1]};
            (c.component == 0 ? cur.x : cur.y) = v[0];
            return cur;
        };
        switch (c.property) {
        case AnimProperty::LocalPosition: tr.SetLocalPosition(merge(tr.localPosition())); break;
        case AnimProperty::LocalEulerAngles: tr.SetLocalEulerAngles(merge(tr.localEulerAngles())); break;
        case AnimProperty::LocalScale: tr.SetLocalScale(merge(tr.localScale())); break;
        case AnimProperty::AnchoredPosition: {
            auto* rt = RectTransform::Of(*o);
            rt->SetAnchoredPosition(merge2(rt->anchoredPosition()));
            break;
        }
        case AnimProperty::SizeDelta: {
            auto* rt = RectTransform::Of(*o);
            rt->SetSizeDelta(merge2(rt->sizeDelta()));
            break;
        }
        case AnimProperty::Active:
            // Values above 0.5 mean active. SetActive is called only on a change, not on each
            // sampled frame.
            if (o->activeSelf() != (v[0] > 0.5f)) o->SetActive(v[0] > 0.5f);
            break;
        case AnimProperty::Color:
            if (auto* g = o->GetComponent<Graphic>()) g->color = {v[0], v[1], v[2], v[3]};
            break;
        case AnimProperty::Alpha:
            if (auto* cg = o->GetComponent<CanvasGroup>()) cg->alpha = v[0];
            else if (auto* g = o->GetComponent<Graphic>()) g->color.a = v[0];
            break;
        case AnimProperty::FillAmount:
            if (auto* img = o->GetComponent<Image>()) img->SetFillAmount(v[0]);
            break;
        case AnimProperty::Sprite:
            if (auto* img = o->GetComponent<Image>()) {
                const std::string& name = c.TextAt(t);
                // Compares the last part of the path with the current sprite's name, so
                // "UI/Atlas/Game/num_1" is checked as "num_1" and not set again each frame.
                // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the
                // whole name.
                if (!name.empty() && (!img->sprite || img->sprite->name != name.substr(name.rfind('/') + 1)))
                    img->SetSprite(name);  // a missing sprite is logged once and the old one stays
            }
            break;
        }
    }
}

// Runs one frame in a fixed order: play head, events, sampling, transitions.
void Animator::Advance(float dt) {
    if (!mController || mState < 0) return;
    Ref<Animator> self(this);
    const AnimatorState* s = &mController->states[mState];
    float len = s->length();
    float from = mTime;
    bool fresh = mFreshState;
    // The clamp means a negative speed holds the play head still rather than running the clip
    // backwards.
    mTime += std::max(0.0f, dt * speed * s->speed);
    // Ends the event range at the clip's end while mTime itself runs on. With length 0.5, a step
    // from 0.45 to 0.55 fires an event at 0.5; the next range starts at 0.55 and ends at 0.5, so
    // it is empty and the event doesn't repeat.
    float to = s->looping() ? mTime : std::min(mTime, len);
    if (s->clip) {
        FireEvents(*s->clip, from, to, fresh);
        // mState is below 0 here if a handler removed the controller or set one without states.
        // This has to be checked before the state is indexed again.
        if (!self || !isActiveAndEnabled() || mState < 0) return;
        s = &mController->states[mState];
        float local = s->looping() ? std::fmod(mTime, len) : std::min(mTime, len);
        if (s->clip) Sample(*s->clip, local);
    } else if (!s->clipPath.empty()) {
        WarnOnce("clip:" + s->clipPath, Str("state '", s->name, "' has no clip '", s->clipPath, "'"));
    }
    mFreshState = false;
    float prevN = from / len, nowN = mTime / len;
    // The first transition that passes wins, so the list's order is its priority, and at most one
    // is taken per frame.
    for (const AnimatorTransition& t : mController->transitions) {
        if (t.from >= 0 && t.from != mState) continue;
        // Without this an any-state transition whose conditions stay true would restart its own
        // target every frame.
        if (t.from < 0 && t.to == mState && !t.canTransitionToSelf) continue;
        if (!ExitTimeReached(t, prevN, nowN) || !ConditionsHold(t)) continue;
        // Taking the transition uses up the triggers it names; other triggers stay set for later
        // frames.
        for (auto& c : t.conditions)
            if (auto it = mParams.find(c.parameter); it != mParams.end() && it->second.type == AnimatorParameter::Type::Trigger)
                it->second.b = false;
        Enter(t.to, t.offset);
        const AnimatorState& next = mController->states[t.to];
        // Shows the new state's starting pose in this same frame instead of leaving the old clip's
        // values up until the next advance.
        if (next.clip) Sample(*next.clip, mTime);
        break;
    }
}

// Keeps only the controller's path; Awake does the loading.
void Animator::Deserialize(const nlohmann::json& f, TemplateContext&) {
    using namespace json_fields;
    Read(f, "controller", mControllerPath);
    Read(f, "speed", speed);
    static const char* const modes[] = {"Normal", "UnscaledTime"};
    ReadEnum(f, "updateMode", modes, updateMode);
}

}  // namespace engine
