// The lobby shop: its gun rows against the highest gun reached, buying a gun for silver, gold or
// a video (as a gift box), and the privileges bought for silver.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "framework/tables/PrivilegeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/FirearmsItem.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "lobby/PrivilegeItem.h"
#include "lobby/ShopDialog.h"
#include "LobbyDialogTest.h"

namespace {

using engine::SceneObject;
using Parking::ParkingPlayerPrefs;
using Offer = FirearmsItem::Offer;

// Helpers for working the shop through the open lobby. They look the dialog and its rows up again
// on each call, so a test that reopens the shop or causes a re-sort gets what stands there now.
// Money is set after the shop is open and read back both from memory and from the committed store.
class LobbyShop : public LobbyDialogTest {
protected:
    ShopDialog* OpenShop(int highest) {
        // The highest gun is stored before the click because the rows take their offers from it.
        // The lobby is opened once and then reused, so a test may call this again with another
        // value to have the rows set anew.
        CPlayerPrefs::SetInt("unlocked_plane", highest);
        if (!lobby) Open();
        lobby->OnShopClick();
        return Find("ShopDialog")->GetComponent<ShopDialog>();
    }
    // The row showing a gun level (the list starts at level 1, one row a level).
    FirearmsItem* Row(int level) const {
        FirearmsItem* row = Find("ShopDialog")->GetComponent<ShopDialog>()->FirearmsRow(level - 1);
        // A missing row counts as level 0, which matches no gun. The check does not stop the test,
        // so the null pointer still goes back to the caller, which has to assert on it before use
        // if it may be missing.
        EXPECT_EQ(row ? row->SetSkinData()->Level : 0, level);
        return row;
    }
    static std::string TextIn(const engine::Component* row, const char* name) {
        return QelUtils::FindComponent<engine::Text>(&row->gameObject(), name)->text();
    }
    static bool ShownIn(const engine::Component* row, const char* name) {
        return QelUtils::FindGameObjectByNameInAllChildren(&row->gameObject(), name)->activeSelf();
    }
    // The index is a position on the screen, not a privilege: after a purchase re-sorts the list,
    // the same index shows another template. The search starts at obj_Privilege because names as
    // plain as "0" mean something only inside that list.
    PrivilegeItem* PrivilegeRow(int index) const {
        auto* rows = QelUtils::FindGameObjectByNameInAllChildren(Find("ShopDialog"), "obj_Privilege");
        return QelUtils::FindGameObjectByNameInAllChildren(rows, std::to_string(index))->GetComponent<PrivilegeItem>();
    }
};

TEST_F(LobbyShop, GunRowsFollowTheHighestGunReached) {
    struct Case { int highest, level; Offer offer; const char* price; bool reached; };
    // Offers go by the distance from the highest gun. At 7, levels 7 and 6 have no offer, 5 and 4
    // cost gold, 3 and 2 silver, and 1 a video; 8 and 9 are not reached. At 3, level 1 is two
    // below and costs gold, and level 2 has no offer.
    const Case cases[] = {
        {7, 1, Offer::Ads, "", true},       {7, 2, Offer::Silver, "360", true}, {7, 3, Offer::Silver, "1.3k", true},
        {7, 4, Offer::Gold, "600", true},   {7, 5, Offer::Gold, "900", true},   {7, 6, Offer::None, "", true},
        {7, 7, Offer::None, "", true},      {7, 8, Offer::None, "", false},     {7, 9, Offer::None, "", false},
        {3, 1, Offer::Gold, "300", true},   {3, 2, Offer::None, "", true},      {3, 4, Offer::None, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.highest) + " level " + std::to_string(c.level));
        // The shop is not closed between cases, so going from 7 to 3 also shows that an open shop
        // takes over the new highest gun.
        OpenShop(c.highest);
        FirearmsItem* row = Row(c.level);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ShownOffer(), c.offer);
        const struct { const char* button; Offer offer; } buttons[] = {
            {"Btn_ads", Offer::Ads}, {"Btn_silvert", Offer::Silver}, {"Btn_gold", Offer::Gold}, {"Btn_no", Offer::None}};
        // Comparing both sides as booleans checks the button that must show and the three that
        // must not in one go.
        for (auto& b : buttons) EXPECT_EQ(ShownIn(row, b.button), b.offer == c.offer) << b.button;
        // Each kind of offer writes to a text of its own. For a row with no offer the price in the
        // table is left unchecked.
        if (c.offer == Offer::Silver) {
            EXPECT_EQ(TextIn(row, "tx_price"), c.price);
        } else if (c.offer == Offer::Gold) {
            EXPECT_EQ(TextIn(row, "tx_price2"), c.price);
        } else if (c.offer == Offer::Ads) {
            EXPECT_EQ(TextIn(row, "tx_ads"), TextOf("@1179"));
        }
        const SkinTemplate* gun = row->SetSkinData();
        // A gun not yet reached keeps its name and picture hidden but still shows its level
        // number.
        EXPECT_EQ(TextIn(row, "tx_name"), c.reached ? TextOf(gun->SkinName.c_str()) : "???");
        EXPECT_EQ(row->sp_icon->sprite->name, c.reached ? gun->SkinIcon : gun->SkinIcon + "_locked");
        EXPECT_EQ(TextIn(row, "tx_level"), std::to_string(c.level));
        EXPECT_FALSE(ShownIn(row, "Obj_Discount")) << "no discount bought";
    }
}

