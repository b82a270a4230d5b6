// Achievements: a row's state from its counter and claim flag, the order both lists show, the
// claim and what it pays, the badge of an achievement button and the tip banner.
#include <gtest/gtest.h>

#include "../ArchiveTest.h"
#include "archive/screens/AchievementItem.h"
#include "archive/screens/AchievementsBtn.h"
#include "archive/ArchivePlatform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/StringTemplate.h"
#include "panels/GemFlyPanel.h"
#include "panels/PopupTipsPanel.h"
#include "support/CommittedStore.h"

namespace {

using engine::PlayerPrefs;
using State = AchievementItem::State;

// key, counter key, count, gems, gold
std::string Row(const std::string& key, const std::string& counter, int count, int gems, int gold) {
    // Builds one table row: %^% parts the fields and %-% parts the rows. The third field stays
    // empty, and the icon and text keys derive from the row's key, so row C has icon_C and @C,
    // which the banner test looks for.
    return key + "%^%icon_" + key + "%^%%^%" + counter + "%^%@" + key + "%^%@" + key + "i%^%" + std::to_string(count) +
           "%^%" + std::to_string(gems) + "%^%" + std::to_string(gold);
}

class Achievements : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        ConfigManager::Initialize();
        // The small tables go in after Initialize, so the lists hold these five rows alone. Each
        // gold amount differs, so a payment shows which row it came from.
        AchievementTemplate::SetSerializeCsv(Row("A", "cA", 5, 0, 10) + "%-%" + Row("B", "cB", 5, 0, 20) + "%-%" +
                                             Row("C", "cC", 5, 0, 30) + "%-%" + Row("Gems", "cG", 1, 7, 0) + "%-%" +
                                             Row("Zero", "cZ", 0, 0, 40));
        StringTemplate::SetSerializeCsv("@C%^%Sharp eye");
        GameArchives::Init();
        engine::SceneObject::Create("Canvas")->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        ConfigManager::Reset();  // the game's own tables again
        ArchiveTest::TearDown();
    }
    // The pointer is used unchecked, so the key must be one of the rows that SetUp stores.
    static AchievementTemplate& R(const char* key) { return *AchievementTemplate::Tem(key); }
    // Puts a space after each key, the last one too, so an expected text ends in a space.
    static std::string Keys(const std::vector<AchievementTemplate*>& rows) {
        std::string out;
        for (const AchievementTemplate* r : rows) out += r->key + " ";
        return out;
    }
};

// The bar is the counter divided by the count and is not held at 1: 3 of 5 gives 0.6 and 7 of 5
// gives 1.4. A count of 0 can't be divided by, so it has its own rows.
TEST_F(Achievements, StateAndBarFollowTheCounterAndTheClaim) {
    struct Case {
        const char* key;
        int counter;
        bool claimed;
        State state;
        float bar;
    };
    const Case cases[] = {
        {"A", 0, false, State::InProgress, 0.0f},  {"A", 3, false, State::InProgress, 0.6f},
        {"A", 5, false, State::Claimable, 1.0f},   {"A", 7, false, State::Claimable, 1.4f},
        {"A", 7, true, State::Claimed, 1.4f},      {"Zero", 0, false, State::Claimable, 1.0f},  // a count of 0 is a full bar
        {"Zero", 3, false, State::Claimable, 1.0f},
    };
    for (const Case& c : cases) {
        AchievementTemplate& row = R(c.key);
        PlayerPrefs::SetInt(row.PlayerPrefsFrom, c.counter);
        // Written for unclaimed cases as well, because the cases reuse the same rows and an
        // earlier flag would carry over.
        PlayerPrefs::SetInt("GA-Gift-" + row.key, c.claimed ? 1 : 0);
        EXPECT_EQ(AchievementItem::StateOf(row), c.state) << c.key << " at " << c.counter;
        EXPECT_FLOAT_EQ(AchievementItem::Progress(row), c.bar) << c.key << " at " << c.counter;
    }
}

