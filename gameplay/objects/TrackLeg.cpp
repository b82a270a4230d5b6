#include "gameplay/objects/TrackLeg.h"

#include <algorithm>

using namespace engine;

namespace {
// Later than this, a leg starts from now: the schedule does not try to win back a long stall.
constexpr double kMostLate = 0.25;
// Clock and tween sums agree to well within this.
constexpr double kSlack = 1e-4;
}  // namespace

void TrackLeg::Walk(Component& owner, SceneObject& part, Vector3 from, Vector3 to, float speed,
                    TweenFunction<void()> arrived) {
    const double now = Time::timeAsDouble();
    mOwner = &owner;
    mPart = &part;
    mFrom = from;
    mTo = to;
    mDuration = speed > 0 ? Vector3::Distance(from, to) / speed : 0.0f;
    mStart = (mDue < 0 || now - mDue > kMostLate) ? now : mDue;
    mDue = mStart + mDuration;
    mArrived = std::move(arrived);
    part.transform().SetPosition(At(now));
    Drive();
}

float TrackLeg::WaitAfter(float stop) {
    mDue += std::max(stop, 0.0f);
    return static_cast<float>(std::max(mDue - Time::timeAsDouble(), 0.0));
}

Vector3 TrackLeg::At(double now) const {
    if (mDuration <= 0) return mTo;
    const float u = static_cast<float>(std::clamp((now - mStart) / mDuration, 0.0, 1.0));
    return Vector3::Lerp(mFrom, mTo, u);
}

void TrackLeg::Drive() {
    SceneObject* part = mPart.get();
    if (!part || !mOwner) return;
    const double left = mStart + mDuration - Time::timeAsDouble();
    if (left <= kSlack) {
        part->transform().SetPosition(mTo);
        auto arrived = mArrived;  // may start the next leg, which replaces it
        if (arrived) arrived();
        return;
    }
    // A tween made before this frame's tweens run has already moved once when the clock has not:
    // its end is checked against the clock, and the rest walked by a second tween.
    Ref<Component> owner = mOwner;
    Tween::Value(0.0f, 1.0f, static_cast<float>(left),
                 [this, owner](float) {
                     if (SceneObject* p = owner ? mPart.get() : nullptr) p->transform().SetPosition(At(Time::timeAsDouble()));
                 })
        .SetEase(Ease::Linear)
        .SetId(TweenKey(&part->transform()))
        .SetTarget(part)
        .OnComplete([this, owner] {
            if (owner) Drive();
        });
}
