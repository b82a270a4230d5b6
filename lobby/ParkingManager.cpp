#include "lobby/ParkingManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "archive/LargeNumberController.h"
#include "framework/QelUtils.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlane.h"
#include "lobby/ParkingPlayerPrefs.h"

using namespace engine;

REGISTER_COMPONENT(ParkingManager);

void ParkingManager::SpawnPlaces() { SpawnNewPlace(Parking::ParkingPlayerPrefs::GetNumOfPlaces()); }

void ParkingManager::SpawnNewPlace(int numPlaces) {
    SceneObject* root = &gameObject();
    for (const char* holder : {"sp_cols_2", "cols_2"})
        if (SceneObject* row = QelUtils::FindGameObjectByNameInAllChildren(root, holder)) row->SetActive(numPlaces > kFirstRow);
    for (int i = 0; i < numPlaces && i < kMaxPlaces; ++i) {
        const std::string index = std::to_string(i);
        SceneObject* placeObj = QelUtils::FindGameObjectByNameInAllChildren(root, "Place_" + index);
        SceneObject* cell = QelUtils::FindGameObjectByNameInAllChildren(root, "sp_Place_" + index);
        if (!placeObj || !cell) {
            Log::Error(Str("ParkingManager: the board has no \"Place_", index, "\" or \"sp_Place_", index, "\""));
            return;
        }
        placeObj->SetActive(true);
        cell->SetActive(true);
        auto* place = placeObj->GetComponent<ParkingPlace>();
        if (!place) place = placeObj->AddComponent<ParkingPlace>();
        if (static_cast<int>(places.size()) <= i) places.emplace_back(place);
        place->tx_level = QelUtils::FindComponent<Text>(cell, "tx_level");
        place->sp_level = QelUtils::FindComponent<Image>(cell, "sp_level");
        place->tx_light = QelUtils::FindComponent<Image>(cell, "sp_p_l");
        place->PlaceIndex = i;
        place->SetParkingPlane(place->GetPlane());
    }
}

ParkingPlace* ParkingManager::GetEmptyPlace() const {
    for (const Ref<ParkingPlace>& p : places)
        if (ParkingPlace* place = p.get(); place && place->IsEmpty()) return place;
    return nullptr;
}

ParkingPlace* ParkingManager::GetPlace(int index) const {
    if (index < 0 || index >= static_cast<int>(places.size())) return nullptr;
    return places[static_cast<size_t>(index)].get();
}

bool ParkingManager::IsNear(const Transform& target, Vector3 world) const {
    // World units of the canvas are screen pixels; the board's scale turns them into canvas units.
    const float scale = transform().lossyScale().x;
    const float distance = Vector3::Distance(target.position(), world);
    return distance < kDropDistance * (scale > 0 ? scale : 1.0f);
}

ParkingPlace* ParkingManager::GetNearestPlace(Vector3 world) const {
    for (const Ref<ParkingPlace>& p : places)
        if (ParkingPlace* place = p.get(); place && IsNear(place->transform(), world)) return place;
    return nullptr;
}

void ParkingManager::TipsEqualLevelPlace(int level, int placeIndex, bool isShow) {
    for (const Ref<ParkingPlace>& p : places) {
        ParkingPlace* place = p.get();
        if (!place) continue;
        const ParkingPlane* gun = place->GetPlane();
        place->ShowLight(isShow && gun && gun->Level() == level && place->PlaceIndex != placeIndex);
    }
}

float ParkingManager::GetEarningsSpeed() const {
    float sum = 0;
    for (const Ref<ParkingPlace>& p : places)
        if (const ParkingPlace* place = p.get())
            if (const ParkingPlane* gun = place->GetPlane(); gun && gun->PlaneSkinTemplate())
                sum += LargeNumberController::AnalysisPowerForString(gun->PlaneSkinTemplate()->Earning);
    return sum;
}
