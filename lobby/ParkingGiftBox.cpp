/*
 * Keeps a gun's level in a closed box until a timer, a tap or the lobby opens it. SetPlaneTempData
 * fills the box and starts the auto-open timer; the ways to open it meet in BeginOpening, which
 * plays the animation and schedules OpenBox. OpenBox frees the place, gives the box back to the
 * lobby and has the lobby spawn the gun. The flags isOpening and opened keep a timer and a tap
 * from both opening it. Boxes are reused, so Rewind has to clear one life completely before the
 * next.
 */
#include "lobby/ParkingGiftBox.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/UGUIAtlas.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlayerPrefs.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

REGISTER_COMPONENT(ParkingGiftBox);

void ParkingGiftBox::Awake() {
    rectTransform = RectTransform::Of(gameObject());
    GiftBoxIcon = QelUtils::FindComponent<Image>(&gameObject(), "GiftBoxIcon");
    animator = GetComponent<Animator>();
    mLook.Save(gameObject());
}

void ParkingGiftBox::Rewind() {
    TimerManager* timers = Singleton<TimerManager>::Instance();
    // Timers left from the last life would otherwise open the next gun too early.
    timers->ClearTimer(Handler<>(this, &ParkingGiftBox::TimingOpenBox));
    timers->ClearTimer(Handler<>(this, &ParkingGiftBox::OpenBox));
    Tween::Kill(this);
    // A GiftBoxRef taken in an earlier life no longer matches this number and returns null.
    ++use;
    PlaneSkinTemplate = nullptr;
    parkPlace = nullptr;
    opened = isOpening = isLevelUp = false;
    mLook.Restore();
}

std::string ParkingGiftBox::LookSprite(int look) { return "box_" + std::to_string(look); }

int ParkingGiftBox::Level() const { return PlaneSkinTemplate ? PlaneSkinTemplate->Level : 0; }

void ParkingGiftBox::SetPlaneTempData(SkinTemplate* row, int from) {
    if (Image* icon = GiftBoxIcon.get())
        icon->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, LookSprite(from));
    PlaneSkinTemplate = row;
    Singleton<TimerManager>::Instance()->DoOnce(kAutoOpenMillis, Handler<>(this, &ParkingGiftBox::TimingOpenBox));
}

void ParkingGiftBox::TimingOpenBox() {
    if (opened || isOpening) return;
    isOpening = true;
    BeginOpening();
}

void ParkingGiftBox::StartAutoOpen(bool isTips) {
    if (opened || isOpening) return;
    // Set before the offer is shown, so the auto-open timer finds it and leaves the box closed
    // while the dialog is up.
    isOpening = true;
    ParkingController* lobby = ParkingController::instance.get();
    // No row above this level means there is nothing to offer, and the box opens normally.
    SkinTemplate* up = lobby ? lobby->RowOfLevel(Level() + 1) : nullptr;
    if (isTips && up && ParkingPlayerPrefs::IsFreeLevelUp()) {
        // The box stays closed until the offer's dialog answers.
        lobby->ShowFreeLevelUp(this, up, ED_Void_B([box = GiftBoxRef(this)](bool levelUp) {
            if (ParkingGiftBox* waiting = box.get()) waiting->OnFreeLevelUp(levelUp);
        }));
        return;
    }
    BeginOpening();
}

void ParkingGiftBox::OnFreeLevelUp(bool up) {
    BeginOpening();
    // Still in time after BeginOpening: OpenBox reads the flag only when its delay of 500 ms has
    // passed.
    isLevelUp = isLevelUp || up;  // a video that ended while the dialog closed has set it already
    ParkingPlayerPrefs::SetActionTime("ads_levelup", ZebTools::GetCurrentTime() + kOfferRestSeconds);
}

void ParkingGiftBox::OpenWithoutOffer() {
    // isOpening is not checked, because a box waiting for its offer has it set already.
    if (!opened) BeginOpening();
}

void ParkingGiftBox::BeginOpening() {
    if (Animator* a = animator.get()) a->SetTrigger("open");
    Singleton<TimerManager>::Instance()->DoOnce(kOpenMillis, Handler<>(this, &ParkingGiftBox::OpenBox));
}

void ParkingGiftBox::OpenBox() {
    if (opened) return;
    SampleSound2D::PlayEffect("Open");
    opened = true;
    // Place and level are copied before Retire, since Rewind wipes both fields. A level 3 box with
    // the upgrade leaves a level 4 gun.
    ParkingPlace* place = parkPlace.get();
    const int level = Level() + (isLevelUp ? 1 : 0);
    isLevelUp = false;
    // Only a place that still holds this very box is cleared, and before the gun is spawned on it.
    if (place && place->GetBox() == this) place->SetParkingGiftBox(nullptr);
    ParkingController* lobby = ParkingController::instance.get();
    if (lobby) lobby->Retire(this);
    else Destroy(&gameObject());
    if (!lobby || !place) return;
    lobby->SpawnAPlane(level, place, false, false);
    lobby->SaveGame();
}

void ParkingGiftBox::OnPointerClick(PointerEventData&) { StartAutoOpen(true); }
