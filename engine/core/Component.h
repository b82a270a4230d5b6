// Component: the base of every behaviour on a scene object.
// Lifecycle, in engine order (see Engine.h for the frame):
//   Awake      once, when the object is first active in the hierarchy (inside AddComponent
//              when it already is); OnEnable right after, and on every later enable;
//   Start      once, before the component's first Update;
//   FixedUpdate per fixed step; Update, routines and delayed calls; LateUpdate;
//   OnDisable  on disable or deactivate; OnDestroy once, if Awake ran.
// The per-frame and contact calls reach only the components that implement them: the empty
// versions here mark the call as not implemented the first time they run, and the engine stops
// making it. So an override must not call Component's own version.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class TemplateContext;
class Collider;
struct Collision;

// The argument of a message sent by name: empty, or a bool, int, float, double, string,
// vector, SceneObject* or anything else the sender and receiver agree on.
using MessageArg = std::any;

namespace detail {
// Reads a message argument as T, converting between the number types and from C strings.
template <typename T>
T MessageArgAs(const MessageArg& a);
}  // namespace detail

using RoutineId = int;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& gameObject() const { return *mOwner; }
    bool attached() const { return mOwner != nullptr; }
    Transform& transform() const;
    const std::string& name() const;

    // Behaviour's enabled flag; a disabled component gets no Update and no OnEnable.
    bool enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Class name for logs and the template registry.
    virtual const char* TypeName() const;

    // Start runs again before the next Update: at the next start pass when the component is
    // active, else when it is next enabled. For an object a pool hands out again as new.
    void StartAgain();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { Lacks(Phase::FixedUpdate); }
    virtual void Update() { Lacks(Phase::Update); }
    virtual void LateUpdate() { Lacks(Phase::LateUpdate); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(const Collision&) { Lacks(Phase::CollisionEnter); }
    virtual void OnCollisionStay(const Collision&) { Lacks(Phase::CollisionStay); }
    virtual void OnCollisionExit(const Collision&) { Lacks(Phase::CollisionExit); }
    virtual void OnTriggerEnter(Collider&) { Lacks(Phase::TriggerEnter); }
    virtual void OnTriggerStay(Collider&) { Lacks(Phase::TriggerStay); }
    virtual void OnTriggerExit(Collider&) { Lacks(Phase::TriggerExit); }

    // The calls made per frame or per contact, as bits.
    enum class Phase : uint16_t {
        FixedUpdate = 1 << 0,
        Update = 1 << 1,
        LateUpdate = 1 << 2,
        CollisionEnter = 1 << 3,
        CollisionStay = 1 << 4,
        CollisionExit = 1 << 5,
        TriggerEnter = 1 << 6,
        TriggerStay = 1 << 7,
        TriggerExit = 1 << 8,
    };
    // False once the call has run and turned out to be Component's empty one.
    bool Implements(Phase p) const { return !(mState.lacking & static_cast<uint16_t>(p)); }
    // The contact calls the component's class overrides, as Phase bits, known before any is
    // made: every one for a class declared without COMPONENT (it does not say).
    static constexpr uint16_t kContactCalls = 0x1F8;  // CollisionEnter to TriggerExit
    virtual uint16_t ContactCalls() const { return kContactCalls; }
    // The per-frame phases (FixedUpdate, Update, LateUpdate) the class overrides, known from its
    // type where COMPONENT says it: the engine lists a component only for those.
    static constexpr uint16_t kFrameCalls = 0x7;
    virtual uint16_t FrameCalls() const { return kFrameCalls; }
    // Components that take contact calls woken so far, counted so that what listens to an
    // object's contacts is looked up again only after one wakes.
    static inline uint32_t contactListenersWoken = 0;

    // Reads the component's own fields from a template; references to other objects of the
    // template go through ctx and are resolved once the whole hierarchy exists.
    virtual void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) {}

    // Messages by name: the methods that SendMessage, Invoke and animation events can call.
    void RegisterMessage(const std::string& name, std::function<void(const MessageArg&)> fn);
    template <typename C>
    void RegisterMethod(const std::string& name, void (C::*m)()) {
        C* self = static_cast<C*>(this);
        RegisterMessage(name, [self, m](const MessageArg&) { (self->*m)(); });
    }
    template <typename C, typename A>
    void RegisterMethod(const std::string& name, void (C::*m)(A)) {
        C* self = static_cast<C*>(this);
        RegisterMessage(name, [self, m](const MessageArg& a) {
            (self->*m)(detail::MessageArgAs<std::remove_cvref_t<A>>(a));
        });
    }
    bool HasMessage(std::string_view name) const;
    // Calls the named method of this component; false when it has none.
    bool ReceiveMessage(std::string_view name, const MessageArg& arg);

    // Delayed calls by method name, in scaled game time.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;
    // Room for `count` delayed calls waiting at once, so the first ones made in play allocate nothing.
    void KeepRoomForInvokes(size_t count);

    // Routines start at once and run until their first wait.
    RoutineId StartRoutine(Routine routine);
    // Room for `count` routines running at once, made now.
    void ReserveRoutines(size_t count);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineId id) const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Engine bookkeeping (called by SceneObject and Engine only).
    struct State {
        bool awoken = false;
        bool enabledCalled = false;  // OnEnable ran and OnDisable has not
        bool started = false;
        bool destroyed = false;
        bool startQueued = false;
        int activeIndex = -1;  // slot in the engine's list of running components
        bool busy = false;     // in the engine's list of components with calls or routines waiting
        int phaseIndex[3] = {-1, -1, -1};  // slots in its FixedUpdate, Update and LateUpdate lists
        uint16_t lacking = 0;  // Phase bits found not implemented
    };
    State& state() { return mState; }
    const State& state() const { return mState; }
    void SetOwner(SceneObject* owner) { mOwner = owner; }
    void RunRoutines();
    void RunInvokes();
    bool HasPendingWork() const { return mCalls && (!mCalls->routines.empty() || !mCalls->invokes.empty()); }

