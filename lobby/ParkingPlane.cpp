/*
 * Runs a gun's life on the board: a call repeated each second counts towards the income pop-up,
 * and the pointer's release decides between move, swap, merge, delete and return. In a merge the
 * dropped gun leaves at once, while the resting one sets IsMerge, plays its effects and asks the
 * lobby for the next level when a timer ends. The gun's parkPlace and the place's parkingPlane
 * must name each other, so PutOn and DismantlePlane change both. A retired gun can live again,
 * which is why Rewind has to undo whatever a life leaves behind.
 */
#include "lobby/ParkingPlane.h"


#include "archive/LargeNumberController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/UGUIAtlas.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingGuideManager.h"
#include "lobby/ParkingLevel.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "platform/GameApplication.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

REGISTER_COMPONENT(ParkingPlane);

namespace {
constexpr float kFirstPopup = 2.0f;        // seconds to the first pop-up count of a new gun
constexpr float kRandomFirstPopup = 12.0f;  // ... of a gun restored from the save: at random within
constexpr int kPopupEvery = 4;              // counts between two pop-ups
constexpr int kBoostedCount = 4;            // a count under the x2 boost

ParkingController* Lobby() { return ParkingController::instance.get(); }

void SetSprite(const Ref<Image>& image, const std::shared_ptr<const Sprite>& sprite) {
    if (Image* i = image.get()) i->sprite = sprite;
}
}  // namespace

void ParkingPlane::Awake() {
    SceneObject* root = &gameObject();
    rectTransform = RectTransform::Of(root);
    particleSystem = QelUtils::FindComponent<ParticleSystem>(root, "fx_merge");
    sp_Icon = QelUtils::FindComponent<Image>(root, "sp_Icon");
    tx_popup_earnings = QelUtils::FindComponent<Text>(root, "tx_popup_earnings");
    an_Animator = GetComponent<Animator>();
    if (Canvas* canvas = QelUtils::RootCanvas()) UICamera = canvas->eventCamera();
    // SetPlaneTempData starts, tests and cancels the repeat by this text, so the spelling must
    // match there.
    RegisterMethod("UpdateEarning", &ParkingPlane::UpdateEarning);
    // Rewind restores the look saved here, so it is taken before a row changes the icons.
    mLook.Save(*root);
}

void ParkingPlane::Rewind() {
    CancelInvoke();
    Tween::Kill(this);
    // A merging gun never leaves the board; its end is cancelled all the same.
    if (IsMerge) {
        // The gun does not remember which of the two ends PlaneLevelUp chose, so both are cleared.
        TimerManager* timers = Singleton<TimerManager>::Instance();
        timers->ClearTimer(Handler<>(this, &ParkingPlane::MergeEndWithSound));
        timers->ClearTimer(Handler<>(this, &ParkingPlane::MergeEndQuiet));
    }
    if (ParticleSystem* fx = particleSystem.get()) fx->Stop(true, true);
    planeSkinTemplate = nullptr;
    // Only the gun's side of the link is dropped. The place must have let go of the gun before, as
    // DismantlePlane sees to.
    parkPlace = nullptr;
    isRandomTime = IsMerge = false;
    TimerTimes = 0;
    mPopupText.clear();
    mPopupPercent = 0;
    mLook.Restore();
}

// 0 stands for a gun without a row, for instance after Rewind.
int ParkingPlane::Level() const { return planeSkinTemplate ? planeSkinTemplate->Level : 0; }

void ParkingPlane::SetPlaneSkinTemplate(SkinTemplate* row) {
    planeSkinTemplate = row;
    // An empty text makes UpdateEarning build the pop-up again even though the percentage is
    // unchanged.
    mPopupText.clear();
    SetPlaneTempData();
}

void ParkingPlane::SetPlaneTempData() {
    // A gun that gets a new row may be counting already; the old repeat is cancelled so that one
    // runs at a time.
    if (IsInvoking("UpdateEarning")) CancelInvoke("UpdateEarning");
    const float first = isRandomTime ? ZebTools::RandomBetween(0.0f, kRandomFirstPopup) : kFirstPopup;
    InvokeRepeating("UpdateEarning", first, 1.0f);
    // The random start is used up here: a later refresh of the same gun starts from kFirstPopup
    // again.
    isRandomTime = false;
    if (!planeSkinTemplate) return;
    auto icon = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, planeSkinTemplate->SkinIcon);
    SetSprite(sp_Icon, icon);
    SceneObject* root = &gameObject();
    for (const char* copy : {"Item1", "Item2"})
        if (auto* image = QelUtils::FindComponent<Image>(root, copy)) image->sprite = icon;
}

