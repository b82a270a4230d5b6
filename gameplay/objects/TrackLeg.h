// TrackLeg: walks a moving part along the legs of a track on the game clock, so that the legs
// add up exactly. Each leg is due the moment the one before it should have ended (plus the stop
// at its point); a leg that starts late, because a frame or a wait ran past that moment, is
// placed where it would stand on time. Its tween carries the moving part as its id, so killing
// the part's tweens stops it.
//   mLeg.Walk(*this, *part, from, to, Speed, [self] { ... arrived ... });
//   Invoke("MovePath", mLeg.WaitAfter(stop));
#pragma once
#include "engine/Engine.h"

class TrackLeg {
public:
    // Walks `part` (world position) from `from` to `to` at `speed` units a second; `arrived` runs
    // in the frame the leg ends. Owned by `owner`, whose end stops the leg.
    void Walk(engine::Component& owner, engine::SceneObject& part, engine::Vector3 from, engine::Vector3 to, float speed,
              engine::TweenFunction<void()> arrived);
    // Seconds from now until the next leg is due, after a stop of `stop` seconds at the point reached.
    float WaitAfter(float stop);

private:
    // Tweens the rest of the current leg; arrives once the clock has reached its end.
    void Drive();
    engine::Vector3 At(double now) const;

    engine::Ref<engine::Component> mOwner;
    engine::Ref<engine::SceneObject> mPart;
    engine::Vector3 mFrom, mTo;
    double mStart = 0;    // game time the current leg began on the schedule
    float mDuration = 0;  // its length in seconds
    double mDue = -1;     // game time the next leg is due; below 0: none yet, start at once
    engine::TweenFunction<void()> mArrived;
};
