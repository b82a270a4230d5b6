#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
// Ten campaign rows: map i in group (i - 1) % 5, and one switched-off row of group 0.
std::string FixtureTable() {
    std::string csv;
    for (int i = 1; i <= 10; ++i)
        csv += Str("k", i, "%^%", i, "%^%", (i - 1) % 5, "%^%Map_01%^%5%^%False%^%%^%%^%False%-%");
    return csv + "off%^%11%^%0%^%Map_01%^%5%^%True%^%%^%%^%False";
}

class SceneMapList : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        MapTemplate::SetSerializeCsv(FixtureTable());
        SceneManager::LoadScene("GameScene");
        Frames(1);
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        GameSetting::Instance()->MaxLevelAscending = mMaxAscending;
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (MapTemplate* row : scene->Lis_NowMapTemp) keys.push_back(row ? row->key : "-");
        return keys;
    }
    GameScene* scene = nullptr;
    int mMaxAscending = GameSetting::Instance()->MaxLevelAscending;
};
}  // namespace

TEST_F(SceneMapList, OrderedGroupsPlayFiveConsecutiveMaps) {
    struct Case {
        int group, maxAscending;
        std::vector<std::string> keys;
    } cases[] = {
        {0, 50, {"k1", "k2", "k3", "k4", "k5"}},
        {1, 1, {"k6", "k7", "k8", "k9", "k10"}},
    };
    for (const auto& c : cases) {
        PlayerPrefs::SetInt("GA-OverLevelGroup", c.group);
        GameSetting::Instance()->MaxLevelAscending = c.maxAscending;
        scene->NowMapIndex = 3;
        scene->UpdateMapList();
        EXPECT_EQ(Keys(), c.keys) << "group " << c.group;
        EXPECT_EQ(scene->NowMapIndex, 0);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverAllMap"), 1);
    // The pool keeps groups in order of first appearance; switched-off rows stay out.
    ASSERT_EQ(scene->Dic_MapTempPool.size(), 5u);
    EXPECT_EQ(scene->Dic_MapTempPool[0].first, 0);
    EXPECT_EQ(scene->Dic_MapTempPool[0].second.size(), 2u);
}

TEST_F(SceneMapList, GroupsPastTheLadderAreDrawnWithoutRepeatUntilTheyRunDry) {
    PlayerPrefs::SetInt("GA-OverLevelGroup", 2);
    GameSetting::Instance()->MaxLevelAscending = 1;
    std::vector<std::set<std::string>> seen(5);
    for (int draw = 0; draw < 2; ++draw) {
        scene->UpdateMapList();
        for (int slot = 0; slot < 5; ++slot) {
            MapTemplate* row = scene->Lis_NowMapTemp[slot];
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->MapGroup, slot);
            EXPECT_FALSE(row->IsNull);
            seen[slot].insert(row->key);
        }
    }
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(seen[slot].size(), 2u) << "slot " << slot;
    // Every group is dry now: the third draw refills them all.
    scene->UpdateMapList();
    for (auto& [group, rows] : scene->Dic_MapTempPool) EXPECT_EQ(rows.size(), 1u) << "group " << group;
}
