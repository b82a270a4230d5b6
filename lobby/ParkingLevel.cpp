/*
 * Turns merge points into lobby levels and draws the progress bar. Start picks the row of the
 * stored level, which UpdateProgress needs; each call then adds points to the stored total, lets
 * LevelUp move to the next row when the requirement is met, and stores what is left over.
 */
#include "lobby/ParkingLevel.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingPlayerPrefs.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

REGISTER_COMPONENT(ParkingLevel);

ParkingLevelTemplate* ParkingLevel::RowOf(int level) {
    const auto& rows = ParkingLevelTemplate::Rows();
    if (rows.empty()) return nullptr;
    if (ParkingLevelTemplate* row = ParkingLevelTemplate::Tem(level)) return row;
    return level < 1 ? rows.front() : rows.back();
}

void ParkingLevel::Awake() {
    levelTxt = QelUtils::FindComponent<Text>(&gameObject(), "levelTxt");
    levelProgress = QelUtils::FindComponent<Image>(&gameObject(), "levelProgress");
}

void ParkingLevel::Start() {
    parkingLevelTemplate = RowOf(ParkingPlayerPrefs::GetPlayerLevel());
    if (!parkingLevelTemplate) {
        Log::Error("ParkingLevel: the lobby level table is empty");
        return;
    }
    if (Text* t = levelTxt.get()) t->SetText(std::to_string(parkingLevelTemplate->ParkingLevel));
    // Adding 0 points draws the bar from the stored total.
    UpdateProgress(0);
}

void ParkingLevel::UpdateProgress(int point) {
    if (!parkingLevelTemplate) return;
    int total = ParkingPlayerPrefs::GetXPPoint() + point;
    // Copied before LevelUp swaps the row, so the old level's requirement is subtracted: 95 stored
    // plus 10 against 100 raises the level and carries 5 over.
    const int max = parkingLevelTemplate->LevelMaxExp;
    if (total >= max) {
        if (parkingLevelTemplate == ParkingLevelTemplate::Rows().back()) {
            total = max;  // the last level: nothing to rise to
        } else {
            LevelUp();
            total -= max;
        }
    }
    ParkingPlayerPrefs::SetXPPoint(total);
    // Read again because the row may have changed. With 5 points of 200 the bar is 155 x 0.025 =
    // 3.875 wide. The cap at 1 matters when the points carried over already exceed the new
    // requirement.
    const int need = parkingLevelTemplate->LevelMaxExp;
    const float fill = need > 0 ? std::min(1.0f, static_cast<float>(total) / static_cast<float>(need)) : 1.0f;
    if (Image* bar = levelProgress.get())
        if (RectTransform* rt = RectTransform::Of(bar->gameObject())) rt->SetSizeDelta({fill * kBarWidth, rt->sizeDelta().y});
}

void ParkingLevel::LevelUp() {
    ParkingLevelTemplate* next = RowOf(ParkingPlayerPrefs::GetPlayerLevel() + 1);
    if (!next) return;
    parkingLevelTemplate = next;
    // The bonus is shown before the new level is stored, so a read of the player level during this
    // call still gives the old one.
    if (ParkingController* lobby = ParkingController::instance.get()) lobby->ShowLevelBonus(next);
    ParkingPlayerPrefs::SetPlayerLevel(next->ParkingLevel);
    if (Text* t = levelTxt.get()) t->SetText(std::to_string(next->ParkingLevel));
}
