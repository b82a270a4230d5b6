// The try-a-gun and try-a-mode offers: what a watched video puts in force, declining, and one
// acceptance only.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "panels/ProbationPanel.h"
#include "support/MenuTest.h"

using namespace engine;

namespace {
// Test fixture for both offers. The helpers open a panel and hook its callbacks, which append
// short texts to events, so a test can check which callbacks ran and in what order.
class Offers : public testing_support::MenuTest {
protected:
    // The probation flag and the player's gun are static and would carry over into the next test,
    // so both go back to their starting values here.
    void TearDown() override {
        GameArchives::IsProbationPlayer = false;
        GameArchives::SetPlayerModel("1001");
        MenuTest::TearDown();
    }
    // Hooks the callbacks while the panel is being created, then runs one frame, so a test can tap
    // as soon as this returns.
    ProbationPanel* OpenGun(const char* key) {
        ProbationPanel* p = PanelManager::Create<ProbationPanel>(
            "UI/Prefabs/ProbationPanel", canvas, ED_1Param<ProbationPanel*>([this, key](ProbationPanel* o) {
                o->ProbationTemp = SkinTemplate::Tem(key);
                o->ED_UpdateWeaponModel += [this] { events.push_back("gun"); };
                o->ED_OnClickProbationClose += [this] { events.push_back("close"); };
            }));
        Frames(1);
        return p;
    }
    // isFree selects the button that accepts the offer: Btn_free when true, Btn_ads when false.
    ProbationBPanel* OpenMode(bool isFree) {
        ProbationBPanel* p = PanelManager::Create<ProbationBPanel>(
            "UI/Prefabs/ProbationBPanel", canvas, ED_1Param<ProbationBPanel*>([this, isFree](ProbationBPanel* o) {
                o->IsFree = isFree;
                // Writes the mode's key and the from number, as in "mode 1002 2". A null mode
                // leaves the key blank instead of crashing the test.
                o->ED_OnClickSelect +=
                    [this](ModeTemplate* m, int from) { events.push_back(Str("mode ", m ? m->key : "", " ", from)); };
                o->ED_OnClickProbationClose += [this] { events.push_back("close"); };
            }));
        Frames(1);
        return p;
    }
    std::vector<std::string> events;
};
}  // namespace

// A video gun paid off by this video becomes the player's own, unlocked before it is selected;
// short of its count, and for guns of other currencies, the video lends it for a round.
TEST_F(Offers, AWatchedVideoLendsTheGunOrPaysItOff) {
    // One round: the video count stored beforehand, then whether the gun ends up owned and the
    // count expected afterwards.
    struct Case {
        const char* key;
        int watched;  // before
        bool owned;
        int counted;  // after
    };
    // Gun 1021 goes from 2 to 3 videos and becomes owned, while from 1 it reaches 2 and is lent.
    // Gun 1002 is lent and its count stays 0.
    const Case cases[] = {{"1021", 2, true, 3}, {"1021", 1, false, 2}, {"1002", 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.key, " watched ", c.watched));
        events.clear();
        // The rounds share saved state. The first one leaves 1021 unlocked and selected, so
        // without this reset the second would find it already owned.
        GameArchives::IsProbationPlayer = false;
        GameArchives::SetPlayerModel("1001");
        PlayerPrefs::SetInt(Str("GA-AdsTimes", c.key), c.watched);
        PlayerPrefs::DeleteKey(Str("GA-Unlock-", c.key));
        ProbationPanel* offer = OpenGun(c.key);
        Tap("Btn_ads");
        Tap("Btn_ads");  // one video at a time
        // The video's result comes some frames after the tap, so the checks wait for it.
        Frames(30);
        EXPECT_EQ(Sent("rewardedVideo"), 1);
        // Cleared so that the next round's count of one starts from zero.
        Analytics::ClearSent();
        // The order matters: the weapon change is announced before the close.
        EXPECT_EQ(events, (std::vector<std::string>{"gun", "close"}));
        EXPECT_EQ(PlayerPrefs::GetInt(Str("GA-AdsTimes", c.key)), c.counted);
        EXPECT_EQ(GameArchives::IsUnlockModel(c.key), c.owned);
        // A lent gun does not replace the player's own. The model stays 1001 and the lent key is
        // kept apart in PlayerProbationTempKey.
        EXPECT_EQ(GameArchives::PlayerModel(), c.owned ? c.key : "1001");
        EXPECT_EQ(GameArchives::IsProbationPlayer, !c.owned);
        if (c.owned) {
            EXPECT_EQ(Toast(), StringTemplate::TextOf("@1035"));
        } else {
            EXPECT_EQ(GameArchives::PlayerProbationTempKey, c.key);
        }
        // Waiting for the old panel to go also keeps the next round's taps, which look buttons up
        // by name, from landing on it.
        EXPECT_TRUE(RunUntil([&] { return !Find("ProbationPanel"); })) << "its close clip destroys it";
        (void)offer;
    }
}