TEST_F(LobbyShop, BoughtGunsArriveAsGiftBoxesOnTheFirstEmptyPlace) {
    OpenShop(7);
    SetSilver(1000);
    GameArchives::SetGoldCount(1000);
    // Level 2 costs 360 silver and level 4 costs 600 gold at a highest gun of 7, so 1000 of each
    // leaves 640 and 400. The order of the two buys decides which box gets place 0.
    Row(2)->BuyPlaneClickSilvert();
    Row(4)->BuyPlaneClickGold();
    ASSERT_NE(Place(0)->GetBox(), nullptr);
    EXPECT_EQ(Place(0)->GetBox()->Level(), 2);
    ASSERT_NE(Place(1)->GetBox(), nullptr);
    EXPECT_EQ(Place(1)->GetBox()->Level(), 4);
    EXPECT_EQ(Silver(), SilverOf(640));
    EXPECT_EQ(GameArchives::GoldCount(), 400);
    EXPECT_EQ(ParkingPlayerPrefs::GetShopTimes(2), 1);
    EXPECT_EQ(ParkingPlayerPrefs::GetShopTimes(4), 0) << "gold buys leave the silver prices alone";
    // The boxes and what they cost are in the store together.
    EXPECT_EQ(Committed(CurrencyController::kStoreKey), SilverOf(640));
    EXPECT_EQ(Committed("GA-GoldCount"), "400");
    // Only one entry is searched for, the level 4 box on place 1, so the rest of the saved board
    // can change without breaking this check.
    EXPECT_NE(Committed("saved_list_planes")->find(R"({"level":4,"parkingIndex":1})"), std::string::npos);
}

