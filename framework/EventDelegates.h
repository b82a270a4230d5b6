// The game's event and callback types.
//   ED_Void_I ED_OnHit;                      // a public event field
//   ED_OnHit += ED_Void_I::Listener(this, &Foo::OnHit);
//   ED_OnHit -= ED_Void_I::Listener(this, &Foo::OnHit);
//   if (ED_OnHit) ED_OnHit(3);
//   ED_Void done = [] { ... };               // a callback argument (also multicast)
// An ED_ event is multicast and may be built straight from one callable or (object, method).
// The ED_NParam_Return types carry a result and are single delegates.
#pragma once
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Delegate.h"
#include "engine/core/Math.h"

namespace engine {
class SceneObject;
}

template <typename... Args>
class EventDelegate : public engine::Event<Args...> {
public:
    using Listener = typename engine::Event<Args...>::Listener;

    EventDelegate() = default;
    EventDelegate(std::nullptr_t) {}
    EventDelegate(Listener l) { this->Add(std::move(l)); }
    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, EventDelegate> && !std::is_same_v<std::decay_t<F>, Listener> &&
                 !std::is_null_pointer_v<std::decay_t<F>> && std::is_invocable_v<F, Args...>)
    EventDelegate(F&& f) {
        this->Add(Listener(std::forward<F>(f)));
    }
    template <typename C, typename M>
        requires std::is_member_function_pointer_v<M>
    EventDelegate(C* target, M method) {
        this->Add(Listener(target, method));
    }
};

using ED_Void = EventDelegate<>;
using ED_Void_I = EventDelegate<int>;
using ED_Void_B = EventDelegate<bool>;
using ED_Void_F = EventDelegate<float>;
using ED_Void_S = EventDelegate<std::string>;
using ED_Bool_I = engine::Delegate<bool(int)>;
using ED_Void_Go = EventDelegate<engine::SceneObject*>;
using ED_Void_Go_I = EventDelegate<engine::SceneObject*, int>;
using ED_Void_Go_I_B = EventDelegate<engine::SceneObject*, int, bool>;
using ED_Void_V3_I_B = EventDelegate<engine::Vector3, int, bool>;
using ED_Void_V3_I_I_B = EventDelegate<engine::Vector3, int, int, bool>;

template <typename T1>
using ED_1Param = EventDelegate<T1>;
template <typename T1, typename T2>
using ED_2Param = EventDelegate<T1, T2>;
template <typename T1, typename T2, typename T3>
using ED_3Param = EventDelegate<T1, T2, T3>;
template <typename T1, typename T2, typename T3, typename T4>
using ED_4Param = EventDelegate<T1, T2, T3, T4>;

template <typename R>
using ED_0Param_Return = engine::Delegate<R()>;
template <typename T1, typename R>
using ED_1Param_Return = engine::Delegate<R(T1)>;
template <typename T1, typename T2, typename R>
using ED_2Param_Return = engine::Delegate<R(T1, T2)>;
template <typename T1, typename T2, typename T3, typename R>
using ED_3Param_Return = engine::Delegate<R(T1, T2, T3)>;
template <typename T1, typename T2, typename T3, typename T4, typename R>
using ED_4Param_Return = engine::Delegate<R(T1, T2, T3, T4)>;
