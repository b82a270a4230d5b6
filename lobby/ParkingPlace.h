// ParkingPlace: one cell of the merge board ("Place_0" to "Place_11"). It holds nothing, one gun
// or one unopened gift box, and shows the level badge of its gun.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class ParkingGiftBox;
class ParkingPlane;

class ParkingPlace : public engine::Component {
    COMPONENT(ParkingPlace)
public:
    engine::Ref<engine::Text> tx_level;
    engine::Ref<engine::Image> sp_level;
    engine::Ref<engine::Image> tx_light;  // the equal-level highlight
    int PlaceIndex = 0;
    engine::Ref<ParkingGiftBox> parkingGiftBox;
    engine::Ref<ParkingPlane> parkingPlane;

    // Open and holding nothing (a place not yet opened is never empty).
    bool IsEmpty() const;
    ParkingPlane* GetPlane() const { return parkingPlane.get(); }
    ParkingGiftBox* GetBox() const { return parkingGiftBox.get(); }
    // The gun standing here (or none); the badge shows its level, or hides.
    void SetParkingPlane(ParkingPlane* plane);
    void SetParkingGiftBox(ParkingGiftBox* box);
    void ShowLight(bool on);
};
