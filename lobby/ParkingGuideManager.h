// ParkingGuideManager: the lobby's two-step tutorial. Step 1 points at the buy button until two
// level-1 guns were bought (or tried to be); step 2 shows how to merge; the first merge ends it.
// Hints never show over a dialog or while the lobby is hidden.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

class ParkingGuideManager : public engine::Component {
    COMPONENT(ParkingGuideManager)
public:
    engine::Ref<engine::SceneObject> buyGuide;
    engine::Ref<engine::SceneObject> mergeGuide;
    engine::Ref<engine::Button> Btn_Buy;  // does what the lobby's buy button does

    void Awake() override;
    // Runs the hint routine after `time` seconds (IEUpdateGuide).
    void StartGuide(float time);
    engine::Routine IEUpdateGuide(float time);
    void HideGuides();
};
