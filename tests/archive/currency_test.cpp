/*
 * Exercises the silver balance, a number held as twelve groups of three decimal digits with the
 * lowest group first, so "1,2,0,..." is 2001. Credits and debits go through CurrencyController,
 * and the tests compare the groups, the short display text, the stored text and the change event.
 * The balance and its listeners are static and outlive a test, so the fixture resets them around
 * each one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "archive/CurrencyBallance.h"
#include "archive/CurrencyController.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "archive/LargeNumberController.h"
#include "engine/services/PlayerPrefs.h"
#include "support/EngineTest.h"

namespace {

using engine::PlayerPrefs;

class ArchiveCurrency : public testing_support::EngineTest {
protected:
    // ReloadFromStore drops the balance in memory and the store is read at the next use, so a test
    // can still write its own "silver" text first.
    void SetUp() override {
        EngineTest::SetUp();
        CurrencyController::ReloadFromStore();
    }
    // The listeners added by tests hold references to their local counters, which are gone by now.
    // They must be cleared before anything can raise the event again.
    void TearDown() override {
        CurrencyController::onBalanceChanged.Clear();
        CurrencyController::ReloadFromStore();
        EngineTest::TearDown();
    }
    static ScientificCountList G(std::vector<int> v) { return LargeNumberController::MakeGroups(v); }
    // Writes the groups straight into the balance in memory, which does not store them. The debit
    // of nothing that follows does.
    static void SetBalance(std::vector<int> v) {
        CurrencyController::Lis_SilverBalance() = G(v);
        CurrencyController::DebitBalance(0, G({}));
    }
    // The fallback text tells a key that was never written from a stored balance of zero.
    static std::string Stored() { return PlayerPrefs::GetString("silver", "<absent>"); }
};

// Reading the default of 2000 stores nothing; the first credit does.
TEST_F(ArchiveCurrency, FreshStoreHoldsTwoThousand) {
    EXPECT_EQ(CurrencyController::GetTextBalance(0), "2k");
    EXPECT_EQ(Stored(), "<absent>");
    CurrencyController::CreditBalance(0, 1.0f);
    EXPECT_EQ(Stored(), "1,2,0,0,0,0,0,0,0,0,0,0");
}

TEST_F(ArchiveCurrency, CreditCarriesAndDebitBorrows) {
    struct Case {
        std::vector<int> balance, amount;
        bool credit;
        std::vector<int> after;
        const char* text;
    };
    const Case cases[] = {
        {{999}, {1}, true, {0, 1}, "1k"},
        {{1}, {999, 999}, true, {0, 0, 1}, "1m"},
        {{5, 0, 1}, {10}, false, {995, 999, 0}, "999.9k"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 999}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, true,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1004}, "1004d"},  // the top group takes no carry out
    };
    // In the third case 1000005 less 10 borrows twice: 5 - 10 becomes 995, the empty thousands
    // become 999 and the million goes to 0. The text for 999995 is cut, not rounded, so it reads
    // 999.9k and not 1000k.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetBalance(c.balance);
        if (c.credit) CurrencyController::CreditBalance(0, G(c.amount));
        else EXPECT_TRUE(CurrencyController::DebitBalance(0, G(c.amount)));
        EXPECT_EQ(LargeNumberController::CompareTheSize(CurrencyController::Lis_SilverBalance(), G(c.after)), 0);
        EXPECT_EQ(CurrencyController::GetTextBalance(0), c.text);
        EXPECT_EQ(Stored(), LargeNumberController::ToCacheText(G(c.after)));
    }
}

// The balance is 1000005, so 1000006 is one too many. Refused debits, by groups or by float,
// neither change the store nor raise the event; a debit of the exact balance does both.
TEST_F(ArchiveCurrency, DebitAboveBalanceIsRefused) {
    SetBalance({5, 0, 1});
    int changes = 0;
    CurrencyController::onBalanceChanged += [&] { ++changes; };
    EXPECT_FALSE(CurrencyController::DebitBalance(0, G({6, 0, 1})));
    EXPECT_FALSE(CurrencyController::DebitBalance(0, 2e6f));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Stored(), "5,0,1,0,0,0,0,0,0,0,0,0");
    EXPECT_TRUE(CurrencyController::DebitBalance(0, G({5, 0, 1})));
    EXPECT_EQ(CurrencyController::GetTextBalance(0), "0");
    EXPECT_EQ(changes, 1);
}

// Twelve full groups make 10^36 - 1. A float credit that large fills every group with 999 and a
// further one adds nothing, unlike a credit by groups, which can take the top group past 999.
TEST_F(ArchiveCurrency, FloatCreditPastTheGroupsSaturates) {
    CurrencyController::CreditBalance(0, 1e36f);
    EXPECT_EQ(Stored(), "999,999,999,999,999,999,999,999,999,999,999,999");
    CurrencyController::CreditBalance(0, 1e38f);
    EXPECT_EQ(CurrencyController::GetTextBalance(0), "999.9d");
}

// Only the top group is held at the limit. The lowest still carries as usual: 999 + 1 leaves 0 and
// puts 1 in the thousands.
TEST_F(ArchiveCurrency, TheTopGroupStopsAtTheLargestInt) {
    constexpr int kMax = std::numeric_limits<int>::max();
    SetBalance({999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kMax - 1});
    CurrencyController::CreditBalance(0, G({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));
    EXPECT_EQ(CurrencyController::Lis_SilverBalance()[11].UnitNumber, kMax);
    EXPECT_EQ(Stored(), "0,1,0,0,0,0,0,0,0,0,0," + std::to_string(kMax));
    // A balance stored at the limit stays there under more credits and carries.
    PlayerPrefs::SetString("silver", "0,0,0,0,0,0,0,0,0,0,0," + std::to_string(kMax));
    CurrencyController::ReloadFromStore();
    CurrencyController::CreditBalance(0, G({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 999, kMax}));
    // The group below the top now holds 999, so this 1 sends a carry into a top group that is
    // already full.
    CurrencyController::CreditBalance(0, G({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(CurrencyController::Lis_SilverBalance()[11].UnitNumber, kMax);
}

// A credit to currency 1 raises the event but adds nothing, and its text is that of the silver:
// 2k, where 500 more would read 2.5k.
TEST_F(ArchiveCurrency, OnlySilverHasABalance) {
    int changes = 0;
    CurrencyController::onBalanceChanged += [&] { ++changes; };
    CurrencyController::CreditBalance(1, 500.0f);
    EXPECT_EQ(CurrencyController::GetTextBalance(1), "2k");
    EXPECT_EQ(changes, 1);
}

TEST_F(ArchiveCurrency, StoredBalanceIsReadOnFirstUse) {
    PlayerPrefs::SetString("silver", "0,0,7,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(CurrencyController::GetTextBalance(0), "7m");
    PlayerPrefs::SetString("silver", "1,2,3");  // short or damaged text: kept, padded, logged
    // Without the reload the 7m in memory would be shown and the new text never read.
    CurrencyController::ReloadFromStore();
    EXPECT_EQ(CurrencyController::GetTextBalance(0), "3.002m");
    EXPECT_TRUE(log.Contains("instead of 12"));
}

// The first frame lets the label write its text; later changes reach it through the event at once,
// with no frame between. Destroying the object must remove its listener, or the last credit would
// call into a dead label.
TEST_F(ArchiveCurrency, BalanceLabelFollowsTheBalance) {
    auto* go = engine::SceneObject::Create("silver_label");
    auto* text = go->AddComponent<engine::Text>();
    go->AddComponent<CurrencyBallance>();
    Frames(1);
    EXPECT_EQ(text->text(), "2k");
    CurrencyController::CreditBalance(0, 500.0f);
    EXPECT_EQ(text->text(), "2.5k");
    engine::DestroyImmediate(go);
    CurrencyController::CreditBalance(0, 500.0f);
    EXPECT_FALSE(CurrencyController::onBalanceChanged.HasListeners());
}

}  // namespace
