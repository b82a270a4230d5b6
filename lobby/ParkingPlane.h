// ParkingPlane: one gun on the merge board, a child of the place it stands on. The player drags
// it onto another place: an empty one moves it, a gun of its level merges the two (600 ms on
// the resting gun), another gun swaps places, the delete bin throws it away; anything else
// sends it back. Every few seconds it shows its income as a "+" pop-up.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "lobby/BuiltLook.h"

namespace engine {
class Animator;
class Camera;
class Image;
class ParticleSystem;
class RectTransform;
class Text;
}  // namespace engine
class ParkingPlace;
class SkinTemplate;

class ParkingPlane : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IDragHandler,
                     public engine::IPointerUpHandler {
    COMPONENT(ParkingPlane)
public:
    static constexpr int kMergeMillis = 600;
    static constexpr float kMoveSeconds = 0.5f;

    engine::Ref<engine::ParticleSystem> particleSystem;
    engine::Ref<engine::Image> sp_Icon;
    engine::Ref<engine::Text> tx_popup_earnings;
    engine::Ref<engine::Animator> an_Animator;
    engine::Ref<engine::RectTransform> rectTransform;
    bool isRandomTime = false;  // the first pop-up comes at a random time (guns from the save)
    bool IsMerge = false;       // the 600 ms of a merge: no pointer, no drops
    engine::Ref<ParkingPlace> parkPlace;
    engine::Ref<engine::Camera> UICamera;
    int TimerTimes = 0;

    SkinTemplate* PlaneSkinTemplate() const { return planeSkinTemplate; }
    // Gives the gun its row and refreshes it (SetPlaneTempData).
    void SetPlaneSkinTemplate(SkinTemplate* row);
    int Level() const;
    // The level a save records: the resulting one while merging.
    int SavedLevel() const { return IsMerge ? Level() + 1 : Level(); }

    void SetPlaneTempData();
    void UpdateEarning();
    // Starts the 600 ms merge on this, the resting gun.
    void PlaneLevelUp(bool isplay);
    void MergeEnd(bool isplay);
    void MergeEndWithSound();
    void MergeEndQuiet();
    // Takes the gun off the board (to the lobby's spares) and empties its place; isUpdate
    // recomputes the lobby's income.
    void DismantlePlane(bool isUpdate);
    // Back to how it was built, its calls still due cancelled, for its next life.
    void Rewind();
    // Re-homes the gun on the place and slides it there.
    void MoveToPlace(ParkingPlace* place);
    float GetEarningPerSecond() const;

    // The pointer: press, drag to a screen point, release where the gun now lies.
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void DragTo(engine::Vector2 screen);
    void Release();

    void Awake() override;

private:
    // Drops this gun on a resting gun of its level.
    void MergeOnto(ParkingPlane* target);
    void SnapBack();
    void PutOn(ParkingPlace* place);

    SkinTemplate* planeSkinTemplate = nullptr;
    std::string mPopupText;  // the pop-up for mPopupPercent
    float mPopupPercent = 0;
    BuiltLook mLook;
};
