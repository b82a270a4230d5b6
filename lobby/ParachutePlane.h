// ParachutePlane: the lobby's layer of the parachute drop. 50 to 80 s after the last parachute
// fell out of sight (or its offer closed) a new one drifts down across the lobby for 25 s; it
// only sets off while no dialog shows and the lobby is on screen. A tap opens the offer
// (Paradrop), whose close starts the next countdown.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine

class ParachutePlane : public engine::Component {
    COMPONENT(ParachutePlane)
public:
    static constexpr int kFirstWaitMillis = 50000;
    static constexpr int kLastWaitMillis = 80000;  // excluded
    static constexpr float kFallSeconds = 25.0f;
    static constexpr float kBeyondEdge = 300.0f;  // start and end lie this far above and below the layer
    static constexpr float kDriftShare = 0.4f;    // of the layer's width, either side of its middle

    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::RectTransform> parachute;
    engine::Ref<engine::Button> Btn_parachute;

    void Awake() override;
    void Start() override;
    // Hides the parachute and starts the countdown to the next one.
    void OnTweenEnd();
    void IsCanCreateParachute();
    void CreateParachute();
    void OnClickParachute();
    bool IsFalling() const;

private:
    engine::Routine WaitForFreeLobby();
};
