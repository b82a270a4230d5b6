/*
 * Checks which maps the game scene lines up for a group and which objects it puts on a map that is
 * played again. The fixture installs a small campaign table and loads the scene, and the tests
 * then call UpdateMapList or InitOject themselves. The outcome depends on values set just before:
 * the stored group, the ladder limit and the number of earlier builds. Past the ladder,
 * UpdateMapList also takes rows out of a pool kept between calls, so the number of calls matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/MapConfigFile.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
// Ten campaign rows: map i in group (i - 1) % 5, and one switched-off row of group 0.
std::string FixtureTable() {
    std::string csv;
    for (int i = 1; i <= 10; ++i)
        csv += Str("k", i, "%^%", i, "%^%", (i - 1) % 5, "%^%Map_01%^%5%^%False%^%%^%%^%False%-%");
    // The switched-off row would be a third member of group 0; the tests count on k1 and k6 being
    // the whole group.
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
    // Read when the fixture is constructed, before a test can change the limit, so that TearDown
    // can put it back.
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
        // Moved off 0 first, so that the reset by UpdateMapList can be seen. Group 1 at a limit of
        // 1 still plays in order, from map 1 * 5 + 1 = 6: the limit itself belongs to the ladder.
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

// Group 2 is past the limit of 1, so slot s draws from group s and takes the row out of the pool.
// Two draws use up the two rows of a group; a repeat would leave a set of size 1. The third draw
// refills to two and takes one, which leaves 1.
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

namespace {
MapConfigFile::MapLine Line(const char* kind, const char* model, int loadlevel, int istarger = -1) {
    MapConfigFile::MapLine line;
    line.name = kind;
    line.objname = model;
    line.loadlevel = loadlevel;
    line.istarger = istarger;
    return line;
}
}  // namespace

// Objects join a map as it is played again ("loadlevel" against the earlier builds), each
// obstacle or target kind that joins late bringing one more bullet.
TEST_F(SceneMapList, ObjectsJoinAMapAsItIsBuiltAgain) {
    using namespace MapConfigFile;
    MapDocument doc;
    doc.objects = {Line(kTarget, "target01", 0, 1), Line(kTarget, "target02", 0, -1), Line(kGoldTarget, "gold01", 1, 1),
                   Line(kObstacle, "brick01", 1), Line(kPitfall, "pitfall01", 1), Line(kBoss, "boss01", 2, 1)};
    nlohmann::ordered_json plain = nlohmann::ordered_json::parse(ToPlainJson(doc));
    // Index 2 because two other entries come before the objects in the written text. The copy is
    // treated like a line of level 0, so it is there from the first build.
    nlohmann::ordered_json noLevel = plain["root"][2];  // the first target, without "loadlevel"
    noLevel.erase("loadlevel");
    plain["root"].push_back(noLevel);
    plain["root"].push_back({{"name", kUnlock}, {"linepos", "0|0"}});
    plain["root"].push_back({{"name", "Edit_Lamp"}, {"loadlevel", "0"}});
    const std::filesystem::path root = tempDir() / "assets";
    std::filesystem::copy(testing_support::AssetsDir(), root, std::filesystem::copy_options::recursive);
    WriteFile("assets/MapData/MapConfig/Map_01.txt", EncryptText(plain.dump()));
    Resources::SetRoot(root);

    const int bullets = 5 * scene->SkinTemp->BulletMultiple;
    // The first build has two counted targets and an uncounted one. After one build the gold
    // target, the brick and the pitfall join: three more objects but two more bullets, as the
    // pitfall brings none. After two, the boss adds an object, a counted target and a bullet. The
    // unlock and lamp lines add no object.
    struct Case {
        int earlierBuilds;
        int objects, counted, obstacles, bullets;
    } cases[] = {
        {0, 3, 2, 0, bullets},
        {1, 6, 3, 1, bullets + 2},
        {2, 7, 4, 1, bullets + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earlierBuilds);
        PlayerPrefs::SetInt("LoadMap-Map_01", c.earlierBuilds);
        log.Clear();
        const int obstaclesBefore = scene->ObjectCount;
        scene->InitOject();
        ASSERT_TRUE(scene->Tran_ObjParent);
        EXPECT_EQ(scene->Tran_ObjParent->childCount(), c.objects);
        EXPECT_EQ(scene->TargetCount, c.counted);
        EXPECT_EQ(scene->ObjectCount - obstaclesBefore, c.obstacles);
        EXPECT_EQ(scene->BulletCount, c.bullets);
        EXPECT_TRUE(log.Contains(" 没有loadlevel参数"));
        EXPECT_EQ(PlayerPrefs::GetInt("LoadMap-Map_01"), c.earlierBuilds + 1);
        Frames(2);  // the objects start and register
    }
}
