/*
 * Holds the star animators found in Awake, lays their objects out along a bar and lights the ones
 * reached. InitStarPos and PopupStarCount have no stars to act on before Awake, because both walk
 * the list it fills.
 */
#include "gameplay/objects/StarSliderControl.h"

#include "engine/ui/RectTransform.h"
#include "framework/QelUtils.h"

using namespace engine;

REGISTER_COMPONENT(StarSliderControl);

void StarSliderControl::Awake() {
    mLis_An_Star.clear();
    for (int i = 0; i < kStars; ++i) {
        Animator* star = QelUtils::FindComponent<Animator>(&gameObject(), "node_0" + std::to_string(i));
        if (!star) Log::Warning(Str("StarSliderControl on ", gameObject().Path(), ": no animator on node_0", i));
        mLis_An_Star.emplace_back(star);
    }
}

void StarSliderControl::InitStarPos(float oneStar, float twoStar, float threeStar) {
    // The width is read at the call, so a later resize needs another call. On a bar 200 wide, a
    // fraction of 0.3 puts its star at x = 60.
    const float width = RectTransform::Of(gameObject())->sizeDelta().x;
    const float fractions[kStars] = {oneStar, twoStar, threeStar};
    for (size_t i = 0; i < mLis_An_Star.size(); ++i)
        if (Animator* star = mLis_An_Star[i].get())
            RectTransform::Of(star->gameObject())->SetAnchoredPosition({width * fractions[i], 0});
}

void StarSliderControl::PopupStarCount(int count) {
    for (size_t i = 0; i < mLis_An_Star.size(); ++i)
        if (static_cast<int>(i) < count)
            if (Animator* star = mLis_An_Star[i].get()) star->Play("star_on");
}