private:
    void Lacks(Phase p) { mState.lacking |= static_cast<uint16_t>(p); }
    struct RoutineEntry {
        RoutineId id;
        Routine routine;
        bool stopped = false;
    };
    // A delayed call names a registered method by its place in the messages (which only grows),
    // else by name, looked up when it is due.
    struct InvokeEntry {
        int message;
        std::string method;
        double due;
        float rate;
        bool repeating;
    };
    int FindMessage(std::string_view name) const;
    std::string_view MethodOf(const InvokeEntry& e) const;
    void AddInvoke(std::string_view method, double due, float rate, bool repeating);
    bool CallMessage(size_t index, const MessageArg& arg);
    bool StepRoutine(RoutineEntry& r);  // false when finished

    SceneObject* mOwner = nullptr;
    bool mEnabled = true;
    State mState;
    // Shared so a call can hold its handler while the handler registers more.
    // Messages by name, invokes and routines: what only some components have, made on first use
    // so the others (most of a scene) do without the room.
    struct Calls {
        std::vector<std::pair<std::string, std::shared_ptr<const std::function<void(const MessageArg&)>>>> messages;
        std::vector<RoutineEntry> routines;
        std::vector<InvokeEntry> invokes;
    };
    Calls& calls();
    std::unique_ptr<Calls> mCalls;
    RoutineId mNextRoutine = 1;
};

// Declares a component's type name, and the contact calls its class overrides:
// COMPONENT(ClassName) inside the class body.
#define COMPONENT(T)                                                                                  \
public:                                                                                               \
    const char* TypeName() const override { return #T; }                                              \
    uint16_t ContactCalls() const override {                                                          \
        using Self = std::remove_cvref_t<decltype(*this)>;                                            \
        return typeid(*this) == typeid(Self) ? ::engine::detail::ContactCallsOf<Self>() : kContactCalls; \
    }                                                                                                 \
    uint16_t FrameCalls() const override {                                                            \
        using Self = std::remove_cvref_t<decltype(*this)>;                                            \
        return typeid(*this) == typeid(Self) ? ::engine::detail::FrameCallsOf<Self>() : kFrameCalls;  \
    }

namespace detail {
// A call T inherits from Component untouched names Component's own member.
template <typename T>
constexpr uint16_t ContactCallsOf() {
    using P = Component::Phase;
    using Contact = void (Component::*)(const Collision&);
    using Trigger = void (Component::*)(Collider&);
    auto bit = [](bool overridden, P p) { return overridden ? static_cast<uint16_t>(p) : uint16_t{0}; };
    return bit(!std::is_same_v<decltype(&T::OnCollisionEnter), Contact>, P::CollisionEnter) |
           bit(!std::is_same_v<decltype(&T::OnCollisionStay), Contact>, P::CollisionStay) |
           bit(!std::is_same_v<decltype(&T::OnCollisionExit), Contact>, P::CollisionExit) |
           bit(!std::is_same_v<decltype(&T::OnTriggerEnter), Trigger>, P::TriggerEnter) |
           bit(!std::is_same_v<decltype(&T::OnTriggerStay), Trigger>, P::TriggerStay) |
           bit(!std::is_same_v<decltype(&T::OnTriggerExit), Trigger>, P::TriggerExit);
}

template <typename T>
constexpr uint16_t FrameCallsOf() {
    using P = Component::Phase;
    using Call = void (Component::*)();
    auto bit = [](bool overridden, P p) { return overridden ? static_cast<uint16_t>(p) : uint16_t{0}; };
    return bit(!std::is_same_v<decltype(&T::FixedUpdate), Call>, P::FixedUpdate) |
           bit(!std::is_same_v<decltype(&T::Update), Call>, P::Update) |
           bit(!std::is_same_v<decltype(&T::LateUpdate), Call>, P::LateUpdate);
}

template <typename T>
T MessageArgAs(const MessageArg& a) {
    if (!a.has_value()) return T{};
    if (auto p = std::any_cast<T>(&a)) return *p;
    if constexpr (std::is_arithmetic_v<T>) {
        if (auto p = std::any_cast<int>(&a)) return static_cast<T>(*p);
        if (auto p = std::any_cast<float>(&a)) return static_cast<T>(*p);
        if (auto p = std::any_cast<double>(&a)) return static_cast<T>(*p);
        if (auto p = std::any_cast<long>(&a)) return static_cast<T>(*p);
        if (auto p = std::any_cast<long long>(&a)) return static_cast<T>(*p);
        if (auto p = std::any_cast<bool>(&a)) return static_cast<T>(*p);
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto p = std::any_cast<const char*>(&a)) return std::string(*p);
    }
    return T{};
}
}  // namespace detail

}  // namespace engine