TEST_F(LobbyShop, APurchaseThatCannotBePaidOrPlacedChangesNothing) {
    struct Case { const char* name; float silver; int gold; bool fullBoard; int level; const char* toast; };
    // The first two cases lack money: 209 silver against 360, and 899 gold against 900, one short.
    // The third has more than the 600 gold it needs, so the missing place is the only reason left
    // to refuse.
    const Case cases[] = {
        {"silver short", 209, 0, false, 2, "@1203"},
        {"gold short", 0, 899, false, 5, "@1203"},
        {"full board", 1000, 1000, true, 4, "@1205"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenShop(7);
        SetSilver(c.silver);
        GameArchives::SetGoldCount(c.gold);
        if (c.fullBoard) Spawn(1, 0), Spawn(1, 1);
        FirearmsItem* row = Row(c.level);
        // The row's own offer picks the handler: level 2 sells for silver, levels 4 and 5 for
        // gold.
        if (row->ShownOffer() == Offer::Silver) row->BuyPlaneClickSilvert();
        else row->BuyPlaneClickGold();
        EXPECT_EQ(Toast(), TextOf(c.toast));
        EXPECT_EQ(Silver(), SilverOf(c.silver));
        EXPECT_EQ(GameArchives::GoldCount(), c.gold);
        // With an empty board a wrongly delivered box would land on place 0. On the full board
        // place 1 is looked at, where a gun stands.
        EXPECT_EQ(Place(c.fullBoard ? 1 : 0)->GetBox(), nullptr);
        // The guns are taken off again so that a case added after the full board starts with free
        // places.
        for (int i = 0; i < 2; ++i)
            if (Gun(i)) Gun(i)->DismantlePlane(true);
    }
}

TEST_F(LobbyShop, AGunForAVideoArrivesAsABoxAndClosesTheShop) {
    OpenShop(7);
    videoAvailable = false;
    Row(1)->BuyPlaneClickAds();
    EXPECT_EQ(Toast(), TextOf("@1021"));
    EXPECT_EQ(Place(0)->GetBox(), nullptr);
    videoAvailable = true;
    Row(1)->BuyPlaneClickAds();
    // The count is 1 after two taps, so the tap that found no video reported nothing.
    EXPECT_EQ(Sent("HC-ShopDialogPlayAdsGetGun"), 1);
    EXPECT_EQ(Place(0)->GetBox(), nullptr) << "0.3 s after the video";
    // At 60 frames a second 20 frames are about 0.33 s, just past the 0.3 s delay.
    Frames(20);
    ASSERT_NE(Place(0)->GetBox(), nullptr);
    EXPECT_EQ(Place(0)->GetBox()->Level(), 1);
    LetClose();
    EXPECT_FALSE(Shown("ShopDialog"));
}

TEST_F(LobbyShop, TheShopOpensOnTheTabLastChosen) {
    OpenShop(7);
    Tap("ShopDialog", "btn_privilege");
    EXPECT_TRUE(Find("obj_Privilege")->activeSelf());
    EXPECT_FALSE(Find("obj_Firearms")->activeSelf());
    EXPECT_TRUE(Find("obj_Right")->activeSelf());
    Tap("ShopDialog", "btn_close");
    LetClose();
    // The tab outlives closing and reopening the dialog. Going back to the firearms afterwards
    // shows that the choice works in both directions, with obj_Left and obj_Right following it.
    OpenShop(7);
    EXPECT_TRUE(Find("obj_Privilege")->activeSelf());
    Tap("ShopDialog", "btn_firearms");
    EXPECT_TRUE(Find("obj_Firearms")->activeSelf());
    EXPECT_TRUE(Find("obj_Left")->activeSelf());
    EXPECT_FALSE(Find("obj_Right")->activeSelf());
}

TEST_F(LobbyShop, PrivilegesBuyTheNextLevelAndTheBuyableRowsComeFirst) {
    ShopDialog* shop = OpenShop(7);
    ASSERT_EQ(shop->lis_PrivilegeTemplate.size(), PrivilegeTemplate::Lis().size());
    // With nothing bought, the first level of each type is the one on sale, so 1001 and 2001 lead
    // the list. The size is asserted first because these lines index into it.
    EXPECT_EQ(shop->lis_PrivilegeTemplate[0]->key, "1001");
    EXPECT_EQ(shop->lis_PrivilegeTemplate[1]->key, "2001");
    Tap("ShopDialog", "btn_privilege");

    // One silver below the price is refused, and the refusal starts no pause: the next purchase
    // goes through without a frame in between.
    SetSilver(14999);  // level 1 costs 15k
    PrivilegeRow(0)->BuyPlaneClick();
    EXPECT_EQ(Toast(), TextOf("@1203"));
    EXPECT_EQ(ParkingPlayerPrefs::GetGainLevel(1), 1001);

    SetSilver(15000);
    PrivilegeRow(0)->BuyPlaneClick();
    // The stored key names the next level to buy, not the last one bought. After buying 1001 it
    // reads 1002, while the effect comes from row 1001.
    EXPECT_EQ(ParkingPlayerPrefs::GetGainLevel(1), 1002);
    EXPECT_EQ(Silver(), SilverOf(0));
    EXPECT_EQ(Committed("unlocked_gainlevel_1"), "1002") << "with the silver it cost";
    EXPECT_FLOAT_EQ(lobby->GainGold, 110) << "the row of key 1001 sets the percentage";
    EXPECT_EQ(Sent("HC-ShopPrivilegeLevelType1=2"), 1);
    EXPECT_EQ(shop->lis_PrivilegeTemplate[0]->key, "1002") << "re-sorted";
    EXPECT_EQ(PrivilegeItem::StateOf(*PrivilegeTemplate::Tem(1001)), PrivilegeItem::State::Bought);
    EXPECT_EQ(PrivilegeItem::StateOf(*PrivilegeTemplate::Tem(1003)), PrivilegeItem::State::Later);

    // The discount applies to the buy button (offering the first gun below a highest gun of 5)
    // and to the shop's silver rows at once.
    CPlayerPrefs::SetInt("unlocked_plane", 4);
    // The first purchase used up the silver, so the second privilege needs a new balance.
    SetSilver(15000);
    Frames(20);  // past the pause after the re-sort
    PrivilegeRow(1)->BuyPlaneClick();
    EXPECT_EQ(ParkingPlayerPrefs::GetGainLevel(2), 2002);
    EXPECT_FLOAT_EQ(lobby->Discount, 2);
    EXPECT_EQ(LargeNumberController::ToText(lobby->BuyPrice()), "98");
    // This puts the highest gun back to 7, where level 2 is a silver row again. Its price of 360
    // less 2% is 352.8, shown as 353.
    OpenShop(7);
    Tap("ShopDialog", "btn_firearms");
    EXPECT_TRUE(ShownIn(Row(2), "Obj_Discount"));
    EXPECT_EQ(TextIn(Row(2), "tx_discount"), "2%");
    EXPECT_EQ(TextIn(Row(2), "tx_price"), "353");
}

// The rows re-sort at once after a purchase; the second tap of a double tap, 0.1 s later, lands
// on the next level's button and buys nothing; a tap after the pause buys as before.
TEST_F(LobbyShop, ADoubleTapOnAPrivilegeBuysOnce) {
    ShopDialog* shop = OpenShop(7);
    Tap("ShopDialog", "btn_privilege");
    // After the first level 85,000 is left, which covers the next one, as the third tap proves.
    // The second tap is therefore refused by the pause and not for want of silver.
    SetSilver(100000);
    PrivilegeRow(0)->Btn_gold->onClick();
    ASSERT_EQ(ParkingPlayerPrefs::GetGainLevel(1), 1002);
    ASSERT_EQ(shop->lis_PrivilegeTemplate[0]->key, "1002") << "re-sorted under the finger";
    Frames(6);
    PrivilegeRow(0)->Btn_gold->onClick();
    EXPECT_EQ(ParkingPlayerPrefs::GetGainLevel(1), 1002) << "the second tap of the double tap";
    EXPECT_EQ(Silver(), SilverOf(85000));
    // Together with the 6 frames above this makes 19, about 0.32 s after the purchase, so the
    // pause has to be over by then.
    Frames(13);
    PrivilegeRow(0)->Btn_gold->onClick();
    EXPECT_EQ(ParkingPlayerPrefs::GetGainLevel(1), 1003) << "a tap after the pause";
}

TEST_F(LobbyShop, WithTheLastLevelBoughtEveryRowOfItsTypeIsOwned) {
    // The key comes first and the type second. As the stored key is the next level to buy, 1011
    // leaves nothing of type 1 on sale.
    ParkingPlayerPrefs::SetGainLevel(1011, 1);
    ShopDialog* shop = OpenShop(7);
    Tap("ShopDialog", "btn_privilege");
    for (size_t i = 0; i < 9; ++i) {
        PrivilegeItem* row = PrivilegeRow(static_cast<int>(i));
        // The list mixes both types, so rows of the discount are passed over.
        if (row->SetSkinData()->GainType != 1) continue;
        EXPECT_TRUE(row->Btn_un->gameObject().activeSelf()) << row->SetSkinData()->key;
        EXPECT_FALSE(row->Btn_gold->gameObject().activeSelf());
    }
    EXPECT_EQ(shop->lis_PrivilegeTemplate[0]->key, "2001") << "only the discount has a level to buy";
}

// Here a video stays out until the test ends it with FinishVideo, which leaves time to tap again
// or close the shop.
class LobbyShopOnDevice : public LobbyDialogOnDevice {};

TEST_F(LobbyShopOnDevice, ASecondTapWhileTheVideoIsOutAsksNothingAndALateVideoStillPaysItsGun) {
    CPlayerPrefs::SetInt("unlocked_plane", 7);
    Open();
    lobby->OnShopClick();
    // This pointer is used again after the shop has closed, so the test relies on a closed shop
    // keeping its rows.
    FirearmsItem* row = Find("ShopDialog")->GetComponent<ShopDialog>()->FirearmsRow(0);
    row->BuyPlaneClickAds();
    row->BuyPlaneClickAds();
    EXPECT_EQ(VideosAsked(), 1);
    EXPECT_TRUE(row->IsClick());
    Tap("ShopDialog", "btn_close");
    LetClose();
    FinishVideo(true);
    Frames(30);
    ASSERT_NE(Place(0)->GetBox(), nullptr) << "the shop closed before the video ended; its gun comes all the same";
    EXPECT_EQ(Place(0)->GetBox()->Level(), 1);
    EXPECT_FALSE(row->IsClick()) << "the row takes a video again";
}

}  // namespace
