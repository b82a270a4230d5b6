// UGUIAnimationEvent: animation events named "DoCallBackEvent" carry a key text; this relay runs
// the callback registered under that key. AddAnimatorEvent adds such an event to a clip of this
// object's animator at run time; the events belong to this animator alone and go with it.
//   anim->SetCallBackEvent("ClosePanel", [this] { ... });
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "framework/EventDelegates.h"

class UGUIAnimationEvent : public engine::Component {
    COMPONENT(UGUIAnimationEvent)
public:
    enum class TimeAdd { Add = 0, Percent = 1, Fixation = 2 };

    // Clips are taken through the animator; its added events never touch the shared clips.
    engine::Ref<engine::Animator> An_Self;
    std::map<std::string, std::vector<engine::AnimationEvent>> Dic_AnimationEvent;
    std::map<std::string, ED_Void> mDic_CallBackEvent;

    // Registers or replaces the callback for key.
    void SetCallBackEvent(const std::string& key, ED_Void callback);
    // Runs the callback for key, if any (animation events call it by name).
    void DoCallBackEvent(const std::string& key);
    void ClearCallBackEvent();
    // Event time: `time` for Fixation, clip length x time for Percent, length + time for Add.
    void AddAnimatorEvent(const std::string& clipname, const std::string& key, ED_Void callback, float time,
                          TimeAdd addtype = TimeAdd::Percent);
    void PlayEndDestroySelf();

    void Awake() override;
    void OnDestroy() override;

private:
    // The callback being run, copied here (the callback may replace or clear its own entry);
    // kept for its room, so a callback run again copies without allocating.
    ED_Void mRunning;
    bool mIsRunning = false;
};
