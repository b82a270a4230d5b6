// The merge board: opening places, the drop rules, merges and the queue of items waiting for a
// place.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Text.h"
#include "framework/TimerManager.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/ParkingLevel.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "LobbyTest.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using Parking::ParkingPlayerPrefs;

// Board of six places over an empty store. Tests place guns with Spawn, let one go through DropOn
// or DropAt, run frames until the merge or slide ends, then compare Board() or LevelAt(). Frames
// count as 1/60 s, so waits such as Frames(40) are about 0.67 s.
class LobbyBoard : public LobbyTest {
protected:
    // The three values go into the store before Open(), because the lobby builds its places from
    // the store; the timer is cleared after it, since its handler needs the lobby object.
    void SetUp() override {
        LobbyTest::SetUp();
        ParkingPlayerPrefs::SetNumOfPlaces(6);
        ParkingPlayerPrefs::SetReturnedPlane();  // the tutorial is done
        ParkingPlayerPrefs::SetPlayerLevel(20);  // merges raise no level, so no level-up dialog blocks the board
        Open();
        // Gift boxes arriving by themselves would land on the places the tests empty.
        Singleton<TimerManager>::Instance()->ClearTimer(Handler<>(lobby, &ParkingController::UpdateGiveBox));
    }
    int Clips(const std::string& clip) const {
        int n = 0;
        for (auto& p : engine::AudioSystem::Instance().played()) n += p.clip == clip;
        return n;
    }
    // Levels of places 0..5, 0 for none; "B" marks a box.
    std::string Board() const {
        std::string out;
        for (int i = 0; i < 6; ++i) {
            if (i) out += " ";
            // The box is tested first because LevelAt() gives 0 for a place without a gun, which
            // would make a boxed place read as empty.
            if (Place(i)->GetBox()) out += "B";
            else out += std::to_string(LevelAt(i));
        }
        return out;
    }
};

TEST_F(LobbyBoard, OpensPlacesFromTheFrontUpToTwelve) {
    struct Case { int places; int open; bool rows; };
    for (const Case& c : {Case{2, 2, false}, Case{5, 5, true}, Case{20, 12, true}}) {
        SCOPED_TRACE(c.places);
        ParkingPlayerPrefs::SetNumOfPlaces(c.places);
        // The number of open places is read when the panel is built, so each new count needs a
        // fresh lobby.
        Reopen();
        EXPECT_EQ(lobby->parkingManager->places.size(), static_cast<size_t>(c.open));
        for (int i = 0; i < 12; ++i) EXPECT_EQ(Find("Place_" + std::to_string(i))->activeSelf(), i < c.open) << i;
        EXPECT_EQ(Find("cols_2")->activeSelf(), c.rows);
        EXPECT_EQ(Find("sp_cols_2")->activeSelf(), c.rows);
    }
}

