/*
 * Turns animation events into calls of registered callbacks. Awake fetches the animator and
 * publishes two methods by name; an event added through AddAnimatorEvent names DoCallBackEvent and
 * carries a key, which is looked up in mDic_CallBackEvent. The same call notes the event per clip
 * in Dic_AnimationEvent, so OnDestroy knows what to take off the animator. Because An_Self is set
 * in Awake, adding events before that does nothing.
 */
#include "framework/ui/UGUIAnimationEvent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"

using namespace engine;

REGISTER_COMPONENT(UGUIAnimationEvent);

void UGUIAnimationEvent::Awake() {
    An_Self = GetComponent<Animator>();
    RegisterMethod("DoCallBackEvent", &UGUIAnimationEvent::DoCallBackEvent);
    RegisterMethod("PlayEndDestroySelf", &UGUIAnimationEvent::PlayEndDestroySelf);
}

void UGUIAnimationEvent::SetCallBackEvent(const std::string& key, ED_Void callback) {
    // Room for the copy that runs it, made now rather than at its first run.
    if (!mIsRunning) {
        // While a callback runs, mRunning is the very object being executed, so it must not be
        // overwritten here.
        mRunning = callback;
        mRunning.Clear();
    }
    mDic_CallBackEvent[key] = std::move(callback);
}

void UGUIAnimationEvent::DoCallBackEvent(const std::string& key) {
    auto it = mDic_CallBackEvent.find(key);
    if (it == mDic_CallBackEvent.end() || !it->second) return;
    if (mIsRunning) {
        ED_Void callback = it->second;  // a callback that runs another: a copy of its own
        callback();
        return;
    }
    mRunning = it->second;
    mIsRunning = true;
    // The destructor resets the state on every way out, a throw included, and goes through a Ref
    // because the callback may destroy this component.
    struct Done {
        Ref<UGUIAnimationEvent> self;
        ~Done() {
            if (UGUIAnimationEvent* relay = self.get()) {
                relay->mRunning.Clear();
                relay->mIsRunning = false;
            }
        }
    } done{Ref<UGUIAnimationEvent>(this)};
    mRunning();
}

void UGUIAnimationEvent::ClearCallBackEvent() { mDic_CallBackEvent.clear(); }

void UGUIAnimationEvent::AddAnimatorEvent(const std::string& clipname, const std::string& key, ED_Void callback,
                                          float time, TimeAdd addtype) {
    Animator* animator = An_Self.get();
    if (!animator) return;
    // Stored before the clip is looked up, so the callback stays registered even when the clip is
    // missing.
    SetCallBackEvent(key, std::move(callback));
    auto clip = animator->FindClip(clipname);
    if (!clip) {
        Log::Warning(Str("UGUIAnimationEvent on \"", gameObject().name, "\": no clip \"", clipname, "\""));
        return;
    }
    float at = time;
    // For a clip of 2 s, a time of 0.5 gives 1 s with Percent, 2.5 s with Add and stays 0.5 s with
    // Fixation.
    if (addtype == TimeAdd::Percent) at = clip->length * time;
    if (addtype == TimeAdd::Add) at = clip->length + time;
    AnimationEvent e = AnimationEvent::WithString(at, "DoCallBackEvent", key);
    animator->AddEvent(clipname, e);
    Dic_AnimationEvent[clipname].push_back(e);
}

void UGUIAnimationEvent::PlayEndDestroySelf() { engine::Destroy(&gameObject()); }

void UGUIAnimationEvent::OnDestroy() {
    ClearCallBackEvent();
    if (Animator* animator = An_Self.get()) {
        for (auto& entry : Dic_AnimationEvent) {
            const auto& added = entry.second;
            // The key alone decides: an event of this clip is removed when its string equals that
            // of an added one, whatever its time.
            animator->RemoveEvents(entry.first, [&added](const AnimationEvent& e) {
                return std::any_of(added.begin(), added.end(),
                                   [&e](const AnimationEvent& a) { return a.stringParameter == e.stringParameter; });
            });
        }
    }
    Dic_AnimationEvent.clear();
}
