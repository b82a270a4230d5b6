// The lobby's lists clone their rows from a template: every shown "@" label of a row says its
// text, the claimed achievement's "Claimed" among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "archive/screens/AchievementItem.h"
#include "framework/tables/AchievementTemplate.h"
#include "support/ShownLabels.h"
#include "LobbyTest.h"

namespace {

using testing_support::EmptyShownLabels;

class LobbyListLabels : public LobbyTest {};

TEST_F(LobbyListLabels, EveryShownLabelOfAClonedRowSaysItsText) {
    // Every achievement claimed: the rows in view are claimed rows.
    for (AchievementTemplate* row : AchievementTemplate::Lis()) {
        // A row without a counter key has no stored progress to raise, so it cannot be brought to
        // its goal here.
        if (row->PlayerPrefsFrom.empty()) continue;
        // Progress is raised to the row's goal but never lowered: should two rows share a key, a
        // later goal of 10 leaves a stored 50 as it is.
        CPlayerPrefs::SetInt(row->PlayerPrefsFrom, std::max(row->AchievementCount, CPlayerPrefs::GetInt(row->PlayerPrefsFrom, 0)));
        AchievementItem::Claim(*row);
    }
    // Stored before Open, so the lobby starts with it.
    CPlayerPrefs::SetInt("unlocked_plane", 9);
    Open();
    struct Case {
        const char* dialog;
        std::function<void(ParkingController&)> open;
    };
    const Case cases[] = {
        {"ShopDialog", [](ParkingController& l) { l.OnShopClick(); }},
        {"Backpack", [](ParkingController& l) { l.OnBackpackClick(); }},
        {"Achievement", [](ParkingController& l) { l.OnClickAchievement(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        c.open(*lobby);
        Frames(30);
        // A hidden dialog has no shown labels and would pass the next check for nothing, so the
        // test stops here if it did not open.
        ASSERT_TRUE(Find(c.dialog)->activeInHierarchy());
        EXPECT_EQ(EmptyShownLabels(*Find(c.dialog)), std::vector<std::string>{});
        Find(c.dialog)->SetActive(false);
    }
    const std::string claimed = TextOf("@1936");
    bool seen = false;
    // The loop has put the dialog away, and the search below skips inactive objects, so it must be
    // active again.
    Find("Achievement")->SetActive(true);
    for (engine::Text* label : Find("Achievement")->GetComponentsInChildren<engine::Text>(false))
        seen |= label->gameObject().name == "@1936" && label->text() == claimed;
    // One matching label is enough. This guards against a list that shows no claimed row, which
    // the check for empty labels alone would not notice.
    EXPECT_TRUE(seen) << "the claimed row says \"" << claimed << "\"";
}

}  // namespace