// Each case starts from guns of level 1 on place 0, 3 on place 1, 3 on place 2, a gift box on
// place 3 and nothing on 4 and 5, and drops the gun of place `from`.
TEST_F(LobbyBoard, DropRules) {
    enum Where { OnPlace, OnBin, Nowhere, Own };
    struct Case { const char* name; int from; Where where; int to; std::string after; bool back; };
    // `to` counts only for OnPlace; the other targets ignore it. In the merge case "1 3 3 B"
    // becomes "1 0 4 B": the dragged gun's place empties and the target's gun rises a level.
    const Case cases[] = {
        {"empty place: moves", 0, OnPlace, 4, "0 3 3 B 1 0", false},
        {"other level: swaps", 0, OnPlace, 1, "3 1 3 B 0 0", false},
        {"same level: merges", 1, OnPlace, 2, "1 0 4 B 0 0", false},
        {"gift box: goes back", 0, OnPlace, 3, "1 3 3 B 0 0", true},
        {"own place: goes back", 0, Own, 0, "1 3 3 B 0 0", true},
        {"nowhere: goes back", 0, Nowhere, 0, "1 3 3 B 0 0", true},
        {"delete bin: gone, nothing paid", 1, OnBin, 0, "1 0 3 B 0 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one lobby, so what the previous one left is removed first. A box needs
        // both steps: destroying its object and clearing the place's pointer to it.
        for (int i = 0; i < 6; ++i) {
            if (ParkingPlane* g = Gun(i)) g->DismantlePlane(true);
            if (ParkingGiftBox* b = Place(i)->GetBox()) {
                engine::DestroyImmediate(&b->gameObject());
                Place(i)->SetParkingGiftBox(nullptr);
            }
        }
        Spawn(1, 0), Spawn(3, 1), Spawn(3, 2);
        lobby->SpawnABox(2, Place(3));
        // A known balance, so that a payment for the binned gun, or for any other drop, would show
        // in the stored silver below.
        SetSilver(500);
        Frames(1);
        ParkingPlane* gun = Gun(c.from);
        // Read before the drop, since DropAt moves the gun's transform; it is the position a
        // refused gun must return to.
        const Vector3 home = gun->transform().position();
        switch (c.where) {
        case OnPlace: DropOn(gun, c.to); break;
        case OnBin: DropAt(gun, lobby->deleteBin->transform().position()); break;
        case Nowhere: DropAt(gun, home + Vector3(0, -200, 0)); break;
        case Own: DropAt(gun, home + Vector3(5, 5, 0)); break;
        }
        // Checked before any frame runs: a refused gun is back within Release() itself, without a
        // slide.
        if (c.back) {
            EXPECT_EQ(gun->transform().position(), home);
        }
        EXPECT_EQ(Silver(), SilverOf(500));
        Frames(40);  // past a merge and a swap's slide
        EXPECT_EQ(Board(), c.after);
        for (int i = 0; i < 6; ++i) {
            if (ParkingPlane* g = Gun(i)) {
                EXPECT_EQ(g->transform().position(), Place(i)->transform().position()) << i;
            }
        }
    }
}

TEST_F(LobbyBoard, GunsOfTheLastLevelSwapInsteadOfMerging) {
    // The skin table has one row per level, so its size is the highest level a gun can have.
    const int last = static_cast<int>(SkinTemplate::Lis().size());
    Spawn(last, 0), Spawn(last, 1);
    DropOn(Gun(0), 1);
    Frames(40);
    EXPECT_EQ(LevelAt(0), last);
    EXPECT_EQ(LevelAt(1), last);
    // A merge would have emptied place 0 and set this flag on the gun at the target place.
    EXPECT_FALSE(Gun(1)->IsMerge);
}

TEST_F(LobbyBoard, AMergingGunRefusesDropsAndItsEmptiedPlaceTakesANewOne) {
    Spawn(2, 0), Spawn(2, 1), Spawn(2, 2);
    DropOn(Gun(0), 1);
    ASSERT_TRUE(Gun(1)->IsMerge);
    // The dragged gun gives up its place at the drop, not when the merge ends, so place 0 is free
    // while the merge still runs.
    EXPECT_EQ(lobby->parkingManager->GetEmptyPlace(), Place(0));
    DropOn(Gun(2), 1);
    EXPECT_EQ(LevelAt(2), 2) << "the dragged gun went back";
    EXPECT_EQ(Gun(2)->transform().position(), Place(2)->transform().position());
    Frames(40);
    EXPECT_EQ(LevelAt(1), 3);
}

TEST_F(LobbyBoard, AReleaseWhileADialogShowsLeavesTheGunWhereItWasLetGo) {
    Spawn(1, 0);
    SceneObject* shop = Find("ShopDialog");
    shop->SetActive(true);
    const Vector3 spot = Place(4)->transform().position();
    DropOn(Gun(0), 4);
    EXPECT_EQ(Gun(0)->transform().position(), spot) << "off its place until dragged again";
    EXPECT_EQ(LevelAt(4), 0);
    shop->SetActive(false);
    // Place 0 still owns the gun although it lies over place 4. With the dialog hidden, a second
    // release from the same spot is enough to move it.
    Place(0)->GetPlane()->Release();
    EXPECT_EQ(LevelAt(4), 1);
}

TEST_F(LobbyBoard, AMergeToANewHighestGunStoresItAddsPointsAndPlaysNoEndSound) {
    struct Case { int highest; int newHighest; int endSounds; };
    for (const Case& c : {Case{1, 2, 0}, Case{5, 5, 1}}) {
        SCOPED_TRACE(c.highest);
        CPlayerPrefs::SetInt("unlocked_plane", c.highest);
        CPlayerPrefs::SetInt("e_point", 0);
        Spawn(1, 0), Spawn(1, 1);
        // Cleared just before the drop, so the counts below cover this merge alone.
        engine::AudioSystem::Instance().ClearPlayed();
        DropOn(Gun(0), 1);
        // No frame has run since the drop: the highest level and the points are stored at once,
        // while the gun itself changes level only after more than half a second.
        EXPECT_EQ(ParkingPlayerPrefs::GetUnlockedPlaneLevel(), c.newHighest);
        EXPECT_EQ(ParkingPlayerPrefs::GetXPPoint(), 2) << "two level-1 guns give 2 points";
        Frames(30);  // 0.5 s: still merging
        EXPECT_EQ(LevelAt(1), 1);
        Frames(10);
        EXPECT_EQ(LevelAt(1), 2);
        EXPECT_EQ(Clips("Sounds/Merge"), 1) << "the merging sound at the start";
        EXPECT_EQ(Clips("Sounds/Win"), c.endSounds) << "the end sound only below the highest gun";
        // Frees place 1 for the next case, which spawns there again.
        Gun(1)->DismantlePlane(true);
        Frames(30);  // the new gun's dialog comes a second after the merge: out of the way
        Find("NewWeapon")->SetActive(false);
    }
    // Counted over both cases: the first raises the highest gun from 1 to 2 and sends the event,
    // while the second, already at 5, adds none.
    int sent = 0;
    for (auto& e : engine::Analytics::Sent()) sent += e.name == "HC-UnlockedGunLevel=2";
    EXPECT_EQ(sent, 1);
}

// What a kill in the middle of a merge leaves: the store has already committed the merged gun at
// its new level (and the dragged one gone), with the highest level and the points.
TEST_F(LobbyBoard, AStoreWrittenMidMergeReopensWithTheMergedGun) {
    CPlayerPrefs::SetInt("unlocked_plane", 3);
    Spawn(3, 0), Spawn(3, 1), Spawn(1, 2);
    // Commits the board with both level-3 guns, so the level-4 gun read below can only have been
    // written by the drop.
    lobby->SaveGame();
    DropOn(Gun(0), 1);
    ASSERT_TRUE(Gun(1)->IsMerge);
    EXPECT_EQ(Committed("saved_list_planes"),
              R"({"listPlanes":[{"level":4,"parkingIndex":1},{"level":1,"parkingIndex":2}],"listBoxes":[],"listCaches":[]})");
    EXPECT_EQ(Committed("unlocked_plane"), "4");
    EXPECT_EQ(Committed("e_point"), "4");
    // Destroys the panel in mid-merge and builds a new one, so the board comes from the store and
    // not from the running animation.
    Reopen();
    EXPECT_EQ(Board(), "0 4 1 0 0 0");
}

TEST_F(LobbyBoard, QueuedItemsTakeFreedPlacesInOrder) {
    for (int i = 0; i < 5; ++i) Spawn(1, i);
    // The second argument is the number of guns. Place 5 takes the first level-2 gun at once; the
    // other and both level-3 guns wait, which makes the queue 2, 3, 3.
    lobby->CacheAndSpawnNewPlane(2, 2, false);
    lobby->CacheAndSpawnNewPlane(3, 2, false);
    EXPECT_EQ(Board(), "1 1 1 1 1 2");
    ASSERT_EQ(lobby->CachedObjects().size(), 3u);
    Gun(3)->DismantlePlane(true);
    Gun(1)->DismantlePlane(true);
    Frames(31);  // one tick of 0.5 s
    // One tick serves both free places, lowest index first whatever order they were emptied in:
    // the waiting 2 goes to place 1 and the first 3 to place 3.
    EXPECT_EQ(Board(), "1 2 1 3 1 2");
    EXPECT_EQ(lobby->CachedObjects().size(), 1u);
    EXPECT_EQ(Committed("saved_list_planes").value_or("").find(R"("listCaches":[{"level":3,"type":1}])") != std::string::npos,
              true);
}

TEST_F(LobbyBoard, ANewGunShowsItsIncomeFiveSecondsAfterItIsMade) {
    ParkingPlane* gun = Spawn(1, 0);
    auto* popup = QelUtils::FindComponent<engine::Text>(&gun->gameObject(), "tx_popup_earnings");
    // 290 frames, about 4.8 s, is just short of the five seconds; the 20 more below reach about
    // 5.2 s.
    Frames(4 * 60 + 50);
    EXPECT_EQ(popup->text(), "");
    Frames(20);
    EXPECT_EQ(popup->text(), "+5");
}

}  // namespace
