// StarControl: a 0-3 star rating, through the animator on its object (integer "star", states
// "star_00" and "star_04") or, with no animator, the images "star_00".."star_02" lit with the
// Game atlas sprites "sp_star_on" / "sp_star_off".
//   stars->SetStarCount(2);   stars->PopupStarCount(3);
#pragma once
#include <vector>

#include "engine/Engine.h"

class StarControl : public engine::Component {
    COMPONENT(StarControl)
public:
    int MaxStatCount = 3;
    bool NeedPlayTween = false;  // fade the lit star images in
    bool StartShow = true;       // the object stays active after it wakes
    bool IsPlaySound_a = false;
    bool IsPlaySound_b = false;

    // Fields: MaxStatCount, NeedPlayTween, StartShow, IsPlaySound_a, IsPlaySound_b.
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void Awake() override;
    void Update() override;

    void SetStarCount(int count);
    void ResetStar();
    // Only ever raises the count; 1 replays the pop-in state.
    void PopupStarCount(int count);
    // Alpha of img from `from` to `to`, linear, after `delay`; replaces the fades of its object.
    void FadeIn(engine::Image* img, float from, float to, float duration, float delay);
    // Animation-event targets; they do nothing.
    void PlaySound_A() {}
    void PlaySound_B() {}

    engine::Animator* animator() const { return MainAnimator.get(); }
    // One entry per star index; null where the template lacks that image.
    const std::vector<engine::Ref<engine::Image>>& stars() const { return mLis_Star; }

private:
    std::vector<engine::Ref<engine::Image>> mLis_Star;
    engine::Ref<engine::Animator> MainAnimator;
#ifdef GAME_DEV_KEYS
    int starcount = 0;  // the U key's step through the states
#endif
};
