/*
 * Keeps a board cell's occupants and its badge in step; the gun and the gift box are set by
 * separate calls, and neither call clears the other.
 */
#include "lobby/ParkingPlace.h"

#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "lobby/ParkingGiftBox.h"
#include "lobby/ParkingPlane.h"

using namespace engine;

REGISTER_COMPONENT(ParkingPlace);

bool ParkingPlace::IsEmpty() const { return !parkingPlane && !parkingGiftBox && gameObject().activeSelf(); }

// Call it again after the same gun changes level, or the badge keeps the old number.
void ParkingPlace::SetParkingPlane(ParkingPlane* plane) {
    parkingPlane = plane;
    if (plane)
        if (Text* t = tx_level.get()) t->SetText(std::to_string(plane->Level()));
    if (Image* badge = sp_level.get()) badge->gameObject().SetActive(plane != nullptr);
}

void ParkingPlace::SetParkingGiftBox(ParkingGiftBox* box) { parkingGiftBox = box; }

void ParkingPlace::ShowLight(bool on) {
    if (Image* light = tx_light.get()) light->gameObject().SetActive(on);
}