TEST_F(Achievements, ListsShowTheClaimableThenThoseInProgressThenTheClaimed) {
    PlayerPrefs::SetInt("cA", 5);
    PlayerPrefs::SetInt("GA-Gift-A", 1);
    PlayerPrefs::SetInt("cB", 3);
    PlayerPrefs::SetInt("cC", 5);
    // C has 5 of 5 and Zero needs nothing, so both can be claimed; B has 3 of 5 and Gems 0 of 1; A
    // is claimed. Within a state the rows keep their table order.
    EXPECT_EQ(Keys(AchievementItem::ListOrder()), "C Zero B Gems A ");
    EXPECT_TRUE(AchievementItem::AnyClaimable());
}

TEST_F(Achievements, AClaimPaysItsGoldOnceWithTheFlagInOneCommit) {
    PlayerPrefs::SetInt("cC", 5);
    // Commits the counter beforehand, so the committed flag and gold read below can come from the
    // claim alone. No frame runs in between, so the claim itself has to commit them.
    PlayerPrefs::Save();
    EXPECT_TRUE(AchievementItem::Claim(R("C")));
    EXPECT_EQ(GameArchives::GoldCount(), 30);
    EXPECT_EQ(testing_support::Committed("GA-Gift-C"), "1");
    EXPECT_EQ(testing_support::Committed("GA-GoldCount"), "30");
    EXPECT_EQ(Sent("Achievement"), 1);
    EXPECT_EQ(engine::ParamsText(*engine::Analytics::Sent().back().parameters), "id:C ");

    EXPECT_FALSE(AchievementItem::Claim(R("C"))) << "claimed: a second tap pays nothing";
    EXPECT_FALSE(AchievementItem::Claim(R("B"))) << "in progress: nothing to claim";
    // Gives a late payment the chance to show up before the totals are read again.
    Frames(1);
    EXPECT_EQ(GameArchives::GoldCount(), 30);
    EXPECT_EQ(Sent("Achievement"), 1);
}

// The row's gold is 0, so the claim must add 7 gems, leave the gold alone and still store its
// flag.
TEST_F(Achievements, AGemOnlyRowPaysItsGems) {
    PlayerPrefs::SetInt("cG", 1);
    EXPECT_TRUE(AchievementItem::Claim(R("Gems")));
    Frames(1);
    EXPECT_EQ(GameArchives::GemCount(), 7);
    EXPECT_EQ(GameArchives::GoldCount(), 0);
    EXPECT_EQ(testing_support::Committed("GA-Gift-Gems"), "1");
}

TEST_F(Achievements, TheBadgeShowsWithinFiveSecondsOfSomethingToClaim) {
    // Zero can be claimed from the start because its count is 0. Without this flag the badge would
    // show before anything was reached.
    PlayerPrefs::SetInt("GA-Gift-Zero", 1);
    engine::SceneObject* button = engine::SceneObject::Create("btn_achievement");
    // The badge must be a child of the button under this name, and it exists before the component
    // is added.
    engine::SceneObject* badge = engine::SceneObject::Create("newa", button);
    button->AddComponent<AchievementsBtn>();
    Frames(2);
    EXPECT_FALSE(badge->activeSelf());
    PlayerPrefs::SetInt("cB", 5);
    // Five seconds at 60 frames each, with two frames to spare, since the button may take that
    // long to notice a change.
    Frames(5 * 60 + 2);
    EXPECT_TRUE(badge->activeSelf());
    // B is the one row that can be claimed here, so paying it has to take the badge away again.
    ASSERT_TRUE(AchievementItem::Claim(R("B")));
    Frames(5 * 60 + 2);
    EXPECT_FALSE(badge->activeSelf());
}

TEST_F(Achievements, AReachedTipQueuesTheTopBannerOnce) {
    ArchivePlatform::SetLeaderboardSupported(true);
    GameArchives::SendReach("C", "GA-ReachC");
    // The second call has the same key and the same flag name, so it must not queue a second tip.
    GameArchives::SendReach("C", "GA-ReachC");
    PopupTipsPanel* banner = PopupTipsPanel::mPopupTopIconPanel.get();
    ASSERT_NE(banner, nullptr);
    ASSERT_EQ(banner->lis_IconTipsData.size(), 1u);
    EXPECT_EQ(banner->lis_IconTipsData[0].Icon, "icon_C");
    // The row holds the key @C, and the banner must show the text that the string table gives for
    // it.
    EXPECT_EQ(banner->lis_IconTipsData[0].Txt, "Sharp eye");
}

}  // namespace
