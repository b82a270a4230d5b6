/*
 * Opens the board's places, finds their objects by name and answers the lobby's questions about
 * them. SpawnNewPlace fills the list that the searches, the highlights and the income sum walk
 * through, so it must run first. A place's position in that list equals its PlaceIndex. Closed
 * places are not in the list; ShowLocks handles their slots by name.
 */
#include "lobby/ParkingManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "archive/LargeNumberController.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlane.h"
#include "lobby/ParkingPlayerPrefs.h"

using namespace engine;

REGISTER_COMPONENT(ParkingManager);

void ParkingManager::SpawnPlaces() { SpawnNewPlace(Parking::ParkingPlayerPrefs::GetNumOfPlaces()); }

// Takes the total number of open places, not how many to add. It can be called again with a larger
// total: places already open keep their component and list entry, and only the new ones are
// appended.
void ParkingManager::SpawnNewPlace(int numPlaces) {
    SceneObject* root = &gameObject();
    for (const char* holder : {"sp_cols_2", "cols_2"})
        if (SceneObject* row = QelUtils::FindGameObjectByNameInAllChildren(root, holder)) row->SetActive(numPlaces > kFirstRow);
    places.reserve(kMaxPlaces);  // a place opened in play adds no room
    for (int i = 0; i < numPlaces && i < kMaxPlaces; ++i) {
        const std::string index = std::to_string(i);
        SceneObject* placeObj = QelUtils::FindGameObjectByNameInAllChildren(root, "Place_" + index);
        SceneObject* cell = QelUtils::FindGameObjectByNameInAllChildren(root, "sp_Place_" + index);
        // The loop stops here and does not skip ahead, because a skipped index would shift the
        // later places and break the match between list position and PlaceIndex.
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
        // Hands the place the gun it already has, if any, now that its labels have been found.
        place->SetParkingPlane(place->GetPlane());
    }
    ShowLocks(std::min(numPlaces, kMaxPlaces));
}

std::vector<SceneObject*> ParkingManager::AllPlaceObjects() const {
    std::vector<SceneObject*> all;
    for (int i = 0; i < kMaxPlaces; ++i)
        if (SceneObject* o = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), "Place_" + std::to_string(i)))
            all.push_back(o);
    return all;
}

int ParkingManager::LevelOpening(int placeIndex, int openPlaces, int lobbyLevel) {
    int places = openPlaces;
    // Adds up the gifts of the levels still to come. With 4 places open at lobby level 3 and one
    // gift each at levels 4 and 5, index 5 needs 6 places, so the answer is 5. The first level
    // without a row ends the search, and a negative gift counts as 0.
    for (int level = lobbyLevel + 1;; ++level) {
        const ParkingLevelTemplate* row = ParkingLevelTemplate::Tem(level);
        if (!row) return 0;
        places += std::max(row->PlaceGift, 0);
        if (places > placeIndex) return level;
    }
}

void ParkingManager::ShowLocks(int openPlaces) {
    const int lobbyLevel = Parking::ParkingPlayerPrefs::GetPlayerLevel();
    const std::string format = StringTemplate::TextOf("@1939");
    for (int i = 0; i < kMaxPlaces; ++i) {
        SceneObject* slot = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), "sp_slot_" + std::to_string(i));
        if (!slot) continue;
        const bool closed = i >= openPlaces;
        // Level 0 stands for an open place and also for one that no level opens. The label is
        // hidden in both cases, but the second still shows its lock.
        const int level = closed ? LevelOpening(i, openPlaces, lobbyLevel) : 0;
        if (SceneObject* lock = QelUtils::FindGameObjectByName(slot, "sp_lock")) lock->SetActive(closed);
        if (SceneObject* label = QelUtils::FindGameObjectByName(slot, "tx_open")) {
            label->SetActive(level > 0);
            if (level > 0) ZebTools::SetText(label->GetComponent<Text>(), ZebTools::Format(format, std::to_string(level)));
        }
    }
}

ParkingPlace* ParkingManager::GetEmptyPlace() const {
    for (const Ref<ParkingPlace>& p : places)
        if (ParkingPlace* place = p.get(); place && place->IsEmpty()) return place;
    return nullptr;
}

ParkingPlace* ParkingManager::GetPlace(int index) const {
    // Covers closed places too, as they have no entry in the list yet.
    if (index < 0 || index >= static_cast<int>(places.size())) return nullptr;
    return places[static_cast<size_t>(index)].get();
}

bool ParkingManager::IsNear(const Transform& target, Vector3 world) const {
    // World units of the canvas are screen pixels; the board's scale turns them into canvas units.
    const float scale = transform().lossyScale().x;
    const float distance = Vector3::Distance(target.position(), world);
    // At a scale of 0.5 the limit is 45 world units. A scale of 0 or less is read as 1, since the
    // limit would otherwise let nothing through.
    return distance < kDropDistance * (scale > 0 ? scale : 1.0f);
}

ParkingPlace* ParkingManager::GetNearestPlace(Vector3 world) const {
    // Where the ranges of two places overlap, the lower index wins even if the other place is
    // closer to the point.
    for (const Ref<ParkingPlace>& p : places)
        if (ParkingPlace* place = p.get(); place && IsNear(place->transform(), world)) return place;
    return nullptr;
}

void ParkingManager::TipsEqualLevelPlace(int level, int placeIndex, bool isShow) {
    for (const Ref<ParkingPlace>& p : places) {
        ParkingPlace* place = p.get();
        if (!place) continue;
        const ParkingPlane* gun = place->GetPlane();
        // Each place is set on or off in the same pass, so highlights from an earlier call vanish
        // without a separate reset. The place at placeIndex itself stays dark.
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