void ParkingPlane::UpdateEarning() {
    const ParkingController* lobby = Lobby();
    // From TimerTimes 0, a new gun counts 1 at 2 s and reaches 4 at 5 s, then pops up every 4 s.
    // Under the boost each call adds 4 at once, so it pops up every second.
    TimerTimes += lobby && lobby->IsGainSpeed ? kBoostedCount : 1;
    if (TimerTimes < kPopupEvery) return;
    if (Text* popup = tx_popup_earnings.get()) {
        static const Color kBoosted = ZebTools::ColorHx16toRGB("#FFFD00");
        static const Color kPlain = ZebTools::ColorHx16toRGB("#FFFFFF");
        popup->color = ParkingPlayerPrefs::IsGainGoldX5() ? kBoosted : kPlain;
        // The text changes only with the gun and the income percentage: made once for each.
        const float percent = lobby ? lobby->GainGold : 100.0f;
        if (mPopupText.empty() || percent != mPopupPercent) {
            mPopupPercent = percent;
            mPopupText = "+" + LargeNumberController::ToText(GetEarningPerSecond());
        }
        if (popup->text() != mPopupText) popup->SetText(mPopupText);
    }
    if (Animator* a = an_Animator.get()) a->Play("MergeEarning");
    TimerTimes = 0;
}

float ParkingPlane::GetEarningPerSecond() const {
    if (!planeSkinTemplate) return 0;
    const ParkingController* lobby = Lobby();
    const float percent = lobby ? lobby->GainGold : 100.0f;
    // GainGold is a percentage: an Earning of 200 at 150 gives 200 x 150 x 0.01 = 300.
    return LargeNumberController::AnalysisPowerForString(planeSkinTemplate->Earning) * percent * 0.01f;
}

void ParkingPlane::PlaneLevelUp(bool isplay) {
    // Set before the wait, so that drags and drops are refused and SavedLevel() already counts the
    // merge. The row stays the old one meanwhile: a gun of level 3 has Level() 3 and SavedLevel()
    // 4 until MergeEnd.
    IsMerge = true;
    if (ParticleSystem* fx = particleSystem.get()) {
        fx->Clear();
        fx->Play();
    }
    SampleSound2D::PlayEffect("Merging");
    GameApplication::Instance()->TapticImpact(QelApplication::TapticImpactType::Heavy);
    if (Animator* a = an_Animator.get()) a->Play("Merge");
    // A timer without arguments: a merge takes nothing from the heap.
    Singleton<TimerManager>::Instance()->DoOnce(
        kMergeMillis, Handler<>(this, isplay ? &ParkingPlane::MergeEndWithSound : &ParkingPlane::MergeEndQuiet));
}

// One method for each value of isplay, since the timer passes no argument.
void ParkingPlane::MergeEndWithSound() { MergeEnd(true); }
void ParkingPlane::MergeEndQuiet() { MergeEnd(false); }

void ParkingPlane::MergeEnd(bool isplay) {
    if (isplay) SampleSound2D::PlayEffect("Merge");
    const int next = Level() + 1;
    if (ParkingController* lobby = Lobby()) lobby->PlaneLevelUp(next, this, true);
    IsMerge = false;
    // The place already holds this gun; setting it again makes the badge show the new level.
    if (ParkingPlace* place = parkPlace.get()) place->SetParkingPlane(this);
}

void ParkingPlane::DismantlePlane(bool isUpdate) {
    // The place is emptied only if it still names this gun, so a place that has since been given
    // to another gun keeps that one.
    if (ParkingPlace* place = parkPlace.get(); place && place->GetPlane() == this) place->SetParkingPlane(nullptr);
    parkPlace = nullptr;
    // The repeat and any slide are stopped before the gun is handed over, so nothing from this
    // life runs on in the next.
    CancelInvoke();
    Tween::Kill(this);
    ParkingController* lobby = Lobby();
    if (lobby) lobby->Retire(this);
    else Destroy(&gameObject());
    // MergeOnto passes false and leaves the income alone here; a gun thrown in the bin passes
    // true.
    if (isUpdate && lobby) lobby->UpdateEarningsSpeed();
}

void ParkingPlane::MoveToPlace(ParkingPlace* place) {
    // PutOn keeps the gun where it is on screen, and the tween then brings it to the centre of its
    // new parent. The tween's target is this gun, so Tween::Kill(this) ends it.
    PutOn(place);
    if (RectTransform* rt = rectTransform.get()) Tween::AnchorPos(rt, Vector2::zero(), kMoveSeconds).SetTarget(this);
}

// Re-homes the gun on the place, where it stands.
void ParkingPlane::PutOn(ParkingPlace* place) {
    // The place must not be null, and the place left behind is not told: the caller empties it or
    // puts another gun there.
    parkPlace = place;
    gameObject().SetParent(&place->gameObject(), true);
    place->SetParkingPlane(this);
}

void ParkingPlane::SnapBack() {
    // A drag changes the position but not the parent, so setting the position back undoes it
    // entirely.
    if (ParkingPlace* place = parkPlace.get()) transform().SetPosition(place->transform().position());
    SampleSound2D::PlayEffect("Move");
}

// ---- the pointer -----------------------------------------------------------------------------

