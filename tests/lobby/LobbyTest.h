// Fixture of the lobby tests: the lobby panel from its real template under a canvas set up as
// the game's, a fixed clock, the player's silver set by the test, and reads of what the store
// has committed (support/CommittedStore.h).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/SceneObject.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "framework/CPlayerPrefs.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingGiftBox.h"
#include "lobby/ParkingManager.h"
#include "lobby/ParkingPlace.h"
#include "lobby/ParkingPlane.h"
#include "panels/PopupTipsPanel.h"
#include "support/AppInScene.h"
#include "support/CommittedStore.h"
#include "support/EngineTest.h"

class LobbyTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::LocalClock::SetFixed({2026, 3, 7, 10, 0, 0});
        app.Make();
        GameArchives::CleanStoreOnce();  // the fresh store's one-time wipe happens before the test writes
        CurrencyController::ReloadFromStore();
        canvasObj = engine::SceneObject::Create("Canvas");
        auto* canvas = canvasObj->AddComponent<engine::Canvas>();
        canvas->scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {1080, 1920};
        canvas->matchWidthOrHeight = 0.5f;
        canvas->Refresh();
    }
    void TearDown() override {
        CurrencyController::ReloadFromStore();
        EngineTest::TearDown();
    }

    ParkingController* Open() {
        lobby = PanelManager::Create<ParkingController>(ParkingController::kPrefab, canvasObj);
        Frames(1);
        return lobby;
    }
    // The lobby as a new run finds it: the old panel gone, a new one from the store.
    ParkingController* Reopen() {
        engine::DestroyImmediate(&lobby->gameObject());
        CurrencyController::ReloadFromStore();
        return Open();
    }

    static void SetSilver(float amount) {
        CurrencyController::Lis_SilverBalance() = LargeNumberController::ToScientificCountForFloat(amount);
        CurrencyController::DebitBalance(0, 0.0f);  // stores it
    }
    static std::string Silver() { return CPlayerPrefs::GetString(CurrencyController::kStoreKey, ""); }
    static std::string SilverOf(float amount) {
        return LargeNumberController::ToCacheText(LargeNumberController::ToScientificCountForFloat(amount));
    }

    ParkingPlace* Place(int i) const { return lobby->parkingManager->GetPlace(i); }
    ParkingPlane* Gun(int i) const { return Place(i) ? Place(i)->GetPlane() : nullptr; }
    int LevelAt(int i) const { return Gun(i) ? Gun(i)->Level() : 0; }
    ParkingPlane* Spawn(int level, int place) { return lobby->SpawnAPlane(level, Place(place), false, false); }
    // Drags the gun to a world point and lets go there.
    static void DropAt(ParkingPlane* gun, engine::Vector3 world) {
        gun->transform().SetPosition(world);
        gun->Release();
    }
    void DropOn(ParkingPlane* gun, int place) { DropAt(gun, Place(place)->transform().position()); }
    engine::SceneObject* Find(const std::string& name) const {
        return QelUtils::FindGameObjectByNameInAllChildren(canvasObj, name);
    }

    static std::optional<std::string> Committed(const std::string& key) { return testing_support::Committed(key); }
    // The text of the toast on screen ("" for none).
    static std::string Toast() {
        PopupTipsPanel* toast = PopupTipsPanel::mPopupTipsPanel.get();
        auto* label = toast ? QelUtils::FindComponent<engine::Text>(&toast->gameObject(), "Text") : nullptr;
        return label ? label->text() : "";
    }
    static std::string TextOf(const char* key) { return StringTemplate::TextOf(key); }

    testing_support::AppInScene app;
    engine::SceneObject* canvasObj = nullptr;
    ParkingController* lobby = nullptr;
};
