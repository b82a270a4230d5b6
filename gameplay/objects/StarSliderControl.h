// StarSliderControl: three star marks "node_00".."node_02" (each with an animator) placed
// along the widget's bar; the first n play "star_on".
//   slider->InitStarPos(0.3f, 0.6f, 1.0f);   slider->PopupStarCount(2);
#pragma once
#include <vector>

#include "engine/Engine.h"

class StarSliderControl : public engine::Component {
    COMPONENT(StarSliderControl)
public:
    static constexpr int kStars = 3;

    void Awake() override;
    // Fractions of the bar's width (its size delta) at which the stars stand.
    void InitStarPos(float oneStar, float twoStar, float threeStar);
    void PopupStarCount(int count);
    // One entry per star; null where the template lacks that node.
    const std::vector<engine::Ref<engine::Animator>>& stars() const { return mLis_An_Star; }

private:
    std::vector<engine::Ref<engine::Animator>> mLis_An_Star;
};