// No frame runs between the taps and the checks, so the close event must come from the first tap
// itself and not from the end of the clip. The later taps, the one on Btn_ads included, must do
// nothing.
TEST_F(Offers, DecliningClosesOnceBeforeTheCloseClip) {
    ProbationPanel* offer = OpenGun("1002");
    Tap("Btn_no");
    Tap("Btn_no");
    Tap("Btn_ads");
    EXPECT_EQ(events, std::vector<std::string>{"close"});
    EXPECT_EQ(offer->GetComponent<Animator>()->currentStateName(), "close");
    EXPECT_EQ(Param("NoTryUse", "model"), Text("Shotgun_01"));
    EXPECT_EQ(Sent("rewardedVideo"), 0);
    // The close clip has had no frames to finish and destroy the panel. It is removed by hand
    // because the next panel also has a Btn_no.
    DestroyImmediate(&offer->gameObject());

    events.clear();
    OpenMode(false);
    Tap("Btn_no");
    EXPECT_EQ(events, std::vector<std::string>{"close"});
    EXPECT_EQ(Param("NoTryModel", "model"), Text("BountyMode"));
}

// Covers both ways to accept. The free offer takes effect on the tap, and the paid one needs an
// available video and some frames for it to finish.
TEST_F(Offers, TheBountyOfferTakesOneAcceptance) {
    ProbationBPanel* free = OpenMode(true);
    EXPECT_TRUE(Shown("Btn_free") && !Shown("Btn_ads"));
    Tap("Btn_free");
    Tap("Btn_free");
    // Two taps give one mode event followed by one close, so the second tap was ignored.
    EXPECT_EQ(events, (std::vector<std::string>{"mode 1002 2", "close"}));
    EXPECT_EQ(Sent("TryModel"), 1);
    DestroyImmediate(&free->gameObject());

    events.clear();
    // With no video the tap shows a toast and adds no event. The final list of events would show
    // an extra entry if it had counted as an acceptance.
    videoAvailable = false;
    OpenMode(false);
    EXPECT_TRUE(Shown("Btn_ads") && !Shown("Btn_free"));
    Tap("Btn_ads");
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1021"));
    videoAvailable = true;
    Tap("Btn_ads");  // no video held the press: the player may accept again
    Tap("Btn_ads");
    Frames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"mode 1002 2", "close"}));
    EXPECT_EQ(Param("rewardedVideo", "from"), Text("ProbationBPanel"));
}

// With no video the gun offer says so and lends nothing; the offer stays for a later video.
TEST_F(Offers, WithNoVideoTheGunOfferSaysSoAndLendsNothing) {
    videoAvailable = false;
    OpenGun("1021");
    Tap("Btn_ads");
    // Runs as long as the successful case does, so a result that arrives late would still be
    // caught by the checks below.
    Frames(30);
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1021"));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(GameArchives::IsProbationPlayer);
    // The default of 0 lets this pass whether the count was left unset or stored as 0.
    EXPECT_EQ(PlayerPrefs::GetInt("GA-AdsTimes1021", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GemCount", 0), 0);
    EXPECT_EQ(Sent("rewardedVideo"), 0);
    EXPECT_TRUE(Shown("Btn_ads"));
}
