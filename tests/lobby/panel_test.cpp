// The lobby panel: its mode buttons, showing and hiding, the dialogs that wait for a free
// lobby, and its hand-over with the home menu and the campaign display.
#include <gtest/gtest.h>

#include "archive/GameArchives.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/GamePanel.h"
#include "panels/HomePanel.h"
#include "archive/screens/OfflineEarnings.h"
#include "lobby/NewWeapon.h"
#include "LobbyTest.h"

namespace {

using engine::SceneObject;
using Parking::ParkingPlayerPrefs;

// Stands in for a dialog of the lobby: answers one call by name and shows itself.
class StandInDialog : public engine::Component {
    COMPONENT(StandInDialog)
public:
    void Answer(const std::string& method) {
        RegisterMessage(method, [this](const engine::MessageArg& arg) {
            ++opened;
            this->arg = arg;
            gameObject().SetActive(true);
        });
    }
    int opened = 0;
    engine::MessageArg arg;
};

class LobbyPanel : public LobbyTest {
protected:
    StandInDialog* StandIn(const char* dialog, const char* method) {
        auto* d = Find(dialog)->AddComponent<StandInDialog>();
        d->Answer(method);
        return d;
    }
    std::string Label(const char* name) const { return Find(name)->GetComponent<engine::Text>()->text(); }
    // Tells whether a button can be pressed. This overload would hide the base's Open(), so the
    // using-declaration below brings that one back.
    bool Open(const char* button) const { return Find(button)->GetComponent<engine::Button>()->interactable(); }
    // The icon is looked up beneath the given button, because both mode buttons have a child with
    // the same name.
    bool Locked(const char* button) const { return QelUtils::FindGameObjectByNameInAllChildren(Find(button), "sp_lock")->activeSelf(); }
    // Each comparison adds 1 for an event of that name and 0 for another.
    static int Sent(const std::string& name) {
        int n = 0;
        for (auto& e : engine::Analytics::Sent()) n += e.name == name;
        return n;
    }
    using LobbyTest::Open;
};

TEST_F(LobbyPanel, ModeButtonsFollowTheCampaignLevelAndTheEntriesLeft) {
    struct Case { int level, entries; const char* bounty; bool bountyOpen; const char* hell; bool hellOpen; };
    // The rows sit on both sides of the two limits: Bounty is locked at 9 and open at 10, Hell is
    // locked at 49 and open at 50. At level 10 with 0 entries the Bounty button stays open and
    // only its text differs, since a press then leads to the extra entry.
    const Case cases[] = {
        {9, 3, "@1191", false, "@1192", false},
        {10, 0, "@1209", true, "@1192", false},
        {10, 2, "@1186", true, "@1192", false},
        {49, 1, "@1186", true, "@1192", false},
        {50, 1, "@1186", true, "@1190", true},
    };
    Open();
    GameArchives::SetMaxHellLevelIndex(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        CPlayerPrefs::SetInt("GA-LevelIndex", c.level);
        GameArchives::SetBountyTimes(c.entries);
        // The stored values change under a lobby that is already open, so its buttons are
        // refreshed by hand for each row.
        lobby->UpdateBtnText();
        EXPECT_EQ(Label("tx_startgame"), ZebTools::Format(StringTemplate::TextOf("@1188"), std::to_string(c.level)));
        const std::string bounty = ZebTools::Format(StringTemplate::TextOf(c.bounty), std::to_string(c.entries));
        EXPECT_EQ(Label("tx_bountymode"), bounty);
        EXPECT_EQ(Open("btn_bountymode"), c.bountyOpen);
        EXPECT_EQ(Locked("btn_bountymode"), !c.bountyOpen);
        EXPECT_EQ(Label("tx_hellmode"), ZebTools::Format(StringTemplate::TextOf(c.hell), "7"));
        EXPECT_EQ(Open("btn_hellmode"), c.hellOpen);
        EXPECT_EQ(Locked("btn_hellmode"), !c.hellOpen);
    }
}

TEST_F(LobbyPanel, BountyWithNoEntriesLeftOpensTheExtraEntryDialogOnly) {
    CPlayerPrefs::SetInt("GA-LevelIndex", 10);
    GameArchives::SetBountyTimes(0);
    Open();
    // Pressing the real button also covers its wiring to the lobby, not just the handler.
    Find("btn_bountymode")->GetComponent<engine::Button>()->onClick();
    EXPECT_TRUE(Find("BountyTimes")->activeSelf());
    EXPECT_EQ(GameArchives::BountyTimes(), 0);
    EXPECT_TRUE(lobby->IsOpen) << "no mode started";
}

TEST_F(LobbyPanel, HidingKeepsItRunningOffScreenAndShowingBringsItBack) {
    Open();
    // Opening the lobby may have sent this event already, so later counts are taken relative to
    // this one.
    const int shows = Sent("HC-OpenCompoundShop");
    lobby->SetActivePanel(false);
    // A hidden lobby counts as covered by a dialog, in line with the hints and queued dialogs that
    // wait until it is shown again.
    EXPECT_TRUE(lobby->IsDialogShowed());
    EXPECT_EQ(lobby->canvasGroup()->alpha, 0.0f);
    EXPECT_FALSE(lobby->canvasGroup()->blocksRaycasts);
    EXPECT_EQ(lobby->transform().localPosition(), engine::Vector3(9999, 9999, 9999));
    // The object stays active while hidden, since deactivating it would be no way to keep the
    // board earning; the income timer is still scheduled.
    EXPECT_TRUE(lobby->IsInvoking("EarningPerSecond"));
    // A new child goes behind the existing ones in the sibling order and is drawn over them, so
    // the lobby has to move to come out on top.
    SceneObject* later = SceneObject::Create("OpenedMeanwhile", canvasObj);
    // The second call finds the lobby already shown and must still send its event, which makes two
    // more in all.
    for (int i = 0; i < 2; ++i) lobby->SetActivePanel(true);
    EXPECT_FALSE(lobby->IsDialogShowed());
    EXPECT_EQ(lobby->canvasGroup()->alpha, 1.0f);
    EXPECT_EQ(lobby->transform().localPosition(), engine::Vector3::zero());
    EXPECT_GT(lobby->transform().GetSiblingIndex(), later->transform().GetSiblingIndex()) << "drawn over what opened since";
    EXPECT_EQ(Sent("HC-OpenCompoundShop"), shows + 2) << "every show, not once";
}

TEST_F(LobbyPanel, ANewGunDialogWaitsASecondAndForTheShopToClose) {
    // With level 1 as the highest gun so far, merging two level-1 guns gives a new one, and that
    // is what raises the dialog.
    CPlayerPrefs::SetInt("unlocked_plane", 1);
    ParkingPlayerPrefs::SetReturnedPlane();
    ParkingPlayerPrefs::SetPlayerLevel(20);  // no level-up dialog in the way
    Open();
    SceneObject* newGun = Find("NewWeapon");
    Spawn(1, 0), Spawn(1, 1);
    Find("ShopDialog")->SetActive(true);
    Find("ShopDialog")->SetActive(false);
    DropOn(Gun(0), 1);
    // 50 frames are about 0.8 s, still inside the one-second delay.
    Frames(50);
    EXPECT_FALSE(newGun->activeSelf()) << "not before a second";
    Find("ShopDialog")->SetActive(true);
    // With the 50 frames before, the second is long over, so only the open shop can be holding the
    // dialog back.
    Frames(120);
    EXPECT_FALSE(newGun->activeSelf()) << "not over the shop";
    Find("ShopDialog")->SetActive(false);
    // A waiting dialog must come up within about half a second of the lobby being free.
    Frames(31);
    ASSERT_TRUE(newGun->activeSelf());
    // Two guns of level 1 merge into one of level 2, so that is the gun on offer.
    EXPECT_EQ(newGun->GetComponent<NewWeapon>()->skinTemplate->Level, 2);
}

TEST_F(LobbyPanel, AQueuedDialogOpensOnlyOnceTheLobbyIsShownAgain) {
    ParkingPlayerPrefs::SetReturnedPlane();
    Open();
    lobby->SetActivePanel(false);
    // Asked for while hidden: the request is kept together with its amount, which the last check
    // reads from the opened dialog.
    lobby->ShowOfflineEarnings(1234);
    Frames(120);
    EXPECT_FALSE(Find("OfflineEarnings")->activeSelf());
    lobby->SetActivePanel(true);
    Frames(31);
    ASSERT_TRUE(Find("OfflineEarnings")->activeSelf());
    EXPECT_FLOAT_EQ(Find("OfflineEarnings")->GetComponent<OfflineEarnings>()->giftSilvert, 1234);
}

TEST_F(LobbyPanel, TheLiveLobbyReadsAsNoneOnceItsObjectIsGone) {
    Open();
    ASSERT_EQ(ParkingController::instance.get(), lobby);
    // The object is destroyed at once and not at the end of the frame, so the handle must already
    // read as null on the next line.
    engine::DestroyImmediate(&lobby->gameObject());
    EXPECT_EQ(ParkingController::instance.get(), nullptr);
}

TEST_F(LobbyPanel, TheHomeMenuLeavesALiveLobbyAloneAndTheBackButtonShowsIt) {
    CPlayerPrefs::SetInt("GA-LevelIndex", 6);
    CPlayerPrefs::SetInt("GA-UnlockParkingController", 1);
    Open();
    lobby->SetActivePanel(false);
    int asks = 0;
    // The counter is attached in the creation callback, so a request the menu makes while starting
    // up is counted too.
    PanelManager::Create<HomePanel>("UI/Prefabs/HomePanel", canvasObj,
                                    [&](HomePanel* h) { h->ED_OnClickSkin += [&] { ++asks; }; });
    Frames(1);
    // The live lobby, though hidden, is enough for the menu not to ask for another.
    EXPECT_EQ(asks, 0);
    int replays = 0;
    auto* hud = PanelManager::Create<GamePanel>("UI/Prefabs/GamePanel", canvasObj,
                                                [&](GamePanel* g) { g->ED_OnClickReset += [&](bool) { ++replays; }; });
    Frames(1);
    // One press does two things: it reports a single reset to the game panel's listener and brings
    // the hidden lobby back above that panel.
    Find("btn_back")->GetComponent<engine::Button>()->onClick();
    EXPECT_EQ(replays, 1);
    EXPECT_TRUE(lobby->IsOpen);
    EXPECT_GT(lobby->transform().GetSiblingIndex(), hud->transform().GetSiblingIndex());
}

}  // namespace
