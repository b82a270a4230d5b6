/*
 * Checks how the game's settings are read, from the shipped asset through GameSetting::Instance()
 * and from small JSON fixtures through GameSetting::FromJson. The fixture tests feed missing,
 * short, misordered or mistyped fields and expect usable values back, with a log line for many of
 * the repairs. The rest ask the loaded settings for rings, pay, unlocked sceneries and Bounty
 * levels. The log and the shared instance are the only state here: the fixture unloads the
 * instance after each test, while FromJson hands every test an object of its own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gameplay/GameSetting.h"
#include "support/EngineTest.h"

using namespace engine;
using nlohmann::json;

namespace {

class GpGameSetting : public testing_support::EngineTest {
protected:
    // Unloads the shared instance before the base fixture closes down, so a test that reads the
    // shipped asset does not leave its settings to the next one.
    void TearDown() override {
        GameSetting::Unload();
        EngineTest::TearDown();
    }
};

TEST_F(GpGameSetting, ShippedAssetLoadsCleanly) {
    GameSetting* s = GameSetting::Instance();
    ASSERT_NE(s, nullptr);
    // A second call must give the same object, since the settings are loaded once and then shared.
    EXPECT_EQ(GameSetting::Instance(), s);
    EXPECT_FALSE(log.Contains("GameSetting"));
    EXPECT_EQ(s->FocoEnergiaInfos.size(), 3u);
    EXPECT_EQ(s->FogColor.size(), 6u);
    EXPECT_GE(s->MapCount, 2);
    EXPECT_FALSE(s->BountyModeLevelInfos.empty());
    EXPECT_EQ(s->CameraPos_Start, Vector3(0, 3.25f, -6));
}

// Each field here is broken in its own way. FogColor has one colour and is filled up to six by
// repeating it, so entry 5 is still (1, 0, 0, 1). pigGold [10, 8] is put in rising order as (8,
// 10), the empty pigDie becomes (3, 5), and the text in One_Ring gives way to 0.3. The level
// without steps keeps its AllScore of 70 and gains one step.
TEST_F(GpGameSetting, MissingFieldsTakeDefaultsAndUnsafeListsArePadded) {
    auto s = GameSetting::FromJson(json::parse(R"({"BulletTimeScale": 0.5, "FogColor": [[1,0,0,1]],
        "BountyModeLevelInfos": [{"AllScore": 70, "BountyModeInfos": []}], "pigGold": [10, 8], "pigDie": [],
        "One_Ring": "wide"})"),
                                   "fixture");
    EXPECT_FLOAT_EQ(s->BulletTimeScale, 0.5f);
    EXPECT_FLOAT_EQ(s->SpeedTimeScale, 1.5f);
    EXPECT_FLOAT_EQ(s->One_Ring, 0.3f);
    EXPECT_EQ(s->MaxLevelAscending, 50);
    EXPECT_EQ(s->MapCount, 2);
    ASSERT_EQ(s->FocoEnergiaInfos.size(), 3u);
    EXPECT_EQ(s->FocoEnergiaInfos[2].HitBoss, 2);
    ASSERT_EQ(s->FogColor.size(), 6u);
    EXPECT_EQ(s->FogColor[5], Color(1, 0, 0, 1));
    EXPECT_EQ(s->LightColor.size(), 6u);
    ASSERT_EQ(s->BountyModeLevelInfos.size(), 1u);
    EXPECT_EQ(s->BountyModeLevelInfos[0].AllScore, 70);
    EXPECT_EQ(s->BountyModeLevelInfos[0].BountyModeInfos.size(), 1u);
    EXPECT_EQ(s->pigGold, Vector2(8, 10));
    EXPECT_EQ(s->pigDie, Vector2(3, 5));
    // A repair must also be told. MapCount is absent from the fixture, yet it is reported as 0 and
    // raised to 2.
    for (const char* line : {"MapCount 0", "FocoEnergiaInfos", "FogColor", "no steps", "pigGold", "pigDie", "One_Ring"})
        EXPECT_TRUE(log.Contains(line)) << line;
}

// The shipped Bounty levels: at least five, each a few steps harder one after the other, every
// step with room on screen and a draw of kinds in order, every level at least one pig and a
// target to reach; later levels ask for more.
TEST_F(GpGameSetting, ShippedBountyLevelsRiseInDifficulty) {
    const GameSetting* s = GameSetting::Instance();
    ASSERT_GE(s->BountyModeLevelInfos.size(), 5u);
    for (size_t i = 0; i < s->BountyModeLevelInfos.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const auto& level = s->BountyModeLevelInfos[i];
        EXPECT_GE(level.BountyModeInfos.size(), 3u);
        EXPECT_GE(static_cast<int>(level.pigCount.x), 1) << "every carnival has a pig";
        EXPECT_GT(level.AllScore, 0);
        if (i > 0) {
            EXPECT_GT(level.AllScore, s->BountyModeLevelInfos[i - 1].AllScore);
        }
        for (size_t k = 0; k < level.BountyModeInfos.size(); ++k) {
            const auto& step = level.BountyModeInfos[k];
            EXPECT_GE(step.TargetbCount, 1);
            // The three values may be equal but must not fall from one kind to the next.
            EXPECT_LE(step.TargetProb, step.BossProb);
            EXPECT_LE(step.BossProb, step.GoldProb);
            EXPECT_GT(step.TargetSpeed.x, 0);
            if (k == 0) continue;
            const auto& before = level.BountyModeInfos[k - 1];
            EXPECT_GT(step.MaxScore, before.MaxScore);
            EXPECT_GE(step.TargetbCount, before.TargetbCount) << "step " << k;
            // A smaller TargetSpeed is a quicker crossing, so y may stay or fall from step to
            // step, while x has to remain above zero.
            EXPECT_LE(step.TargetSpeed.y, before.TargetSpeed.y) << "step " << k << " crosses as fast or faster";
        }
    }
}

// Levels that would give a carnival without pigs, or no target, are said so when read.
TEST_F(GpGameSetting, BountyLevelsWithoutPigsOrTargetAreLogged) {
    // The level has one empty step, so only its pigCount and AllScore are at issue. A pigCount of
    // 0 to 0.5 never reaches one whole pig.
    GameSetting::FromJson(json::parse(R"({"BountyModeLevelInfos": [{"AllScore": 0, "pigCount": [0, 0.5],
        "BountyModeInfos": [{}]}]})"), "fixture");
    EXPECT_TRUE(log.Contains("may draw no golden pig"));
    EXPECT_TRUE(log.Contains("score target of 0"));
}

TEST_F(GpGameSetting, NotAnObjectGivesSafeDefaults) {
    auto s = GameSetting::FromJson(json::array(), "fixture");
    EXPECT_EQ(s->BountyModeLevelInfos.size(), 1u);
    EXPECT_EQ(s->BackGroudColor.size(), 6u);
    EXPECT_TRUE(log.Contains("not a JSON object"));
}

TEST_F(GpGameSetting, RingsAndTheirPay) {
    auto s = GameSetting::FromJson(json::object(), "defaults");
    struct Case {
        float distance;
        int ring, targetGold, goldGold, bossGold;
    };
    // The ring limit is exclusive: with the default One_Ring of 0.3, a hit at exactly 0.3 is
    // already ring 2. Ring 4 is the last and takes every distance beyond, such as 9.0. Pay drops
    // by one for each ring outwards but not below zero, so a plain target pays 2, 1, 0, 0.
    const Case cases[] = {{0.0f, 1, 2, 8, 3}, {0.3f, 2, 1, 7, 2}, {0.5f, 2, 1, 7, 2},
                          {0.8f, 3, 0, 6, 1}, {1.3f, 4, 0, 5, 0}, {9.0f, 4, 0, 5, 0}};
    for (const auto& c : cases) {
        int ring = s->Ring(c.distance);
        EXPECT_EQ(ring, c.ring) << c.distance;
        EXPECT_EQ(s->GoldForRing(GameSetting::TargetKind::Target, ring), c.targetGold) << c.distance;
        EXPECT_EQ(s->GoldForRing(GameSetting::TargetKind::GoldTarget, ring), c.goldGold) << c.distance;
        EXPECT_EQ(s->GoldForRing(GameSetting::TargetKind::Boss, ring), c.bossGold) << c.distance;
    }
    EXPECT_EQ(s->ScoreForRing(GameSetting::TargetKind::GoldTarget, 1), 8);
}

TEST_F(GpGameSetting, SceneriesAndBountyLevels) {
    auto s = GameSetting::FromJson(json::parse(R"({"MapCount": 4, "BountyModeLevelInfos": [{"AllScore": 1}, {"AllScore": 2}]})"),
                                   "fixture");
    // Two sceneries are open at the start, with a third by 51 and a fourth by 101.
    EXPECT_EQ(s->UnlockedSceneryCount(1), 2);
    EXPECT_EQ(s->UnlockedSceneryCount(51), 3);
    EXPECT_EQ(s->UnlockedSceneryCount(101), 4);
    // MapCount is the ceiling: 101 would open four sceneries, but only three exist now.
    s->MapCount = 3;
    EXPECT_EQ(s->UnlockedSceneryCount(101), 3);
    EXPECT_EQ(s->BountyLevel(0).AllScore, 1);
    EXPECT_EQ(s->BountyLevel(1).AllScore, 2);
    // An index past the end, 7 with two levels, stays on the last level instead of failing.
    EXPECT_EQ(s->BountyLevel(7).AllScore, 2);
}

}  // namespace