void ParkingPlane::OnPointerDown(PointerEventData&) {
    const ParkingController* lobby = Lobby();
    if (!lobby || lobby->IsDialogShowed() || IsMerge) return;
    // The dragged gun draws over the other places.
    if (ParkingPlace* place = parkPlace.get()) {
        // Siblings draw in order, so the place goes last in its row and the row last among the
        // rows. Moving the place alone would lift the gun over its own row only.
        place->transform().SetAsLastSibling();
        if (Transform* row = place->transform().parent()) row->SetAsLastSibling();
    }
    SampleSound2D::PlayEffect("Move");
}

void ParkingPlane::OnDrag(PointerEventData& e) { DragTo(e.position); }

void ParkingPlane::OnPointerUp(PointerEventData&) { Release(); }

void ParkingPlane::DragTo(Vector2 screen) {
    ParkingController* lobby = Lobby();
    if (!lobby || lobby->IsDialogShowed() || IsMerge) return;
    const float z = transform().position().z;
    const Camera* cam = UICamera.get();
    // The depth is kept from before the drag. Without a camera the screen point serves directly as
    // the world position.
    transform().SetPosition(cam ? cam->ScreenToWorldPoint({screen.x, screen.y, z}) : Vector3(screen.x, screen.y, z));
    if (ParkingManager* board = lobby->parkingManager.get())
        board->TipsEqualLevelPlace(Level(), parkPlace ? parkPlace->PlaceIndex : -1, true);
}

void ParkingPlane::Release() {
    ParkingController* lobby = Lobby();
    ParkingManager* board = lobby ? lobby->parkingManager.get() : nullptr;
    if (!board || lobby->IsDialogShowed()) return;
    // The level and the place's index are read before the branches, which may retire the gun or
    // re-home it; the highlight is switched off below with the values the drag used.
    const int level = Level();
    ParkingPlace* own = parkPlace.get();
    const int ownIndex = own ? own->PlaceIndex : -1;
    bool changed = true;
    if (IsMerge) {
        changed = false;
    } else if (ParkingPlace* target = board->GetNearestPlace(transform().position()); !target || target == own) {
        // The bin is tried only when no other place is near, so a place wins over it.
        SceneObject* bin = lobby->deleteBin.get();
        if (bin && board->IsNear(bin->transform(), transform().position())) {
            SampleSound2D::PlayEffect("Delete");
            if (Animator* a = lobby->an_Down.get()) a->Play("Delete");
            DismantlePlane(true);  // nothing is paid back
        } else {
            SnapBack();
            changed = false;
        }
    } else if (target->IsEmpty()) {
        if (own) own->SetParkingPlane(nullptr);
        // PutOn re-homes the gun without moving it, so it must be laid on the target first.
        transform().SetPosition(target->transform().position());
        PutOn(target);
        SampleSound2D::PlayEffect("Move");
    } else if (ParkingPlane* other = target->GetPlane(); !other || other->IsMerge) {
        SnapBack();  // a gift box or a merging gun refuses the drop
        changed = false;
    } else {
        transform().SetPosition(other->transform().position());
        // Two guns of equal level that the lobby will not merge change places like unequal ones.
        if (other->Level() == level && lobby->CanMergeLevel(level)) {
            MergeOnto(other);
        } else {
            // The order makes the swap work without emptying a place. With A on place 0 and B on
            // place 1, PutOn writes A into place 1, then MoveToPlace writes B over A in place 0.
            PutOn(target);
            if (own) other->MoveToPlace(own);
            SampleSound2D::PlayEffect("Move");
        }
    }
    board->TipsEqualLevelPlace(level, ownIndex, false);
    // A merge is saved while it still runs, with the resting gun recorded at its resulting level
    // through SavedLevel().
    if (changed) lobby->SaveGame();
}

void ParkingPlane::MergeOnto(ParkingPlane* target) {
    ParkingController* lobby = Lobby();
    // Read before the gun is dismantled: once rewound, its Level() is 0.
    const int level = Level();
    if (!ParkingPlayerPrefs::IsGuideDone()) {
        // StartGuide runs with the merged flag set and the returned flag not yet set;
        // IsGuideDone() turns true only after it, and this block is not entered again.
        ParkingPlayerPrefs::SetMergedPlane();
        if (ParkingGuideManager* guide = lobby->parkingGuideManager.get()) {
            guide->HideGuides();
            guide->StartGuide(1.0f);
        }
        ParkingPlayerPrefs::SetReturnedPlane();
    }
    DismantlePlane(false);
    bool isplay = true;
    // Only a merge at the highest unlocked level opens a new one. With 5 unlocked, two guns of
    // level 5 unlock 6 and announce it, and the merge ends without its sound; two of level 3
    // change nothing here.
    if (level == ParkingPlayerPrefs::GetUnlockedPlaneLevel()) {
        ParkingPlayerPrefs::SetUnlockedPlaneLevel(level + 1);
        if (SkinTemplate* next = lobby->RowOfLevel(level + 1)) lobby->ShowMergeNewPlane(next);
        isplay = false;
    }
    target->PlaneLevelUp(isplay);
    // The bar gets the resulting level at once, without waiting for the merge to end.
    if (ParkingLevel* bar = lobby->parkingLevel.get()) bar->UpdateProgress(level + 1);
}
