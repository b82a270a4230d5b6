// ParkingGiftBox: an unopened gun on a place of the board. It opens by itself 5 s after it
// arrives, or at once when tapped (a tap may first offer a free upgrade through the lobby's
// dialog), and 500 ms after opening leaves a gun of its level on its place.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "lobby/BuiltLook.h"

namespace engine {
class Animator;
class Image;
class RectTransform;
}  // namespace engine
class ParkingPlace;
class SkinTemplate;

class ParkingGiftBox : public engine::Component, public engine::IPointerClickHandler {
    COMPONENT(ParkingGiftBox)
public:
    static constexpr int kAutoOpenMillis = 5000;
    static constexpr int kOpenMillis = 500;
    static constexpr double kOfferRestSeconds = 30;

    SkinTemplate* PlaneSkinTemplate = nullptr;  // the gun inside
    engine::Ref<engine::Image> GiftBoxIcon;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<ParkingPlace> parkPlace;
    bool opened = false;
    bool isOpening = false;
    bool isLevelUp = false;
    unsigned use = 0;  // the box's lives: reused, it is a new box to whoever waited on the last

    // Back to how it was built, its calls still due cancelled, for its next life.
    void Rewind();

    int Level() const;
    // The gun and the look ("box_" + from); starts the 5 s auto-open.
    void SetPlaneTempData(SkinTemplate* row, int from);
    // The Game atlas picture of a box of look `look` ("box_1").
    static std::string LookSprite(int look);
    void TimingOpenBox();
    // Opens now; isTips (a tap) may offer the free upgrade first.
    void StartAutoOpen(bool isTips);
    void OnFreeLevelUp(bool up);
    // Opens a box that waited for an offer that is no longer there, at its own level.
    void OpenWithoutOffer();
    void OpenBox();

    void OnPointerClick(engine::PointerEventData& e) override;
    void Awake() override;

private:
    void BeginOpening();

    BuiltLook mLook;
};

// A box as it was when someone began waiting on it: empty once that box has opened (and gone
// back to the lobby's spares), so a box reused later never gets a call meant for the one before.
class GiftBoxRef {
public:
    GiftBoxRef() = default;
    explicit GiftBoxRef(ParkingGiftBox* box) : mBox(box), mUse(box ? box->use : 0) {}
    ParkingGiftBox* get() const {
        ParkingGiftBox* box = mBox.get();
        return box && box->use == mUse ? box : nullptr;
    }

private:
    engine::Ref<ParkingGiftBox> mBox;
    unsigned mUse = 0;
};
