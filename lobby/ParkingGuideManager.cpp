/*
 * Shows one tutorial hint at a time, chosen from stored progress. StartGuide runs a routine that
 * waits out its delay and any dialog, then reads the counts of purchases and merges to decide
 * which hint is shown. Nothing about the current step is kept here, so it can be started again
 * after each purchase.
 */
#include "lobby/ParkingGuideManager.h"

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "framework/QelUtils.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingPlayerPrefs.h"

using namespace engine;
using Parking::ParkingPlayerPrefs;

REGISTER_COMPONENT(ParkingGuideManager);

namespace {
constexpr float kPoll = 0.5f;
constexpr int kBuysBeforeMerge = 2;

void Show(const Ref<SceneObject>& obj, bool on) {
    if (SceneObject* o = obj.get()) o->SetActive(on);
}
}  // namespace

void ParkingGuideManager::Awake() {
    buyGuide = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), "buyGuide");
    mergeGuide = QelUtils::FindGameObjectByNameInAllChildren(&gameObject(), "mergeGuide");
    Btn_Buy = QelUtils::FindComponent<Button>(&gameObject(), "Btn_Buy");
    if (Button* buy = Btn_Buy.get())
        buy->onClick += [] {
            if (ParkingController* lobby = ParkingController::instance.get()) lobby->OnBuyClick();
        };
}

void ParkingGuideManager::StartGuide(float time) { StartRoutine(IEUpdateGuide(time)); }

Routine ParkingGuideManager::IEUpdateGuide(float time) {
    co_await WaitForSeconds(time);
    // A lobby that does not exist counts as busy, so the routine keeps polling every half second
    // until there is one.
    auto busy = [] {
        const ParkingController* lobby = ParkingController::instance.get();
        return !lobby || lobby->IsDialogShowed();
    };
    while (busy()) co_await WaitForSeconds(kPoll);
    // Read after the wait, so progress made while a dialog was open counts.
    if (ParkingPlayerPrefs::GetBuyedPlane(1) < kBuysBeforeMerge) {
        Show(buyGuide, true);
    } else if (ParkingPlayerPrefs::GetMergedPlane()) {
        HideGuides();
    } else {
        Show(buyGuide, false);
        Show(mergeGuide, true);
    }
}

void ParkingGuideManager::HideGuides() {
    Show(buyGuide, false);
    Show(mergeGuide, false);
}
