// The backpack: a carousel of the guns reached, centred on the player's gun; OK makes the gun
// at the centre the player's.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/ListScrollRect.h"
#include "framework/ui/ListToCenter.h"
#include "lobby/Backpack.h"
#include "LobbyDialogTest.h"

namespace {

class LobbyBackpack : public LobbyDialogTest {
protected:
    Backpack* OpenBackpack(int highest, const char* gun) {
        CPlayerPrefs::SetInt("unlocked_plane", highest);
        GameArchives::SetSelectModel(gun);
        if (!lobby) Open();
        lobby->OnBackpackClick();
        Frames(60);  // the carousel glides to its place
        return Find("Backpack")->GetComponent<Backpack>();
    }
    std::string Centred() const {
        const Backpack* pack = Find("Backpack")->GetComponent<Backpack>();
        return pack->SelectTemplate ? pack->SelectTemplate->key : "none";
    }
};

TEST_F(LobbyBackpack, ItShowsTheGunsReachedCentredOnThePlayersGun) {
    struct Case { int highest; const char* gun; size_t shown; const char* centred; };
    const Case cases[] = {
        {1, "1001", 1, "1001"},
        {5, "1003", 5, "1003"},
        {5, "1005", 5, "1005"},
        {5, "1020", 5, "1001"},  // a gun not among those reached: the first one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        Backpack* pack = OpenBackpack(c.highest, c.gun);
        EXPECT_EQ(pack->lis_SkinTemplate.size(), c.shown);
        EXPECT_EQ(Centred(), c.centred);
        const SkinTemplate* row = SkinTemplate::Tem(c.centred);
        EXPECT_EQ(pack->tx_SkinLevel->text(), "lv." + std::to_string(row->Level));
        EXPECT_EQ(pack->tx_SkinName->text(), TextOf(row->SkinName.c_str()));
        Tap("Backpack", "btn_close");
        LetClose();
        EXPECT_FALSE(Shown("Backpack"));
    }
}

TEST_F(LobbyBackpack, OkMakesTheCentredGunThePlayersAndItsIconTheLobbys) {
    Backpack* pack = OpenBackpack(5, "1005");
    pack->sListToCenter->SetTargetPos(1);
    Frames(60);
    EXPECT_EQ(Centred(), "1002");
    Tap("Backpack", "btn_ok");
    Tap("Backpack", "btn_ok");
    EXPECT_EQ(GameArchives::PlayerModel(), "1002");
    EXPECT_EQ(lobby->sp_UseSkin->sprite->name, "gun_2");
    LetClose();
    EXPECT_FALSE(Shown("Backpack"));
    // The next opening starts from the player's gun again.
    lobby->OnBackpackClick();
    Frames(60);
    EXPECT_EQ(Centred(), "1002");
}

TEST_F(LobbyBackpack, OkWaitsForACentredGun) {
    Backpack* pack = OpenBackpack(1, "1001");
    Tap("Backpack", "btn_close");
    LetClose();
    // A carousel that reports no centre (as one without its list would): OK does nothing.
    pack->mListView = nullptr;
    lobby->OnBackpackClick();
    EXPECT_EQ(pack->SelectTemplate, nullptr);
    Tap("Backpack", "btn_ok");
    EXPECT_TRUE(Shown("Backpack"));
    EXPECT_EQ(GameArchives::PlayerModel(), "1001");
    Tap("Backpack", "btn_close");
    LetClose();
    EXPECT_FALSE(Shown("Backpack"));
}

}  // namespace
