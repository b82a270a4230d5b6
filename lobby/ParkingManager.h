// ParkingManager: the merge board's places, opened from the front and never closed again (2 to
// 12 of them). Every search walks them in index order.
//   board->SpawnNewPlace(ParkingPlayerPrefs::GetNumOfPlaces());
//   if (ParkingPlace* place = board->GetEmptyPlace()) lobby->SpawnAPlane(1, place, false, false);
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
class ParkingPlace;

class ParkingManager : public engine::Component {
    COMPONENT(ParkingManager)
public:
    static constexpr int kMaxPlaces = 12;
    static constexpr int kFirstRow = 4;  // the second row holders show past this many places
    // How close, in canvas units, a dropped gun must lie to a place or the delete bin.
    static constexpr float kDropDistance = 90.0f;

    std::vector<engine::Ref<ParkingPlace>> places;

    // Opens the stored number of places.
    void SpawnPlaces();
    void SpawnNewPlace(int numPlaces);
    ParkingPlace* GetEmptyPlace() const;
    // The objects of every place of the board, open or not yet, in index order.
    std::vector<engine::SceneObject*> AllPlaceObjects() const;
    // The opened place with that index, or none.
    ParkingPlace* GetPlace(int index) const;
    // The first place in index order within the drop distance of the world point.
    ParkingPlace* GetNearestPlace(engine::Vector3 world) const;
    // Whether the world point lies within the drop distance of the object.
    bool IsNear(const engine::Transform& target, engine::Vector3 world) const;
    // Lights every other place whose gun has that level (isShow), or turns all lights off.
    void TipsEqualLevelPlace(int level, int placeIndex, bool isShow);
    // Silver per second of the guns on the board, before the income percentage.
    float GetEarningsSpeed() const;
    // The lobby level that opens place `placeIndex` with `openPlaces` open at `lobbyLevel` (the
    // level table's place gifts after it); 0 when no level of the table opens it.
    static int LevelOpening(int placeIndex, int openPlaces, int lobbyLevel);

private:
    // The closed places show a lock and the lobby level that opens them.
    void ShowLocks(int openPlaces);
};
