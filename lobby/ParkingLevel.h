// ParkingLevel: the lobby level bar. Every merge of two level-L guns adds L + 1 points; reaching
// the level's requirement raises the level (one level per merge) and queues its gifts. At the
// last row of the level table the level stays and the points stop at the requirement.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class ParkingLevelTemplate;

class ParkingLevel : public engine::Component {
    COMPONENT(ParkingLevel)
public:
    static constexpr float kBarWidth = 155.0f;

    engine::Ref<engine::Text> levelTxt;
    engine::Ref<engine::Image> levelProgress;
    ParkingLevelTemplate* parkingLevelTemplate = nullptr;

    void Awake() override;
    void Start() override;
    void UpdateProgress(int point);
    void LevelUp();
    // The row of a stored level: the first row below 1, the last past the table's end.
    static ParkingLevelTemplate* RowOf(int level);
};
